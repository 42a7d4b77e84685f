#pragma once

#include <QString>

namespace zuvelo {

// What `catalogue-tool parse xtream FILE` prints: the items per content type of one saved
// player-API list and how long the decode took.
struct XtreamFileSummary {
    qint64 live = 0;
    qint64 vod = 0;
    qint64 series = 0;
    qint64 seriesGrouped = 0;  // series the episode names of the list group into
    double parseMs = 0;
    QString error;  // empty on success
};

// Reads a saved get_live_streams, get_vod_streams or get_series reply (the kind is told by the
// rows: "series_id" rows are series, "stream_type" "movie" or a "container_extension" movies,
// the rest live) and decodes it with the app's own decoder.
XtreamFileSummary parseXtreamFileForTool(const QString& path);

}  // namespace zuvelo
