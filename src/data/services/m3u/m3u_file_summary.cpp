/*
 * Measures how long a playlist file takes to parse and then to group into series, and counts what
 * came out. The two steps run one after the other on the same clock, and a parse error returns
 * early with only the error set.
 */
#include "data/services/m3u/m3u_file_summary.h"

#include "data/services/common/content_counts.h"
#include "domain/grouping/series_grouping_util.h"

#include "data/services/m3u/m3u_file_parse.h"

#include <QElapsedTimer>

namespace zuvelo {

M3uFileSummary parseM3uFileForTool(const QString& path)
{
    M3uFileSummary summary;
    QElapsedTimer clock;
    clock.start();
    M3uParsedFile file = parseM3uFile(path);
    if (file.error) {
        summary.error = file.error;
        return summary;
    }
    summary.parseMs = double(clock.nsecsElapsed()) / 1e6;
    const QList<Channel>& channels = file.parsed.channels;
    summary.bytes = file.bytes;
    summary.lines = file.parsed.lines;
    summary.entries = channels.size();
    countContentTypes(summary, channels, ContentType::vod);
    // Restarted after the counting, so that work falls into neither time; filtering the episodes
    // is part of the grouping time.
    clock.restart();
    QList<Channel> episodes;
    for (const Channel& channel : channels)
        if (SeriesGroupingUtil::shouldShowInSeriesTab(channel))
            episodes.append(channel);
    summary.seriesGrouped = SeriesGroupingUtil::groupChannelsIntoSeries(episodes).size();
    summary.groupMs = double(clock.nsecsElapsed()) / 1e6;
    return summary;
}

}  // namespace zuvelo
