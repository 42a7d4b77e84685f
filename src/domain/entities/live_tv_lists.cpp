#include "domain/entities/live_tv_lists.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zuvelo {
namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isLiveType(const Channel& channel)
{
    return channel.contentType() == ContentType::live;
}

// The count's own address test: as stored, no case folding.
bool countsByAddress(QUtf8StringView url)
{
    const QByteArrayView bytes(url.data(), url.size());
    return !bytes.contains(QByteArrayView("/movie/")) && !bytes.contains(QByteArrayView("/series/"));
}

}  // namespace

bool LiveTVLists::containsFolded(QUtf8StringView haystack, QByteArrayView needle)
{
    const auto* data = haystack.data();
    const qsizetype n = haystack.size();
    const qsizetype m = needle.size();
    for (qsizetype i = 0; i + m <= n; ++i) {
        qsizetype j = 0;
        while (j < m && lowerAscii(data[i + j]) == needle[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

bool LiveTVLists::isLiveForGrid(const Channel& channel)
{
    return isLiveType(channel) || isLiveByAddress(channel);
}

bool LiveTVLists::countsAsAllChannels(const Channel& channel)
{
    return isLiveType(channel) || countsByAddress(channel.urlUtf8());
}

bool LiveTVLists::isLiveByGroup(const Channel& channel)
{
    static constexpr std::array<std::string_view, 7> kNotLive{"movie",  "film",    "cinema", "vod",
                                                              "series", "tv show", "episode"};
    const auto group = channel.groupUtf8();
    return std::none_of(kNotLive.begin(), kNotLive.end(),
                        [&](auto word) { return containsFolded(group, word); });
}

bool LiveTVLists::isLiveByAddress(const Channel& channel)
{
    const auto url = channel.urlUtf8();
    if (containsFolded(url, "/live/"))
        return true;
    static constexpr std::array<std::string_view, 4> kOnDemand{"/movie/", "/vod/", "/series/", "/episode/"};
    return std::none_of(kOnDemand.begin(), kOnDemand.end(),
                        [&](auto path) { return containsFolded(url, path); });
}

void LiveTVLists::Builder::add(const Channel& channel)
{
    LiveTVLists& lists = m_lists;
    // A live type decides the grid and the count alone; the address is then read only while no
    // item has passed the address fallback yet.
    const bool liveType = isLiveType(channel);
    const bool byAddress = (!liveType || !lists.m_hasLiveAddress) && isLiveByAddress(channel);
    if (liveType || byAddress)
        lists.m_live.append(channel);
    if (liveType || countsByAddress(channel.urlUtf8()))
        ++lists.m_allCount;
    lists.m_hasLiveAddress = lists.m_hasLiveAddress || byAddress;
    lists.m_hasLiveGroup = lists.m_hasLiveGroup || isLiveByGroup(channel);
}

}  // namespace zuvelo
