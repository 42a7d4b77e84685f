#pragma once

#include "domain/entities/channel.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zuvelo::search {

// An item a search scored: its score and its place in the catalogue. The searches score their
// catalogue in parts, each part keeping its own best, and merge the parts' best at the end.
struct Hit {
    int score;
    std::uint32_t index;
};

// Higher scores first; equal scores in catalogue order.
inline bool better(const Hit& a, const Hit& b)
{
    return a.score != b.score ? a.score > b.score : a.index < b.index;
}

// Keeps the `limit` best hits, best first.
inline void keepBest(std::vector<Hit>& hits, std::size_t limit)
{
    const std::size_t kept = std::min(hits.size(), limit);
    // A lambda, not the function's address, so the sort inlines the comparison.
    std::partial_sort(hits.begin(), hits.begin() + std::ptrdiff_t(kept), hits.end(),
                      [](const Hit& a, const Hit& b) { return better(a, b); });
    hits.resize(kept);
}

// The items of the `limit` best hits of all parts, best first.
inline QList<Channel> bestItems(const std::vector<std::vector<Hit>>& parts, const QList<Channel>& items,
                                std::size_t limit)
{
    std::vector<Hit> best;
    for (const std::vector<Hit>& hits : parts)
        best.insert(best.end(), hits.begin(), hits.end());
    keepBest(best, limit);
    QList<Channel> result;
    result.reserve(qsizetype(best.size()));
    for (const Hit& hit : best)
        result.append(items.at(qsizetype(hit.index)));
    return result;
}

}  // namespace zuvelo::search
