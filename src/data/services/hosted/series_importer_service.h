#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/series.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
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
    // and raised. Every series row written carries the import's start as created_at. With
    // `removeOthers` (a playlist's whole set of series), once every series of the playlist is
    // written the user's series rows written before it that it did not write are deleted, by id;
    // an import in which a series failed deletes nothing.
    QCoro::Task<void> importSeriesFromChannels(QList<Channel> channels, QString userId,
                                               Progress onProgress = {}, bool removeOthers = false);
    // The same for series already grouped from a playlist.
    QCoro::Task<void> importSeries(QList<Series> series, QString userId, Progress onProgress = {},
                                   bool removeOthers = false);
    // Deletes the user's series rows (their seasons and episodes go with them). Raises.
    QCoro::Task<void> deleteUserSeries(QString userId);
    // Deletes the user's series rows written before `before` (ISO-8601), by id: the series of an
    // earlier playlist. Raises.
    QCoro::Task<int> removeSeriesBefore(QString userId, QString before);

    // An entry the importer considers: typed series, a group naming series or shows, or a name
    // with an episode code.
    static bool isSeriesLike(const Channel& channel);
    // Series of one key joined: seasons of one number merge their episodes (the first of a
    // number kept); the first series' other fields stay.
    static QList<Series> mergeByKey(const QList<Series>& series);

private:
    QCoro::Task<QHash<QString, QJsonObject>> bulkFetchTmdbMetadata(QStringList keys);
    // Deletes the user's series rows written before `stamp` whose key is not among `kept`;
    // answers how many.
    QCoro::Task<int> removeSeriesOtherThan(QString userId, QSet<QString> kept, QString stamp);
    QCoro::Task<bool> importSingleSeries(Series series, QJsonObject metadata, QString userId, QString stamp);

    HostedBackendClient& m_client;
};

}  // namespace zuvelo
