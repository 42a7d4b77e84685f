#pragma once

#include "data/services/hosted/series_table_writer.h"
#include "domain/entities/channel.h"
#include "domain/entities/user_credentials.h"
#include "domain/entities/xtream_codes.h"

#include <QJsonObject>
#include <QJsonValue>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zuvelo {

class HostedBackendClient;
class XtreamApiService;

// Imports the series of an Xtream Codes panel into the user's hosted series tables: the panel's
// series list, then each series' seasons and episodes, five series at a time, written as the
// playlist import writes them (SeriesTableWriter). A season whose number is not a whole number,
// or an episode that cannot be read, is skipped alone; an "episode_num" sent as text is read as
// its number.
class XtreamSeriesImporterService {
public:
    using Progress = std::function<void(int imported, int total)>;
    static constexpr int kBatchSize = 5;

    XtreamSeriesImporterService(HostedBackendClient& client, XtreamApiService& xtream);

    // A failed series is logged and counted; a failed series list, or any other failure
    // outside the per-series work, is logged and raised.
    QCoro::Task<void> importSeriesFromXtream(XtreamCodes codes, Progress onProgress, QString userId);

    // The seasons of a "get_series_info" reply's "episodes" object as the tables take them, in
    // ascending season number; `seasonImage` stands in for a missing episode image.
    static QList<SeasonRows> seasonRowsOf(const QJsonObject& episodes, const XtreamCodes& codes,
                                          const std::optional<QString>& seasonImage);
    // The panel an import for these credentials reads: whenever they hold a playlist address
    // (an empty one included), the panel that address converts to, and none when it does not
    // convert (stored codes may be of an earlier playlist); only without an address the stored
    // codes.
    static std::optional<XtreamCodes> panelOf(const UserCredentials& credentials);
    // A number as the importer reads one: numbers as they are, decimal texts parsed; none else.
    static std::optional<double> parseDouble(const QJsonValue& value);

private:
    QCoro::Task<bool> importSingleSeries(XtreamCodes codes, Channel item, QString seriesId, QString userId);

    HostedBackendClient& m_client;
    XtreamApiService& m_xtream;
};

}  // namespace zuvelo
