#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zuvelo {

class HostedBackendClient;
struct HostedResult;

struct ImportCounts {
    int imported = 0;
    int failed = 0;
};
// Runs importOne(i) for i from 0 to total - 1, batchSize side by side, batch after batch; after
// each batch logs the running count and calls onProgress (imported so far, total) when given.
QCoro::Task<ImportCounts> importInBatches(int total, int batchSize,
                                          std::function<QCoro::Task<bool>(int)> importOne,
                                          std::function<void(int, int)> onProgress);

// One season as the series tables take it: its number, poster and episode rows (columns of
// "series_episodes" without "season_id"; "episode_number" set and unique within the season).
struct SeasonRows {
    int seasonNumber = 1;
    std::optional<QString> posterUrl;
    QList<QJsonObject> episodes;
};

// Writes a user's series into the hosted series tables so that another writer of the same
// account (a second device, background caching beside an import) never loses rows nor sees
// them twice: the series row is upserted on (user, series key), seasons on (series, number) and
// never deleted, episodes upserted on (season, number) before the old rows this writer read are
// deleted by id, and a series' counts go last, so a half-written series does not count as
// cached. A failed write leaves the previous episodes readable. Every call raises HostedError.
class SeriesTableWriter {
public:
    static constexpr int kEpisodeRowsPerRequest = 500;
    static constexpr int kIdsPerRequest = 200;
    static constexpr int kPageRows = 1000;  // the service answers at most this many rows
    static constexpr int kRetries = 3;

    explicit SeriesTableWriter(HostedBackendClient& client);

    // The series row, upserted; answers its "series_id".
    QCoro::Task<QString> upsertSeries(QJsonObject row);
    // Upserts the seasons and replaces their episodes; answers the number of episodes written.
    // `retryTimeouts`: statements the database cancelled for running too long are retried
    // (after 500, 1,000 and 2,000 ms).
    QCoro::Task<int> writeSeasons(QString seriesId, QList<SeasonRows> seasons, bool retryTimeouts);
    // The counts that mark the series as cached; written once its episodes are in.
    QCoro::Task<void> writeCounts(QString seriesId, int seasonCount, int episodeCount);

    // Runs a call; with `retryTimeouts` a failure with code 57014 runs it again, at most three
    // times. Any other failure, and a fourth one, is raised.
    using Call = std::function<QCoro::Task<HostedResult>()>;
    static QCoro::Task<HostedResult> withRetry(Call call, bool retryTimeouts);

private:
    // The ids of every episode row of these seasons, read page by page in requests of
    // kIdsPerRequest seasons.
    QCoro::Task<QStringList> episodeIdsOf(QStringList seasonIds, bool retryTimeouts);

    HostedBackendClient& m_client;
};

}  // namespace zuvelo
