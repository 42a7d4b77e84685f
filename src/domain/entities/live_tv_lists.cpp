/*
 * Works out the live grid's list, the count and the two flags in one pass over a catalogue.
 * AddressMarks reads an address once and answers both the grid's test and the looser one of the
 * count. Builder::add() runs these tests on each item and makes a separate list only when the
 * first item that is not live turns up. Items must be added in catalogue order, because the number
 * added so far doubles as an index into the catalogue. lists() takes a snapshot along the way,
 * while build() moves the result out and ends the builder.
 */
#include "domain/entities/live_tv_lists.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace zuvelo {
namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Only the text is folded, so the needle must already be lower case. The size test comes first
// because std::equal reads as many characters of the text as the needle has.
bool startsWithFolded(std::string_view text, std::string_view lowerNeedle)
{
    return text.size() >= lowerNeedle.size() &&
           std::equal(lowerNeedle.begin(), lowerNeedle.end(), text.begin(),
                      [](char needle, char c) { return lowerAscii(c) == needle; });
}

bool isLiveType(const Channel& channel)
{
    return channel.contentType() == ContentType::live;
}

// The path segments the live tests look for in an address, found in one walk over its slashes.
struct AddressMarks {
    bool live = false;           // "/live/", any case
    bool onDemand = false;       // "/movie/", "/vod/", "/series/" or "/episode/", any case
    bool movieOrSeries = false;  // "/movie/" or "/series/" exactly as written (the count's test)

    explicit AddressMarks(QUtf8StringView url)
    {
        static constexpr std::array<std::string_view, 4> kOnDemand{"movie/", "vod/", "series/", "episode/"};
        const char* const end = url.data() + url.size();
        for (const char* slash =
                 static_cast<const char*>(std::memchr(url.data(), '/', std::size_t(url.size())));
             slash;
             slash = static_cast<const char*>(std::memchr(slash + 1, '/', std::size_t(end - slash - 1)))) {
            // slash lies before end, so this length is at least 0. After a trailing slash it is 0,
            // and the next search finds nothing and ends the loop.
            const std::string_view rest(slash + 1, std::size_t(end - slash - 1));
            live = live || startsWithFolded(rest, "live/");
            onDemand = onDemand ||
                       std::any_of(kOnDemand.begin(), kOnDemand.end(),
                                   [&](std::string_view segment) { return startsWithFolded(rest, segment); });
            movieOrSeries = movieOrSeries || rest.starts_with("movie/") || rest.starts_with("series/");
        }
    }

    // A live segment outweighs an on-demand one, and an address with neither passes as live.
    bool liveByAddress() const { return live || !onDemand; }
};

}  // namespace

// Tries each start at which the whole needle still fits, so a needle longer than the haystack is
// not found and an empty one always is. Bytes outside the ASCII letters must match exactly.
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
    return isLiveType(channel) || !AddressMarks(channel.urlUtf8()).movieOrSeries;
}

// A word counts anywhere in the group name, even inside a longer one: "Filmed Sports" contains
// "film" and fails. An empty group passes.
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
    return AddressMarks(channel.urlUtf8()).liveByAddress();
}

void LiveTVLists::Builder::add(const Channel& channel)
{
    LiveTVLists& lists = m_lists;
    // A live type decides the grid and the count alone: its address is read only while no item
    // has passed the address fallback yet.
    const bool liveType = isLiveType(channel);
    bool byAddress = false;
    if (!liveType || !lists.m_hasLiveAddress) {
        const AddressMarks marks(channel.urlUtf8());
        byAddress = marks.liveByAddress();
        // The same rule as countsAsAllChannels(), taken from the marks already at hand.
        lists.m_allCount += int(liveType || !marks.movieOrSeries);
        lists.m_hasLiveAddress = lists.m_hasLiveAddress || byAddress;
    } else {
        ++lists.m_allCount;
    }
    // byAddress is also false for a live item whose address was not read, so the type has to be
    // tested beside it.
    if (liveType || byAddress) {
        if (!m_allLive)
            lists.m_live.append(channel);
    } else if (m_allLive) {
        // The first item that is not live: the list becomes its own, room made once.
        m_allLive = false;
        // The current item is left out, hence one less than the catalogue. m_added does not
        // include it yet: after three live items it is 3, and items 0 to 2 are copied.
        lists.m_live.reserve(m_catalogue.size() - 1);
        for (qsizetype i = 0; i < m_added; ++i)
            lists.m_live.append(m_catalogue.at(i));
    }
    ++m_added;
    lists.m_hasLiveGroup = lists.m_hasLiveGroup || isLiveByGroup(channel);
}

LiveTVLists LiveTVLists::Builder::lists() const
{
    // While all items are live m_lists.m_live stays empty, so the copy gets its list from the
    // catalogue, cut to the items added.
    LiveTVLists lists = m_lists;
    if (m_allLive)
        lists.m_live = m_added == m_catalogue.size() ? m_catalogue : m_catalogue.first(m_added);
    return lists;
}

LiveTVLists::Builder LiveTVLists::Builder::continuedOn(QList<Channel> grown) const
{
    // The count, the flags and m_added carry over, so the next add() must be given the item of
    // grown at index m_added.
    Builder next = *this;
    next.m_catalogue = std::move(grown);
    return next;
}

LiveTVLists LiveTVLists::Builder::build() &&
{
    // Hands over the whole catalogue without consulting m_added, so every item must have been
    // added by now.
    if (m_allLive)
        m_lists.m_live = std::move(m_catalogue);
    return std::move(m_lists);
}

}  // namespace zuvelo
