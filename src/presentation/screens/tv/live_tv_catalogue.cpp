/*
 * Judges channels live or not by four separate tests on content type, address and group name,
 * which can disagree about the same item. The constructor runs them over the catalogue in one pass
 * and keeps a list, a count and two flags, so the getters do no work.
 */
#include "presentation/screens/tv/live_tv_catalogue.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>

namespace zuvelo {
namespace {

// Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool containsExact(QUtf8StringView haystack, std::string_view needle)
{
    return QByteArrayView(haystack.data(), haystack.size())
        .contains(QByteArrayView(needle.data(), qsizetype(needle.size())));
}

bool isLiveType(const Channel& channel)
{
    return channel.contentType() == ContentType::live;
}

}  // namespace

// The bound i + m <= n keeps reads inside haystack. An empty needle matches at once, and one
// longer than haystack never does.
bool LiveTVCatalogue::containsFolded(QUtf8StringView haystack, QByteArrayView needle)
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

// The order decides mixed cases: "/live/movie/1" is live because the live test comes first. An
// address with no known path also counts as live.
bool LiveTVCatalogue::isLiveForGrid(const Channel& channel)
{
    const auto url = channel.urlUtf8();
    if (containsFolded(url, "/live/") || isLiveType(channel))
        return true;
    if (containsFolded(url, "/movie/") || containsFolded(url, "/vod/"))
        return false;
    return !(containsFolded(url, "/series/") || containsFolded(url, "/episode/"));
}

// Case matters here and "/vod/" is not looked for, so an untyped "/vod/7" is counted though
// isLiveForGrid refuses it.
bool LiveTVCatalogue::countsAsAllChannels(const Channel& channel)
{
    const auto url = channel.urlUtf8();
    return isLiveType(channel) || (!containsExact(url, "/movie/") && !containsExact(url, "/series/"));
}

// Words match anywhere in the name: "Movies HD" is refused, an empty group passes.
bool LiveTVCatalogue::isLiveByGroup(const Channel& channel)
{
    static constexpr std::array<std::string_view, 7> kNotLive{"movie",  "film",    "cinema", "vod",
                                                              "series", "tv show", "episode"};
    const auto group = channel.groupUtf8();
    return std::none_of(kNotLive.begin(), kNotLive.end(),
                        [&](auto word) { return containsFolded(group, word); });
}

// The content type plays no part, so "/movie/1" fails even when typed live.
bool LiveTVCatalogue::isLiveByAddress(const Channel& channel)
{
    const auto url = channel.urlUtf8();
    if (containsFolded(url, "/live/"))
        return true;
    static constexpr std::array<std::string_view, 4> kOnDemand{"/movie/", "/vod/", "/series/", "/episode/"};
    return std::none_of(kOnDemand.begin(), kOnDemand.end(),
                        [&](auto path) { return containsFolded(url, path); });
}

LiveTVCatalogue::LiveTVCatalogue(const QList<Channel>& channels) : m_all(channels)
{
    for (int i = 0; i < int(m_all.size()); ++i) {
        const Channel& channel = m_all[i];
        if (isLiveForGrid(channel))
            m_live.append(channel);
        if (countsAsAllChannels(channel))
            ++m_allCount;
        m_hasLiveGroup = m_hasLiveGroup || isLiveByGroup(channel);
        m_hasLiveAddress = m_hasLiveAddress || isLiveByAddress(channel);
    }
}

}  // namespace zuvelo
