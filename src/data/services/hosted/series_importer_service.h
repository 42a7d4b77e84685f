#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/series.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace zuvelo {

class HostedBackendClient;

// Imports the series of a parsed M3U playlist into the user's hosted series tables: picks the
// series-like entries, groups them into series, enriches each from the shared TMDB cache and
// writes series, seasons and episodes (SeriesTableWriter), ten series at a time. Series whose
// titles share a series key are merged first, so one import never replaces another's episodes.
class SeriesImporterService {
public:
    using Progress = std::function<void(int imported, int total)>;
    static constexpr int kBatchSize = 10;

    explicit SeriesImporterService(HostedBackendClient& client);

    // A failed series is logged and counted; a failure outside the per-series work is logged
    // and raised.
    QCoro::Task<void> importSeriesFromChannels(QList<Channel> channels, QString userId,
                                               Progress onProgress = {});
    // Deletes the user's series rows (their seasons and episodes go with them). Raises.
    QCoro::Task<void> deleteUserSeries(QString userId);

    // An entry the importer considers: typed series, a group naming series or shows, or a name
    // with an episode code.
    static bool isSeriesLike(const Channel& channel);
    // Series of one key joined: seasons of one number merge their episodes (the first of a
    // number kept); the first series' other fields stay.
    static QList<Series> mergeByKey(const QList<Series>& series);

private:
    QCoro::Task<QHash<QString, QJsonObject>> bulkFetchTmdbMetadata(QStringList keys);
    QCoro::Task<bool> importSingleSeries(Series series, QJsonObject metadata, QString userId);

    HostedBackendClient& m_client;
};

}  // namespace zuvelo
