#pragma once

#include "data/services/hosted/hosted_catalogue.h"
#include "domain/entities/channel.h"
#include "platform/hosted/hosted_query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QThreadPool>

#include <functional>

namespace zuvelo {

class HostedBackendClient;
class RestApiClient;

// The signed-in user's catalogue in the hosted database ("user_playlists" and the series
// tables): the upload of parsed live channels and movies, the read of that copy, and the removal
// of the user's series. Every row carries the user's hosted authentication id.
class PremiumContentService : public HostedCatalogue {
public:
    static constexpr int kChunkRows = 1000;
    static constexpr int kChunksPerBatch = 5;
    static constexpr int kLiveReadLimit = 100'000;
    static constexpr int kMovieReadLimit = 100'000;
    static constexpr int kPageRows = 1000;

    // `api`: the service's REST API for its catalogue read (fetchChannels); without it that read
    // fails and the catalogue is read from the table.
    explicit PremiumContentService(HostedBackendClient& client, const RestApiClient* api = nullptr);
    ~PremiumContentService() override;

    // Replaces the user's live and movie rows with these items: duplicates by id are dropped
    // (live channels first), the rows upserted on (user, channel) in batches of up to five
    // concurrent chunks of 1,000, all stamped with the upload's start; only once every chunk is
    // stored are the rows older than the stamp deleted. True when every row was stored; a failing
    // chunk does not stop the others and leaves the previous rows in place. Never raises.
    QCoro::Task<bool> uploadParsedContentOptimized(QList<Channel> liveChannels, QList<Channel> movies,
                                                   QList<Channel> series, QString userId);

    QCoro::Task<QList<Channel>> loadUserContent(QString userId) override;
    // The service's catalogue of the user ("/premium/channels", kRestPageRows a request, page
    // after page until the reply's total): live channels and movies with every column the upload
    // wrote. Raises "Failed to fetch channels" (or the reply's error), "Server error: " and the
    // status, or the transport's failure.
    static constexpr int kRestPageRows = 2000;
    QCoro::Task<QList<Channel>> fetchChannels(QString userId);
    // fetchChannels with the REST API, else loadUserContent.
    QCoro::Task<QList<Channel>> fetchCatalogue(QString userId) override;
    QCoro::Task<bool> uploadParsedContent(QList<Channel> live, QList<Channel> movies,
                                          QString userId) override;
    QCoro::Task<void> deleteUserSeries(QString userId) override;

    // The user's series with their seasons and episodes (ascending), as the hierarchy procedure
    // answers them; when the procedure fails or answers nothing, built from the three tables.
    // Raises when the table build fails.
    QCoro::Task<QJsonArray> fetchSeriesHierarchical(QString userId);
    // The table build alone: every read paged past the service's row cap, id lists sent
    // kIdsPerRequest at a time.
    QCoro::Task<QJsonArray> buildSeriesHierarchyFromTables(QString userId);
    static constexpr int kIdsPerRequest = 200;
    static constexpr int kSeriesReadLimit = 10'000;

    // The user's live channels by country, at most kPerCountry each: the live categories (read
    // page by page past the service's row cap, distinct, first seen first) get their country from
    // the group name ("Unknown" without one, whose channels carry no country); each country's
    // categories are read in turn until it holds kPerCountry. Countries in the order their first
    // category came. Raises.
    static constexpr int kPerCountry = 30;
    QCoro::Task<QList<Channel>> fetchLiveChannelsByCountry(QString userId);
    // At most limit of the user's active movie rows, ordered by title. Raises (after logging).
    QCoro::Task<QList<Channel>> fetchMovies(int limit, QString userId);

    // --- the per-series cache of the series tables ---
    // "xtream_series_id", "season_count" and "episode_count" of the user's series rows with
    // episodes, paged. Raises.
    QCoro::Task<QJsonArray> cachedSeriesCounts(QString userId);
    // The user's series row whose "xtream_series_id" is exactly this id, in the hierarchy's shape;
    // none without one. Raises, also when the id names more than one row.
    QCoro::Task<std::optional<QJsonObject>> loadCachedSeries(QString userId, QString xtreamSeriesId);
    // Writes one series given in the hierarchy's shape plus "series_key" and "xtream_series_id"
    // (SeriesTableWriter: the earlier episodes stay readable until the new ones are in, the
    // counts go last), dated now. Raises.
    QCoro::Task<void> saveSeries(QString userId, QJsonObject series);

private:
    QCoro::Task<int> upsertChunk(PreparedRows rows);
    QCoro::Task<QList<Channel>> readKind(QString userId, QString contentType, int limit);
    // Every row the query answers, page after page until a short one (at most `limit` rows).
    using QueryMaker = std::function<HostedQuery()>;
    static QCoro::Task<QJsonArray> readPages(QueryMaker query, qint64 limit);
    // The rows whose `column` is among `ids`, kIdsPerRequest ids a request, each paged.
    QCoro::Task<QJsonArray> readByIds(QString table, QString columns, QString column, QStringList ids,
                                      QString orderBy);
    // The hierarchy of these series rows: their seasons and episodes read by id.
    QCoro::Task<QJsonArray> hierarchyOf(QJsonArray series);

    HostedBackendClient& m_client;
    const RestApiClient* m_api = nullptr;
    QThreadPool m_worker;  // last: its destructor waits for a batch still being made
};

}  // namespace zuvelo
