/*
 * Builds watch-history entries, works out how much of an item was seen, and defines when entries
 * are equal, how they hash and when one belongs to a former id. Equality and hash cover the same
 * seven fields and must change together, or equal entries could land in different hash buckets.
 */
#include "domain/entities/watch_history.h"

#include <QHashFunctions>

#include <algorithm>

namespace zuvelo {

WatchHistory::WatchHistory(QString channelId, QString channelName, std::optional<QString> channelLogo,
                           std::optional<QString> channelGroup, QDateTime lastWatched, int watchDuration,
                           int totalDuration)
    : m_channelId(std::move(channelId)),
      m_channelName(std::move(channelName)),
      m_channelLogo(std::move(channelLogo)),
      m_channelGroup(std::move(channelGroup)),
      m_lastWatched(std::move(lastWatched)),
      m_watchDuration(watchDuration),
      m_totalDuration(totalDuration)
{}

double WatchHistory::progress() const
{
    // Without this test 0 / 0 would give NaN, which clamp passes on.
    if (m_totalDuration == 0)
        return 0;
    // Converted before dividing, as 30 / 120 in int would be 0 instead of 0.25. A position past
    // the end, such as 130 of 120, gives 1.
    return std::clamp(double(m_watchDuration) / double(m_totalDuration), 0.0, 1.0);
}

bool FormerWatchKey::matches(const WatchHistory& entry) const
{
    // The id must match exactly, while the name may differ in case and outer white space: " Pilot
    // " matches "pilot".
    return entry.channelId() == id &&
           entry.channelName().trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

bool operator==(const WatchHistory& a, const WatchHistory& b)
{
    // QDateTime's == compares instants only, hence the extra timeSpec test that tells a UTC time
    // from the same moment in local time.
    return a.m_channelId == b.m_channelId && a.m_channelName == b.m_channelName &&
           a.m_channelLogo == b.m_channelLogo && a.m_channelGroup == b.m_channelGroup &&
           a.m_lastWatched == b.m_lastWatched && a.m_lastWatched.timeSpec() == b.m_lastWatched.timeSpec() &&
           a.m_watchDuration == b.m_watchDuration && a.m_totalDuration == b.m_totalDuration;
}

std::size_t qHash(const WatchHistory& entry, std::size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, entry.channelId());
    seed = combine(seed, entry.channelName());
    // A missing logo hashes like an empty one although the two are unequal; that only costs a
    // collision, which operator== settles.
    seed = combine(seed, entry.channelLogo().value_or(QString()));
    seed = combine(seed, entry.channelGroup().value_or(QString()));
    seed = combine(seed, entry.lastWatched().toMSecsSinceEpoch());
    seed = combine(seed, int(entry.lastWatched().timeSpec()));
    seed = combine(seed, entry.watchDuration());
    seed = combine(seed, entry.totalDuration());
    return seed;
}

}  // namespace zuvelo
