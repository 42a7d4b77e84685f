#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/series.h"
#include "domain/entities/watch_history.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace zuvelo::library {

// The heading of a watch-history day: "Today" and "Yesterday" are translated by the page; the
// other two carry the locale's text.
struct DayLabel {
    enum class Kind { today, yesterday, weekday, date };
    Kind kind;
    QString text;  // empty for today and yesterday

    friend bool operator==(const DayLabel&, const DayLabel&) = default;
};

// Today, yesterday (the calendar day 24 hours before now), the weekday name for less than seven
// whole days back, else the month and day, with the year when it is not now's year.
DayLabel dayLabel(const QDateTime& watched, const QDateTime& now, const QLocale& locale);

// "1h 2m", "2m 5s", "45s".
QString formatDuration(int seconds);

// The history's filter chips, in their order.
enum class HistoryFilter { all, movies, series, live, inProgress, completed };
std::optional<HistoryFilter> historyFilterFrom(const QString& key);

// What a history entry is, from the catalogue item of its id (none: not in the catalogue, as an
// episode is). An entry without a length counts as live everywhere on the page.
enum class HistoryKind { live, movie, episode };
HistoryKind historyKind(const WatchHistory& entry, const std::optional<Channel>& item);
bool matchesFilter(HistoryFilter filter, const WatchHistory& entry, HistoryKind kind);

// The region of a country code ("Other" when no region lists it).
QString regionOf(const QString& code);

// A catalogue item that stands for a whole series.
bool isSeriesEntry(const Channel& item);
// The loaded series of an entry (ids compared with and without the "xtream_series_" prefix),
// else one made from the entry itself, without seasons.
Series seriesFor(const Channel& item, const QList<Series>& loaded);

// The explore feed keeps players for the page on screen and its two neighbours only, and only
// the page on screen plays.
inline bool mayHoldPlayer(int page, int current)
{
    return page >= current - 1 && page <= current + 1;
}
// The items the page indicator's bars stand for (at most five; -1 for an empty slot).
QList<int> indicatorItems(int itemCount, int current);

}  // namespace zuvelo::library
