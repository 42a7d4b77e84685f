#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/series.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUtf8StringView>

#include <optional>

namespace zuvelo {

// Recognises episode names ("Title S01E02", "Title 1x02", "Title Season 1 Episode 2" and six more
// forms) and groups playlist entries into series with seasons and episodes. Stateless; never
// raises on any text. The name rules are those of the usual regular expressions, matched by hand
// over the UTF-8 bytes, so that a 1M-entry playlist is grouped in about the time it takes to read
// its names: \s is white space in the Unicode sense, \d and letters are ASCII (letters compared
// without case), "." is any character but a line terminator.
class SeriesGroupingUtil {
public:
    // What one episode name says.
    struct SeriesInfo {
        QString seriesName;
        QString season;        // digits
        QString episode;       // digits
        QString episodeTitle;  // "" when the name has none

        bool operator==(const SeriesInfo&) const = default;
    };

    static bool looksLikeSeries(QStringView name);
    static bool shouldShowInSeriesTab(const Channel& channel);
    // One Series per distinct title, in order of first appearance.
    static QList<Series> groupChannelsIntoSeries(const QList<Channel>& channels);

    // The parts of an episode name; none when the name is not one.
    static std::optional<SeriesInfo> extractSeriesInfo(QStringView name);
    static std::optional<SeriesInfo> extractSeriesInfo(QUtf8StringView name);
    // "series_" and the lower-cased title with each run outside a-z and 0-9 made one "_".
    static QString generateSeriesId(QStringView title);
    // Seasons of one series put together (the earlier series' first): by ascending number, the
    // first season of each number kept.
    static QList<Season> mergeSeasons(QList<Season> seasons);
    // A year in parentheses, else a whole word from 1900 to 2099; none otherwise.
    static std::optional<QString> extractYear(QStringView title);
};

}  // namespace zuvelo
