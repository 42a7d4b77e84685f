#pragma once

// How the cache codec reads one cached object, whatever walks its text: the parsed tree of an
// older single-array cache, or the on-demand reader of a piece, which is compiled once per
// processor kernel. Everything here is internal to each source that includes it, so each kernel
// has a copy built for its own instructions and none is shared between them by the linker.

#include "core/error/exceptions.h"
#include "domain/entities/channel.h"
#include "domain/entities/channel_arena.h"
#include "domain/entities/channel_builder.h"

#include <QString>
#include <QUtf8StringView>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

namespace zuvelo {

namespace {

// How a key of the cached object is read.
enum class Read : std::uint8_t {
    text,
    favorite,
    premium,
    episodeCount,
    seasonCount,
    kind,
    tmdbId,
    tmdbRating,
    voteCount,
    list
};

struct KeyRead {
    std::string_view name;
    Read read;
    ChannelText slot;  // for text and list
};

// The 27 keys in the order the writer puts them, so a lookup usually hits on the first compare.
constexpr KeyRead kKeys[] = {
    {"id", Read::text, ChannelText::id},
    {"name", Read::text, ChannelText::name},
    {"url", Read::text, ChannelText::url},
    {"logo", Read::text, ChannelText::logo},
    {"group", Read::text, ChannelText::group},
    {"tvg_id", Read::text, ChannelText::tvgId},
    {"language", Read::text, ChannelText::language},
    {"country", Read::text, ChannelText::country},
    {"is_favorite", Read::favorite, ChannelText::id},
    {"is_premium", Read::premium, ChannelText::id},
    {"episode_count", Read::episodeCount, ChannelText::id},
    {"season_count", Read::seasonCount, ChannelText::id},
    {"content_type", Read::kind, ChannelText::id},
    {"description", Read::text, ChannelText::description},
    {"release_year", Read::text, ChannelText::releaseYear},
    {"rating", Read::text, ChannelText::rating},
    {"duration", Read::text, ChannelText::duration},
    {"cast", Read::text, ChannelText::cast},
    {"director", Read::text, ChannelText::director},
    {"tmdb_id", Read::tmdbId, ChannelText::id},
    {"tmdb_poster_path", Read::text, ChannelText::tmdbPosterPath},
    {"tmdb_backdrop_path", Read::text, ChannelText::tmdbBackdropPath},
    {"tmdb_rating", Read::tmdbRating, ChannelText::id},
    {"tmdb_vote_count", Read::voteCount, ChannelText::id},
    {"cast_json", Read::list, ChannelText::castJson},
    {"genres_json", Read::list, ChannelText::genresJson},
    {"tmdb_overview", Read::text, ChannelText::tmdbOverview},
};
constexpr int kKeyCount = int(std::size(kKeys));

// A key as the text holds it (its bytes up to the closing quote, escapes not resolved), compared
// in place: keys are a few bytes long, and a call to memcmp per compare cost more than the bytes.
// Only for names of plain ASCII, which no writer escapes.
struct RawKey {
    const char* raw;

    template <typename Word> static Word load(const char* at)
    {
        Word out;
        std::memcpy(&out, at, sizeof out);
        return out;
    }
    template <typename Word> static bool sameEnds(const char* a, const char* b, std::size_t size)
    {
        return ((load<Word>(a) ^ load<Word>(b)) |
                (load<Word>(a + size - sizeof(Word)) ^ load<Word>(b + size - sizeof(Word)))) == 0;
    }

    friend bool operator==(const RawKey& key, std::string_view name)
    {
        const std::size_t size = name.size();
        const char* const a = key.raw;
        const char* const b = name.data();
        if (a[size] != '"')
            return false;
        if (size >= 8) {
            if (!sameEnds<std::uint64_t>(a, b, size))
                return false;
            return size <= 16 || std::memcmp(a + 8, b + 8, size - 16) == 0;
        }
        if (size >= 4)
            return sameEnds<std::uint32_t>(a, b, size);
        if (size >= 2)
            return sameEnds<std::uint16_t>(a, b, size);
        return size == 0 || a[0] == b[0];
    }
};

// Keys usually come in written order with absent ones left out, so the search starts at the key
// after the previous one. name is the key as text, or anything that compares to one.
template <typename Name> int keyIndex(const Name& name, int expected)
{
    for (int i = expected; i < kKeyCount; ++i)
        if (name == kKeys[i].name)
            return i;
    for (int i = 0; i < expected && i < kKeyCount; ++i)
        if (name == kKeys[i].name)
            return i;
    return -1;
}

[[noreturn]] void failType(std::string_view key, const char* expected)
{
    throw JsonReadError(
        QStringLiteral("\"%1\" is not %2")
            .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), QLatin1StringView(expected)));
}

QUtf8StringView utf8(std::string_view text)
{
    return QUtf8StringView(text.data(), qsizetype(text.size()));
}

// A JSON integer within int range, as the record reader takes it.
std::optional<int> integer(std::optional<double> number, std::string_view key)
{
    if (!number || *number != double(std::int64_t(*number)) || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max())
        failType(key, "an integer");
    return int(*number);
}

// As contentTypeFromName: the names are ASCII, so they are compared as the stored bytes, with no
// QString made and no compare across encodings per item.
std::optional<ContentType> contentTypeOf(std::string_view name)
{
    if (name == "live")
        return ContentType::live;
    if (name == "vod")
        return ContentType::vod;
    if (name == "series")
        return ContentType::series;
    return std::nullopt;
}

template <typename Value> void readKey(const KeyRead& key, const Value& value, ChannelBuilder& builder)
{
    if (value.null())
        return;  // the default stays
    switch (key.read) {
    case Read::text: {
        const auto text = value.string();
        if (!text)
            failType(key.name, "a string");
        // The parser's copy of the text stays until the record is built.
        builder.setView(key.slot, utf8(*text));
        return;
    }
    case Read::favorite:
    case Read::premium: {
        const auto flag = value.boolean();
        if (!flag)
            failType(key.name, "a boolean");
        key.read == Read::favorite ? builder.setFavorite(*flag) : builder.setPremium(*flag);
        return;
    }
    case Read::episodeCount:
        builder.setEpisodeCount(integer(value.number(), key.name));
        return;
    case Read::seasonCount:
        builder.setSeasonCount(integer(value.number(), key.name));
        return;
    case Read::tmdbId:
        builder.setTmdbId(integer(value.number(), key.name));
        return;
    case Read::voteCount:
        builder.setTmdbVoteCount(integer(value.number(), key.name));
        return;
    case Read::kind: {
        const auto name = value.string();
        if (!name)
            failType(key.name, "a string");
        builder.setContentType(contentTypeOf(*name));
        return;
    }
    case Read::tmdbRating: {
        const auto number = value.number();
        if (!number)
            failType(key.name, "a number");
        builder.setTmdbRating(*number);
        return;
    }
    case Read::list: {
        builder.startList(key.slot);
        const bool array = value.forEach([&](const Value& item) {
            const auto text = item.string();
            if (!text)
                failType(key.name, "an array of strings");
            builder.appendToList(utf8(*text));
        });
        if (!array)
            failType(key.name, "an array");
        return;
    }
    }
}

// Starts a record with the defaults a cached object falls back on.
void startItem(ChannelBuilder& builder)
{
    static const QByteArray kUnknownName = "Unknown Channel";
    builder.reset();
    // Read where it lies: most items name themselves, and the default is then never copied.
    builder.setView(ChannelText::name, QUtf8StringView(kUnknownName));
}

[[noreturn]] void failItem(std::size_t index)
{
    throw JsonReadError(QStringLiteral("cached item %1 is not a JSON object").arg(index));
}

}  // namespace

}  // namespace zuvelo
