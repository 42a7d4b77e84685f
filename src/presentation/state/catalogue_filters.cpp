/*
 * Sorts catalogue items into live, movie and series by their content type, the words of their
 * group name and the path segments of their address. groupWords and urlSegments reduce a text to a
 * set of bits, and the item and group tests then check those bits against masks. The tests keep no
 * state besides constant tables, so their results depend on the arguments alone.
 */
#include "presentation/state/catalogue_filters.h"

#include <array>
#include <cstring>
#include <utility>

namespace zuvelo {

namespace {

// The bytes of a multi-byte UTF-8 character lie outside A to Z and pass through unchanged.
char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Whether the `available` bytes at `at` begin with the lower-case ASCII needle, ignoring case.
bool startsWithFolded(const char* at, qsizetype available, QLatin1StringView lowerNeedle)
{
    // The length test comes before any byte is read, as the text need not end in a zero byte.
    const qsizetype n = lowerNeedle.size();
    if (available < n)
        return false;
    for (qsizetype j = 0; j < n; ++j) {
        if (foldAscii(at[j]) != lowerNeedle.data()[j])
            return false;
    }
    return true;
}

}  // namespace

bool containsFolded(QUtf8StringView text, QLatin1StringView lowerNeedle)
{
    const char* data = text.data();
    // Comparing byte by byte is sound in UTF-8, since an ASCII byte never occurs inside a longer
    // character. A needle longer than the text gives false, and an empty one matches at once.
    for (qsizetype i = 0; i + lowerNeedle.size() <= text.size(); ++i) {
        if (startsWithFolded(data + i, text.size() - i, lowerNeedle))
            return true;
    }
    return false;
}

std::uint32_t groupWords(QStringView group)
{
    // The words are looked for anywhere in the name and may overlap: "TV Series" sets both
    // groupSeries and groupTvSerie, and "TV Shows" sets groupTvShow and groupShow.
    static const std::array<std::pair<QLatin1StringView, std::uint32_t>, 13> words{{
        {QLatin1StringView("movie"), groupMovie},
        {QLatin1StringView("film"), groupFilm},
        {QLatin1StringView("cinema"), groupCinema},
        {QLatin1StringView("series"), groupSeries},
        {QLatin1StringView("tv show"), groupTvShow},
        {QLatin1StringView("episode"), groupEpisode},
        {QLatin1StringView("live"), groupLive},
        {QLatin1StringView("tv channel"), groupTvChannel},
        {QLatin1StringView("television"), groupTelevision},
        {QLatin1StringView("show"), groupShow},
        {QLatin1StringView("radio"), groupRadio},
        {QLatin1StringView("vod"), groupVod},
        {QLatin1StringView("tv serie"), groupTvSerie},
    }};
    const QString lower = group.toString().toLower();
    std::uint32_t bits = 0;
    for (const auto& [word, bit] : words) {
        if (lower.contains(word))
            bits |= bit;
    }
    return bits;
}

std::uint32_t urlSegments(QUtf8StringView url)
{
    // The leading slash is left out because the scan compares just after one. The closing slash is
    // needed: "/Movie/1" sets urlMovie, "/movies/1" does not.
    static const std::array<std::pair<QLatin1StringView, std::uint32_t>, 4> segments{{
        {QLatin1StringView("movie/"), urlMovie},
        {QLatin1StringView("vod/"), urlVod},
        {QLatin1StringView("series/"), urlSeries},
        {QLatin1StringView("episode/"), urlEpisode},
    }};
    std::uint32_t found = 0;
    const char* data = url.data();
    const qsizetype size = url.size();
    // An empty view may have a null data pointer, which must not reach memchr.
    if (size == 0)
        return found;
    // The search goes on right after each slash, so the slash that closes one segment can open the
    // next: "/vod/movie/7" sets both bits.
    for (const char* slash = static_cast<const char*>(std::memchr(data, '/', std::size_t(size))); slash;
         slash =
             static_cast<const char*>(std::memchr(slash + 1, '/', std::size_t(data + size - slash - 1)))) {
        const qsizetype rest = data + size - slash - 1;
        for (const auto& [segment, bit] : segments) {
            if (startsWithFolded(slash + 1, rest, segment))
                found |= bit;
        }
    }
    return found;
}

// A declared vod or series type settles the matter; any other item must also have no film or
// series word in its group and none of the four segments in its address. A group like "Talk Show"
// stays live, as groupShow is not in the mask.
bool isLiveItem(const Channel& item, std::uint32_t words)
{
    const auto type = item.contentType();
    if (type == ContentType::vod || type == ContentType::series)
        return false;
    if (words & (groupMovie | groupFilm | groupCinema | groupSeries | groupTvShow | groupEpisode))
        return false;
    return urlSegments(item.urlUtf8()) == 0;
}

// Needs a declared vod type, which isLiveItem refuses, so no item passes both tests. The name is
// searched for the bare letters, not for whole words.
bool isMovieItem(const Channel& item, std::uint32_t words)
{
    if (item.contentType() != ContentType::vod)
        return false;
    if (words &
        (groupLive | groupTvChannel | groupTelevision | groupRadio | groupSeries | groupTvShow | groupShow))
        return false;
    const QUtf8StringView name = item.nameUtf8();
    if (containsFolded(name, QLatin1StringView("live")) || containsFolded(name, QLatin1StringView("radio")))
        return false;
    return !(urlSegments(item.urlUtf8()) & urlSeries);
}

GroupType groupTypeFromText(const QString& type)
{
    if (type == QLatin1StringView("live"))
        return GroupType::live;
    if (type == QLatin1StringView("movie"))
        return GroupType::movie;
    if (type == QLatin1StringView("series"))
        return GroupType::series;
    return GroupType::any;
}

bool matchesGroupType(GroupType type, std::uint32_t words)
{
    // Live is a test of absence, so a group without a known word counts as live, while movie and
    // series need at least one of their words.
    switch (type) {
    case GroupType::live:
        return !(words & (groupMovie | groupSeries | groupTvShow | groupVod));
    case GroupType::movie:
        return words & (groupMovie | groupFilm | groupVod);
    case GroupType::series:
        return words & (groupSeries | groupTvShow | groupTvSerie);
    case GroupType::any:
        break;
    }
    return true;
}

QStringList countryCodesOf(QStringView country)
{
    QStringList codes;
    // Order of first appearance is kept: "us, GB,,US" gives US and GB.
    for (const QStringView part : country.split(u',')) {
        const QString code = part.trimmed().toString().toUpper();
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}

ContentType inferredContentType(const Channel& item)
{
    // Series is tested before movie, so an item with "/movie/" in its address and "TV Series" as
    // its group becomes a series. An item without a hint is live.
    const QString url = item.url().toLower();
    const QString name = item.name().toLower();
    const QString group = item.group().value_or(QString()).toLower();
    if (url.contains(QLatin1StringView("/series/")) || name.contains(QLatin1StringView("season")) ||
        group.contains(QLatin1StringView("series")))
        return ContentType::series;
    if (url.contains(QLatin1StringView("/movie/")) || group.contains(QLatin1StringView("movie")) ||
        group.contains(QLatin1StringView("film")))
        return ContentType::vod;
    return ContentType::live;
}

}  // namespace zuvelo
