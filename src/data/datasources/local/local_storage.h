#pragma once

#include "data/datasources/local/playlist_url_tracker.h"
#include "data/models/channel_model.h"
#include "data/models/playlist_model.h"
#include "data/models/watch_history_model.h"
#include "platform/storage/preferences_store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zuvelo {

class BoxStore;
class SecretStore;
class ValueCipher;

// The app's small on-device store: the boxes "channels", "playlists" and "watch_history" and the
// preference keys "favorites", "last_playlist_id" and the user settings. Unusable until init()
// has finished. Every operation but getLastPlaylist throws CacheException whose message is the
// operation's "Failed to ...: " prefix followed by the cause's text form.
//
// A stored playlist's "password" and "m3u_url" are encrypted at rest (ValueCipher, key in the
// SecretStore); the operations see them in clear. A watch-history or channel entry that cannot be
// read is skipped with a warning instead of failing the whole listing.
//
// Runs on the thread that called init() (the UI thread). Operations that read and write back
// (the favourite changes) do so without suspending in between, so two of them never interleave.
class LocalStorage {
public:
    static constexpr int kWatchHistoryLimit = 20;

    explicit LocalStorage(SecretStore& secrets);
    LocalStorage();  // with SecretStore::platform()
    ~LocalStorage();
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    // Opens the store in directory (the app's data folder when empty, as the app calls it).
    // A database that is not one or fails its integrity check, a stored key of the wrong length,
    // or secrets that were set aside as damaged (the key went with them) do not fail the start:
    // the database is moved aside (kept under a dated name), an empty store starts and
    // recoveredFromDamage() says so. A busy, locked or full store fails.
    QCoro::Task<void> init(QString directory = {});
    bool isInitialized() const { return m_state != nullptr; }

    // True only after an init() that had to set a damaged store or damaged secrets aside: the
    // signed-in account and the downloaded catalogue are gone, and the user is told once (the
    // next start is clean).
    bool recoveredFromDamage() const { return !m_damagedCopyPath.isEmpty() || m_secretsDamaged; }
    // Where that init() kept the damaged database; empty otherwise.
    const QString& damagedCopyPath() const { return m_damagedCopyPath; }

    QCoro::Task<void> saveWatchHistory(WatchHistoryModel entry);
    // Newest lastWatched first, at most kWatchHistoryLimit entries.
    QCoro::Task<QList<WatchHistoryModel>> getWatchHistory();
    QCoro::Task<std::optional<WatchHistoryModel>> getWatchHistoryForChannel(QString channelId);
    QCoro::Task<void> deleteWatchHistory(QString channelId);
    QCoro::Task<void> clearWatchHistory();

    // The watch history box and the favourite ids are one account's at a time: claiming them for
    // another account empties both (that account's own come back from the hosted tables), so
    // nobody sees, or resumes at, what the previous account watched. The first claim on a store
    // that names no owner yet keeps what is there. True when they were emptied.
    QCoro::Task<bool> claimUserLists(QString userId);

    QCoro::Task<void> addFavorite(QString id);
    QCoro::Task<void> removeFavorite(QString id);
    QCoro::Task<QStringList> getFavorites();

    // In the box's key order.
    QCoro::Task<QList<ChannelModel>> getChannels();
    QCoro::Task<void> clearChannels();

    QCoro::Task<void> updatePlaylist(PlaylistModel playlist);
    QCoro::Task<std::optional<PlaylistModel>> getPlaylist(QString id);
    QCoro::Task<void> saveLastPlaylistId(QString id);
    std::optional<QString> getLastPlaylistId() const;
    // None when no id is stored, no playlist has it, or anything fails on the way.
    QCoro::Task<std::optional<PlaylistModel>> getLastPlaylist();

    // None when absent; a value stored with another type than expected is an error.
    std::optional<PreferenceValue> getSetting(const QString& key, PreferenceType expected) const;
    template <typename T> std::optional<T> getSetting(const QString& key) const
    {
        const auto value = getSetting(key, PreferencesStore::typeFor<T>());
        return value ? std::optional<T>(std::get<T>(*value)) : std::nullopt;
    }
    QCoro::Task<void> saveSetting(QString key, bool value);

    // The tracker over this store's preferences and cipher. Throws StorageError before init().
    PlaylistUrlTracker playlistUrlTracker() const;

    // For the app-wide services that keep their own keys beside these (navigation and player
    // state, the per-user content cache). Throw StorageError before init().
    PreferencesStore preferences() const;
    BoxStore& boxStore() const;
    std::shared_ptr<const ValueCipher> cipher() const;

private:
    struct State;
    State& state() const;
    QStringList favorites() const;

    QCoro::Task<std::shared_ptr<const ValueCipher>> openCipher(QString directory);
    std::unique_ptr<BoxStore> openStore(const QString& directory);
    void setAside(const QString& directory, const QString& why);

    SecretStore& m_secrets;
    std::unique_ptr<State> m_state;
    QString m_damagedCopyPath;
    bool m_secretsDamaged = false;
};

}  // namespace zuvelo
