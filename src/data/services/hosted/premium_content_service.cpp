#include "data/services/hosted/premium_content_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "data/models/user_playlist_row.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/hosted/hosted_error.h"

#include <QElapsedTimer>
#include <QJsonValue>
#include <QSet>

#include <vector>

namespace zuvelo {

namespace {

const QString kTable = QStringLiteral("user_playlists");

// The rows of one chunk under the union of their columns: the insert names every column once,
// and a row without one stores it empty.
QJsonArray withSameColumns(QJsonArray rows)
{
    QSet<QString> columns;
    for (const QJsonValue& row : rows)
        for (const QString& key : row.toObject().keys())
            columns.insert(key);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows[i].toObject();
        if (row.size() == columns.size())
            continue;
        for (const QString& column : columns)
            if (!row.contains(column))
                row.insert(column, QJsonValue::Null);
        rows[i] = row;
    }
    return rows;
}

}  // namespace

PremiumContentService::PremiumContentService(HostedBackendClient& client) : m_client(client) {}

QCoro::Task<bool> PremiumContentService::uploadParsedContentOptimized(QList<Channel> liveChannels,
                                                                      QList<Channel> movies,
                                                                      QList<Channel> series, QString userId)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qCDebug(lcCatalogue) << "☁️ Upload:" << liveChannels.size() << "live," << movies.size() << "movies,"
                         << series.size() << "series";
    QJsonArray rows;
    try {
        QSet<QString> seen;
        const auto keepNew = [&seen](const QList<Channel>& items, const char* what) {
            QList<Channel> kept;
            kept.reserve(items.size());
            for (const Channel& item : items) {
                const QString id = item.id();
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                kept.append(item);
            }
            if (kept.size() < items.size())
                qCDebug(lcCatalogue).noquote()
                    << "⚠️ Removed" << items.size() - kept.size() << "duplicate" << what;
            return kept;
        };
        const QList<Channel> live = keepNew(liveChannels, "channels");
        const QList<Channel> vod = keepNew(movies, "movies");

        co_await m_client.from(kTable)
            .remove()
            .eq(QStringLiteral("user_id"), userId)
            .neq(QStringLiteral("content_type"), QStringLiteral("series"))
            .execute();

        for (const Channel& item : live)
            rows.append(userPlaylistLiveRow(item, userId));
        for (const Channel& item : vod)
            rows.append(userPlaylistMovieRow(item, userId));
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error in optimized upload:" << errorText(e);
        co_return false;
    }

    const qsizetype n = rows.size();
    constexpr qsizetype kBatchRows = qsizetype(kChunkRows) * kChunksPerBatch;
    const qsizetype batches = (n + kBatchRows - 1) / kBatchRows;
    qsizetype total = 0;
    for (qsizetype offset = 0; offset < n; offset += kBatchRows) {
        // The chunks of a batch go out together; the batch waits for all of them.
        std::vector<QCoro::Task<int>> chunks;
        for (int k = 0; k < kChunksPerBatch; ++k) {
            const qsizetype start = offset + qsizetype(kChunkRows) * k;
            if (start >= n)
                break;
            QJsonArray chunk;
            for (qsizetype i = start; i < std::min(n, start + kChunkRows); ++i)
                chunk.append(rows[i]);
            chunks.push_back(insertChunk(std::move(chunk)));
        }
        for (QCoro::Task<int>& chunk : chunks)
            total += co_await chunk;
        qCDebug(lcCatalogue).noquote() << QStringLiteral("📦 Batch %1/%2: %3/%4 items uploaded")
                                              .arg(offset / kBatchRows + 1)
                                              .arg(batches)
                                              .arg(total)
                                              .arg(n);
    }
    const qint64 seconds = elapsed.elapsed() / 1000;
    qCDebug(lcCatalogue).noquote() << QStringLiteral("✅ Uploaded %1 items in %2 s (%3 items/s)")
                                          .arg(total)
                                          .arg(seconds)
                                          .arg(seconds > 0 ? total / seconds : total);
    const bool complete = total == n;
    co_return complete;
}

QCoro::Task<int> PremiumContentService::insertChunk(QJsonArray rows)
{
    const int count = int(rows.size());
    try {
        co_await m_client.from(kTable).insert(withSameColumns(std::move(rows))).execute();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Chunk upload failed:" << errorText(e);
        co_return 0;
    }
    co_return count;
}

QCoro::Task<bool> PremiumContentService::uploadParsedContent(QList<Channel> live, QList<Channel> movies,
                                                             QString userId)
{
    QList<Channel> noSeries;  // named: GCC 12 destroys a temporary argument of a coroutine call twice
    const bool stored = co_await uploadParsedContentOptimized(std::move(live), std::move(movies),
                                                              std::move(noSeries), userId);
    co_return stored;
}

QCoro::Task<void> PremiumContentService::deleteUserSeries(QString userId)
{
    // Seasons and episodes go with their series (cascading keys).
    co_await m_client.from(QStringLiteral("series_metadata"))
        .remove()
        .eq(QStringLiteral("user_id"), userId)
        .execute();
}

QCoro::Task<QList<Channel>> PremiumContentService::readKind(QString userId, QString contentType, int limit)
{
    const bool isLive = contentType == QLatin1String("live");
    // The backend answers at most kPageRows rows per request, so a larger read goes page by page.
    QJsonArray rows;
    for (qint64 from = 0; from < limit; from += kPageRows) {
        const qint64 to = std::min<qint64>(limit, from + kPageRows) - 1;
        HostedQuery query = m_client.from(kTable);
        query
            .select(QStringLiteral("channel_id,title,stream_url,logo_url,category,tvg_id,description,"
                                   "release_year,rating,duration,cast,director,tmdb_id,tmdb_poster_path,"
                                   "tmdb_backdrop_path,tmdb_rating,tmdb_vote_count,tmdb_overview"))
            .eq(QStringLiteral("user_id"), userId)
            .is(QStringLiteral("is_active"), true)
            .eq(QStringLiteral("content_type"), contentType);
        if (isLive)
            query.order(QStringLiteral("category"));
        query.order(QStringLiteral("title")).order(QStringLiteral("id")).range(from, to);
        const HostedResult page = co_await query.execute();
        for (const QJsonValue& row : page.rows)
            rows.append(row);
        if (page.rows.size() < to - from + 1)
            break;
    }
    const ContentType type = isLive ? ContentType::live : ContentType::vod;
    QList<Channel> items;
    items.reserve(rows.size());
    for (const QJsonValue& value : rows) {
        items.append(channelFromUserPlaylistRow(value.toObject(), type));
    }
    co_return items;
}

QCoro::Task<QList<Channel>> PremiumContentService::loadUserContent(QString userId)
{
    // A failed read of one kind leaves the other: movies alone still make a hosted copy.
    const QString live = QStringLiteral("live");  // named arguments: see uploadParsedContent
    const QString vod = QStringLiteral("vod");
    QList<Channel> items;
    try {
        items = co_await readKind(userId, live, kLiveReadLimit);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Failed to fetch live channels:" << errorText(e);
    }
    try {
        items.append(co_await readKind(userId, vod, kMovieReadLimit));
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Failed to fetch movies:" << errorText(e);
    }
    co_return items;
}

}  // namespace zuvelo
