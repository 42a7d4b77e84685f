#pragma once

#include "domain/entities/channel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace zuvelo {

// The words the browse filters look for in a lower-cased group name, one bit each.
enum GroupWord : std::uint32_t {
    groupMovie = 1u << 0,
    groupFilm = 1u << 1,
    groupCinema = 1u << 2,
    groupSeries = 1u << 3,
    groupTvShow = 1u << 4,  // "tv show"
    groupEpisode = 1u << 5,
    groupLive = 1u << 6,
    groupTvChannel = 1u << 7,  // "tv channel"
    groupTelevision = 1u << 8,
    groupShow = 1u << 9,
    groupRadio = 1u << 10,
    groupVod = 1u << 11,
    groupTvSerie = 1u << 12,  // "tv serie"
};

// The path segments the browse filters look for in a stream address, case-insensitively.
enum UrlSegment : std::uint32_t {
    urlMovie = 1u << 0,    // "/movie/"
    urlVod = 1u << 1,      // "/vod/"
    urlSeries = 1u << 2,   // "/series/"
    urlEpisode = 1u << 3,  // "/episode/"
};
std::uint32_t urlSegments(QUtf8StringView url);

// The GroupWord bits of a group name (a missing group is the empty text).
std::uint32_t groupWords(QStringView group);

// Whole-item tests of the browse lists. `words` is groupWords of the item's group; the group is
// passed in so that an index can classify each distinct group name once.
bool isLiveItem(const Channel& item, std::uint32_t words);
bool isMovieItem(const Channel& item, std::uint32_t words);

// The narrowing of a country query by a type text: "live", "movie", "series" (exact, case
// sensitive); any other text narrows nothing.
enum class GroupType { any, live, movie, series };
GroupType groupTypeFromText(const QString& type);
bool matchesGroupType(GroupType type, std::uint32_t words);

// The country codes an item lists: its "country" text split at ",", each part trimmed and
// upper-cased, empty parts dropped, each code once.
QStringList countryCodesOf(QStringView country);

// The content type given to a cached item that has none, from its URL, name and group.
ContentType inferredContentType(const Channel& item);

// ASCII case-insensitive search of a lower-case ASCII needle in UTF-8 text.
bool containsFolded(QUtf8StringView text, QLatin1StringView lowerNeedle);

}  // namespace zuvelo
