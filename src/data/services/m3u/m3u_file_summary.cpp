#include "data/services/m3u/m3u_file_summary.h"

#include "core/utils/series_grouping_util.h"
#include "data/services/common/content_counts.h"

#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_line_reader.h"

#include <QElapsedTimer>
#include <QFile>

namespace zuvelo {

M3uFileSummary parseM3uFileForTool(const QString& path)
{
    M3uFileSummary summary;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        summary.error = file.errorString();
        return summary;
    }
    QElapsedTimer clock;
    clock.start();
    M3uLines lines;
    M3uLineReader reader(lines);
    M3uEntryParser parser;
    // Only episode names take part in grouping: keeping them alone keeps the memory of the rest free.
    QList<Channel> episodes;
    while (true) {
        const QByteArray piece = file.read(1 << 20);
        if (piece.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                summary.error = file.errorString();
                return summary;
            }
            break;
        }
        summary.bytes += piece.size();
        reader.feed(piece);
    }
    reader.finish();
    for (qsizetype at = 0; at < lines.size();) {
        const ChunkResult chunk = parser.parse(lines, at, 7500, true);
        countContentTypes(summary, chunk.channels, ContentType::vod);
        summary.entries += chunk.channels.size();
        for (const Channel& channel : chunk.channels)
            if (SeriesGroupingUtil::shouldShowInSeriesTab(channel))
                episodes.append(channel);
        at = chunk.endIndex;
    }
    summary.lines = lines.size();
    summary.parseMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    summary.seriesGrouped = SeriesGroupingUtil::groupChannelsIntoSeries(episodes).size();
    summary.groupMs = double(clock.nsecsElapsed()) / 1e6;
    return summary;
}

}  // namespace zuvelo
