/*
 * Exercises local storage against real files in a temporary folder: values are written through its
 * operations, read back, and in places damaged or scanned directly on disk. The operations mostly
 * return tasks, which the helpers run to their end; tests that expect success go through valueOf
 * or run, while tests that expect failure compare the error text from outcomeOf. The fixture
 * supplies an initialized storage together with its folder and secret store, so that a test can
 * open a second instance or write raw entries behind the storage's back. The lifecycle tests at
 * the end build their own storage, because they need one whose init has not run or has failed.
 */
#include "local_storage_fixture.h"

#include "support/log_capture.h"
#include "support/texts_of.h"

#include <QFile>

#include <algorithm>
#include <random>

using namespace zuvelo;

namespace {

// A fixed UTC instant keeps the timestamps, and so the order of history entries, independent of
// the clock and the machine's time zone.
const QDateTime kBase(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// A larger minute means a later timestamp: minute 3 is 12:03. Equal arguments give equal entries,
// so a test can rebuild the entry it expects instead of keeping the one it saved.
WatchHistoryModel historyEntry(const QString& id, int minute, int position = 10)
{
    return WatchHistoryModel(id, u"Item "_qs + id, u"http://img/"_qs + id, u"News"_qs,
                             kBase.addSecs(minute * 60), position, 600);
}

// The file scan further down searches the database's raw bytes for this text, so it must be
// something that cannot plausibly turn up there by chance.
const QString kPassword = u"P4ss-w0rd-zq81"_qs;
// The address carries the password in its query, so it has to be protected in storage just as the
// password field is.
const QString kM3uUrl = u"http://iptv.host-zq81.test:8080/get.php?username=alice&password=P4ss-w0rd-zq81"_qs;

// Only the id varies. The password sits in the record twice, once as its own field and once inside
// m3uUrl.
PlaylistModel samplePlaylist(const QString& id)
{
    Playlist::Fields fields;
    fields.id = id;
    fields.name = u"Home"_qs;
    fields.type = PlaylistType::xtreamCodes;
    fields.m3uUrl = kM3uUrl;
    fields.serverUrl = u"http://iptv.host-zq81.test:8080"_qs;
    fields.username = u"alice"_qs;
    fields.password = kPassword;
    fields.createdAt = kBase;
    fields.channelCount = 1200;
    return PlaylistModel(fields);
}

// T needs a default constructor: a failed task records a test failure with its error text and then
// gives T{}, so the test goes on. A failed favourites read, for example, yields an empty list plus
// the recorded failure, and a caller that dereferences an optional result has to check it first.
template <typename T> T valueOf(QCoro::Task<T> task)
{
    auto outcome = outcomeOf(std::move(task));
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    return outcome.ok() ? std::move(*outcome.value) : T{};
}

// The counterpart of valueOf for tasks without a value. It returns only when the task has ended,
// so steps written one after another never overlap.
void run(QCoro::Task<void> task)
{
    const auto outcome = outcomeOf(std::move(task));
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
}

// The order of the entries is kept, so comparing the result checks sorting as well as membership.
QStringList ids(const QList<WatchHistoryModel>& entries)
{
    return textsOf(entries, &WatchHistory::channelId);
}

TEST_F(LocalStorageTest, NewInstanceOverTheSameFolderReadsWhatTheOldOneWrote)
{
    run(storage.saveWatchHistory(historyEntry(u"7"_qs, 1)));
    run(storage.addFavorite(u"7"_qs));
    run(storage.updatePlaylist(samplePlaylist(u"p1"_qs)));
    run(storage.saveLastPlaylistId(u"p1"_qs));
    run(storage.saveSetting(u"autoplay"_qs, false));
    run(storage.playlistUrlTracker().saveCachedM3UUrl(u"u1"_qs, kM3uUrl));

    // The second instance gets the same secret store as well as the same folder, since the
    // password and the cached address are stored encrypted. The first instance is still open here,
    // so its writes must be visible without closing it.
    LocalStorage reopened(secrets);
    run(reopened.init(dir.path()));
    EXPECT_EQ(valueOf(reopened.getWatchHistoryForChannel(u"7"_qs)), historyEntry(u"7"_qs, 1));
    EXPECT_EQ(valueOf(reopened.getFavorites()), QStringList{u"7"_qs});
    EXPECT_EQ(reopened.getSetting<bool>(u"autoplay"_qs), false);
    EXPECT_EQ(reopened.playlistUrlTracker().getCachedM3UUrl(u"u1"_qs), kM3uUrl);
    const auto playlist = valueOf(reopened.getLastPlaylist());
    // Stops the test here if there is no playlist, because the lines below dereference it.
    ASSERT_TRUE(playlist.has_value());
    EXPECT_EQ(playlist->fields().password, kPassword);
    EXPECT_EQ(playlist->fields().m3uUrl, kM3uUrl);
    EXPECT_EQ(playlist->fields().username, u"alice"_qs);
    EXPECT_EQ(playlist->fields().channelCount, 1200);
}

TEST_F(LocalStorageTest, WatchHistoryKeepsOneEntryPerItemAndAnswersTheNewestTwenty)
{
    EXPECT_TRUE(valueOf(storage.getWatchHistory()).isEmpty());

    // Five entries more than the twenty that a read returns, so the limit is really reached.
    std::vector<int> minutes(25);
    std::iota(minutes.begin(), minutes.end(), 0);
    // Saving out of time order shows that the answer is sorted by timestamp and not by insertion.
    // The fixed seed makes the order repeatable.
    std::shuffle(minutes.begin(), minutes.end(), std::mt19937(7));
    for (int minute : minutes)
        run(storage.saveWatchHistory(historyEntry(QString::number(minute), minute)));

    // Minutes 24 down to 5 are the twenty newest of 0 to 24; items 4 to 0 fall outside the answer.
    QStringList newest;
    for (int minute = 24; minute >= 5; --minute)
        newest << QString::number(minute);
    EXPECT_EQ(ids(valueOf(storage.getWatchHistory())), newest);

    // Saving again for item 3 replaces its entry and moves it to the front.
    run(storage.saveWatchHistory(historyEntry(u"3"_qs, 30, 99)));
    // Item 3 was outside the twenty before. At minute 30 it becomes the newest and pushes item 5
    // out, so the size stays 20.
    const auto history = valueOf(storage.getWatchHistory());
    EXPECT_EQ(history.size(), 20);
    EXPECT_EQ(history.front(), historyEntry(u"3"_qs, 30, 99));
    EXPECT_EQ(history.count(historyEntry(u"3"_qs, 30, 99)), 1);

    run(storage.deleteWatchHistory(u"3"_qs));
    EXPECT_FALSE(valueOf(storage.getWatchHistoryForChannel(u"3"_qs)).has_value());
    // Item 5 is back once item 3 is gone: the limit applies to what is read, and older entries
    // stay stored.
    EXPECT_EQ(ids(valueOf(storage.getWatchHistory())), newest);
    run(storage.clearWatchHistory());
    EXPECT_TRUE(valueOf(storage.getWatchHistory()).isEmpty());
}

TEST_F(LocalStorageTest, FavouritesKeepAdditionOrderWithoutRepeats)
{
    EXPECT_TRUE(valueOf(storage.getFavorites()).isEmpty());
    // Each row is an add or a remove, the id, and the full list expected afterwards. The rows
    // build on each other, so their order matters: the last one adds "a" after its removal and
    // finds it at the end, behind "b".
    const std::vector<std::tuple<bool, QString, QStringList>> steps = {
        {true, u"a"_qs, {u"a"_qs}},           {true, u"b"_qs, {u"a"_qs, u"b"_qs}},
        {true, u"a"_qs, {u"a"_qs, u"b"_qs}},   // already there: unchanged
        {false, u"c"_qs, {u"a"_qs, u"b"_qs}},  // not there: same list
        {false, u"a"_qs, {u"b"_qs}},          {true, u"a"_qs, {u"b"_qs, u"a"_qs}},
    };
    for (const auto& [add, id, expected] : steps) {
        // The conditional calls only the chosen operation, and run finishes it before the list is
        // read.
        run(add ? storage.addFavorite(id) : storage.removeFavorite(id));
        EXPECT_EQ(valueOf(storage.getFavorites()), expected)
            << (add ? "add " : "remove ") << id.toStdString();
    }
}

TEST_F(LocalStorageTest, FavouriteReadFailureCarriesBothOperationTexts)
{
    // Favourites live among the settings under this key, so a bool stored there makes every later
    // read of the list fail.
    run(storage.saveSetting(u"favorites"_qs, true));
    const QString cause = u"Preference 'favorites' holds a bool, not a string_list"_qs;
    EXPECT_EQ(outcomeOf(storage.getFavorites()).error,
              u"CacheException: Failed to get favorites: "_qs + cause);
    // Adding starts by reading the list. The read's error, with its own class name and text,
    // becomes the cause of the add's error, which is why "CacheException: " appears twice.
    EXPECT_EQ(outcomeOf(storage.addFavorite(u"x"_qs)).error,
              u"CacheException: Failed to add favorite: CacheException: Failed to get favorites: "_qs +
                  cause);
    EXPECT_EQ(outcomeOf(storage.removeFavorite(u"x"_qs)).error,
              u"CacheException: Failed to remove favorite: CacheException: Failed to get favorites: "_qs +
                  cause);
}

TEST_F(LocalStorageTest, SettingsReadBackTypedAndAnotherTypeFails)
{
    // A key that was never saved gives no value; only a stored value of another type is an error.
    EXPECT_FALSE(storage.getSetting<bool>(u"autoplay"_qs).has_value());
    run(storage.saveSetting(u"autoplay"_qs, true));
    EXPECT_EQ(storage.getSetting<bool>(u"autoplay"_qs), true);

    // The last playlist id is itself a setting, kept under last_playlist_id, which gives the
    // failing read below a string to trip over.
    run(storage.saveLastPlaylistId(u"p9"_qs));
    EXPECT_EQ(storage.getLastPlaylistId(), u"p9"_qs);
    // getSetting is synchronous and throws directly, so there is no outcome to inspect. The catch
    // block is needed to compare the text.
    try {
        storage.getSetting<bool>(u"last_playlist_id"_qs);
        FAIL() << "no error";
    } catch (const CacheException& e) {
        EXPECT_EQ(
            e.toString(),
            u"CacheException: Failed to get setting: Preference 'last_playlist_id' holds a string, not a bool"_qs);
    }
}

TEST_F(LocalStorageTest, LastPlaylistIsNoneWhenItCannotBeFound)
{
    EXPECT_FALSE(valueOf(storage.getLastPlaylist()).has_value());  // no id stored

    run(storage.saveLastPlaylistId(u"gone"_qs));
    EXPECT_FALSE(valueOf(storage.getLastPlaylist()).has_value());  // id names nothing

    // Written straight into the table, past the storage's own checks: valid JSON that holds
    // nothing but an id.
    writeRaw("box_playlists", u"broken"_qs, "{\"id\":\"broken\"}");
    run(storage.saveLastPlaylistId(u"broken"_qs));
    LogCapture log;
    EXPECT_FALSE(valueOf(storage.getLastPlaylist()).has_value());  // unreadable entry
    // getLastPlaylist turns the read error into "no playlist" and leaves only a log line, while
    // getPlaylist with the same id reports the error to its caller.
    EXPECT_TRUE(log.contains(u"Failed to get playlist: "_qs));
    EXPECT_TRUE(outcomeOf(storage.getPlaylist(u"broken"_qs))
                    .error.startsWith(u"CacheException: Failed to get playlist: "_qs));

    // A readable playlist is found again afterwards, so the earlier failures leave nothing behind
    // that blocks later reads.
    run(storage.updatePlaylist(samplePlaylist(u"p1"_qs)));
    run(storage.saveLastPlaylistId(u"p1"_qs));
    EXPECT_EQ(valueOf(storage.getLastPlaylist())->id(), u"p1"_qs);
}

// A playlist's password moved under another playlist's id does not open: each encrypted field is
// bound to its place.
TEST_F(LocalStorageTest, EncryptedPlaylistFieldMovedToAnotherEntryFailsClearly)
{
    run(storage.updatePlaylist(samplePlaylist(u"p1"_qs)));
    // A second store over the same folder gives access to the entry's stored bytes, with the
    // encrypted fields still encrypted.
    BoxStore store(dir.path());
    QByteArray moved = *store.box(u"playlists"_qs).getRaw(u"p1"_qs);
    // The quotes limit the replacement to whole JSON strings. The record then consistently calls
    // itself p2 and its encrypted text is untouched, so only the binding to the old place can make
    // the read fail.
    moved.replace("\"p1\"", "\"p2\"");
    writeRaw("box_playlists", u"p2"_qs, moved);
    const auto outcome = outcomeOf(storage.getPlaylist(u"p2"_qs));
    EXPECT_EQ(outcome.error, u"CacheException: Failed to get playlist: Stored encrypted value failed "
                             u"authentication (wrong key or altered)"_qs);
}

TEST_F(LocalStorageTest, UnreadableEntriesAreSkippedAndLogged)
{
    EXPECT_TRUE(valueOf(storage.getChannels()).isEmpty());

    run(storage.saveWatchHistory(historyEntry(u"good"_qs, 1)));
    // The history box gets three kinds of damage: text that breaks off, an object with fields left
    // out, and valid JSON that is not an object.
    writeRaw("box_watch_history", u"bad_json"_qs, "{\"channelId\": ");
    writeRaw("box_watch_history", u"no_time"_qs,
             "{\"channelId\":\"no_time\",\"channelName\":\"x\",\"watchDuration\":1}");
    writeRaw("box_watch_history", u"array"_qs, "[1,2]");
    writeRaw("box_channels", u"1"_qs, "{\"id\":\"1\",\"name\":\"One\",\"url\":\"http://s/1\"}");
    // This one parses as JSON, but its name is a number and it has no url.
    writeRaw("box_channels", u"2"_qs, "{\"id\":\"2\",\"name\":42}");
    writeRaw("box_channels", u"3"_qs, "{\"id\":\"3\",\"name\":\"Three\",\"url\":\"http://s/3\"}");
    writeRaw("box_channels", u"4"_qs, "not json");

    LogCapture log;
    EXPECT_EQ(ids(valueOf(storage.getWatchHistory())), QStringList{u"good"_qs});
    QStringList channelIds;
    for (const auto& channel : valueOf(storage.getChannels()))
        channelIds << channel.id();
    // Channel 3 comes after the damaged entry 2 and is still returned: one bad entry does not end
    // the read.
    EXPECT_EQ(channelIds, QStringList({u"1"_qs, u"3"_qs}));
    for (const QString& key : {u"watch-history entry bad_json"_qs, u"watch-history entry no_time"_qs,
                               u"watch-history entry array"_qs, u"channel entry 2"_qs, u"channel entry 4"_qs})
        EXPECT_TRUE(log.contains(u"Skipped unreadable "_qs + key)) << key.toStdString();

    // Asked for by key, a damaged entry is still an error of that operation.
    EXPECT_TRUE(outcomeOf(storage.getWatchHistoryForChannel(u"bad_json"_qs))
                    .error.startsWith(u"CacheException: Failed to get watch history for channel: "_qs));

    // Clearing works with the damaged entries still in the box.
    run(storage.clearChannels());
    EXPECT_TRUE(log.contains(u"🗑️ Cleared all channels from local storage"_qs));
    EXPECT_TRUE(valueOf(storage.getChannels()).isEmpty());
}

TEST_F(LocalStorageTest, DatabaseFilesHoldNoPasswordOrPlaylistAddressInClear)
{
    // A separate folder and instance let the test close the database itself and look at the files
    // both before and after.
    const QString folder = dir.filePath(u"own"_qs);
    const QString path = QDir(folder).filePath(QString::fromLatin1(BoxStore::kFileName));
    const QString plainName = u"Living-room-zq81"_qs;  // stored in clear: shows the scan sees the data
    // A file that is absent or cannot be opened reads as empty, in which a search for secrets
    // finds nothing. The checks for plainName prove that there was data to search.
    const auto scan = [&](const QString& suffix) {
        QFile file(path + suffix);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto leaks = [&] {
        QStringList found;
        // SQLite keeps recent writes in the -wal file and its index in -shm, so looking at the
        // main file alone would miss data.
        for (const QString& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs}) {
            const QByteArray bytes = scan(suffix);
            // The third text is a piece of the address, which catches one that was stored only in
            // part.
            for (const QString& secret : {kPassword, kM3uUrl, u"get.php?username"_qs}) {
                // QString holds UTF-16, so text written from its memory would not match the UTF-8
                // search. Each unit takes two bytes: the 14 characters of the password make 28.
                const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
                if (bytes.contains(secret.toUtf8()) || bytes.contains(utf16))
                    found << suffix + u": "_qs + secret;
            }
        }
        return found;
    };
    {
        // The instance is destroyed at the end of this block, which closes the database before the
        // second scan.
        LocalStorage own(secrets);
        run(own.init(folder));
        PlaylistModel playlist = samplePlaylist(u"p1"_qs);
        Playlist::Fields fields = playlist.fields();
        fields.name = plainName;
        run(own.updatePlaylist(PlaylistModel(fields)));
        run(own.playlistUrlTracker().saveCachedM3UUrl(u"u1"_qs, kM3uUrl));
        // The password reads back correctly, so its absence from the files is not because it was
        // never stored.
        EXPECT_EQ(valueOf(own.getPlaylist(u"p1"_qs))->fields().password, kPassword);

        EXPECT_TRUE(scan(u"-wal"_qs).contains(plainName.toUtf8()));
        // Comparing the joined list with an empty text makes a failure print which file held which
        // secret.
        EXPECT_EQ(leaks().join(u", "_qs).toStdString(), "");
    }
    // Closed: the log has been copied into the main file.
    EXPECT_TRUE(scan(u""_qs).contains(plainName.toUtf8()));
    EXPECT_EQ(leaks().join(u", "_qs).toStdString(), "");
}

TEST(LocalStorageLifecycle, EveryOperationBeforeInitFailsWithItsOwnMessage)
{
    MemorySecretStore secrets;
    LocalStorage storage(secrets);
    const QString cause = u"Local storage is not initialized"_qs;
    // Each operation runs while the table is being built, and its outcome is stored next to the
    // text that names it. The full error is "CacheException: ", that text, then the cause; the two
    // favourites changes carry the text of the failed read as well.
    const std::vector<std::pair<TaskOutcome<void>, QString>> voidCases = {
        {outcomeOf(storage.saveWatchHistory(historyEntry(u"1"_qs, 1))), u"Failed to save watch history: "_qs},
        {outcomeOf(storage.deleteWatchHistory(u"1"_qs)), u"Failed to delete watch history: "_qs},
        {outcomeOf(storage.clearWatchHistory()), u"Failed to clear watch history: "_qs},
        {outcomeOf(storage.clearChannels()), u"Failed to clear channels: "_qs},
        {outcomeOf(storage.updatePlaylist(samplePlaylist(u"p"_qs))), u"Failed to update playlist: "_qs},
        {outcomeOf(storage.saveLastPlaylistId(u"p"_qs)), u"Failed to save last playlist ID: "_qs},
        {outcomeOf(storage.saveSetting(u"autoplay"_qs, true)), u"Failed to save setting: "_qs},
        {outcomeOf(storage.addFavorite(u"1"_qs)),
         u"Failed to add favorite: CacheException: Failed to get favorites: "_qs},
        {outcomeOf(storage.removeFavorite(u"1"_qs)),
         u"Failed to remove favorite: CacheException: Failed to get favorites: "_qs},
    };
    for (const auto& [outcome, prefix] : voidCases)
        EXPECT_EQ(outcome.error, u"CacheException: "_qs + prefix + cause);

    EXPECT_EQ(outcomeOf(storage.getWatchHistory()).error,
              u"CacheException: Failed to get watch history: "_qs + cause);
    EXPECT_EQ(outcomeOf(storage.getWatchHistoryForChannel(u"1"_qs)).error,
              u"CacheException: Failed to get watch history for channel: "_qs + cause);
    EXPECT_EQ(outcomeOf(storage.getFavorites()).error,
              u"CacheException: Failed to get favorites: "_qs + cause);
    EXPECT_EQ(outcomeOf(storage.getChannels()).error, u"CacheException: Failed to get channels: "_qs + cause);
    EXPECT_EQ(outcomeOf(storage.getPlaylist(u"p"_qs)).error,
              u"CacheException: Failed to get playlist: "_qs + cause);
    // The exception to the rule: a failed lookup of the last playlist counts as having none, even
    // before init.
    EXPECT_FALSE(valueOf(storage.getLastPlaylist()).has_value());
    // These two reads are synchronous, so their errors arrive as exceptions and not in an outcome.
    try {
        storage.getLastPlaylistId();
        ADD_FAILURE() << "no error";
    } catch (const CacheException& e) {
        EXPECT_EQ(e.toString(), u"CacheException: Failed to get last playlist ID: "_qs + cause);
    }
    EXPECT_THROW(storage.getSetting<bool>(u"autoplay"_qs), CacheException);
}

TEST(LocalStorageLifecycle, InitFailureNamesTheOperation)
{
    QTemporaryDir dir;
    // An ordinary file stands where the data folder should go, so creating the folder fails.
    // Opening it for writing is what puts it on disk.
    QFile blocker(dir.filePath(u"file"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    MemorySecretStore secrets;
    LocalStorage storage(secrets);
    EXPECT_EQ(outcomeOf(storage.init(dir.filePath(u"file"_qs))).error,
              u"CacheException: Failed to initialize local storage: Could not create the data folder"_qs);
    EXPECT_FALSE(storage.isInitialized());
}

}  // namespace
