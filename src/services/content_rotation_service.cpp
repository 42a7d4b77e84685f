/*
 * Sorts the catalogue into movies and live channels and fills named rows from them, guided by the
 * watch history and by the ids that earlier visits showed. getRotatedContent reads the remembered
 * ids, runs rotate on a worker, and after success records the new ids and the time, so the next
 * call steers away from them; if rotate throws, fallbackSections supplies plain random rows.
 * Within one rotation a Rotation object carries the history and one random engine from row to row.
 * Items travel as int positions into the item list, and Channel values are copied only when a row
 * is finished.
 */
#include "services/content_rotation_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"
#include "data/services/common/worker_task.h"
#include "domain/entities/live_tv_lists.h"

#include <QHash>
#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>
#include <random>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zuvelo {
namespace {

using Positions = std::vector<int>;
using Random = std::mt19937;

// Each call seeds its own engine, so jobs running at the same time on the worker pool share no
// engine state; the global generator behind the seed may be used from any thread.
Random freshRandom()
{
    return Random(QRandomGenerator::global()->generate());
}

bool has(QUtf8StringView text, const char* lowerNeedle)
{
    return LiveTVLists::containsFolded(text, QByteArrayView(lowerNeedle));
}

bool movieLikeGroup(QUtf8StringView group)
{
    return has(group, "movie") || has(group, "film") || has(group, "cinema");
}

// Up to `count` of `pool` in random order; the rest of the pool is not shuffled.
Positions sample(Positions pool, std::size_t count, Random& random)
{
    // A partial Fisher-Yates shuffle on the by-value copy: step i swaps a random entry from i
    // onward into place i, so taking 15 of 10000 needs 15 swaps. An empty pool makes taken 0, so
    // the loop never computes size - 1 for it.
    const std::size_t taken = std::min(count, pool.size());
    for (std::size_t i = 0; i < taken; ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, pool.size() - 1);
        std::swap(pool[i], pool[pick(random)]);
    }
    pool.resize(taken);
    return pool;
}

// The group an item is counted under when spreading picks; a missing group is "Unknown".
std::string_view groupKey(const Channel& channel)
{
    if (!channel.has(ChannelText::group))
        return "Unknown";
    const QUtf8StringView group = channel.groupUtf8();
    return {group.data(), std::size_t(group.size())};
}

// The row pickers of one rotate call. It keeps references to the item and history lists, so both
// must outlive it, and the positions it is given must index into m_items. The set answers whether
// an item was watched; the list is kept as well because it preserves order and repeats, which
// continueWatching and trending depend on.
class Rotation {
public:
    Rotation(const QList<Channel>& items, const QStringList& historyIds)
        : m_items(items),
          m_history(historyIds),
          m_historySet(historyIds.cbegin(), historyIds.cend())
    {}

    // Looks for the first 30 history entries among the given positions and stops at 15 hits. The
    // walk follows the positions, not the history, so the row comes out in catalogue order.
    // Repeats use up the window: ten entries of one id take ten of the 30 places.
    QList<Channel> continueWatching(const Positions& all) const
    {
        if (m_history.isEmpty())
            return {};
        const QStringList window = m_history.mid(0, ContentRotationService::kHistoryWindow);
        const QSet<QString> ids(window.cbegin(), window.cend());
        Positions found;
        for (int p : all) {
            if (ids.contains(m_items[p].id()))
                found.push_back(p);
            if (found.size() == std::size_t(ContentRotationService::kSectionSize))
                break;
        }
        return channels(found);
    }

    // Leaves out whatever is anywhere in the history, not just in its first 30 entries; if the
    // whole pool was watched, the row is empty.
    QList<Channel> newContent(const Positions& pool)
    {
        return channels(sample(unwatched(pool), ContentRotationService::kSectionSize, m_random));
    }

    // Ranks ids by how often the history holds them, keeps the top 30 and shows up to 15 of those
    // found in the pool, in random order. A history of A, B, B, A, C counts A 2, B 2, C 1 and
    // ranks A before B because A appeared first. Without history the row is a plain random sample;
    // with history but no match in the pool it is empty.
    QList<Channel> trending(const Positions& pool)
    {
        if (m_history.isEmpty())
            return channels(sample(pool, ContentRotationService::kSectionSize, m_random));
        QHash<QString, int> counts;
        QStringList order;  // first appearance breaks ties
        for (const QString& id : m_history)
            if (counts[id]++ == 0)
                order.append(id);
        std::stable_sort(order.begin(), order.end(),
                         [&counts](const QString& a, const QString& b) { return counts[a] > counts[b]; });
        order = order.mid(0, ContentRotationService::kTrendingIds);
        // Finds the wanted positions in one pass over the pool instead of one search per id. -1
        // marks an id not met yet: the test for it keeps the first item when several share an id,
        // and ids still at -1 are skipped below.
        QHash<QString, int> firstInPool;
        for (const QString& id : std::as_const(order))
            firstInPool.insert(id, -1);
        for (int p : pool) {
            const auto it = firstInPool.find(m_items[p].id());
            if (it != firstInPool.end() && *it < 0)
                *it = p;
        }
        Positions found;
        for (const QString& id : std::as_const(order))
            if (const int p = firstInPool.value(id); p >= 0)
                found.push_back(p);
        return channels(sample(found, ContentRotationService::kSectionSize, m_random));
    }

    // Fills up to 15 places in two passes that share pickedPerGroup, so the top-up's limit of 7
    // includes the first pass: a group with 5 picks there can gain 2 more. Group names are held as
    // views, not copies, so these maps are valid only while the items exist.
    QList<Channel> smartPicks(const Positions& pool)
    {
        constexpr std::size_t limit = ContentRotationService::kSectionSize;
        std::unordered_map<std::string_view, int> pickedPerGroup;
        Positions picks;
        std::vector<bool> taken;  // per pool index

        // First pass: unwatched items of the groups the user watches, at most 5 a group.
        std::unordered_map<std::string_view, bool> watchedGroups;
        // Watched groups come from this pool alone; a watched item outside it does not make its
        // group count. Items without a group are left out of this pass, while the top-up gathers
        // them under "Unknown".
        for (int p : pool)
            if (watched(p) && m_items[p].has(ChannelText::group))
                watchedGroups.emplace(groupKey(m_items[p]), true);
        if (!watchedGroups.empty()) {
            Positions candidates;
            for (int p : pool)
                if (m_items[p].has(ChannelText::group) && watchedGroups.contains(groupKey(m_items[p])) &&
                    !watched(p))
                    candidates.push_back(p);
            std::shuffle(candidates.begin(), candidates.end(), m_random);
            for (int p : candidates) {
                if (picks.size() == limit)
                    break;
                // A full group is passed over and the walk goes on, leaving the places to other
                // groups. With a single watched group this pass yields at most 5.
                int& count = pickedPerGroup[groupKey(m_items[p])];
                if (count < ContentRotationService::kFirstPassPerGroup) {
                    ++count;
                    picks.push_back(p);
                }
            }
        }
        if (picks.size() >= limit)
            return channels(picks);

        // Top-up: the groups in random order, one item of each in turn, at most 7 a group.
        const std::unordered_map<int, bool> pickedSet = [&picks] {
            std::unordered_map<int, bool> set;
            for (int p : picks)
                set.emplace(p, true);
            return set;
        }();
        std::unordered_map<std::string_view, Positions> byGroup;
        std::vector<std::string_view> groups;
        for (int p : pool) {
            // Skipping the first pass's picks keeps a position from entering the row twice.
            if (pickedSet.contains(p) || watched(p))
                continue;
            const std::string_view key = groupKey(m_items[p]);
            // A name joins groups only when its list is created, so each group gets one slot in
            // the turn order.
            auto [it, inserted] = byGroup.try_emplace(key);
            if (inserted)
                groups.push_back(key);
            it->second.push_back(p);
        }
        std::shuffle(groups.begin(), groups.end(), m_random);
        std::unordered_map<std::string_view, std::size_t> nextOf;  // items drawn so far per group
        std::size_t counter = 0;
        // A group at its limit of 7 that still has items stays in groups, so the counter is needed
        // to end the loop. With one group of 50 items and no earlier picks, turns 0 to 6 draw an
        // item each, turns 7 to 20 draw nothing, and 21 exceeds 20 * 1.
        while (picks.size() < limit && !groups.empty() && counter <= 20 * groups.size()) {
            const std::size_t slot = counter % groups.size();
            const std::string_view group = groups[slot];
            Positions& list = byGroup[group];
            std::size_t& next = nextOf[group];
            int& count = pickedPerGroup[group];
            if (count < ContentRotationService::kTopUpPerGroup && next < list.size()) {
                // Drawing at random from the rest is the same as shuffling the list first.
                std::uniform_int_distribution<std::size_t> pick(next, list.size() - 1);
                std::swap(list[next], list[pick(m_random)]);
                picks.push_back(list[next++]);
                ++count;
            }
            // Dropping a drained group lets groups run empty, which ends the loop when nothing is
            // left to pick, even short of 15.
            if (next >= list.size())
                groups.erase(groups.begin() + qsizetype(slot));
            ++counter;
        }
        return channels(picks);
    }

private:
    bool watched(int p) const { return !m_historySet.isEmpty() && m_historySet.contains(m_items[p].id()); }

    Positions unwatched(const Positions& pool) const
    {
        if (m_historySet.isEmpty())
            return pool;
        Positions result;
        for (int p : pool)
            if (!watched(p))
                result.push_back(p);
        return result;
    }

    QList<Channel> channels(const Positions& positions) const
    {
        QList<Channel> result;
        result.reserve(qsizetype(positions.size()));
        for (int p : positions)
            result.append(m_items[p]);
        return result;
    }

    const QList<Channel>& m_items;
    const QStringList& m_history;
    const QSet<QString> m_historySet;
    Random m_random = freshRandom();
};

}  // namespace

ContentRotationService::ContentRotationService(Preferences preferences, const Clock& clock)
    : m_preferences(std::move(preferences)),
      m_clock(&clock)
{}

// An explicit content type settles the answer; the keywords serve untyped items only. An item
// typed as series in a "movies" group is therefore not a movie.
bool ContentRotationService::isMovie(const Channel& channel)
{
    if (const auto type = channel.contentType())
        return *type == ContentType::vod;
    const QUtf8StringView url = channel.urlUtf8();
    return movieLikeGroup(channel.groupUtf8()) || has(url, "/movie/") || has(url, "/vod/");
}

// The radio test comes before the type, so an item typed live but named "radio one" is no live
// channel. An untyped item counts as live unless a movie or series keyword matches, which makes
// live the default for one without hints.
bool ContentRotationService::isLiveChannel(const Channel& channel)
{
    const QUtf8StringView group = channel.groupUtf8();
    if (has(group, "radio") || has(channel.nameUtf8(), "radio"))
        return false;
    if (const auto type = channel.contentType())
        return *type == ContentType::live;
    const QUtf8StringView url = channel.urlUtf8();
    const bool movieLike = movieLikeGroup(group) || has(url, "/movie/");
    const bool seriesLike = has(group, "series") || has(group, "tv show") || has(url, "/series/");
    return !movieLike && !seriesLike;
}

QList<RotatedSection> ContentRotationService::rotate(const QList<Channel>& items,
                                                     const QStringList& historyIds,
                                                     const QSet<QString>& shownIds)
{
    Positions movies;
    Positions live;
    // Movies are tested first and the else keeps an item out of both lists. An item that is
    // neither, such as one typed as series, appears in no row.
    for (int i = 0; i < items.size(); ++i) {
        if (isMovie(items[i]))
            movies.push_back(i);
        else if (isLiveChannel(items[i]))
            live.push_back(i);
    }
    Rotation rotation(items, historyIds);
    // Drops the items already shown unless that leaves nothing: if all 40 movies were shown, the
    // pool is all 40 again, so the rows do not dry up.
    const auto freshOf = [&](const Positions& all) {
        Positions fresh;
        if (shownIds.isEmpty())
            return all;
        for (int p : all)
            if (!shownIds.contains(items[p].id()))
                fresh.push_back(p);
        return fresh.empty() ? all : fresh;
    };

    QList<RotatedSection> sections;
    if (!movies.empty()) {
        // Searches the full list rather than the fresh pool, since an item the user is watching
        // may well have been shown before and would vanish from this row. The row is left out when
        // empty; the ones below are added regardless.
        if (QList<Channel> resume = rotation.continueWatching(movies); !resume.isEmpty())
            sections.append({QStringLiteral("Continue Watching Movies"), std::move(resume)});
        const Positions pool = freshOf(movies);
        // These rows draw from the same pool independently, so one movie can appear in several of
        // them.
        sections.append({QStringLiteral("New Movies"), rotation.newContent(pool)});
        sections.append({QStringLiteral("Trending Movies"), rotation.trending(pool)});
        sections.append({QStringLiteral("You Might Like"), rotation.smartPicks(pool)});
    }
    if (!live.empty()) {
        if (QList<Channel> recent = rotation.continueWatching(live); !recent.isEmpty())
            sections.append({QStringLiteral("Recently Watched Channels"), std::move(recent)});
        const Positions pool = freshOf(live);
        sections.append({QStringLiteral("Popular Channels"), rotation.trending(pool)});
        sections.append({QStringLiteral("Featured Channels"), rotation.smartPicks(pool)});
    }
    return sections;
}

// Works without history or remembered ids. Each class is sampled once for up to 30 items, split at
// 15, so a pair of rows never repeats a position: 20 movies give rows of 15 and 5, and 15 or fewer
// leave the second row empty. Series are recognised by their explicit type alone.
QList<RotatedSection> ContentRotationService::fallbackSections(const QList<Channel>& items)
{
    Positions movies;
    Positions series;
    Positions live;
    for (int i = 0; i < items.size(); ++i) {
        if (isMovie(items[i]))
            movies.push_back(i);
        if (items[i].contentType() == ContentType::series)
            series.push_back(i);
        if (isLiveChannel(items[i]))
            live.push_back(i);
    }
    Random random = freshRandom();
    QList<RotatedSection> sections;
    const auto addPair = [&](const Positions& positions, const QString& first, const QString& second) {
        if (positions.empty())
            return;
        const Positions picked = sample(positions, 2 * kSectionSize, random);
        QList<Channel> a;
        QList<Channel> b;
        for (std::size_t i = 0; i < picked.size(); ++i)
            (i < std::size_t(kSectionSize) ? a : b).append(items[picked[i]]);
        sections.append({first, std::move(a)});
        sections.append({second, std::move(b)});
    };
    addPair(movies, QStringLiteral("Featured Movies"), QStringLiteral("Popular Movies"));
    addPair(series, QStringLiteral("Featured Series"), QStringLiteral("Popular Series"));
    addPair(live, QStringLiteral("Featured Channels"), QStringLiteral("Popular Channels"));
    return sections;
}

QStringList ContentRotationService::shownChannelIds() const
{
    if (!m_preferences)
        return {};
    try {
        return m_preferences().get<QStringList>(QString::fromLatin1(kShownKey)).value_or(QStringList());
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Failed to read shown channels:" << errorText(e);
        return {};
    }
}

void ContentRotationService::recordShownChannels(const QList<RotatedSection>& sections) const
{
    if (!m_preferences)
        return;
    try {
        QStringList ids = shownChannelIds();
        for (const RotatedSection& section : sections)
            for (const Channel& channel : section.items)
                ids.append(channel.id());
        // Newest last: an id shown again moves to the end, and the oldest ones drop out first.
        QSet<QString> seen;
        QStringList recent;
        // Walking from the back makes the newest occurrence of an id win, and prepending restores
        // the oldest-first order. Stored a, b, c followed by shown b, d gives a, c, b, d.
        for (auto it = ids.crbegin(); it != ids.crend() && recent.size() < kRememberedIds; ++it)
            if (!seen.contains(*it)) {
                seen.insert(*it);
                recent.prepend(*it);
            }
        m_preferences().set(QString::fromLatin1(kShownKey), recent);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Failed to record shown channels:" << errorText(e);
    }
}

// A failure is only logged: the sections are already built by then and still reach the caller.
void ContentRotationService::updateLastRotation() const
{
    if (!m_preferences)
        return;
    try {
        m_preferences().set(QString::fromLatin1(kLastRotationKey), isoDateTimeText(localNow(*m_clock)));
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Failed to update last rotation:" << errorText(e);
    }
}

// Both lists are taken by value so that they live in the coroutine frame across suspensions.
// Members are used after the co_await, so the service must outlive the task.
QCoro::Task<QList<RotatedSection>> ContentRotationService::getRotatedContent(QList<Channel> items,
                                                                             QList<WatchHistory> history)
{
    QStringList historyIds;
    for (const WatchHistory& entry : std::as_const(history))
        historyIds.append(entry.channelId());
    const QStringList shownList = shownChannelIds();
    QSet<QString> shown(shownList.cbegin(), shownList.cend());
    QList<RotatedSection> sections;
    bool failed = false;
    try {
        // The job captures copies, so the worker touches neither this object nor the preferences.
        auto job = [items, historyIds, shown] { return rotate(items, historyIds, shown); };
        sections = co_await runOnWorker(*QThreadPool::globalInstance(), std::move(job));
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "❌ Error rotating content:" << errorText(e);
        failed = true;
    }
    // co_await is not allowed inside a catch handler, so the handler only sets the flag and the
    // fallback runs here. Returning early skips the recording: fallback rows do not count as
    // shown, and the last rotation time stays as it was.
    if (failed) {
        auto job = [items] { return fallbackSections(items); };
        sections = co_await runOnWorker(*QThreadPool::globalInstance(), std::move(job));
        co_return sections;
    }
    recordShownChannels(sections);
    updateLastRotation();
    co_return sections;
}

}  // namespace zuvelo
