/*
 * Holds the library screens' decisions as free functions that work from their arguments and fixed
 * tables, without touching services or the clock. The history rules build on each other:
 * historyKind() classifies an entry, and matchesFilter() takes that kind together with the entry's
 * progress. isSeriesEntry() and seriesFor() go together in the same way, the first telling whether
 * an item stands for a series and the second finding or making its record. The rest format times,
 * group countries and lay out the page indicator.
 */
#include "presentation/screens/library/library_rules.h"

#include <QHash>

namespace zuvelo::library {

DayLabel dayLabel(const QDateTime& watched, const QDateTime& now, const QLocale& locale)
{
    const QDate day = watched.date();
    if (day == now.date())
        return {DayLabel::Kind::today, {}};
    // Compared as a calendar day, before any count of hours: at 10:00 on Monday, Sunday 01:00 is
    // "yesterday" although 33 hours have passed.
    if (day == now.addSecs(-24 * 3600).date())
        return {DayLabel::Kind::yesterday, {}};
    // Whole 24-hour spans, not calendar days. At 10:00 on Monday, last Monday 11:00 is six whole
    // days back and shows its weekday, while 09:00 is seven and shows the date.
    const qint64 wholeDays = watched.secsTo(now) / (24 * 3600);
    if (wholeDays >= 7) {
        const QString pattern =
            day.year() == now.date().year() ? QStringLiteral("MMMM d") : QStringLiteral("MMMM d, yyyy");
        return {DayLabel::Kind::date, locale.toString(day, pattern)};
    }
    return {DayLabel::Kind::weekday, locale.toString(day, QStringLiteral("dddd"))};
}

QString formatDuration(int seconds)
{
    const int hours = seconds / 3600;
    // For 3725 seconds: 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, shown as "1h 2m"
    // because seconds are dropped once there are hours.
    const int minutes = seconds / 60 - 60 * hours;
    const int rest = seconds - 60 * (seconds / 60);
    if (hours > 0)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
    if (minutes < 1)
        return QStringLiteral("%1s").arg(rest);
    return QStringLiteral("%1m %2s").arg(minutes).arg(rest);
}

// Keys match exactly, letter case included; an unknown key gives no filter rather than "all".
std::optional<HistoryFilter> historyFilterFrom(const QString& key)
{
    static const QHash<QString, HistoryFilter> filters{
        {QStringLiteral("all"), HistoryFilter::all},
        {QStringLiteral("movies"), HistoryFilter::movies},
        {QStringLiteral("series"), HistoryFilter::series},
        {QStringLiteral("live"), HistoryFilter::live},
        {QStringLiteral("inProgress"), HistoryFilter::inProgress},
        {QStringLiteral("completed"), HistoryFilter::completed},
    };
    const auto it = filters.constFind(key);
    return it == filters.cend() ? std::nullopt : std::optional(*it);
}

HistoryKind historyKind(const WatchHistory& entry, const std::optional<Channel>& item)
{
    // Tested before the item's type, so a film or episode recorded without a length is live too.
    if (entry.totalDuration() <= 0)
        return HistoryKind::live;
    // An entry with no catalogue item is taken as a series, and so becomes an episode below.
    const auto type = item ? item->contentType() : std::optional<ContentType>(ContentType::series);
    if (type == ContentType::vod)
        return HistoryKind::movie;
    if (type == ContentType::series)
        return HistoryKind::episode;
    return HistoryKind::live;
}

bool matchesFilter(HistoryFilter filter, const WatchHistory& entry, HistoryKind kind)
{
    // Entries without a length are neither in progress nor completed, whatever their progress
    // says.
    const bool timed = entry.totalDuration() > 0;
    switch (filter) {
    case HistoryFilter::all:
        return true;
    case HistoryFilter::movies:
        return kind == HistoryKind::movie;
    case HistoryFilter::series:
        return kind == HistoryKind::episode;
    case HistoryFilter::live:
        return kind == HistoryKind::live;
    case HistoryFilter::inProgress:
        // Exactly 0.95 still counts as in progress; the two filters split the timed entries with
        // no overlap.
        return timed && entry.progress() <= 0.95;
    case HistoryFilter::completed:
        return timed && entry.progress() > 0.95;
    }
    return true;
}

// The codes are upper case and compared exactly, so "us" gives "Other". The first region listing a
// code wins.
QString regionOf(const QString& code)
{
    static const QList<std::pair<QString, QStringList>> regions{
        {QStringLiteral("Africa"), {"KE", "NG", "ZA", "EG", "GH", "TZ", "UG", "ET", "MA", "DZ",
                                    "TN", "SN", "CI", "CM", "ZW", "RW", "MW", "ZM", "BW", "NA"}},
        {QStringLiteral("Europe"),
         {"GB", "DE", "FR", "IT", "ES", "NL", "BE", "PT", "SE", "NO", "DK", "FI", "PL", "UA",
          "RO", "GR", "CZ", "HU", "AT", "CH", "IE", "RS", "HR", "SK", "BG", "AL", "MK"}},
        {QStringLiteral("Americas"), {"US", "CA", "MX", "BR", "AR", "CO", "CL", "PE", "VE", "EC", "GT",
                                      "CR", "PA", "CU", "DO", "PR", "JM", "TT", "UY", "PY", "BO"}},
        {QStringLiteral("Asia"), {"IN", "CN", "JP", "KR", "PH", "ID", "MY", "TH", "VN", "SG",
                                  "PK", "BD", "LK", "NP", "MM", "KH", "LA", "TW", "HK", "MO"}},
        {QStringLiteral("Middle East"),
         {"AE", "SA", "QA", "KW", "BH", "OM", "JO", "LB", "IL", "PS", "IQ", "SY", "YE", "IR", "TR"}},
        {QStringLiteral("Oceania"), {"AU", "NZ", "FJ", "PG", "WS", "TO"}},
    };
    for (const auto& [region, codes] : regions) {
        if (codes.contains(code))
            return region;
    }
    return QStringLiteral("Other");
}

bool isSeriesEntry(const Channel& item)
{
    const QString id = item.id();
    // One sign is enough: a positive episode count, the series type or either id prefix.
    return item.episodeCount().value_or(0) > 0 || item.contentType() == ContentType::series ||
           id.startsWith(QLatin1StringView("series_")) || id.startsWith(QLatin1StringView("xtream_series_"));
}

Series seriesFor(const Channel& item, const QList<Series>& loaded)
{
    static const QString prefix = QStringLiteral("xtream_series_");
    // Applied to both sides, so "xtream_series_42" and "42" match whichever of them carries the
    // prefix.
    const auto bare = [](QString id) { return id.startsWith(prefix) ? id.mid(prefix.size()) : id; };
    const QString id = bare(item.id());
    for (const Series& series : loaded) {
        if (bare(series.id()) == id)
            return series;
    }
    // No loaded series matched. The record keeps the item's full id, prefix included, and uses its
    // logo as both poster and backdrop.
    Series::Fields fields;
    fields.id = item.id();
    fields.title = item.name();
    fields.posterUrl = item.logo();
    fields.backdropUrl = item.logo();
    fields.genre = item.group();
    fields.xtreamEpisodeCount = item.episodeCount();
    return Series(std::move(fields));
}

QList<int> indicatorItems(int itemCount, int current)
{
    const int bars = std::min(itemCount, 5);
    // The current item sits on the third bar once it is past index 2. With 10 items, index 5 gives
    // 3 to 7, and index 9 gives 7, 8, 9, -1, -1.
    const int first = current > 2 ? current - 2 : 0;
    QList<int> items;
    for (int bar = 0; bar < bars; ++bar)
        items.append(first + bar < itemCount ? first + bar : -1);
    return items;
}

}  // namespace zuvelo::library
