#pragma once

#include "data/datasources/local/cache_metadata.h"
#include "domain/entities/channel.h"
#include "domain/entities/series.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class LocalStorage;

// What an unfinished download left for resuming: the items and series it had delivered and the
// progress record that says which kinds are done.
struct PendingDownload {
    CacheMetadata metadata;
    QList<Channel> channels;
    QList<Series> series;
};

// Each signed-in user's downloaded catalogue on the device, in the boxes "channels_cache"
// (the items), "series_cache" (the series) and "cache_metadata", each under the user id.
//
// Every operation runs its database work and its JSON encoding or decoding on one worker thread
// of its own, with its own database connection, in the order the operations were called; so a
// catalogue of 200k items never blocks the event loop, and of two saves for one user the later
// one stays. Writes raise CacheException (after logging), reads never raise: a missing or
// unreadable entry reads as empty or none.
//
// A long item list is stored in pieces beside its key (encodeStoredChannelCache); a load reads and
// decodes them on several threads, each over a database connection of its own.
//
// A download that has not finished is kept apart, under "download:" and the user id in the same
// boxes (savePendingDownload), so that the catalogue under the user id is only ever replaced by a
// complete one (commitDownload, one transaction over the three boxes); a failed or interrupted
// download leaves the previous catalogue as it was.
class LocalCacheService {
public:
    static constexpr auto kChannelsBox = "channels_cache";
    static constexpr auto kSeriesBox = "series_cache";
    static constexpr auto kMetadataBox = "cache_metadata";

    // Uses the store's database; opens the store when it is not open yet.
    explicit LocalCacheService(LocalStorage& storage);
    ~LocalCacheService();
    LocalCacheService(const LocalCacheService&) = delete;
    LocalCacheService& operator=(const LocalCacheService&) = delete;

    QCoro::Task<void> initialize();

    QCoro::Task<void> saveChannels(QList<Channel> channels, QString userId);
    QCoro::Task<QList<Channel>> getChannels(QString userId);
    QCoro::Task<void> saveSeries(QList<Series> series, QString userId);
    QCoro::Task<QList<Series>> getSeries(QString userId);
    QCoro::Task<void> saveCacheMetadata(QString userId, QString playlistUrlHash, QDateTime timestamp,
                                        std::optional<DownloadProgress> downloadProgress);
    QCoro::Task<std::optional<CacheMetadata>> getCacheMetadata(QString userId);
    // Removes the user's entries from the three boxes, a pending download's included.
    QCoro::Task<void> clearCache(QString userId);

    // The state of an unfinished download, replacing the previous one (one transaction).
    QCoro::Task<void> savePendingDownload(QString userId, PendingDownload pending);
    // None when there is none or it cannot be read.
    QCoro::Task<std::optional<PendingDownload>> getPendingDownload(QString userId);
    // Makes a finished download the user's catalogue and drops the pending state, in one
    // transaction: all of it is stored or none.
    QCoro::Task<void> commitDownload(QString userId, PendingDownload complete);
    QCoro::Task<void> clearPendingDownload(QString userId);

    // The key of a user's pending download in the three boxes.
    static QString pendingKey(const QString& userId);

private:
    QCoro::Task<QString> databaseDirectory();

    LocalStorage& m_storage;
    QString m_directory;   // of the database, once initialised
    QThreadPool m_worker;  // one thread: operations run in call order
};

}  // namespace zuvelo
