/*
 * Turns raw catalogue values into the texts, colours and playback decisions of the detail pages.
 * The functions keep no state between calls apart from two compiled patterns, so they can be
 * called in any order. ItemDetailController builds its info map from most of them, while
 * resumePlanFor decides whether playback asks, restarts or continues.
 */
#include "presentation/screens/details/detail_rules.h"

#include "presentation/player/resume_playback.h"

#include <QRegularExpression>

namespace zuvelo {

QString DetailRules::cleanTitle(const QString& name)
{
    // "Alien (1979) Director's Cut" keeps a blank between its words.
    static const QRegularExpression year(QStringLiteral("\\s*\\(\\d{4}\\)\\s*"));
    // The trim removes the blank left by a year at either end: "Alien (1979)" first becomes "Alien
    // " and then "Alien".
    return QString(name).replace(year, QStringLiteral(" ")).trimmed();
}

QString DetailRules::yearInName(const QString& name)
{
    static const QRegularExpression year(QStringLiteral("\\((\\d{4})\\)"));
    const auto match = year.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString DetailRules::voteCountText(int votes)
{
    // Rounded in thousands first, so 999,999 never reads "1000.0K".
    if (votes >= 999'950)
        return QString::number(votes / 1'000'000.0, 'f', 1) + QStringLiteral("M votes");
    // The largest count to get here, 999,949, prints as "999.9K votes"; one more prints as "1.0M
    // votes".
    if (votes >= 1'000)
        return QString::number(votes / 1'000.0, 'f', 1) + QStringLiteral("K votes");
    return QString::number(votes) + QStringLiteral(" votes");
}

QColor DetailRules::ratingColor(double rating)
{
    if (rating >= 7.5)
        return QColor(0x4C, 0xAF, 0x50);
    if (rating >= 6.0)
        return QColor(0x00, 0x82, 0x9B);
    return QColor(0xFF, 0x98, 0x00);
}

double DetailRules::ratingValue(const QString& text, bool* ok)
{
    bool read = false;
    const double value = text.trimmed().toDouble(&read);
    // The flag is the only way to tell a real rating of 0 from an unreadable text, as both return
    // 0.0.
    if (ok)
        *ok = read;
    return read ? value : 0.0;
}

QString DetailRules::protocolOf(const QString& url)
{
    for (const char* scheme : {"http", "https", "rtmp", "rtsp"}) {
        // The "://" is part of the test, so "http" can't match an "https" URL.
        if (url.startsWith(QLatin1StringView(scheme) + QLatin1StringView("://")))
            return QString::fromLatin1(scheme).toUpper();
    }
    return QStringLiteral("Unknown");
}

QList<Channel> DetailRules::relatedMovies(const Channel& movie, const QList<Channel>& catalogue)
{
    static constexpr qsizetype kLimit = 20;
    QList<Channel> related;
    const auto group = movie.group();
    if (!group)
        return related;
    const QString lower = group->toLower();
    if (!lower.contains(QLatin1StringView("movie")) && !lower.contains(QLatin1StringView("vod")) &&
        !lower.contains(QLatin1StringView("film")))
        return related;
    const QString id = movie.id();
    for (const Channel& item : catalogue) {
        if (related.size() == kLimit)
            break;
        // The keyword test above ignores case, but this one doesn't: "Movies" and "movies" are
        // different groups. Matches keep the catalogue's order.
        if (item.group() == group && item.id() != id)
            related.append(item);
    }
    return related;
}

ResumePlan DetailRules::resumePlanFor(const std::optional<SavedPosition>& saved)
{
    if (!saved || saved->watchDuration <= 0 || saved->totalDuration <= 0)
        return {};
    ResumePlan plan{.position = saved->watchDuration, .total = saved->totalDuration};
    // The dialog test comes first, leaving only positions near either end. Of 6000 seconds, 3000
    // asks, 5800 (about 97 %) restarts at 0 and 100 (under 2 %) continues at 100.
    if (ResumePlayback::needsDialog(saved->watchDuration, saved->totalDuration))
        plan.ask = true;
    else if (ResumePlayback::progress(saved->watchDuration, saved->totalDuration) > 0.95)
        plan.start = 0;  // watched to the end: again from the start
    else
        plan.start = saved->watchDuration;
    return plan;
}

}  // namespace zuvelo
