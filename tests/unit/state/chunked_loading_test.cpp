// The chunked M3U road of the catalogue model: a plain playlist address (no player API) loaded
// from the IPTV provider stand-in, started on a loopback port in the test process, with a hosted
// catalogue kept in memory.
#include "iptv_fixture.h"

#include "core/l10n/localization.h"

#include "data/datasources/local/local_cache_service.h"
#include "data/datasources/local/playlist_url_tracker.h"
#include "data/models/playlist_model.h"
#include "data/repositories/channel_repository_impl.h"
#include "iptv/catalogue.h"

#include "support/log_capture.h"
#include "support/source_dir.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

using namespace state_test;

namespace {

// Sizes both the served playlist and the expected catalogue of the fixture. The tests compare
// counts between the two, so they have to be built from the same number.
constexpr qint64 kItems = 600;

// In-memory end of the hosted catalogue. It notes the calls it gets and fails on request. An
// upload does not change what a later read returns: a test that wants the uploaded rows read back
// has to assign them to `stored` itself.
class MemoryHostedCatalogue : public HostedCatalogue {
public:
    // Counts the read before the failure check, so `reads` includes attempts that throw. The
    // exception is kept by the coroutine and comes out where the task is awaited.
    QCoro::Task<QList<Channel>> loadUserContent(QString) override
    {
        ++reads;
        if (failRead)
            throw std::runtime_error("hosted read failed");
        QList<Channel> copy = stored;
        co_return copy;
    }
    // Notes the upload even when it is set to fail, so `uploads` counts attempts and holds what
    // was sent. Failure is reported as a false result here, not as an exception as in the read.
    QCoro::Task<bool> uploadParsedContent(QList<Channel> live, QList<Channel> movies, QString userId) override
    {
        uploads.append({live, movies, userId});
        co_return !failUpload;
    }
    QCoro::Task<void> deleteUserSeries(QString userId) override
    {
        seriesDeletes.append(userId);
        if (failDelete)
            throw std::runtime_error("hosted delete failed");
        co_return;
    }

    struct Upload {
        QList<Channel> live;
        QList<Channel> movies;
        QString userId;
    };
    // Filled by the tests. Left empty, it stands for an account without a hosted copy.
    QList<Channel> stored;
    QList<Upload> uploads;
    QStringList seriesDeletes;
    int reads = 0;
    bool failRead = false;
    bool failDelete = false;
    bool failUpload = false;
};

class ChunkedLoadingTest : public IptvProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        startIptv({{"m3uonly", "m3u123", devstack::IptvScenario::M3uOnly}}, kItems);
        accounts->account = accountWith("u1", playlistUrl());
    }

    // With the default scenario the address is base() followed by "/playlists/m3u-only.m3u". The
    // tests call it again to compare with the recorded address, so it has to give the same string
    // throughout a test.
    QString playlistUrl(const QString& scenario = QStringLiteral("m3u-only")) const
    {
        return base() + QStringLiteral("/playlists/") + scenario + QStringLiteral(".m3u");
    }

    // Replaces the fixture's provider while storage, memory cache and hosted catalogue stay as
    // they are. The new provider is built before the assignment destroys the old one, so a test
    // that imitates a restart calls provider.reset() first and empties the memory cache itself.
    ChannelProvider& makeChunkedProvider()
    {
        ChunkedLoadingOptions options;
        options.hosted = hosted;
        // Stands for the notification sync: it keeps the arguments of the call and answers with
        // success, so a test can count the movies and episodes that were handed over.
        options.syncParsedContent = [this](QJsonArray movies, QJsonArray series,
                                           QString url) -> QCoro::Task<QJsonObject> {
            syncs.append({movies, series, url});
            co_return QJsonObject{{"success", true}, {"cached_until", "2030-01-01T00:00:00Z"}};
        };
        // Long enough that the rest cannot arrive before the test looks at the first chunk.
        options.parser.instantBatchPause = std::chrono::milliseconds(500);
        provider = std::make_unique<ChannelProvider>(*storage, services(), options);
        return *provider;
    }

    // Reads the record through a tracker of its own over the same storage, so the answer is what
    // was saved and not something a provider object remembers. No value means that no playlist
    // counts as parsed for "u1".
    std::optional<QString> recordedUrl() const
    {
        return PlaylistUrlTracker(storage->preferences(), storage->cipher()).getCachedM3UUrl("u1");
    }

    // Has to stay declared above `parsedCount`, which is computed from it: members are initialised
    // in the order of their declaration.
    const devstack::Catalogue catalogue{kItems, 42};
    // What a parse shows: live channels, movies and one entry per series (its episodes are in the
    // series).
    const qint64 parsedCount = catalogue.liveCount() + catalogue.movieCount() + catalogue.seriesCount();
    // Hides the base fixture's member of the same name, which is still reached as
    // ProviderTest::hosted. Shared with the provider through the options, so its records can be
    // read after the provider is gone.
    std::shared_ptr<MemoryHostedCatalogue> hosted = std::make_shared<MemoryHostedCatalogue>();
    struct Sync {
        QJsonArray movies;
        QJsonArray series;
        QString url;
    };
    QList<Sync> syncs;
};

TEST(ChunkedContentType, SortsEntriesByAddressNameAndGroupInOrder)
{
    struct Case {
        const char* url;
        const char* name;
        const char* group;  // nullptr: none
        const char* kind;
    };
    const Case cases[] = {
        {"http://p/series/u/p/1.mkv", "Pilot", "Drama", "series"},
        {"http://p/episode/9.mp4", "Pilot", nullptr, "series"},
        {"http://p/x/Show.S02E11.mp4", "Show", "Misc", "series"},
        {"http://p/x/1.mp4", "Old Show Season 3", "Misc", "series"},
        {"http://p/x/1.mp4", "Old Show S03 E01", "Misc", "series"},
        {"http://p/x/1.mp4", "Pilot", "US Series", "series"},
        // The stream path decides first: a live channel of a movie group, a film or an episode
        // of any group.
        {"http://p/live/u/p/1.ts", "Cinema One", "IT | Movies", "live"},
        {"http://p/live/u/p/1.ts", "Show S01E01", "TV Shows", "live"},
        {"http://p/LIVE/u/p/1.ts", "Film Club", "Films", "live"},
        {"http://p/movie/u/p/1.mp4", "Pilot", "TV Shows", "vod"},
        {"http://p/series/u/p/9.mp4", "Heat S01E02", "Action", "series"},
        {"http://p/movie/u/p/1.mp4", "Heat", "Action", "vod"},
        {"http://p/vod/1.mp4", "Heat", nullptr, "vod"},
        {"http://p/x/1.mp4", "Heat", "Action Films", "vod"},
        {"http://p/x/1.mp4", "Heat", "Cinema Club", "vod"},
        {"http://p/x/1.ts", "News24", "News", "live"},  // a channel, not a season code
        {"http://p/x/1.ts", "BBC One", nullptr, "live"},
        {"http://p/x/1.ts", "Cinema One", "IT | Movies", "vod"},  // no path: the group decides
    };
    for (const Case& c : cases) {
        ChannelFields fields;
        fields.id = QStringLiteral("1");
        fields.url = QString::fromLatin1(c.url);
        fields.name = QString::fromLatin1(c.name);
        // A null group leaves the field unset, which is a different input from an empty group
        // name.
        if (c.group)
            fields.group = QString::fromLatin1(c.group);
        // Expected and not asserted, so one wrong row does not hide the rows after it. The message
        // carries the name as well as the address because several rows use the same address.
        EXPECT_EQ(ChunkedLoadingManager::getContentType(Channel(fields)), QLatin1String(c.kind))
            << c.url << " " << c.name;
    }
}

// Follows one playlist through its whole life: first chunk on screen, the rest from the worker,
// disk cache, hosted upload, notification sync, and then a restart served from disk. The later
// stages check what the earlier ones left behind, so their order matters.
TEST_F(ChunkedLoadingTest, APlainPlaylistShowsItsFirstChunkWhileTheRestArrivesThenIsCachedAndUploaded)
{
    LogCapture log;
    makeChunkedProvider();
    testModels();
    QSignalSpy notifications(provider.get(), &ChannelProvider::changed);
    // This entry point returns once the first chunk is shown, unlike loadChannelsChunked(), which
    // the other tests use and which returns with the whole playlist. The pause set in
    // makeChunkedProvider() keeps the rest from arriving before the next checks.
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_FALSE(provider->isLoading());
    EXPECT_FALSE(provider->error()) << provider->errorText().toStdString();
    EXPECT_GT(provider->channelCount(), 0);
    EXPECT_LT(provider->channelCount(), parsedCount);  // only the instant batch so far
    EXPECT_FALSE(provider->paginatedLiveTV().isEmpty());

    // Cache and upload each log their own end, and the checks below depend on both, so the wait
    // takes in both messages.
    ASSERT_TRUE(waitUntil([&] {
        return log.contains(QStringLiteral("Parsed playlist cached")) &&
               log.contains(QStringLiteral("Hosted catalogue upload complete"));
    }));
    EXPECT_EQ(provider->channelCount(), parsedCount);
    EXPECT_FALSE(provider->isLoading());
    EXPECT_EQ(provider->loadingMessageText(), QStringLiteral("Ready to use!"));
    // The paged list is shorter than the catalogue. This check needs at least 200 live channels in
    // the playlist, so kItems cannot be lowered freely.
    EXPECT_EQ(provider->paginatedLiveTV().size(), 200);
    EXPECT_FALSE(provider->paginatedMovies().isEmpty());
    EXPECT_GT(notifications.size(), 2);

    // Every entry once: the provider's live channels and films as its player API lists them
    // (the stream path decides), and its series with every episode.
    QSet<QString> ids;
    QHash<ContentType, qint64> kinds;
    // Collecting the ids in a set exposes duplicates: had the first chunk been added a second time
    // with the full result, the channel count would be higher than the number of distinct ids.
    for (const Channel& item : provider->channels()) {
        ids.insert(item.id());
        ++kinds[*item.contentType()];
    }
    EXPECT_EQ(ids.size(), parsedCount);
    EXPECT_EQ(kinds.value(ContentType::live), catalogue.liveCount());
    EXPECT_EQ(kinds.value(ContentType::vod), catalogue.movieCount());
    EXPECT_EQ(kinds.value(ContentType::series), catalogue.seriesCount());
    EXPECT_EQ(provider->channels().first().contentType(), ContentType::live);
    ASSERT_EQ(provider->seriesCount(), catalogue.seriesCount());
    int episodes = 0;
    // A series counts once in channelCount() however many episodes it has, so lost episodes would
    // go unnoticed there. Summing them over the series tree covers that gap.
    for (const Series& series : provider->hierarchicalSeries())
        episodes += series.totalEpisodes();
    EXPECT_EQ(episodes, catalogue.episodeCount());

    // The upload: live channels and movies apart; the account's hosted series are left alone.
    // Then the movies and the episodes go to the notification sync.
    ASSERT_EQ(hosted->uploads.size(), 1);
    EXPECT_EQ(hosted->uploads[0].live.size(), catalogue.liveCount());
    EXPECT_EQ(hosted->uploads[0].movies.size(), catalogue.movieCount());
    EXPECT_EQ(hosted->uploads[0].live.first().contentType(), ContentType::live);
    EXPECT_EQ(hosted->uploads[0].movies.first().contentType(), ContentType::vod);
    EXPECT_TRUE(hosted->seriesDeletes.isEmpty());
    // The sync follows the upload, so the log line awaited above does not prove that it has run.
    // It needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return syncs.size() == 1; }));
    EXPECT_EQ(syncs[0].movies.size(), catalogue.movieCount());
    // The sync gets one element for an episode, not for a series, so the expected number is the
    // episode count and not the series count used for the channel list.
    EXPECT_EQ(syncs[0].series.size(), catalogue.episodeCount());
    EXPECT_EQ(syncs[0].series.first().toObject().value("url").toString().contains("/series/"), true);
    EXPECT_EQ(syncs[0].url, playlistUrl());
    EXPECT_EQ(recordedUrl(), playlistUrl());
    EXPECT_FALSE(log.contains(playlistUrl()));  // the address carries credentials

    // The next start from the splash serves the disk cache, series included: no download, no
    // hosted read.
    provider.reset();
    // Empties the in-memory cache while the storage stays, so whatever the new provider shows has
    // to come from disk. The new cache takes the same test clock, so the ages of cached entries go
    // on from where they were.
    memory = MemoryCache<QString, std::any>(clock);
    makeChunkedProvider();
    ASSERT_TRUE(*outcomeOf(provider->loadFromCacheOnly(playlistUrl(), "u1")).value);
    EXPECT_EQ(provider->channelCount(), parsedCount);
    EXPECT_EQ(provider->seriesCount(), catalogue.seriesCount());
    // Checks a season and its episodes as well as the series count, since a cache that kept the
    // titles alone would pass the count.
    ASSERT_FALSE(provider->hierarchicalSeries().first().seasons().isEmpty());
    EXPECT_FALSE(provider->hierarchicalSeries().first().seasons().first().episodes().isEmpty());
    // Counted from the start of the test, so it also shows that the first load, which had no
    // recorded address to go by, did not ask for a hosted copy.
    EXPECT_EQ(hosted->reads, 0);
    EXPECT_EQ(hosted->uploads.size(), 1);
}

// The first load parses the playlist. The later ones find the address known and try the hosted
// copy before they download anything, falling back to a parse when the copy gives nothing.
TEST_F(ChunkedLoadingTest, AnUnchangedPlaylistIsServedFromTheHostedCopyWhenThereIsOne)
{
    makeChunkedProvider();
    ASSERT_TRUE(outcomeOf(provider->loadChannelsChunked("u1", playlistUrl())).ok());
    ASSERT_EQ(provider->channelCount(), parsedCount);

    // With a hosted copy: one step, its items, no parse and no upload.
    hosted->stored = items(3, ContentType::live, QStringLiteral("h"));
    QStringList statuses;
    // Works the loader directly, one step at a time, instead of through the provider. That makes
    // the number of steps and the status texts visible; the item callback is empty because the
    // step itself carries the result.
    auto load = provider->chunkedLoadingManager().smartLoadPlaylist(
        playlistUrl(), [](const QList<Channel>&) {}, [&](const QString& text) { statuses << text; }, "u1");
    const auto step = outcomeOf(load->next());
    // Two checks in one: the step did not throw, and the generator yielded something. An empty
    // value means that it has ended, which is what the second next() below expects.
    ASSERT_TRUE(step.ok() && *step.value);
    EXPECT_TRUE((*step.value)->isComplete);
    EXPECT_EQ((*step.value)->totalCount, 3);
    EXPECT_FALSE(*outcomeOf(load->next()).value);
    EXPECT_EQ(statuses, (QStringList{"Loading from database...", "Loaded 3 items from cache"}));

    // The statuses reach the screen in the chosen language, counts in its plural form.
    {
        Localization l10n(zuvelo::test::sourcePath(QStringLiteral("resources/translations")));
        ASSERT_TRUE(l10n.initialize());
        ASSERT_TRUE(l10n.setLanguage(QStringLiteral("ru")));
        statuses.clear();
        auto translated = provider->chunkedLoadingManager().smartLoadPlaylist(
            playlistUrl(), [](const QList<Channel>&) {}, [&](const QString& text) { statuses << text; },
            "u1");
        ASSERT_TRUE(outcomeOf(translated->next()).ok());
        // Three takes the Russian "few" form, "элемента"; five would take "элементов". A
        // translation that ignored the number would therefore fail here.
        EXPECT_EQ(statuses, (QStringList{"Загрузка из базы данных...", "Из кэша загружено 3 элемента"}));
    }

    // Empty or failing, the playlist is parsed again.
    for (const bool fail : {false, true}) {
        hosted->stored.clear();
        hosted->failRead = fail;
        ASSERT_TRUE(outcomeOf(provider->loadChannelsChunked("u1", playlistUrl())).ok());
        EXPECT_EQ(provider->channelCount(), parsedCount);
        EXPECT_FALSE(provider->error());
    }
    // Each upload starts on a worker once its load is complete.
    EXPECT_TRUE(waitUntil([&] { return hosted->uploads.size() == 3; }));
}

// Ties the record of a parsed playlist to the upload's success. Were the address recorded although
// the upload failed, the next load would trust a hosted copy that lacks rows.
TEST_F(ChunkedLoadingTest, APlaylistCountsAsParsedOnlyOnceItsUploadStoredEveryRow)
{
    makeChunkedProvider();
    // The provider's loads return before the upload has ended, so its result is taken from this
    // signal. The second argument, read below as [1], tells whether the upload succeeded.
    QSignalSpy uploaded(&provider->chunkedLoadingManager(), &ChunkedLoadingManager::uploadFinished);
    // An earlier record of the same playlist whose hosted copy is gone: the upload that replaces
    // the copy takes the record away until it has stored every row.
    outcomeOf(
        PlaylistUrlTracker(storage->preferences(), storage->cipher()).saveCachedM3UUrl("u1", playlistUrl()));
    struct Case {
        const char* name;
        bool uploadFails;
        int hostedReads;  // counted from the test's start
        int uploads;      // counted from the test's start
        std::optional<QString> recorded;
    };
    // With the record in place, the first load reads the empty copy (reads 1), parses, and fails
    // to upload (uploads 1), so the record is gone. Without a record the second skips the read
    // (still 1), parses and uploads (2), and the address is recorded. The third reads the copy (2)
    // and has nothing to upload (still 2).
    const Case cases[] = {
        {"the upload fails", true, 1, 1, std::nullopt},
        {"the next load parses and uploads again", false, 1, 2, playlistUrl()},
        {"then the hosted copy is read", false, 2, 2, playlistUrl()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hosted->failUpload = c.uploadFails;
        ASSERT_TRUE(outcomeOf(provider->loadChannelsChunked("u1", playlistUrl())).ok());
        EXPECT_EQ(hosted->reads, c.hostedReads);
        // In the last case the count is already reached, so the wait ends at once and the signal
        // checked below is still that of the second case, which succeeded as well.
        ASSERT_TRUE(waitUntil([&] { return uploaded.size() == c.uploads; }));
        ASSERT_EQ(hosted->uploads.size(), c.uploads);
        EXPECT_EQ(uploaded.last()[1].toBool(), !c.uploadFails);
        // What the upload stored, whole or not, is the hosted copy the next load may read.
        hosted->stored = hosted->uploads.last().live + hosted->uploads.last().movies;
        EXPECT_EQ(recordedUrl(), c.recorded);
        // The hosted copy's live channels and films, with the series shown as entries.
        EXPECT_EQ(provider->channelCount(), parsedCount);
    }
}

// Forty entries fit into the first batch, so no later chunk follows that could trigger the upload.
// The upload and the record have to come from the first chunk's being complete.
TEST_F(ChunkedLoadingTest, APlaylistCompleteInItsFirstBatchIsUploadedToo)
{
    QByteArray body = "#EXTM3U\n";
    for (int i = 0; i < 40; ++i)
        body += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) +
                "\nhttp://panel.test/live/u/p/" + QByteArray::number(i) + ".ts\n";
    http.server.route("/lists/small.m3u", [body] { return QHttpServerResponse("audio/x-mpegurl", body); });
    makeChunkedProvider();
    QSignalSpy uploaded(&provider->chunkedLoadingManager(), &ChunkedLoadingManager::uploadFinished);
    ASSERT_TRUE(
        outcomeOf(provider->loadChannelsChunked("u1", base() + QStringLiteral("/lists/small.m3u"))).ok());
    EXPECT_EQ(provider->channelCount(), 40);
    ASSERT_TRUE(waitUntil([&] { return uploaded.size() == 1; }));
    ASSERT_EQ(hosted->uploads.size(), 1);
    EXPECT_EQ(hosted->uploads[0].live.size(), 40);
    EXPECT_EQ(recordedUrl(), base() + QStringLiteral("/lists/small.m3u"));
}

// Answers every request with a playlist of `entries` live channels, the first `headEntries` at
// once and the rest a moment later.
class TwoPartServer : public QTcpServer {
public:
    // The announced length covers head and tail together, so a client that has read the head knows
    // that more is coming and keeps the download open until the timer sends the rest.
    TwoPartServer(int entries, int headEntries)
    {
        QByteArray head = "#EXTM3U\n";
        QByteArray tail;
        for (int i = 0; i < entries; ++i)
            (i < headEntries ? head : tail) += "#EXTINF:-1 group-title=\"News\",Channel " +
                                               QByteArray::number(i) + "\nhttp://panel.test/live/u/p/" +
                                               QByteArray::number(i) + ".ts\n";
        // Head and tail are captured by value because they are locals of the constructor and
        // connections arrive after it has returned.
        connect(this, &QTcpServer::newConnection, this, [this, head, tail] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket, head, tail] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\nContent-Length: " +
                                  QByteArray::number(head.size() + tail.size()) + "\r\n\r\n" + head);
                    // The socket is the timer's context object: if it is destroyed within the 300
                    // ms, the callback is dropped and nothing is written to a dead socket.
                    QTimer::singleShot(300, socket, [socket, tail] { socket->write(tail); });
                });
            }
        });
        // Port 0 lets the system pick a free port, which keeps parallel test runs apart. The test
        // reads the chosen one from serverPort().
        listen(QHostAddress::LocalHost, 0);
    }
};

TEST_F(ChunkedLoadingTest, TheLoggedProgressOfAChunkedLoadOnlyGrows)
{
    // The first chunk comes while the download runs (its share counted over the lines so far),
    // the worker's chunks after it (over the whole playlist).
    TwoPartServer server(40'000, 9'000);
    LogCapture log;
    // Built here and not with makeChunkedProvider(): no hosted catalogue and no sync are needed,
    // and the long pause after the first chunk would just slow the test.
    ChunkedLoadingOptions options;
    options.parser.instantBatchPause = std::chrono::milliseconds(0);
    provider = std::make_unique<ChannelProvider>(*storage, services(), options);
    ASSERT_TRUE(outcomeOf(provider->loadChannelsChunked(
                              "u1", QStringLiteral("http://127.0.0.1:%1/all.m3u").arg(server.serverPort())))
                    .ok());
    ASSERT_EQ(provider->channelCount(), 40'000);
    static const QRegularExpression share(QStringLiteral("Chunked load: ([0-9.]+)%"));
    QList<double> shares;
    for (const QString& line : log.lines())
        if (const auto match = share.match(line); match.hasMatch())
            shares.append(match.captured(1).toDouble());
    // Guards the order check below, which an empty list or a single value would pass without
    // proving anything.
    ASSERT_GT(shares.size(), 3);
    // is_sorted accepts equal neighbours, so a share logged twice is fine and a share that falls
    // back is not.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end())) << log.all().toStdString();
    EXPECT_EQ(shares.last(), 100.0);
}

// Answers every request with the head of a long playlist, then goes silent.
class StallingServer : public QTcpServer {
public:
    // Announces far more bytes than it sends and keeps the connection open, so the client sees
    // neither an end nor an error. The download ends when the client's own idle timeout runs out.
    explicit StallingServer(int entries)
    {
        body = "#EXTM3U\n";
        for (int i = 0; i < entries; ++i)
            body += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) +
                    "\nhttp://panel.test/live/u/p/" + QByteArray::number(i) + ".ts\n";
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // Captures `this` because the body is a member; the handler copies it into the
                // reply for each request instead of carrying its own copy.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\nContent-Length: "
                                  "99999999\r\n\r\n" +
                                  body);
                });
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QByteArray body;
};

// Covers a download that fails before any entry and one that breaks off after some. In both the
// load itself returns normally and the failure shows in the error text, while cache, record and
// hosted catalogue stay empty so that a later load starts from the playlist again.
TEST_F(ChunkedLoadingTest, AFailedParseKeepsWhatArrivedAndIsNotRecordedAsParsed)
{
    StallingServer stalling(300);
    const QString stalled = QStringLiteral("http://127.0.0.1:%1/lists/all.m3u").arg(stalling.serverPort());
    struct Case {
        const char* name;
        QString url;
        bool someArrive;
    };
    const Case cases[] = {
        {"no playlist there", base() + QStringLiteral("/playlists/none.m3u"), false},
        {"the download stalls after the first chunk", stalled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkedLoadingOptions options;
        options.hosted = hosted;
        options.parser.instantBatchPause = std::chrono::milliseconds(0);
        // Sets how long the stalled download may stay silent before it is given up, which keeps
        // this case short.
        options.parser.timeouts.idle = std::chrono::milliseconds(300);
        provider = std::make_unique<ChannelProvider>(*storage, services(), options);
        ASSERT_TRUE(outcomeOf(provider->loadChannelsChunked("u1", c.url)).ok());
        EXPECT_EQ(provider->errorText(),
                  QStringLiteral("Failed to load content from M3U playlist. Please check your internet "
                                 "connection and try again."));
        EXPECT_FALSE(provider->isLoading());
        // Compares two truth values, so the one line checks both cases: nothing on screen for the
        // missing playlist, and some channels for the stalled one.
        EXPECT_EQ(provider->channelCount() > 0, c.someArrive);
        EXPECT_LT(provider->channelCount(), 300);
        EXPECT_FALSE(recordedUrl());
        // Entries that arrived before the stall may be shown, but they must not reach the disk
        // cache, where the next start would take them for the whole playlist.
        EXPECT_TRUE(outcomeOf(LocalCacheService(*storage).getChannels("u1")).value->isEmpty());
    }
    EXPECT_TRUE(hosted->uploads.isEmpty());
}

TEST_F(ChunkedLoadingTest, ClearingStopsAChunkedLoadSoItsLaterChunksStayAway)
{
    LogCapture log;
    makeChunkedProvider();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    ASSERT_GT(provider->channelCount(), 0);
    provider->clearChannels();  // signing out during the pause after the first chunk
    // The checks below are about things that must not happen, and they would pass trivially while
    // the load is still in its pause. Waiting for the stop message makes sure that the load has
    // come to its end first.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("Chunked load stopped")); }));
    EXPECT_EQ(provider->channelCount(), 0);
    EXPECT_TRUE(hosted->uploads.isEmpty());
    EXPECT_FALSE(recordedUrl());
}

TEST_F(ChunkedLoadingTest, LoadingFromTheAccountNeedsItsPlaylistAddress)
{
    // Starts from an account without a playlist address and swaps in credentials that hold codes
    // alone. This separates "no credentials" from "credentials, but no address", which lead to
    // different messages.
    UserAccount::Fields codesOnly = accountWith("u1", std::nullopt).fields();
    codesOnly.credentials = UserCredentials({.xtreamCodes = XtreamCodes("http://panel.test", "u", "p")});
    struct Case {
        const char* name;
        std::optional<UserAccount> account;
        QString error;  // empty: none
        qint64 items;
    };
    const Case cases[] = {
        {"no account row", std::nullopt,
         QStringLiteral("No credentials found. Please wait for account activation."), 0},
        {"no credentials", accountWith("u1", std::nullopt),
         QStringLiteral("No credentials found. Please wait for account activation."), 0},
        {"codes without a playlist address", UserAccount(codesOnly),
         QStringLiteral("Content not ready yet. Please contact support."), 0},
        {"a playlist address", accountWith("u1", playlistUrl()), QString(), parsedCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts->account = c.account;
        makeChunkedProvider();
        // A missing account or address is not an exception: the call succeeds and the reason is in
        // errorText(). With an address, it returns when the whole playlist is loaded.
        ASSERT_TRUE(outcomeOf(provider->loadChannelsFromUserCredentials()).ok());
        EXPECT_EQ(provider->errorText(), c.error);
        EXPECT_FALSE(provider->isLoading());
        EXPECT_EQ(provider->channelCount(), c.items);
    }
}

// A plain playlist cached eight days ago (by the test clock) is shown at once on the splash's
// cache start and parsed again behind it, replacing it with its series only once whole; on the
// main entry point a parse that fails keeps the cache on screen and says so.
TEST_F(ChunkedLoadingTest, AStalePlainPlaylistIsShownAndParsedAgainInTheBackground)
{
    // Builds a playlist of one live channel, one film and the given episodes. Episode addresses
    // are numbered from 10 so that they do not meet the 1 and 2 of the channel and the film.
    const auto playlistOf = [](const QByteArray& channel, const QList<QByteArray>& episodes) {
        QByteArray body = "#EXTM3U\n#EXTINF:-1 group-title=\"UK | News\"," + channel +
                          "\nhttp://panel.test/live/u/p/1.ts\n"
                          "#EXTINF:-1 group-title=\"Action\",Heat\nhttp://panel.test/movie/u/p/2.mp4\n";
        for (qsizetype i = 0; i < episodes.size(); ++i)
            body += "#EXTINF:-1 group-title=\"Drama\"," + episodes[i] + "\nhttp://panel.test/series/u/p/" +
                    QByteArray::number(10 + i) + ".mp4\n";
        return body;
    };
    LocalHttpServer lists;
    QByteArray body = playlistOf("Old Channel", {"Alpha Show S01E01", "Alpha Show S01E02"});
    // Holds the body by reference, so assigning to `body` changes what the next request gets. An
    // empty body turns the answer into a server error, which is how the test makes a refresh fail.
    lists.server.route("/all.m3u", [&body] {
        return body.isEmpty() ? QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError)
                              : QHttpServerResponse("audio/x-mpegurl", body);
    });
    const QString url = lists.url(QStringLiteral("/all.m3u"));
    accounts->account = accountWith("u1", url);
    // Imitates an app restart: provider and in-memory cache are replaced, the storage on disk is
    // kept. Spies on the old provider end with it, so a new one is created after each call.
    const auto restart = [&] {
        provider.reset();
        memory = MemoryCache<QString, std::any>(clock);
        makeChunkedProvider();
    };
    const auto shownName = [&] { return provider->paginatedLiveTV().first().name(); };
    // Sorted, so the comparison does not depend on the order in which the series are shown.
    const auto seriesTitles = [&] {
        QStringList titles;
        for (const Series& series : provider->hierarchicalSeries())
            titles.append(series.title());
        titles.sort();
        return titles;
    };
    LogCapture log;
    makeChunkedProvider();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    // The first load returns before its result is on disk. Restarting without this wait could
    // leave no cache to grow stale.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("Parsed playlist cached")); }));

    body = playlistOf("New Channel",
                      {"Alpha Show S01E01", "Alpha Show S01E02", "Beta Show S01E01", "Beta Show S01E02"});
    clock.advance(std::chrono::hours(24 * 8 + 1));
    restart();
    QSignalSpy notices(provider.get(), &ChannelProvider::notice);
    ASSERT_TRUE(*outcomeOf(provider->loadFromCacheOnly(url, "u1")).value);
    // Reports that a refresh is due and returns before it has finished, so the next two checks
    // still see the old channel and the single old series.
    EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);
    EXPECT_EQ(shownName(), QStringLiteral("Old Channel"));
    EXPECT_EQ(seriesTitles(), QStringList{"Alpha Show"});
    ASSERT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("Catalogue refreshed in the background")); }));
    EXPECT_EQ(shownName(), QStringLiteral("New Channel"));
    EXPECT_EQ(seriesTitles(), (QStringList{"Alpha Show", "Beta Show"}));
    // The playlist has six entries, but the four episodes fold into two series, so four items
    // remain.
    EXPECT_EQ(provider->channelCount(), 4);  // a channel, a film and two series
    EXPECT_TRUE(notices.isEmpty());

    // Eight more days, and the playlist fails: the refreshed cache stays, and the user is told.
    body.clear();
    // The refresh above renewed the cache's age, so the clock has to move on once more before a
    // start counts it as stale.
    clock.advance(std::chrono::hours(24 * 8 + 1));
    restart();
    QSignalSpy failed(provider.get(), &ChannelProvider::notice);
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_EQ(shownName(), QStringLiteral("New Channel"));
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
    EXPECT_EQ(failed[0][0].toString(),
              QStringLiteral("Your catalogue could not be refreshed. The saved one is still shown."));
    EXPECT_EQ(seriesTitles(), (QStringList{"Alpha Show", "Beta Show"}));
    // A failed refresh behind a shown catalogue is reported through the notice signal alone; the
    // error state belongs to loads that have nothing to show.
    EXPECT_FALSE(provider->error());
}

// A playlist address that answers with no entry at all (an empty file, garbled bytes, an error
// message) is a failed load: the catalogue on screen, the disk cache, the hosted copy and the
// hosted series stay as they were, and the user is told, as for a download that fails.
TEST_F(ChunkedLoadingTest, APlaylistWithoutEntriesFailsAndReplacesNothing)
{
    LocalHttpServer lists;
    QByteArray body = "#EXTM3U\n"
                      "#EXTINF:-1 group-title=\"UK | News\",Old Channel\n"
                      "http://panel.test/live/u/p/1.ts\n"
                      "#EXTINF:-1 group-title=\"Drama\",Alpha Show S01E01\n"
                      "http://panel.test/series/u/p/2.mp4\n"
                      "#EXTINF:-1 group-title=\"Drama\",Alpha Show S01E02\n"
                      "http://panel.test/series/u/p/3.mp4\n";
    lists.server.route("/all.m3u", [&body] { return QHttpServerResponse("audio/x-mpegurl", body); });
    const QString url = lists.url(QStringLiteral("/all.m3u"));
    accounts->account = accountWith("u1", url);
    LogCapture log;
    makeChunkedProvider();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("Parsed playlist cached")); }));
    ASSERT_TRUE(waitUntil([&] { return hosted->uploads.size() == 1; }));
    // The baseline for the cases below, taken once the first upload has been made, so later
    // deletions of hosted series would show as a difference.
    const QStringList seriesDeletes = hosted->seriesDeletes;

    QByteArray garbled(4096, '\0');
    // A fixed formula in place of random data, so a failure can be repeated: positions 0, 1 and 2
    // give 7, 138 and 18.
    for (int i = 0; i < garbled.size(); ++i)
        garbled[i] = char((i * 131 + 7) % 251);
    struct Case {
        const char* name;
        QByteArray body;
    };
    const Case cases[] = {
        {"an empty file", QByteArray()},
        {"a header and nothing else", "#EXTM3U\n"},
        {"garbled bytes", garbled},
        {"a plain-text error", "403 Forbidden: subscription expired\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body = c.body;
        // The cache is older than its lifetime: shown, and parsed again behind the screen.
        clock.advance(std::chrono::hours(24 * 8 + 1));
        provider.reset();
        memory = MemoryCache<QString, std::any>(clock);
        makeChunkedProvider();
        QSignalSpy notices(provider.get(), &ChannelProvider::notice);
        ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
        // Waiting for the notice also makes sure that the refresh has ended before the checks that
        // nothing was replaced.
        ASSERT_TRUE(waitUntil([&] { return notices.size() == 1; }));
        EXPECT_EQ(notices[0][0].toString(),
                  QStringLiteral("Your catalogue could not be refreshed. The saved one is still shown."));
        EXPECT_EQ(provider->paginatedLiveTV().first().name(), QStringLiteral("Old Channel"));
        ASSERT_EQ(provider->hierarchicalSeries().size(), 1);
        EXPECT_EQ(provider->hierarchicalSeries().first().title(), QStringLiteral("Alpha Show"));
        // One live channel and one series entry: the two episodes count as a single item in the
        // cached list as well.
        EXPECT_EQ(outcomeOf(LocalCacheService(*storage).getChannels("u1")).value->size(), 2);
        EXPECT_EQ(hosted->uploads.size(), 1);
        EXPECT_EQ(hosted->seriesDeletes, seriesDeletes);
        EXPECT_EQ(recordedUrl(), url);

        // A first load of such a playlist shows the failure, and records and uploads nothing.
        provider.reset();
        makeChunkedProvider();
        // Uses another user, for whom nothing is saved. The same answer that gave "u1" a notice
        // over the old catalogue has to give "u2" an error and an empty screen.
        ASSERT_TRUE(outcomeOf(provider->loadChannelsChunked("u2", url)).ok());
        EXPECT_EQ(provider->errorText(),
                  QStringLiteral("Failed to load content from M3U playlist. Please check your internet "
                                 "connection and try again."));
        EXPECT_EQ(provider->channelCount(), 0);
        EXPECT_FALSE(PlaylistUrlTracker(storage->preferences(), storage->cipher()).getCachedM3UUrl("u2"));
        EXPECT_EQ(hosted->uploads.size(), 1);
    }
}

// The credential road with the service's content check: the hosted copy when it reports content.
class CredentialLoadingTest : public ChunkedLoadingTest {
protected:
    // Swaps in a content check and a guest loader that the test steers and counts. The options
    // keep the parser's default pause, since these tests look at the finished load and not at its
    // first chunk.
    ChannelProvider& makeCredentialProvider()
    {
        ChannelProviderServices s = services();
        s.checkUserContent = [this](QString) -> QCoro::Task<QJsonObject> {
            // Counted before the failure, so `checks` holds the number of times the check was
            // asked and not the number of answers.
            ++checks;
            if (checkFails)
                throw std::runtime_error("check-content answered 500");
            const QJsonObject copy = checkAnswer;
            co_return copy;
        };
        s.loadGuestContent = [this]() -> QCoro::Task<void> {
            ++guestLoads;
            co_return;
        };
        ChunkedLoadingOptions options;
        options.hosted = hosted;
        provider = std::make_unique<ChannelProvider>(*storage, s, options);
        return *provider;
    }

    // Sets the stored items and the check's answer together so that they agree on the number of
    // movies. A test that needs them to disagree changes `checkAnswer` after this call.
    void hostedCopyOf(int live, int movies)
    {
        hosted->stored = items(live, ContentType::live, QStringLiteral("l"), QStringLiteral("News")) +
                         items(movies, ContentType::vod, QStringLiteral("v"), QStringLiteral("Films"));
        checkAnswer = QJsonObject{{"success", true}, {"has_content", true}, {"vod_content", movies}};
    }

    QJsonObject checkAnswer;
    bool checkFails = false;
    int checks = 0;
    int guestLoads = 0;
};

TEST_F(CredentialLoadingTest, HostedCopyIsShownWithTheUsersListsAndPages)
{
    hostedCopyOf(250, 1'300);  // more than one page of each, more than 1,000 movies
    repository->stored = {channel({"v7", ContentType::vod})};
    // Names the base class because this fixture's own `hosted` hides the member that holds the
    // watch history rows. The row refers to "l3", one of the live items that hostedCopyOf()
    // created.
    ProviderTest::hosted->rows = {QJsonObject{{"channel_id", "l3"},
                                              {"channel_name", "Item l3"},
                                              {"watch_duration", 30},
                                              {"last_watched", "2026-01-01T10:00:00Z"}}};
    accounts->userId = QStringLiteral("u1");
    makeCredentialProvider();
    ASSERT_TRUE(outcomeOf(provider->loadChannelsFromUserCredentials()).ok());

    EXPECT_EQ(provider->channelCount(), 1'550);
    EXPECT_EQ(hosted->reads, 1);
    EXPECT_TRUE(hosted->uploads.isEmpty());  // nothing parsed, nothing uploaded
    EXPECT_FALSE(provider->isLoading());
    EXPECT_EQ(provider->errorText(), QString());
    EXPECT_EQ(provider->loadingMessageText(), QStringLiteral("All set!"));
    EXPECT_EQ(provider->loadingProgress(), 1.0);
    ASSERT_EQ(provider->favorites().size(), 1);
    EXPECT_EQ(provider->favorites().first().id(), QStringLiteral("v7"));
    ASSERT_EQ(provider->watchHistory().size(), 1);
    // Both lists are longer than a page, so equality with the page size shows that they were cut
    // and not just short.
    EXPECT_EQ(provider->paginatedLiveTV().size(), ChannelProvider::kPageSize);
    EXPECT_EQ(provider->paginatedMovies().size(), ChannelProvider::kPageSize);
}

// The hosted copy holds ten items and the playlist `parsedCount`, so the channel count tells which
// source was used. `hostedReads` tells how far the load got: 0 when the check already rules the
// copy out, 1 when the read itself fails.
TEST_F(CredentialLoadingTest, PlaylistIsParsedWhenTheHostedCopyIsNotUsable)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int hostedReads;
    };
    const Case cases[] = {
        {"no content",
         [this] {
             checkAnswer = {{"success", true}, {"has_content", false}};
         },
         0},
        {"check fails", [this] { checkFails = true; }, 0},
        {"no movie count",
         [this] {
             checkAnswer = {{"success", true}, {"has_content", true}};
         },
         0},
        {"copy of another playlist",
         [this] {
             // The recorded address differs from the account's, so the hosted copy belongs to a
             // playlist the account no longer uses.
             QCoro::waitFor(storage->playlistUrlTracker().saveCachedM3UUrl("u1", "http://old.test/list.m3u"));
         },
         0},
        {"hosted read fails", [this] { hosted->failRead = true; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        provider.reset();
        // A successful parse records its address, and that record would influence the next case,
        // so it is removed between cases.
        storage->playlistUrlTracker().forgetCachedM3UUrl(QStringLiteral("u1"));  // an earlier case's parse
        // A new object resets counters and failure flags in one go. It has to exist before
        // makeCredentialProvider(), which hands the pointer to the provider.
        hosted = std::make_shared<MemoryHostedCatalogue>();
        hostedCopyOf(5, 5);
        checkFails = false;
        // Runs after the defaults are set, so a case states just what differs from a usable hosted
        // copy.
        c.arrange();
        makeCredentialProvider();
        ASSERT_TRUE(outcomeOf(provider->loadChannelsFromUserCredentials()).ok());
        EXPECT_EQ(hosted->reads, c.hostedReads);
        EXPECT_EQ(provider->channelCount(), parsedCount);
        EXPECT_EQ(provider->errorText(), QString());
        EXPECT_FALSE(provider->isLoading());
    }
}

TEST_F(CredentialLoadingTest, PullToRefreshReloadsAndRefillsThePages)
{
    makeCredentialProvider();
    accounts->account.reset();
    EXPECT_FALSE(*outcomeOf(provider->pullToRefresh()).value);

    accounts->account = accountWith("u1", playlistUrl());
    // Fills the screen with other ids, so that "l0" as the first item afterwards proves that the
    // page was rebuilt from the new content.
    show(items(300, ContentType::live, QStringLiteral("old")));
    hostedCopyOf(250, 10);
    QSignalSpy notified(provider.get(), &ChannelProvider::changed);
    EXPECT_TRUE(*outcomeOf(provider->pullToRefresh()).value);
    EXPECT_EQ(provider->channelCount(), 260);
    ASSERT_EQ(provider->paginatedLiveTV().size(), ChannelProvider::kPageSize);
    EXPECT_EQ(provider->paginatedLiveTV().first().id(), QStringLiteral("l0"));
    EXPECT_EQ(provider->paginatedMovies().size(), 10);
    EXPECT_GE(notified.count(), 1);

    // An account without credentials, or not active, gets the guest catalogue.
    for (const UserAccount& account :
         {accountWith("u1", std::nullopt), accountWith("u1", playlistUrl(), "pending")}) {
        accounts->account = account;
        EXPECT_TRUE(*outcomeOf(provider->pullToRefresh()).value);
    }
    // Counted from the start of the test: the two accounts in the loop make two, so neither the
    // refresh without an account nor the one with credentials fell back to the guest catalogue.
    EXPECT_EQ(guestLoads, 2);
}

TEST_F(CredentialLoadingTest, LastPlaylistFollowsTheAccountElseThisDevice)
{
    makeCredentialProvider();
    accounts->userId = QStringLiteral("u1");
    accounts->account = accountWith("u1", playlistUrl(), "pending");
    ASSERT_TRUE(outcomeOf(provider->loadLastPlaylist()).ok());
    EXPECT_EQ(guestLoads, 1);
    // The account's status is looked at before the content check, so an account that is not active
    // causes no call to it.
    EXPECT_EQ(checks, 0);

    accounts->account = accountWith("u1", playlistUrl());
    hostedCopyOf(3, 2);
    ASSERT_TRUE(outcomeOf(provider->loadLastPlaylist()).ok());
    EXPECT_EQ(provider->channelCount(), 5);

    // Signed in without an account row, nothing stored on the device: the repository's empty list.
    accounts->account.reset();
    ASSERT_TRUE(outcomeOf(provider->loadLastPlaylist()).ok());
    // Five items were on screen before, so zero shows that the empty list replaced them and was
    // not skipped as nothing to do.
    EXPECT_EQ(provider->channelCount(), 0);
    EXPECT_FALSE(provider->isLoading());
    EXPECT_EQ(provider->errorText(), QString());
}

TEST_F(CredentialLoadingTest, StoredPlaylistIsDownloadedAndRecorded)
{
    ChannelProviderServices s = services();
    // Puts the real repository in place of the fixture's, so the playlist is fetched and parsed
    // over HTTP and the storage is written as in the application.
    s.repository = std::make_shared<ChannelRepositoryImpl>(M3UParserService{}, *storage);
    provider = std::make_unique<ChannelProvider>(*storage, s);
    PlaylistModel::Fields fields;
    fields.id = QStringLiteral("p1");
    fields.name = QStringLiteral("Mine");
    fields.m3uUrl = playlistUrl();
    fields.createdAt = QDateTime::currentDateTime();
    // The playlist is saved before it is loaded so that the load has an entry on which to note the
    // channel count and the time of the update.
    ASSERT_TRUE(outcomeOf(storage->updatePlaylist(PlaylistModel(fields))).ok());

    ASSERT_TRUE(outcomeOf(provider->loadPlaylist(playlistUrl(), QStringLiteral("p1"))).ok());
    EXPECT_GT(provider->channelCount(), 0);
    EXPECT_FALSE(provider->isLoading());
    EXPECT_EQ(provider->loadingProgress(), 1.0);
    EXPECT_EQ(storage->getLastPlaylistId(), QStringLiteral("p1"));
    const auto stored = outcomeOf(storage->getPlaylist(QStringLiteral("p1")));
    ASSERT_TRUE(stored.ok() && *stored.value);
    EXPECT_EQ((*stored.value)->channelCount(), provider->channelCount());
    EXPECT_TRUE((*stored.value)->lastUpdated());

    // A missing playlist still lets the call succeed. The HTTP status goes into the error text and
    // the progress returns to zero, where the successful load above had left it at 1.0.
    ASSERT_TRUE(
        outcomeOf(provider->loadPlaylist(base() + QStringLiteral("/missing.m3u"), QStringLiteral("p2")))
            .ok());
    EXPECT_EQ(provider->errorText(), QStringLiteral("Failed to download playlist: HTTP 404"));
    EXPECT_FALSE(provider->isLoading());
    EXPECT_EQ(provider->loadingProgress(), 0.0);
}

}  // namespace
