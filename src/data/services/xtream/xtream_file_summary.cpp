/*
 * Loads a saved player API list, tells its kind from the first rows and decodes it with
 * decodeXtreamList, timing that step. The counts per content type and the number of grouped series
 * then come from the decoded items. A file that cannot be opened or decoded gives a summary with
 * an error text.
 */
#include "data/services/xtream/xtream_file_summary.h"

#include "data/services/common/content_counts.h"

#include "core/error/exceptions.h"
#include "data/services/xtream/xtream_list_decoder.h"
#include "domain/grouping/series_grouping_util.h"

#include <QElapsedTimer>
#include <QFile>

namespace zuvelo {

namespace {

XtreamListKind kindOfRows(const QByteArray& body)
{
    // Searches only the start of a possibly huge file. Without a marker, as in an empty list, the
    // kind is live.
    const QByteArray head = body.left(8192);
    if (head.contains("\"series_id\""))
        return XtreamListKind::series;
    if (head.contains("\"container_extension\"") || head.contains("\"stream_type\":\"movie\""))
        return XtreamListKind::vod;
    return XtreamListKind::live;
}

}  // namespace

XtreamFileSummary parseXtreamFileForTool(const QString& path)
{
    XtreamFileSummary summary;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        summary.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return summary;
    }
    const QByteArray body = file.readAll();
    QElapsedTimer timer;
    timer.start();
    try {
        // Stream URLs need an account; the file's own rows do not carry one.
        const QList<Channel> items = decodeXtreamList(
            kindOfRows(body), body, XtreamStreamBase{"http://panel.invalid", "user", "pass"});
        // Read before the counting and grouping, so they are not timed; 2500000 ns gives 2.5.
        summary.parseMs = double(timer.nsecsElapsed()) / 1e6;
        countContentTypes(summary, items, ContentType::live);
        summary.seriesGrouped = SeriesGroupingUtil::groupChannelsIntoSeries(items).size();
    } catch (const std::exception& e) {
        summary.parseMs = double(timer.nsecsElapsed()) / 1e6;
        summary.error = errorText(e);
    }
    return summary;
}

}  // namespace zuvelo
