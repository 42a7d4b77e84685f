#include "data/datasources/local/local_cache_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/freed_memory.h"
#include "core/utils/worker_pool.h"
#include "data/datasources/local/channel_cache_codec.h"
#include "data/datasources/local/local_storage.h"
#include "data/datasources/local/series_cache_codec.h"
#include "data/services/common/worker_task.h"
#include "platform/storage/box_store.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>

#include <simdjson.h>

#include <cstring>
#include <thread>

namespace zuvelo {

namespace {

// The three boxes over a connection of the worker thread.
struct Boxes {
    explicit Boxes(const QString& directory)
        : store(directory),
          channels(store.box(QLatin1StringView(LocalCacheService::kChannelsBox))),
          series(store.box(QLatin1StringView(LocalCacheService::kSeriesBox))),
          metadata(store.box(QLatin1StringView(LocalCacheService::kMetadataBox)))
    {}
    BoxStore store;
    Box channels;
    Box series;
    Box metadata;
};

// A stored text (an item list, the series) read straight into text, with room for the parser's
// padding, so neither the read nor the decoding copies a catalogue-sized text once more. text
// keeps its capacity.
bool readStoredText(const Box& box, const QString& key, QByteArray& text)
{
    constexpr auto kPadding = qsizetype(simdjson::SIMDJSON_PADDING);
    const bool found = box.readRawInto(key, [&](qsizetype size) {
        text.resize(size + kPadding);
        std::memset(text.data() + size, ' ', kPadding);
        return text.data();
    });
    if (found)
        text.resize(text.size() - kPadding);  // keeps the capacity, and so the padding
    return found;
}

// The item list under key; pieces of a long list are read and decoded on several threads, each
// over a connection of its own.
std::optional<QList<Channel>> readChannels(const Boxes& boxes, const QString& directory, const QString& key)
{
    QByteArray head;
    if (!readStoredText(boxes.channels, key, head))
        return std::nullopt;
    std::vector<std::optional<Boxes>> readers(usableCores());
    return decodeStoredChannelCache(
        std::move(head), [&](std::size_t reader, qsizetype index, QByteArray& text) {
            std::optional<Boxes>& own = readers.at(reader);
            if (!own)
                own.emplace(directory);
            return readStoredText(own->channels, channelCachePieceKey(key, index), text);
        });
}

// Removes the pieces of the list under key from index from on.
void removeChannelPieces(Box& box, const QString& key, qsizetype from = 0)
{
    for (qsizetype i = from; box.contains(channelCachePieceKey(key, i)); ++i)
        box.remove(channelCachePieceKey(key, i));
}

// Encodes and stores a list under key, piece by piece as the pieces are made, dropping what is
// left of an earlier, longer one; answers the bytes written. Runs inside the caller's
// transaction.
qsizetype writeChannels(Box& box, const QString& key, const QList<Channel>& channels)
{
    qsizetype written = 0;
    qsizetype pieces = 0;
    const QByteArray head = encodeStoredChannelCache(channels, [&](qsizetype index, const QByteArray& text) {
        box.putRaw(channelCachePieceKey(key, index), text);
        written += text.size();
        pieces = index + 1;
    });
    box.putRaw(key, head);
    removeChannelPieces(box, key, pieces);
    return written + head.size();
}

constexpr qsizetype kLargeWrite = 4 * 1024 * 1024;

// The series stored under key, read straight into one text and decoded; none when there are none.
// A playlist's series carry every episode: after a large text, it and the room its reading took
// go back to the system.
std::optional<QList<Series>> readSeries(const Box& box, const QString& key)
{
    QByteArray text;
    if (!readStoredText(box, key, text))
        return std::nullopt;
    QList<Series> series = decodeSeriesCache(text);
    if (text.size() >= kLargeWrite) {
        text = QByteArray();
        returnFreedMemory();
    }
    return series;
}

// A catalogue written leaves the log at its size, and the list it replaced as free pages; both
// stay on disk unless given back. Smaller writes stay within the log's own checkpoints (about
// 4 MB) and are not worth the extra sync.
void releaseSpaceAfter(BoxStore& store, qsizetype written)
{
    if (written >= kLargeWrite)
        store.releaseFreeSpace();
}

// Runs a write that encodes, stores and drops its texts and answers how many bytes it wrote; a
// large one's texts leave their room in the arenas of this worker and its helper threads, which
// goes back to the system once they are gone.
template <typename Write> void releasingMemory(Write&& write)
{
    const qsizetype written = write();
    if (written >= kLargeWrite)
        returnFreedMemory();
}

// Removes the lists under keys with their pieces. Runs inside the caller's transaction.
void removeChannels(Box& box, const QStringList& keys)
{
    box.removeAll(keys);
    for (const QString& key : keys)
        removeChannelPieces(box, key);
}

std::optional<CacheMetadata> readMetadata(const Box& box, const QString& key)
{
    const auto raw = box.getRaw(key);
    if (!raw)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*raw, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw JsonReadError(QStringLiteral("the cache metadata is not a JSON object"));
    return CacheMetadata::fromJson(document.object());
}

QByteArray metadataText(const CacheMetadata& metadata)
{
    return QJsonDocument(metadata.toJson()).toJson(QJsonDocument::Compact);
}

// Logs the failure with its line and raises it as the operation's CacheException.
[[noreturn]] void raise(const char* line, const std::exception& e)
{
    const QString text = errorText(e);
    qCWarning(lcCache).noquote() << QString::fromUtf8(line) + text;
    throw CacheException(text);
}

void logRead(const char* line, const std::exception& e)
{
    qCWarning(lcCache).noquote() << QString::fromUtf8(line) + errorText(e);
}

// A download's items, series (encoded before the transaction) and metadata under key; answers the
// bytes written. Runs inside the caller's transaction.
qsizetype writeDownload(Boxes& boxes, const QString& key, const PendingDownload& download,
                        const QByteArray& series)
{
    const qsizetype written = writeChannels(boxes.channels, key, download.channels);
    boxes.series.putRaw(key, series);
    boxes.metadata.putRaw(key, metadataText(download.metadata));
    return written + series.size();
}

}  // namespace

LocalCacheService::LocalCacheService(LocalStorage& storage) : m_storage(storage)
{
    m_worker.setMaxThreadCount(1);
    // The thread, and the parse buffers it keeps, go away after half a minute without work.
    m_worker.setExpiryTimeout(30000);
}

LocalCacheService::~LocalCacheService()
{
    m_worker.waitForDone();
}

QString LocalCacheService::pendingKey(const QString& userId)
{
    return QStringLiteral("download:") + userId;
}

QCoro::Task<QString> LocalCacheService::databaseDirectory()
{
    if (m_directory.isEmpty()) {
        if (!m_storage.isInitialized())
            co_await m_storage.init();
        const QString directory = QFileInfo(m_storage.boxStore().databasePath()).absolutePath();
        // Opening the boxes creates their tables, once.
        auto job = [directory] { Boxes boxes(directory); };
        co_await runOnWorker(m_worker, std::move(job));
        m_directory = directory;
    }
    QString directory = m_directory;
    co_return directory;
}

QCoro::Task<void> LocalCacheService::initialize()
{
    try {
        co_await databaseDirectory();
    } catch (const std::exception& e) {
        raise("❌ Failed to initialize LocalCacheService: ", e);
    }
}

QCoro::Task<void> LocalCacheService::saveChannels(QList<Channel> channels, QString userId)
{
    try {
        const QString directory = co_await databaseDirectory();
        auto job = [directory, channels = std::move(channels), userId] {
            QElapsedTimer timer;
            timer.start();
            releasingMemory([&] {
                Boxes boxes(directory);
                qsizetype written = 0;
                boxes.store.transaction([&] { written = writeChannels(boxes.channels, userId, channels); });
                releaseSpaceAfter(boxes.store, written);
                return written;
            });
            return timer.elapsed();
        };
        const qint64 ms = co_await runOnWorker(m_worker, std::move(job));
        qCDebug(lcCache).noquote() << "💾 Saved channels to cache in" << ms << "ms";
    } catch (const std::exception& e) {
        raise("❌ Failed to save channels to cache: ", e);
    }
}

QCoro::Task<QList<Channel>> LocalCacheService::getChannels(QString userId)
{
    QList<Channel> channels;
    try {
        const QString directory = co_await databaseDirectory();
        QElapsedTimer timer;
        timer.start();
        auto job = [directory, userId] {
            return readChannels(Boxes(directory), directory, userId).value_or(QList<Channel>());
        };
        channels = co_await runOnWorker(m_worker, std::move(job));
        qCDebug(lcCache).noquote() << "💾 Loaded" << channels.size() << "channels from cache in"
                                   << timer.elapsed() << "ms";
    } catch (const std::exception& e) {
        logRead("❌ Failed to load channels from cache: ", e);
        channels.clear();
    }
    co_return channels;
}

QCoro::Task<void> LocalCacheService::saveSeries(QList<Series> series, QString userId)
{
    try {
        const QString directory = co_await databaseDirectory();
        auto job = [directory, series = std::move(series), userId] {
            const QByteArray text = encodeSeriesCache(series);
            Boxes boxes(directory);
            boxes.series.putRaw(userId, text);
            releaseSpaceAfter(boxes.store, text.size());
        };
        co_await runOnWorker(m_worker, std::move(job));
    } catch (const std::exception& e) {
        raise("❌ Failed to save series to cache: ", e);
    }
}

QCoro::Task<QList<Series>> LocalCacheService::getSeries(QString userId)
{
    QList<Series> series;
    try {
        const QString directory = co_await databaseDirectory();
        auto job = [directory, userId] {
            return readSeries(Boxes(directory).series, userId).value_or(QList<Series>());
        };
        series = co_await runOnWorker(m_worker, std::move(job));
    } catch (const std::exception& e) {
        logRead("❌ Failed to load series from cache: ", e);
        series.clear();
    }
    co_return series;
}

QCoro::Task<void> LocalCacheService::saveCacheMetadata(QString userId, QString playlistUrlHash,
                                                       QDateTime timestamp,
                                                       std::optional<DownloadProgress> downloadProgress)
{
    try {
        const QString directory = co_await databaseDirectory();
        const CacheMetadata metadata(std::move(playlistUrlHash), std::move(timestamp),
                                     QLatin1StringView(CacheMetadata::kVersion), std::move(downloadProgress));
        auto job = [directory, text = metadataText(metadata), userId] {
            Boxes(directory).metadata.putRaw(userId, text);
        };
        co_await runOnWorker(m_worker, std::move(job));
    } catch (const std::exception& e) {
        raise("❌ Failed to save cache metadata: ", e);
    }
}

QCoro::Task<std::optional<CacheMetadata>> LocalCacheService::getCacheMetadata(QString userId)
{
    std::optional<CacheMetadata> metadata;
    try {
        const QString directory = co_await databaseDirectory();
        auto job = [directory, userId] { return readMetadata(Boxes(directory).metadata, userId); };
        metadata = co_await runOnWorker(m_worker, std::move(job));
    } catch (const std::exception& e) {
        logRead("❌ Failed to load cache metadata: ", e);
        metadata.reset();
    }
    co_return metadata;
}

QCoro::Task<void> LocalCacheService::clearCache(QString userId)
{
    try {
        const QString directory = co_await databaseDirectory();
        auto job = [directory, userId] {
            Boxes boxes(directory);
            const QStringList keys{userId, pendingKey(userId)};
            boxes.store.transaction([&] {
                removeChannels(boxes.channels, keys);
                boxes.series.removeAll(keys);
                boxes.metadata.removeAll(keys);
            });
            boxes.store.releaseFreeSpace();  // a removed catalogue is all free pages
        };
        co_await runOnWorker(m_worker, std::move(job));
    } catch (const std::exception& e) {
        raise("❌ Failed to clear cache: ", e);
    }
}

QCoro::Task<void> LocalCacheService::savePendingDownload(QString userId, PendingDownload pending)
{
    try {
        const QString directory = co_await databaseDirectory();
        auto job = [directory, pending = std::move(pending), key = pendingKey(userId)] {
            releasingMemory([&] {
                const QByteArray series = encodeSeriesCache(pending.series);
                Boxes boxes(directory);
                qsizetype written = 0;
                boxes.store.transaction([&] { written = writeDownload(boxes, key, pending, series); });
                releaseSpaceAfter(boxes.store, written);
                return written;
            });
        };
        co_await runOnWorker(m_worker, std::move(job));
    } catch (const std::exception& e) {
        raise("❌ Failed to save download progress: ", e);
    }
}

QCoro::Task<std::optional<PendingDownload>> LocalCacheService::getPendingDownload(QString userId)
{
    std::optional<PendingDownload> pending;
    try {
        const QString directory = co_await databaseDirectory();
        auto job = [directory, key = pendingKey(userId)] {
            Boxes boxes(directory);
            std::optional<PendingDownload> out;
            if (auto metadata = readMetadata(boxes.metadata, key)) {
                auto channels = readChannels(boxes, directory, key);
                out = PendingDownload{std::move(*metadata), std::move(channels).value_or(QList<Channel>()),
                                      readSeries(boxes.series, key).value_or(QList<Series>())};
            }
            return out;
        };
        pending = co_await runOnWorker(m_worker, std::move(job));
    } catch (const std::exception& e) {
        logRead("❌ Failed to load download progress: ", e);
        pending.reset();
    }
    co_return pending;
}

QCoro::Task<void> LocalCacheService::commitDownload(QString userId, PendingDownload complete)
{
    try {
        const QString directory = co_await databaseDirectory();
        auto job = [directory, complete = std::move(complete), userId] {
            QElapsedTimer timer;
            timer.start();
            releasingMemory([&] {
                const QByteArray series = encodeSeriesCache(complete.series);
                const QStringList pending{pendingKey(userId)};
                Boxes boxes(directory);
                qsizetype written = 0;
                boxes.store.transaction([&] {
                    written = writeDownload(boxes, userId, complete, series);
                    removeChannels(boxes.channels, pending);
                    boxes.series.removeAll(pending);
                    boxes.metadata.removeAll(pending);
                });
                releaseSpaceAfter(boxes.store, written);
                return written;
            });
            return timer.elapsed();
        };
        const qint64 ms = co_await runOnWorker(m_worker, std::move(job));
        qCDebug(lcCache).noquote() << "💾 Stored the complete catalogue in" << ms << "ms";
    } catch (const std::exception& e) {
        raise("❌ Failed to save channels to cache: ", e);
    }
}

QCoro::Task<void> LocalCacheService::clearPendingDownload(QString userId)
{
    try {
        const QString directory = co_await databaseDirectory();
        auto job = [directory, key = pendingKey(userId)] {
            Boxes boxes(directory);
            boxes.store.transaction([&] {
                removeChannels(boxes.channels, {key});
                boxes.series.remove(key);
                boxes.metadata.remove(key);
            });
            boxes.store.releaseFreeSpace();
        };
        co_await runOnWorker(m_worker, std::move(job));
    } catch (const std::exception& e) {
        raise("❌ Failed to clear download progress: ", e);
    }
}

}  // namespace zuvelo
