/*
 * Opens the local database together with its cipher and serves watch history, favourites,
 * playlists, channels and settings from them. init() gets the key first, then the store, and
 * publishes both as one State at the very end; until then state() throws, so whatever needs the
 * store fails. The data operations run inside failingAs, which gives callers one exception type
 * with a prefix naming the operation. Playlist credentials are encrypted on the way in and
 * decrypted on the way out. Apart from opening and getLastPlaylist(), the coroutines await
 * nothing, so their database work runs on the calling thread.
 */
#include "data/datasources/local/local_storage.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "platform/storage/box_store.h"
#include "platform/storage/secret_store.h"
#include "platform/storage/storage_error.h"
#include "platform/storage/value_cipher.h"

#include <QJsonDocument>

#include <algorithm>
#include <type_traits>

namespace zuvelo {

namespace {

const QString kFavoritesKey = QStringLiteral("favorites");
const QString kLastPlaylistIdKey = QStringLiteral("last_playlist_id");
const QString kUserListsOwnerKey = QStringLiteral("user_lists_owner");

// The playlist fields that carry IPTV credentials: the password, and an M3U address, which
// usually holds user name and password in its query.
const QLatin1StringView kEncryptedPlaylistFields[] = {QLatin1StringView("password"),
                                                      QLatin1StringView("m3u_url")};

// Runs one operation, turning any failure into the operation's CacheException.
template <typename Body> std::invoke_result_t<Body> failingAs(const char* prefix, Body&& body)
{
    try {
        // A body returning void is fine here too, so writes and reads share this helper. The body
        // must be synchronous: a coroutine's failure would surface only after this try block is
        // left.
        return body();
    } catch (const std::exception& e) {
        throw CacheException(QLatin1StringView(prefix) + errorText(e));
    }
}

QJsonObject parseObject(QByteArrayView json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        throw StorageError(QStringLiteral("Stored entry is not valid JSON: ") + error.errorString());
    // Valid JSON can still be an array, which would otherwise turn into an empty object and look
    // like an entry with no fields.
    if (!document.isObject())
        throw StorageError(QStringLiteral("Stored entry is not a JSON object"));
    return document.object();
}

// Every readable entry of a box in key order; an unreadable one is logged and left out, so one
// damaged entry does not hide all the others.
template <typename Model> QList<Model> readEach(const Box& box, const char* what)
{
    QList<Model> result;
    box.forEach([&](const QString& key, QByteArrayView json) {
        // The try sits inside the callback so that a bad entry ends only its own turn and the walk
        // goes on. A failure of the walk itself still reaches the caller.
        try {
            result.append(Model::fromJson(parseObject(json)));
        } catch (const std::exception& e) {
            qCWarning(lcStorage).noquote()
                << "⚠️ Skipped unreadable" << what << "entry" << key << "-" << errorText(e);
        }
    });
    return result;
}

// Replaces each credential field that holds a text. The context binds a ciphertext to its
// playlist and field, so a value moved elsewhere does not open.
template <typename Transform>
void transformCredentialFields(QJsonObject& json, const QString& id, Transform&& transform)
{
    for (const QLatin1StringView field : kEncryptedPlaylistFields) {
        // A missing or null field is not a string and stays as it is, while an empty string is
        // transformed like any other. The password of playlist "p1" gets the context
        // "playlists/p1/password"; encryption and decryption both come through here, so the two
        // contexts match as long as the id does.
        const QJsonValue value = json.value(field);
        if (value.isString())
            json.insert(field, transform(value.toString(), QStringLiteral("playlists/") + id + u'/' + field));
    }
}

}  // namespace

// What exists only while the storage is open, held as one unit: a null m_state means not
// initialized, and no half-opened state can be seen.
struct LocalStorage::State {
    // Declared first, so it is destroyed last, after the boxes and preferences obtained from it.
    std::unique_ptr<BoxStore> store;
    Box channelsBox;
    Box playlistsBox;
    Box watchHistoryBox;
    PreferencesStore prefs;
    std::shared_ptr<const ValueCipher> cipher;
};

LocalStorage::LocalStorage(SecretStore& secrets) : m_secrets(secrets) {}

LocalStorage::LocalStorage() : LocalStorage(SecretStore::platform()) {}

LocalStorage::~LocalStorage() = default;

PreferencesStore LocalStorage::preferences() const
{
    // Outside failingAs, so a call before init() raises StorageError here, not CacheException; the
    // same goes for boxStore() and cipher().
    return state().prefs;
}

BoxStore& LocalStorage::boxStore() const
{
    // The reference belongs to the current State; another successful init() replaces that State
    // and its store, so do not hold it across one.
    return *state().store;
}

std::shared_ptr<const ValueCipher> LocalStorage::cipher() const
{
    return state().cipher;
}

LocalStorage::State& LocalStorage::state() const
{
    if (!m_state)
        throw StorageError(QStringLiteral("Local storage is not initialized"));
    return *m_state;
}

void LocalStorage::setAside(const QString& directory, const QString& why)
{
    m_damagedCopyPath = BoxStore::setAsideDamaged(directory);
    if (m_damagedCopyPath.isEmpty())
        qCWarning(lcStorage).noquote()
            << "⚠️ Local storage was damaged (" + why + "); there was no store yet";
    else
        qCWarning(lcStorage).noquote() << "⚠️ Local storage was damaged (" + why + "); kept it as"
                                       << m_damagedCopyPath << "and started with an empty store";
}

QCoro::Task<std::shared_ptr<const ValueCipher>> LocalStorage::openCipher(QString directory)
{
    try {
        auto cipher = co_await ValueCipher::fromSecretStore(m_secrets);
        // Damaged secrets were set aside with the key this store was encrypted under (and the
        // session): the store goes with them, and the user signs in again.
        if (!m_secrets.takeDamagedCopyPath().isEmpty()) {
            // Stays set until the next init(), which resets it along with the damaged copy's path.
            m_secretsDamaged = true;
            setAside(directory, QStringLiteral("its key was in the damaged secret store"));
        }
        co_return cipher;
    } catch (const MalformedKeyError& e) {
        // Nothing encrypted under that key can be opened again, so its store goes with it.
        setAside(directory, errorText(e));
    }
    // Reached only after a malformed key. The replacement waits until here because co_await is not
    // allowed inside a catch handler, and by now the old store has been set aside.
    co_return co_await ValueCipher::replaceMalformedKey(m_secrets);
}

std::unique_ptr<BoxStore> LocalStorage::openStore(const QString& directory)
{
    // The whole file is checked once per start: a broken page found later would fail operations
    // one by one, and a file that is not a database would fail every start.
    const auto open = [&] {
        // The store is local to the lambda, so when the check throws it is destroyed before the
        // handler below moves the files away.
        auto store = std::make_unique<BoxStore>(directory);
        store->checkIntegrity();
        return store;
    };
    try {
        return open();
    } catch (const DatabaseDamagedError& e) {
        setAside(directory, errorText(e));
    }
    // The second attempt has no handler of its own: if this fails as well, the error goes up to
    // init() instead of looping.
    return open();
}

QCoro::Task<void> LocalStorage::init(QString directory)
{
    m_damagedCopyPath.clear();
    m_secretsDamaged = false;
    // Written out instead of using failingAs, because the steps below have to co_await.
    try {
        // The key first: a malformed one sets the store aside before it is opened.
        auto cipher = co_await openCipher(directory);
        auto store = openStore(directory);
        // The boxes and preferences are taken while the local store pointer still holds the store;
        // the State initializer moves it away first.
        Box channels = store->box(QStringLiteral("channels"));
        Box playlists = store->box(QStringLiteral("playlists"));
        Box watchHistory = store->box(QStringLiteral("watch_history"));
        PreferencesStore prefs = store->preferences();
        // Assigned only after each step has succeeded, so a failed init() leaves m_state as it
        // was.
        m_state =
            std::make_unique<State>(State{std::move(store), std::move(channels), std::move(playlists),
                                          std::move(watchHistory), std::move(prefs), std::move(cipher)});
    } catch (const std::exception& e) {
        throw CacheException(QStringLiteral("Failed to initialize local storage: ") + errorText(e));
    }
    qCDebug(lcStorage).noquote() << "💾 Local storage opened";
}

QCoro::Task<void> LocalStorage::saveWatchHistory(WatchHistoryModel entry)
{
    // Keyed by channel id, so a channel has one entry. The history limit is not applied on
    // writing.
    failingAs("Failed to save watch history: ",
              [&] { state().watchHistoryBox.putRaw(entry.channelId(), entry.toJsonText()); });
    co_return;
}

QCoro::Task<QList<WatchHistoryModel>> LocalStorage::getWatchHistory()
{
    co_return failingAs("Failed to get watch history: ", [&] {
        auto entries = readEach<WatchHistoryModel>(state().watchHistoryBox, "watch-history");
        // Newest first; entries with the same time keep the key order they were read in.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const WatchHistoryModel& a, const WatchHistoryModel& b) {
                             return a.lastWatched() > b.lastWatched();
                         });
        // Only the returned list is cut, after sorting, so the oldest drop out: three entries over
        // the limit lose the last three. The box keeps them.
        if (entries.size() > kWatchHistoryLimit)
            entries.erase(entries.begin() + kWatchHistoryLimit, entries.end());
        return entries;
    });
}

QCoro::Task<std::optional<WatchHistoryModel>> LocalStorage::getWatchHistoryForChannel(QString channelId)
{
    co_return failingAs(
        "Failed to get watch history for channel: ", [&]() -> std::optional<WatchHistoryModel> {
            const auto raw = state().watchHistoryBox.getRaw(channelId);
            if (!raw)
                return std::nullopt;
            // Unlike the full list, which skips a damaged entry, this lookup fails on one.
            return WatchHistoryModel::fromJson(parseObject(*raw));
        });
}

QCoro::Task<void> LocalStorage::deleteWatchHistory(QString channelId)
{
    failingAs("Failed to delete watch history: ", [&] { state().watchHistoryBox.remove(channelId); });
    co_return;
}

QCoro::Task<void> LocalStorage::clearWatchHistory()
{
    failingAs("Failed to clear watch history: ", [&] { state().watchHistoryBox.clear(); });
    co_return;
}

QCoro::Task<bool> LocalStorage::claimUserLists(QString userId)
{
    co_return failingAs("Failed to claim the watch history and favourites: ", [&] {
        const std::optional<QString> owner = state().prefs.get<QString>(kUserListsOwnerKey);
        // An empty owner never equals a user id, so a first claim goes on below: it records the
        // user, leaves existing lists alone and answers false. If "a" owns the lists and "b"
        // claims them, they are cleared and the answer is true; a second claim by "b" answers
        // false.
        if (owner == userId)
            return false;
        const bool another = owner.has_value();
        if (another) {
            state().watchHistoryBox.clear();
            state().prefs.remove(kFavoritesKey);
        }
        // Recorded last: if clearing fails, the former owner is still on record and the next claim
        // clears again.
        state().prefs.set(kUserListsOwnerKey, userId);
        return another;
    });
}

QStringList LocalStorage::favorites() const
{
    return failingAs("Failed to get favorites: ",
                     [&] { return state().prefs.get<QStringList>(kFavoritesKey).value_or(QStringList()); });
}

QCoro::Task<void> LocalStorage::addFavorite(QString id)
{
    failingAs("Failed to add favorite: ", [&] {
        QStringList list = favorites();
        // Keeps each id once and in the order of adding; a repeated add writes nothing.
        if (list.contains(id))
            return;
        list.append(id);
        state().prefs.set(kFavoritesKey, list);
    });
    co_return;
}

QCoro::Task<void> LocalStorage::removeFavorite(QString id)
{
    failingAs("Failed to remove favorite: ", [&] {
        QStringList list = favorites();
        // One removal is enough because addFavorite() lets no duplicates in. An unknown id leaves
        // the list unchanged.
        list.removeOne(id);
        state().prefs.set(kFavoritesKey, list);
    });
    co_return;
}

QCoro::Task<QStringList> LocalStorage::getFavorites()
{
    co_return favorites();
}

QCoro::Task<QList<ChannelModel>> LocalStorage::getChannels()
{
    co_return failingAs("Failed to get channels: ",
                        [&] { return readEach<ChannelModel>(state().channelsBox, "channel"); });
}

QCoro::Task<void> LocalStorage::clearChannels()
{
    failingAs("Failed to clear channels: ", [&] {
        state().channelsBox.clear();
        qCDebug(lcStorage).noquote() << "🗑️ Cleared all channels from local storage";
    });
    co_return;
}

QCoro::Task<void> LocalStorage::updatePlaylist(PlaylistModel playlist)
{
    failingAs("Failed to update playlist: ", [&] {
        State& s = state();
        // Encryption works on this JSON copy, so the caller's model keeps its plain values. The id
        // serves as both box key and cipher context, which lets getPlaylist() rebuild the context
        // from the id it is given.
        QJsonObject json = playlist.toJson();
        transformCredentialFields(json, playlist.id(), [&](const QString& value, const QString& context) {
            return s.cipher->encrypt(value, context);
        });
        s.playlistsBox.put(playlist.id(), json);
    });
    co_return;
}

QCoro::Task<std::optional<PlaylistModel>> LocalStorage::getPlaylist(QString id)
{
    co_return failingAs("Failed to get playlist: ", [&]() -> std::optional<PlaylistModel> {
        State& s = state();
        const auto raw = s.playlistsBox.getRaw(id);
        if (!raw)
            return std::nullopt;
        QJsonObject json = parseObject(*raw);
        transformCredentialFields(json, id, [&](const QString& value, const QString& context) {
            // If a value does not open and decrypt throws, the whole call fails; no playlist is
            // returned with its credentials missing.
            return s.cipher->decrypt(value, context);
        });
        return PlaylistModel::fromJson(json);
    });
}

QCoro::Task<void> LocalStorage::saveLastPlaylistId(QString id)
{
    failingAs("Failed to save last playlist ID: ", [&] { state().prefs.set(kLastPlaylistIdKey, id); });
    co_return;
}

std::optional<QString> LocalStorage::getLastPlaylistId() const
{
    return failingAs("Failed to get last playlist ID: ",
                     [&] { return state().prefs.get<QString>(kLastPlaylistIdKey); });
}

QCoro::Task<std::optional<PlaylistModel>> LocalStorage::getLastPlaylist()
{
    try {
        const auto id = getLastPlaylistId();
        if (!id)
            co_return std::nullopt;
        // Awaited inside the try, so a failure in getPlaylist() is caught here as well and a start
        // without a last playlist goes on as if none was saved.
        co_return co_await getPlaylist(*id);
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "⚠️ Last playlist unavailable:" << errorText(e);
    }
    co_return std::nullopt;
}

std::optional<PreferenceValue> LocalStorage::getSetting(const QString& key, PreferenceType expected) const
{
    return failingAs("Failed to get setting: ", [&] { return state().prefs.value(key, expected); });
}

QCoro::Task<void> LocalStorage::saveSetting(QString key, bool value)
{
    failingAs("Failed to save setting: ", [&] { state().prefs.set(key, value); });
    co_return;
}

PlaylistUrlTracker LocalStorage::playlistUrlTracker() const
{
    State& s = state();
    return PlaylistUrlTracker(s.prefs, s.cipher);
}

}  // namespace zuvelo
