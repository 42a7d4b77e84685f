#include "data/services/hosted/premium_content_service.h"
#include "data/services/hosted/series_table_writer.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/country_inference.h"
#include "core/utils/thread_handover.h"
#include "core/utils/tmdb_image.h"
#include "data/models/user_playlist_row.h"
#include "data/services/common/worker_task.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/hosted/hosted_error.h"
#include "platform/rest/rest_api_client.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonValue>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>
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

// The items of an upload without repeated ids, live channels first; each list keeps its order.
struct UploadItems {
    QList<Channel> live;
    QList<Channel> vod;
    qsizetype liveDuplicates = 0;
    qsizetype vodDuplicates = 0;

    qsizetype size() const { return live.size() + vod.size(); }
};

UploadItems withoutDuplicates(const QList<Channel>& live, const QList<Channel>& movies)
{
    UploadItems kept;
    // Views into the items' own id texts: the items outlive the set.
    std::unordered_set<std::string_view> seen;
    seen.reserve(std::size_t(live.size() + movies.size()));
    const auto keepNew = [&seen](const QList<Channel>& items, QList<Channel>& out) {
        out.reserve(items.size());
        for (const Channel& item : items) {
            const QUtf8StringView id = item.idUtf8();
            if (seen.emplace(id.data(), std::size_t(id.size())).second)
                out.append(item);
        }
        return items.size() - out.size();
    };
    kept.liveDuplicates = keepNew(live, kept.live);
    kept.vodDuplicates = keepNew(movies, kept.vod);
    return kept;
}

// The chunks of one batch, rows from `offset` on, ready to send.
std::vector<PreparedRows> batchRows(const UploadItems& items, const QString& userId, const QString& stamp,
                                    qsizetype offset, qsizetype chunkRows, int chunks)
{
    const QJsonValue createdAt(stamp);
    std::vector<PreparedRows> batch;
    const qsizetype n = items.size();
    const qsizetype liveCount = items.live.size();
    for (int k = 0; k < chunks; ++k) {
        const qsizetype start = offset + chunkRows * k;
        if (start >= n)
            break;
        QJsonArray chunk;
        for (qsizetype i = start; i < std::min(n, start + chunkRows); ++i) {
            QJsonObject row = i < liveCount ? userPlaylistLiveRow(items.live[i], userId)
                                            : userPlaylistMovieRow(items.vod[i - liveCount], userId);
            row.insert(QStringLiteral("created_at"), createdAt);
            chunk.append(row);
        }
        batch.push_back(PreparedRows::of(withSameColumns(std::move(chunk))));
    }
    return batch;
}

// The hierarchy procedure's shape from the rows of the three tables (a non-coroutine: GCC 12
// miscompiles brace-built JSON objects inside coroutines).
QJsonArray assembleHierarchy(const QJsonArray& series, const QJsonArray& seasons, const QJsonArray& episodes,
                             int& episodeTotal)
{
    // Ids lists were read in groups: put seasons and episodes back in ascending order.
    const auto byNumber = [](const char* column) {
        return [column](const QJsonValue& a, const QJsonValue& b) {
            return a.toObject().value(QLatin1StringView(column)).toInt() <
                   b.toObject().value(QLatin1StringView(column)).toInt();
        };
    };
    std::vector<QJsonValue> sortedEpisodes(episodes.begin(), episodes.end());
    std::stable_sort(sortedEpisodes.begin(), sortedEpisodes.end(), byNumber("episode_number"));
    std::vector<QJsonValue> sortedSeasons(seasons.begin(), seasons.end());
    std::stable_sort(sortedSeasons.begin(), sortedSeasons.end(), byNumber("season_number"));

    QHash<QString, QJsonArray> episodesOfSeason;
    for (const QJsonValue& value : sortedEpisodes) {
        const QJsonObject row = value.toObject();
        const QString seasonId = row.value(QStringLiteral("season_id")).toVariant().toString();
        if (seasonId.isEmpty())
            continue;
        QJsonObject episode;
        for (const char* column : {"episode_id", "episode_number", "title", "stream_url", "thumbnail",
                                   "description", "duration", "release_date"})
            episode.insert(QLatin1StringView(column), row.value(QLatin1StringView(column)));
        episode.insert(QStringLiteral("season_number"), 1);
        episodesOfSeason[seasonId].append(episode);
    }
    QHash<QString, QJsonArray> seasonsOfSeries;
    for (const QJsonValue& value : sortedSeasons) {
        const QJsonObject row = value.toObject();
        const QString seriesId = row.value(QStringLiteral("series_id")).toVariant().toString();
        const QString seasonId = row.value(QStringLiteral("season_id")).toVariant().toString();
        if (seriesId.isEmpty() || seasonId.isEmpty())
            continue;
        const QJsonValue numberValue = row.value(QStringLiteral("season_number"));
        const int number = numberValue.isDouble() ? numberValue.toInt() : 1;
        QJsonArray seasonEpisodes;
        for (const QJsonValue& episode : episodesOfSeason.value(seasonId)) {
            QJsonObject withNumber = episode.toObject();
            withNumber.insert(QStringLiteral("season_number"), number);
            seasonEpisodes.append(withNumber);
        }
        seasonsOfSeries[seriesId].append(
            QJsonObject{{QStringLiteral("season_number"), number},
                        {QStringLiteral("poster_url"), row.value(QStringLiteral("poster_url"))},
                        {QStringLiteral("episodes"), seasonEpisodes}});
    }
    const auto optionalText = [](const QJsonValue& value) {
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    };
    QJsonArray hierarchy;
    for (const QJsonValue& value : series) {
        const QJsonObject row = value.toObject();
        const QString id = row.value(QStringLiteral("series_id")).toVariant().toString();
        const QJsonArray seriesSeasons = seasonsOfSeries.value(id);
        for (const QJsonValue& season : seriesSeasons)
            episodeTotal += int(season.toObject().value(QStringLiteral("episodes")).toArray().size());
        const QJsonValue year = row.value(QStringLiteral("release_year"));
        const auto poster = tmdbRowImageUrl(optionalText(row.value(QStringLiteral("tmdb_poster_path"))));
        const auto backdrop = tmdbRowImageUrl(optionalText(row.value(QStringLiteral("tmdb_backdrop_path"))),
                                              QLatin1StringView("/t/p/original"));
        hierarchy.append(QJsonObject{
            {QStringLiteral("series_id"), id},
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), row.value(QStringLiteral("title")).isString()
                                          ? row.value(QStringLiteral("title"))
                                          : QJsonValue(QStringLiteral("Unknown"))},
            {QStringLiteral("poster_url"), poster ? QJsonValue(*poster) : QJsonValue()},
            {QStringLiteral("backdrop_url"), backdrop ? QJsonValue(*backdrop) : QJsonValue()},
            {QStringLiteral("tmdb_poster_path"), row.value(QStringLiteral("tmdb_poster_path"))},
            {QStringLiteral("tmdb_backdrop_path"), row.value(QStringLiteral("tmdb_backdrop_path"))},
            {QStringLiteral("tmdb_overview"), row.value(QStringLiteral("tmdb_overview"))},
            {QStringLiteral("tmdb_rating"), row.value(QStringLiteral("tmdb_rating"))},
            {QStringLiteral("release_year"),
             year.isNull() || year.isUndefined() ? QJsonValue() : QJsonValue(year.toVariant().toString())},
            {QStringLiteral("genres_json"), row.value(QStringLiteral("genres_json"))},
            {QStringLiteral("cast_json"), row.value(QStringLiteral("cast_json"))},
            {QStringLiteral("seasons"), seriesSeasons},
        });
    }
    return hierarchy;
}

}  // namespace

PremiumContentService::PremiumContentService(HostedBackendClient& client, const RestApiClient* api)
    : m_client(client),
      m_api(api)
{
    m_worker.setMaxThreadCount(1);
}

PremiumContentService::~PremiumContentService() = default;

QCoro::Task<bool> PremiumContentService::uploadParsedContentOptimized(QList<Channel> liveChannels,
                                                                      QList<Channel> movies,
                                                                      QList<Channel> series, QString userId)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qCDebug(lcCatalogue) << "☁️ Upload:" << liveChannels.size() << "live," << movies.size() << "movies,"
                         << series.size() << "series";
    // Removing duplicates and making the rows of a large catalogue takes seconds: both run on the
    // worker, the rows batch by batch, the next batch made while the last one is sent.
    // Every row of this upload carries its start as created_at: after the last chunk, older rows
    // are the stale ones, and a later upload from another device keeps its own.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    auto dedupe = [liveChannels, movies] {
        return std::make_shared<const UploadItems>(withoutDuplicates(liveChannels, movies));
    };
    liveChannels = {};
    movies = {};
    std::shared_ptr<const UploadItems> items;
    try {
        items = co_await runOnWorker(m_worker, std::move(dedupe));
        if (items->liveDuplicates > 0)
            qCDebug(lcCatalogue).noquote()
                << "⚠️ Removed" << items->liveDuplicates << "duplicate channels";
        if (items->vodDuplicates > 0)
            qCDebug(lcCatalogue).noquote() << "⚠️ Removed" << items->vodDuplicates << "duplicate movies";
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error in optimized upload:" << errorText(e);
        co_return false;
    }

    const qsizetype n = items->size();
    constexpr qsizetype kBatchRows = qsizetype(kChunkRows) * kChunksPerBatch;
    const qsizetype batches = (n + kBatchRows - 1) / kBatchRows;
    const auto prepare = [this, &items, userId, stamp](qsizetype offset) {
        auto job = [items, userId, stamp, offset] {
            return batchRows(*items, userId, stamp, offset, kChunkRows, kChunksPerBatch);
        };
        return runOnWorker(m_worker, std::move(job));
    };
    qsizetype total = 0;
    std::optional<QCoro::Task<std::vector<PreparedRows>>> next;
    if (n > 0)
        next.emplace(prepare(0));
    for (qsizetype offset = 0; offset < n; offset += kBatchRows) {
        std::vector<PreparedRows> batch = co_await *next;
        next.reset();
        if (offset + kBatchRows < n)
            next.emplace(prepare(offset + kBatchRows));
        // The chunks of a batch go out together; the batch waits for all of them.
        std::vector<QCoro::Task<int>> chunks;
        for (PreparedRows& chunk : batch)
            chunks.push_back(upsertChunk(std::move(chunk)));
        for (QCoro::Task<int>& chunk : chunks)
            total += co_await chunk;
        qCDebug(lcCatalogue).noquote() << QStringLiteral("📦 Batch %1/%2: %3/%4 items uploaded")
                                              .arg(offset / kBatchRows + 1)
                                              .arg(batches)
                                              .arg(total)
                                              .arg(n);
    }
    // The last handles of the items release every record: done on the worker.
    startOnPool(m_worker, [items = std::move(items)]() mutable { items.reset(); });
    const qint64 seconds = elapsed.elapsed() / 1000;
    qCDebug(lcCatalogue).noquote() << QStringLiteral("✅ Uploaded %1 items in %2 s (%3 items/s)")
                                          .arg(total)
                                          .arg(seconds)
                                          .arg(seconds > 0 ? total / seconds : total);
    // The previous catalogue stays until the new one is whole: a failed chunk deletes nothing.
    const bool complete = total == n;
    if (!complete) {
        qCWarning(lcCatalogue).noquote()
            << QStringLiteral("❌ Upload incomplete: %1/%2 items stored").arg(total).arg(n);
        co_return false;
    }
    try {
        co_await m_client.from(kTable)
            .remove()
            .eq(QStringLiteral("user_id"), userId)
            .neq(QStringLiteral("content_type"), QStringLiteral("series"))
            .lt(QStringLiteral("created_at"), stamp)
            .execute();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Removing the previous catalogue failed:" << errorText(e);
        co_return false;
    }
    co_return true;
}

QCoro::Task<int> PremiumContentService::upsertChunk(PreparedRows rows)
{
    const int count = int(rows.count);
    try {
        co_await m_client.from(kTable)
            .upsert(std::move(rows), QStringLiteral("user_id,channel_id"))
            .execute();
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
                                   "tmdb_backdrop_path,tmdb_rating,tmdb_vote_count,tmdb_overview,cast_json,"
                                   "genres_json"))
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

QCoro::Task<QList<Channel>> PremiumContentService::fetchMovies(int limit, QString userId)
{
    const QString vod = QStringLiteral("vod");  // named arguments: see uploadParsedContent
    try {
        QList<Channel> movies = co_await readKind(userId, vod, limit);
        qCDebug(lcCatalogue).noquote() << "🎬 Fetched" << movies.size() << "hosted movies";
        co_return movies;
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Failed to fetch movies:" << errorText(e);
        throw;
    }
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

QCoro::Task<QList<Channel>> PremiumContentService::fetchChannels(QString userId)
{
    QList<Channel> items;
    try {
        if (!m_api)
            throw std::runtime_error("Exception: Failed to fetch channels");
        for (qint64 offset = 0;;) {
            const QString path = QStringLiteral("/premium/channels?user_id=%1&limit=%2&offset=%3")
                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(userId)))
                                     .arg(kRestPageRows)
                                     .arg(offset);
            const Result<RestReply> reply = co_await m_api->get(path, std::chrono::seconds(30));
            if (!reply)
                throw std::runtime_error(reply.error().message().toStdString());
            if (reply->status != 200)
                throw std::runtime_error(
                    QStringLiteral("Exception: Server error: %1").arg(reply->status).toStdString());
            if (!reply->json || reply->json->value(QStringLiteral("success")) != QJsonValue(true)) {
                const QJsonValue error =
                    reply->json ? reply->json->value(QStringLiteral("error")) : QJsonValue();
                throw std::runtime_error(
                    ("Exception: " +
                     (error.isString() ? error.toString() : QStringLiteral("Failed to fetch channels")))
                        .toStdString());
            }
            const QJsonValue channels = reply->json->value(QStringLiteral("channels"));
            if (!channels.isArray())
                throw std::runtime_error("Exception: Failed to fetch channels");
            const QJsonArray page = channels.toArray();
            for (const QJsonValue& element : page) {
                if (!element.isObject())
                    throw std::runtime_error("Exception: Failed to fetch channels");
                items.append(channelFromCatalogueElement(element.toObject()));
            }
            offset += page.size();
            // A reply without a total is the whole catalogue, as a single page answers it.
            const QJsonValue total = reply->json->value(QStringLiteral("total"));
            if (page.size() < kRestPageRows || !total.isDouble() || offset >= qint64(total.toDouble()))
                break;
        }
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Failed to fetch channels:" << errorText(e);
        throw;
    }
    qCDebug(lcCatalogue).noquote() << "📥 Fetched" << items.size() << "items of the service's catalogue";
    co_return items;
}

QCoro::Task<QList<Channel>> PremiumContentService::fetchCatalogue(QString userId)
{
    if (!m_api) {
        QList<Channel> items = co_await loadUserContent(std::move(userId));
        co_return items;
    }
    QList<Channel> items = co_await fetchChannels(std::move(userId));
    co_return items;
}

QCoro::Task<QJsonArray> PremiumContentService::readPages(QueryMaker query, qint64 limit)
{
    QJsonArray rows;
    for (qint64 from = 0; from < limit; from += kPageRows) {
        const qint64 to = std::min<qint64>(limit, from + kPageRows) - 1;
        const HostedResult page = co_await query().range(from, to).execute();
        for (const QJsonValue& row : page.rows)
            rows.append(row);
        if (page.rows.size() < to - from + 1)
            break;
    }
    co_return rows;
}

QCoro::Task<QJsonArray> PremiumContentService::readByIds(QString table, QString columns, QString column,
                                                         QStringList ids, QString orderBy)
{
    QJsonArray rows;
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerRequest) {
        QVariantList group;
        for (qsizetype i = start; i < std::min(ids.size(), start + kIdsPerRequest); ++i)
            group.append(ids[i]);
        HostedBackendClient* client = &m_client;
        // Ascending, so that the next episode follows; the id keeps pages stable.
        const QueryMaker query = [client, table, columns, column, group, orderBy] {
            HostedQuery q = client->from(table);
            q.select(columns).in(column, group).order(orderBy, true).order(column, true);
            return q;
        };
        const QJsonArray part = co_await readPages(query, std::numeric_limits<qint32>::max());
        for (const QJsonValue& row : part)
            rows.append(row);
    }
    co_return rows;
}

QCoro::Task<QJsonArray> PremiumContentService::fetchSeriesHierarchical(QString userId)
{
    try {
        QJsonObject params;
        params.insert(QStringLiteral("p_user_id"), userId);
        const QJsonValue answer = co_await m_client.rpc(QStringLiteral("get_user_series_hierarchy"), params);
        if (answer.isArray() && !answer.toArray().isEmpty())
            co_return answer.toArray();
        if (answer.isArray())
            qCDebug(lcCatalogue).noquote() << "⚠️ RPC returned empty, falling back to direct query...";
        else
            qCDebug(lcCatalogue).noquote()
                << "⚠️ RPC function failed: not a list - falling back to direct query...";
    } catch (const std::exception& e) {
        qCDebug(lcCatalogue).noquote()
            << "⚠️ RPC function failed:" << errorText(e) << "- falling back to direct query...";
    }
    try {
        const QJsonArray built = co_await buildSeriesHierarchyFromTables(userId);
        co_return built;
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Failed to build the series hierarchy:" << errorText(e);
        throw;
    }
}

QCoro::Task<QJsonArray> PremiumContentService::buildSeriesHierarchyFromTables(QString userId)
{
    HostedBackendClient* client = &m_client;
    const QueryMaker seriesQuery = [client, userId] {
        HostedQuery q = client->from(QStringLiteral("series_metadata"));
        q.select(
             QStringLiteral("series_id,title,series_key,tmdb_id,tmdb_poster_path,tmdb_backdrop_path,"
                            "tmdb_rating,tmdb_vote_count,cast_json,genres_json,tmdb_overview,release_year,"
                            "is_favorite,is_active"))
            .eq(QStringLiteral("user_id"), userId)
            .is(QStringLiteral("is_active"), true)
            .order(QStringLiteral("title"))
            .order(QStringLiteral("series_id"));
        return q;
    };
    const QJsonArray series = co_await readPages(seriesQuery, kSeriesReadLimit);
    if (series.isEmpty()) {
        qCDebug(lcCatalogue).noquote() << "📺 No series rows for user:" << userId;
        co_return QJsonArray();
    }
    const QJsonArray hierarchy = co_await hierarchyOf(series);
    co_return hierarchy;
}

QCoro::Task<QJsonArray> PremiumContentService::hierarchyOf(QJsonArray series)
{
    const auto idsOf = [](const QJsonArray& rows, const QString& column) {
        QStringList ids;
        for (const QJsonValue& row : rows) {
            const QString id = row.toObject().value(column).toVariant().toString();
            if (!id.isEmpty())
                ids.append(id);
        }
        return ids;
    };
    const QStringList seriesIds = idsOf(series, QStringLiteral("series_id"));
    const QJsonArray seasons = co_await readByIds(
        QStringLiteral("series_seasons"), QStringLiteral("season_id,series_id,season_number,poster_url"),
        QStringLiteral("series_id"), seriesIds, QStringLiteral("season_number"));
    const QStringList seasonIds = idsOf(seasons, QStringLiteral("season_id"));
    QJsonArray episodes;
    if (!seasonIds.isEmpty()) {
        episodes = co_await readByIds(
            QStringLiteral("series_episodes"),
            QStringLiteral("episode_id,season_id,episode_number,title,stream_url,thumbnail,"
                           "description,duration,release_date"),
            QStringLiteral("season_id"), seasonIds, QStringLiteral("episode_number"));
    }
    int episodeTotal = 0;
    const QJsonArray hierarchy = assembleHierarchy(series, seasons, episodes, episodeTotal);
    qCDebug(lcCatalogue).noquote() << "📺 Series hierarchy built from tables:" << hierarchy.size() << "series,"
                                   << episodeTotal << "episodes";
    co_return hierarchy;
}

QCoro::Task<QJsonArray> PremiumContentService::cachedSeriesCounts(QString userId)
{
    HostedBackendClient* client = &m_client;
    const QueryMaker query = [client, userId] {
        HostedQuery q = client->from(QStringLiteral("series_metadata"));
        q.select(QStringLiteral("xtream_series_id,season_count,episode_count"))
            .eq(QStringLiteral("user_id"), userId)
            .gt(QStringLiteral("episode_count"), 0)
            .order(QStringLiteral("series_id"), true);
        return q;
    };
    const QJsonArray rows = co_await readPages(query, kSeriesReadLimit);
    co_return rows;
}

QCoro::Task<std::optional<QJsonObject>> PremiumContentService::loadCachedSeries(QString userId,
                                                                                QString xtreamSeriesId)
{
    // The id goes in as a filter value (encoded by the query), and matches exactly: "1" must not
    // find the row of series 10.
    const HostedResult found =
        co_await m_client.from(QStringLiteral("series_metadata"))
            .select(QStringLiteral("series_id,title,tmdb_poster_path,tmdb_backdrop_path,tmdb_rating,"
                                   "tmdb_overview,release_year,cast_json,genres_json"))
            .eq(QStringLiteral("user_id"), userId)
            .eq(QStringLiteral("xtream_series_id"), xtreamSeriesId)
            .limit(2)
            .execute();
    if (found.rows.isEmpty())
        co_return std::nullopt;
    if (found.rows.size() > 1)
        throw HostedError(HostedError::Kind::Database,
                          QStringLiteral("more than one cached row for a series"));
    const QJsonArray hierarchy = co_await hierarchyOf(found.rows);
    if (hierarchy.isEmpty())
        co_return std::nullopt;
    co_return hierarchy.first().toObject();
}

QCoro::Task<void> PremiumContentService::saveSeries(QString userId, QJsonObject series)
{
    QJsonObject row;
    for (const char* column :
         {"title", "series_key", "xtream_series_id", "tmdb_poster_path", "tmdb_backdrop_path", "tmdb_rating",
          "tmdb_overview", "release_year", "cast_json", "genres_json"})
        row.insert(QLatin1StringView(column), series.value(QLatin1StringView(column)));
    row.insert(QStringLiteral("user_id"), userId);
    row.insert(QStringLiteral("is_active"), true);
    // Written now: a removal of the series of an earlier playlist keeps it.
    row.insert(QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    QList<SeasonRows> seasons;
    for (const QJsonValue& value : series.value(QStringLiteral("seasons")).toArray()) {
        const QJsonObject season = value.toObject();
        const QJsonValue poster = season.value(QStringLiteral("poster_url"));
        SeasonRows rows{season.value(QStringLiteral("season_number")).toInt(1),
                        poster.isString() ? std::optional(poster.toString()) : std::nullopt,
                        {}};
        for (const QJsonValue& episode : season.value(QStringLiteral("episodes")).toArray())
            rows.episodes.append(episode.toObject());
        seasons.append(std::move(rows));
    }
    SeriesTableWriter writer(m_client);
    const QString id = co_await writer.upsertSeries(row);
    const int seasonCount = int(seasons.size());
    const int written = co_await writer.writeSeasons(id, std::move(seasons), false);
    co_await writer.writeCounts(id, seasonCount, written);
}

namespace {

// A row of the country read as a live channel of that country (none for "Unknown").
Channel countryChannel(const QJsonObject& row, const QString& category, const std::optional<QString>& country)
{
    const auto text = [&row](const char* column) {
        const QJsonValue value = row.value(QLatin1StringView(column));
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    };
    ChannelFields fields;
    fields.id = text("channel_id").value_or(QString());
    fields.name = text("title").value_or(QStringLiteral("Unknown"));
    fields.url = text("stream_url").value_or(QString());
    fields.logo = text("logo_url");
    fields.group = category;
    fields.tvgId = text("tvg_id");
    fields.country = country;
    fields.isPremium = true;
    fields.contentType = ContentType::live;
    fields.description = text("description");
    return Channel(fields);
}

}  // namespace

QCoro::Task<QList<Channel>> PremiumContentService::fetchLiveChannelsByCountry(QString userId)
{
    HostedBackendClient* client = &m_client;
    const QueryMaker categoriesQuery = [client, userId] {
        HostedQuery q = client->from(kTable);
        q.select(QStringLiteral("category"))
            .eq(QStringLiteral("user_id"), userId)
            .is(QStringLiteral("is_active"), true)
            .eq(QStringLiteral("content_type"), QStringLiteral("live"))
            .order(QStringLiteral("category"))
            .order(QStringLiteral("id"));
        return q;
    };
    // Paged: one request would stop at the service's cap and lose the later categories.
    const QJsonArray rows = co_await readPages(categoriesQuery, std::numeric_limits<qint32>::max());
    const QString unknown = QStringLiteral("Unknown");
    QStringList countries;
    QHash<QString, QStringList> categoriesOf;
    QSet<QString> seen;
    for (const QJsonValue& row : rows) {
        const QJsonValue value = row.toObject().value(QStringLiteral("category"));
        const QString category = value.isString() ? value.toString() : QString();
        if (category.isEmpty() || seen.contains(category))
            continue;
        seen.insert(category);
        const QString country = inferCountryFromGroup(category).value_or(unknown);
        if (!categoriesOf.contains(country))
            countries.append(country);
        categoriesOf[country].append(category);
    }
    QList<Channel> channels;
    for (const QString& country : countries) {
        const std::optional<QString> code = country == unknown ? std::nullopt : std::optional(country);
        int taken = 0;
        for (const QString& category : categoriesOf.value(country)) {
            if (taken >= kPerCountry)
                break;
            const HostedResult page =
                co_await m_client.from(kTable)
                    .select(
                        QStringLiteral("channel_id,title,stream_url,logo_url,category,tvg_id,description"))
                    .eq(QStringLiteral("user_id"), userId)
                    .is(QStringLiteral("is_active"), true)
                    .eq(QStringLiteral("content_type"), QStringLiteral("live"))
                    .eq(QStringLiteral("category"), category)
                    .order(QStringLiteral("title"))
                    .limit(kPerCountry - taken)
                    .execute();
            for (const QJsonValue& row : page.rows) {
                channels.append(countryChannel(row.toObject(), category, code));
                ++taken;
            }
        }
    }
    qCDebug(lcCatalogue).noquote() << "🌍 Live channels by country:" << channels.size() << "in"
                                   << countries.size() << "countries";
    co_return channels;
}

}  // namespace zuvelo
