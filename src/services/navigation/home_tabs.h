#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace zuvelo {

// The tabs of the home in its two layouts, named by the route each layout saves for them. The
// index a layout saved is its own; read by the other layout it opens the same tab there, or the
// home where that layout has no such tab (the touch bar has no search, settings or logout).
// A route neither layout saves leaves the index as it is.
inline int homeTabIndex(const QString& savedRoute, int savedIndex, bool tvLayout)
{
    // TV sidebar ids in their order, then the touch bar's routes with the TV entry each matches.
    static constexpr std::array<QStringView, 7> tvIds{u"home",   u"search",   u"live_tv", u"movies",
                                                      u"series", u"settings", u"logout"};
    static constexpr std::array<QStringView, 4> touchRoutes{u"/home", u"/home/live-tv", u"/home/movies",
                                                            u"/home/series"};
    static constexpr std::array<int, 4> tvForTouch{0, 2, 3, 4};
    static constexpr std::array<int, 7> touchForTv{0, 0, 1, 2, 3, 0, 0};

    int tvIndex = -1;
    for (std::size_t i = 0; i < touchRoutes.size() && tvIndex < 0; ++i) {
        if (savedRoute == touchRoutes[i])
            tvIndex = tvForTouch[i];
    }
    const QStringView prefix = u"/home/";
    for (std::size_t i = 0; i < tvIds.size() && tvIndex < 0; ++i) {
        if (savedRoute.startsWith(prefix) && QStringView(savedRoute).mid(prefix.size()) == tvIds[i])
            tvIndex = int(i);
    }
    if (tvIndex < 0)
        return savedIndex;
    return tvLayout ? tvIndex : touchForTv[std::size_t(tvIndex)];
}

}  // namespace zuvelo
