/*
 * Writes a list of series as one JSON array and reads it back, with seasons and episodes nested
 * inside. Writing streams each value into a byte array. Reading first tries JsonArrayPieces and
 * parses the whole text when that gives no list; both ways build their records through seriesOf,
 * so the same rules hold for both. Members collects an object's known values in one pass, then the
 * opt and require helpers check them and copy them into Qt types. The key names in the writers and
 * in the readers' lists must stay equal.
 */
#include "data/datasources/local/series_cache_codec.h"

#include "data/services/common/json_array_pieces.h"

#include "core/error/exceptions.h"
#include "core/utils/json_fields.h"
#include "core/utils/json_text_writer.h"

#include <simdjson.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace zuvelo {

namespace {

namespace dom = simdjson::dom;
using L = QLatin1StringView;

// Texts from this size on are read in pieces, never parsed whole.
constexpr std::size_t kMinPieceBytes = 1024 * 1024;
// Large texts leave large buffers in the readers; a worker thread should not keep them.
constexpr std::size_t kKeepParsersUpTo = 64u * 1024 * 1024;

// ---- Writing: the keys in the order a document of each series gave them (QJsonObject sorts
// them); the text reads alike either way.

void writeText(json::TextWriter& out, QUtf8StringView key, const std::optional<QString>& value)
{
    // The key is written even without a value, as null, which Members reads back as absent. An
    // empty string is written as a string, so it stays distinct from no value.
    out.key(key);
    if (value)
        out.string(QStringView(*value));
    else
        out.null();
}

void writeInteger(json::TextWriter& out, QUtf8StringView key, const std::optional<int>& value)
{
    out.key(key);
    if (value)
        out.integer(*value);
    else
        out.null();
}

void writeList(json::TextWriter& out, QUtf8StringView key, const std::optional<QStringList>& value)
{
    out.key(key);
    // No list and an empty list are different values: the first becomes null and the second an
    // empty array, and optStringList returns them as none and as an empty list.
    if (!value) {
        out.null();
        return;
    }
    out.beginArray();
    for (const QString& item : *value)
        out.string(QStringView(item));
    out.endArray();
}

// On reading, episodeOf requires id, title, url, episodeNumber and seasonNumber; a null in one of
// these makes the decoding of the entire cache fail, not just of this episode. The other keys may
// be null.
void writeEpisode(json::TextWriter& out, const Episode& episode)
{
    out.beginObject();
    writeText(out, "description", episode.description());
    writeText(out, "duration", episode.duration());
    writeInteger(out, "episodeNumber", episode.episodeNumber());
    writeText(out, "id", episode.id());
    writeText(out, "releaseDate", episode.releaseDate());
    writeInteger(out, "seasonNumber", episode.seasonNumber());
    writeText(out, "thumbnail", episode.thumbnail());
    writeText(out, "title", episode.title());
    writeText(out, "url", episode.url());
    out.endObject();
}

// The season's number is stored here and again in each of its episodes. The reader takes each from
// its own place and does not compare them.
void writeSeason(json::TextWriter& out, const Season& season)
{
    out.beginObject();
    out.key("episodes");
    out.beginArray();
    for (const Episode& episode : season.episodes())
        writeEpisode(out, episode);
    out.endArray();
    writeText(out, "posterUrl", season.posterUrl());
    writeInteger(out, "seasonNumber", season.seasonNumber());
    out.endObject();
}

// The reader finds members by name, so the order here is free, but a renamed key needs the same
// change in seriesOf: a key it does not know is skipped without an error, and an optional value
// would be lost silently.
void writeSeries(json::TextWriter& out, const Series& series)
{
    out.beginObject();
    writeText(out, "backdropUrl", series.backdropUrl());
    writeText(out, "cast", series.cast());
    writeList(out, "castJson", series.castJson());
    writeText(out, "description", series.description());
    writeText(out, "genre", series.genre());
    writeList(out, "genresJson", series.genresJson());
    writeText(out, "id", series.id());
    // Written as a plain boolean, never null; seriesOf still accepts an absent or null flag and
    // takes it as false.
    out.key("isFavorite");
    out.boolean(series.isFavorite());
    writeText(out, "posterUrl", series.posterUrl());
    writeText(out, "rating", series.rating());
    writeText(out, "releaseYear", series.releaseYear());
    out.key("seasons");
    out.beginArray();
    for (const Season& season : series.seasons())
        writeSeason(out, season);
    out.endArray();
    writeText(out, "title", series.title());
    writeText(out, "tmdbOverview", series.tmdbOverview());
    writeInteger(out, "tmdbVoteCount", series.tmdbVoteCount());
    writeInteger(out, "xtreamEpisodeCount", series.xtreamEpisodeCount());
    writeInteger(out, "xtreamSeasonCount", series.xtreamSeasonCount());
    out.endObject();
}

// ---- Reading: the rules of the record readers (json_fields), over the parsed text in place.

// The values of the keys a reader knows, by their place in its key list; none for an absent or
// null value. A repeated key takes its last value, as a JSON document keeps it.
template <std::size_t N> class Members {
public:
    Members(dom::element element, const std::array<std::string_view, N>& keys, L arrayKey)
    {
        // The elements kept here are views into the parser's document, so a Members object must
        // not outlive the parser or its next parse.
        dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            json::failType(arrayKey, "an array of objects");
        for (const dom::key_value_pair member : object) {
            for (std::size_t i = 0; i < N; ++i) {
                if (member.key == keys[i]) {
                    // A null overwrites an earlier value too: {"id":"a","id":null} leaves id
                    // empty, and requireString then reports it as missing.
                    m_values[i] = member.value.is_null() ? std::nullopt : std::optional(member.value);
                    break;
                }
            }
        }
    }

    const std::optional<dom::element>& operator[](std::size_t i) const { return m_values[i]; }

private:
    std::array<std::optional<dom::element>, N> m_values{};
};

// Makes a copy, because the view points into the parser's buffer while the resulting text lives on
// in the entities.
QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// None means absent or null. A value of another type, such as the number 7 where a text belongs,
// is an error and is not converted.
std::optional<QString> optString(const std::optional<dom::element>& value, L key)
{
    if (!value)
        return std::nullopt;
    std::string_view text;
    if (value->get_string().get(text) != simdjson::SUCCESS)
        json::failType(key, "a string");
    return textOf(text);
}

QString requireString(const std::optional<dom::element>& value, L key)
{
    std::optional<QString> text = optString(value, key);
    if (!text)
        json::failMissing(key);
    return std::move(*text);
}

// A number without fraction within int range, as json::toInt takes it.
std::optional<int> intOf(dom::element value)
{
    // simdjson types a number by the way it is written: 12 arrives as INT64 and 12.0 as DOUBLE,
    // and both give 12, while 12.5 gives none. 3000000000 is above the int maximum of 2147483647
    // and gives none as well. The unchecked reads are valid because each case has just established
    // the type.
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    switch (value.type()) {
    case dom::element_type::INT64: {
        const std::int64_t number = value.get_int64().value_unsafe();
        return number >= low && number <= high ? std::optional(int(number)) : std::nullopt;
    }
    case dom::element_type::UINT64: {
        const std::uint64_t number = value.get_uint64().value_unsafe();
        return number <= std::uint64_t(high) ? std::optional(int(number)) : std::nullopt;
    }
    case dom::element_type::DOUBLE: {
        const double number = value.get_double().value_unsafe();
        // The range is tested before the cast, since converting a double outside the int range is
        // undefined behaviour.
        if (number != std::trunc(number) || number < low || number > high)
            return std::nullopt;
        return int(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<int> optInt(const std::optional<dom::element>& value, L key)
{
    if (!value)
        return std::nullopt;
    // None from intOf means an unsuitable value, not an absent one, so it has to be reported here;
    // returned as it is, it would pass for a missing key.
    const std::optional<int> number = intOf(*value);
    if (!number)
        json::failType(key, "an integer");
    return number;
}

int requireInt(const std::optional<dom::element>& value, L key)
{
    const std::optional<int> number = optInt(value, key);
    if (!number)
        json::failMissing(key);
    return *number;
}

// Takes JSON true and false alone; 0, 1 and "true" are type errors.
std::optional<bool> optBool(const std::optional<dom::element>& value, L key)
{
    if (!value)
        return std::nullopt;
    bool flag = false;
    if (value->get_bool().get(flag) != simdjson::SUCCESS)
        json::failType(key, "a boolean");
    return flag;
}

// The returned array is a view as well and must be used while the parser's document is alive. An
// empty array is accepted.
dom::array requireArray(const std::optional<dom::element>& value, L key)
{
    if (!value)
        json::failMissing(key);
    dom::array array;
    if (value->get_array().get(array) != simdjson::SUCCESS)
        json::failType(key, "an array");
    return array;
}

std::optional<QStringList> optStringList(const std::optional<dom::element>& value, L key)
{
    if (!value)
        return std::nullopt;
    // Absence has been dealt with above, so the call can fail just for a value that is not an
    // array. A null among the items is not a string and fails in the loop below.
    const dom::array array = requireArray(value, key);
    QStringList list;
    list.reserve(qsizetype(array.size()));
    for (const dom::element element : array) {
        std::string_view text;
        if (element.get_string().get(text) != simdjson::SUCCESS)
            json::failType(key, "an array of strings");
        list.append(textOf(text));
    }
    return list;
}

Episode episodeOf(dom::element element)
{
    // The enumerators are indexes into keys, so both lists must keep the same order; a swap would
    // put one field's text into another without a compile error. A new field also needs the 9
    // raised in both places, as Members does not check its index.
    enum : std::size_t {
        id,
        title,
        url,
        episodeNumber,
        seasonNumber,
        thumbnail,
        description,
        duration,
        releaseDate
    };
    static constexpr std::array<std::string_view, 9> keys{
        "id",        "title",       "url",      "episodeNumber", "seasonNumber",
        "thumbnail", "description", "duration", "releaseDate"};
    const Members<9> m(element, keys, L("episodes"));
    // Braced initializers are evaluated in order, so when several keys are bad the error is about
    // the first one in this list.
    return Episode(Episode::Fields{
        .id = requireString(m[id], L("id")),
        .title = requireString(m[title], L("title")),
        .url = requireString(m[url], L("url")),
        .episodeNumber = requireInt(m[episodeNumber], L("episodeNumber")),
        .seasonNumber = requireInt(m[seasonNumber], L("seasonNumber")),
        .thumbnail = optString(m[thumbnail], L("thumbnail")),
        .description = optString(m[description], L("description")),
        .duration = optString(m[duration], L("duration")),
        .releaseDate = optString(m[releaseDate], L("releaseDate")),
    });
}

// Requires seasonNumber and episodes, though the episodes may be an empty array. The first bad
// episode ends the read by exception, so no partly filled season is returned.
Season seasonOf(dom::element element)
{
    enum : std::size_t { seasonNumber, episodes, posterUrl };
    static constexpr std::array<std::string_view, 3> keys{"seasonNumber", "episodes", "posterUrl"};
    const Members<3> m(element, keys, L("seasons"));
    const int number = requireInt(m[seasonNumber], L("seasonNumber"));
    const dom::array rows = requireArray(m[episodes], L("episodes"));
    QList<Episode> list;
    list.reserve(qsizetype(rows.size()));
    for (const dom::element row : rows)
        list.append(episodeOf(row));
    return Season(number, std::move(list), optString(m[posterUrl], L("posterUrl")));
}

Series seriesOf(dom::element element)
{
    // As in episodeOf, the order must match keys. The last enumerator, count, gives the size of
    // both the key list and Members, so it has to stay last. A key text left out at the end would
    // still compile, as an empty entry that its field's key never matches.
    enum : std::size_t {
        id,
        title,
        seasons,
        posterUrl,
        backdropUrl,
        description,
        releaseYear,
        rating,
        genre,
        cast,
        isFavorite,
        xtreamEpisodeCount,
        xtreamSeasonCount,
        tmdbVoteCount,
        castJson,
        genresJson,
        tmdbOverview,
        count
    };
    static constexpr std::array<std::string_view, count> keys{"id",
                                                              "title",
                                                              "seasons",
                                                              "posterUrl",
                                                              "backdropUrl",
                                                              "description",
                                                              "releaseYear",
                                                              "rating",
                                                              "genre",
                                                              "cast",
                                                              "isFavorite",
                                                              "xtreamEpisodeCount",
                                                              "xtreamSeasonCount",
                                                              "tmdbVoteCount",
                                                              "castJson",
                                                              "genresJson",
                                                              "tmdbOverview"};
    // Tested ahead of Members, which would otherwise report a non-object under the key "series" in
    // its general wording.
    if (!element.is_object())
        throw JsonReadError(QStringLiteral("a cached series is not a JSON object"));
    const Members<count> m(element, keys, L("series"));
    QList<Season> list;
    // Seasons are read before the series' own fields, so a fault inside an episode is reported
    // ahead of a missing id or title of the series.
    const dom::array rows = requireArray(m[seasons], L("seasons"));
    list.reserve(qsizetype(rows.size()));
    for (const dom::element row : rows)
        list.append(seasonOf(row));
    return Series(Series::Fields{
        .id = requireString(m[id], L("id")),
        .title = requireString(m[title], L("title")),
        .seasons = std::move(list),
        .posterUrl = optString(m[posterUrl], L("posterUrl")),
        .backdropUrl = optString(m[backdropUrl], L("backdropUrl")),
        .description = optString(m[description], L("description")),
        .releaseYear = optString(m[releaseYear], L("releaseYear")),
        .rating = optString(m[rating], L("rating")),
        .genre = optString(m[genre], L("genre")),
        .cast = optString(m[cast], L("cast")),
        .isFavorite = optBool(m[isFavorite], L("isFavorite")).value_or(false),
        .xtreamEpisodeCount = optInt(m[xtreamEpisodeCount], L("xtreamEpisodeCount")),
        .xtreamSeasonCount = optInt(m[xtreamSeasonCount], L("xtreamSeasonCount")),
        .tmdbVoteCount = optInt(m[tmdbVoteCount], L("tmdbVoteCount")),
        .castJson = optStringList(m[castJson], L("castJson")),
        .genresJson = optStringList(m[genresJson], L("genresJson")),
        .tmdbOverview = optString(m[tmdbOverview], L("tmdbOverview")),
    });
}

// Shared by the reading in pieces and the whole parse. It appends to what out already holds and
// uses no other state, so calls with separate lists do not affect each other.
void appendSeries(dom::array rows, QList<Series>& out)
{
    for (const dom::element row : rows)
        out.append(seriesOf(row));
}

// The whole text parsed at once: a small text, or a large one whose pieces failed, to name why.
QList<Series> decodeWhole(const QByteArray& text)
{
    // simdjson reads a little past the end of its input, so the text is copied into a buffer with
    // the padding it needs. Buffer, parser and root stay in this function; the series returned
    // hold their own copies.
    const simdjson::padded_string padded(text.constData(), std::size_t(text.size()));
    dom::parser parser;
    dom::element root;
    if (const simdjson::error_code error = parser.parse(padded).get(root))
        throw JsonReadError(QStringLiteral("the cached series are not valid JSON (%1)")
                                .arg(QString::fromUtf8(simdjson::error_message(error))));
    // Valid JSON with another root, such as an object, gets its own message, apart from the syntax
    // errors above.
    dom::array rows;
    if (root.get_array().get(rows) != simdjson::SUCCESS)
        throw JsonReadError(QStringLiteral("the cached series are not a JSON array"));
    QList<Series> out;
    out.reserve(qsizetype(rows.size()));
    appendSeries(rows, out);
    return out;
}

}  // namespace

// An empty list still gives an array, which decodes to an empty list again.
QByteArray encodeSeriesCache(const QList<Series>& series)
{
    QByteArray text;
    json::TextWriter out(text);
    out.beginArray();
    for (const Series& item : series)
        writeSeries(out, item);
    out.endArray();
    return text;
}

QList<Series> decodeSeriesCache(const QByteArray& text)
{
    // A view without a copy: text has to stay unchanged until map has returned.
    const std::string_view view(text.constData(), std::size_t(text.size()));
    if (std::optional<QList<Series>> read = JsonArrayPieces::map<Series>(
            view, kMinPieceBytes, kKeepParsersUpTo,
            [](dom::array rows, QList<Series>& out) { appendSeries(rows, out); }))
        return std::move(*read);
    // Reached when map returned no list. The text is then parsed from the start, and this call
    // either yields the series or throws the error the caller sees.
    return decodeWhole(text);
}

}  // namespace zuvelo
