/*
 * Translates between Channel objects and the JSON rows of the hosted catalogue, in both
 * directions. For uploads, the movie row is built on top of the live row, overriding some columns
 * and adding its own details. For reads, both entry points collect the shared columns through one
 * helper into a ChannelFields, add id, group, country and type, and construct the Channel from it.
 * User rows are read leniently, with odd values turned into defaults or none, whereas a catalogue
 * element has its listed keys type-checked before a field is filled.
 */
#include "data/models/user_playlist_row.h"

#include "domain/entities/channel.h"

#include "core/logging/log.h"
#include "core/utils/country_inference.h"

#include <QJsonArray>
#include <QJsonValue>

#include <stdexcept>
#include <string>

namespace zuvelo {

namespace {

// Without a value the column is left out of the row altogether, unlike the live row's logo_url and
// tvg_id, which are written as JSON null.
void putIfPresent(QJsonObject& row, const char* column, const std::optional<QString>& value)
{
    if (value)
        row.insert(QLatin1String(column), *value);
}

// Accepts a column stored as text or as a number, so a release_year of 2019 and one of "2019" both
// give "2019". Booleans, null, missing keys, lists and objects give none, which lets callers chain
// a fallback.
std::optional<QString> textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return std::nullopt;
}

QJsonArray listOf(const QStringList& texts)
{
    QJsonArray out;
    for (const QString& text : texts)
        out.append(text);
    return out;
}

}  // namespace

QJsonObject userPlaylistLiveRow(const Channel& item, const QString& userId)
{
    // A default QJsonValue is JSON null, so both optional columns are present even when the
    // channel has neither. A channel without a group is stored as "Uncategorized" and reads back
    // with that as its group.
    QJsonObject row{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("channel_id"), item.id()},
        {QStringLiteral("title"), item.name()},
        {QStringLiteral("stream_url"), item.url()},
        {QStringLiteral("logo_url"), item.logo() ? QJsonValue(*item.logo()) : QJsonValue()},
        {QStringLiteral("category"), item.group().value_or(QStringLiteral("Uncategorized"))},
        {QStringLiteral("tvg_id"), item.tvgId() ? QJsonValue(*item.tvgId()) : QJsonValue()},
        {QStringLiteral("content_type"), QStringLiteral("live")},
        {QStringLiteral("is_active"), true},
    };
    return row;
}

QJsonObject userPlaylistMovieRow(const Channel& item, const QString& userId)
{
    // Inserting an existing key replaces its value, so the lines below override the live row's
    // category and type. The category has to start again from the item's group, because the live
    // row has already put "Uncategorized" where there was none.
    QJsonObject row = userPlaylistLiveRow(item, userId);
    row.insert(QStringLiteral("category"), item.group().value_or(QStringLiteral("Movies")));
    row.insert(QStringLiteral("content_type"), QStringLiteral("vod"));
    if (const auto id = item.tmdbId())
        row.insert(QStringLiteral("tmdb_id"), *id);
    putIfPresent(row, "tmdb_poster_path", item.tmdbPosterPath());
    putIfPresent(row, "tmdb_backdrop_path", item.tmdbBackdropPath());
    if (const auto rating = item.tmdbRating())
        row.insert(QStringLiteral("tmdb_rating"), *rating);
    putIfPresent(row, "tmdb_overview", item.tmdbOverview());
    putIfPresent(row, "description", item.description());
    putIfPresent(row, "release_year", item.releaseYear());
    putIfPresent(row, "rating", item.rating());
    putIfPresent(row, "cast", item.cast());
    putIfPresent(row, "director", item.director());
    // A list that is present but empty is written as an empty array and reads back as an empty
    // list, not as none.
    if (const auto cast = item.castJson())
        row.insert(QStringLiteral("cast_json"), listOf(*cast));
    if (const auto genres = item.genresJson())
        row.insert(QStringLiteral("genres_json"), listOf(*genres));
    return row;
}

namespace {

// The text form of each element of a list column; none for none or for a value that is no list
// (logged: the row itself is still read).
std::optional<QStringList> textListOf(const QJsonObject& row, const char* column)
{
    const QJsonValue value = row.value(QLatin1StringView(column));
    // A missing key yields Undefined and a stored null yields Null; both count as ordinary absence
    // and go unlogged.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray()) {
        qCWarning(lcCatalogue).noquote()
            << "⚠️ Failed to parse" << QLatin1StringView(column) << ": not a list";
        return std::nullopt;
    }
    QStringList texts;
    // Elements are not dropped, so positions match the stored list: ["A", 7, true] gives "A", "7",
    // "true". An element with no text form, such as null, becomes an empty string.
    for (const QJsonValue& element : value.toArray())
        texts.append(textOf(element).value_or(element.toVariant().toString()));
    return texts;
}

// The fields both hosted forms of a catalogue item share.
ChannelFields commonFields(const QJsonObject& row)
{
    ChannelFields fields;
    fields.name = textOf(row.value(QStringLiteral("title"))).value_or(QStringLiteral("Unknown"));
    fields.url = row.value(QStringLiteral("stream_url")).toString();
    fields.logo = textOf(row.value(QStringLiteral("logo_url")));
    fields.tvgId = textOf(row.value(QStringLiteral("tvg_id")));
    fields.isPremium = true;
    fields.description = textOf(row.value(QStringLiteral("description")));
    fields.releaseYear = textOf(row.value(QStringLiteral("release_year")));
    // The item's own rating as uploaded; rows written without one give the TMDB rating.
    fields.rating = textOf(row.value(QStringLiteral("rating")));
    // Only an absent rating falls through; an empty text counts as present. A row with tmdb_rating
    // 7.5 and no rating ends up with "7.5" here and the number 7.5 in tmdbRating below.
    if (!fields.rating)
        fields.rating = textOf(row.value(QStringLiteral("tmdb_rating")));
    fields.duration = textOf(row.value(QStringLiteral("duration")));
    fields.cast = textOf(row.value(QStringLiteral("cast")));
    fields.director = textOf(row.value(QStringLiteral("director")));
    // Only a JSON number is taken, so an id stored as text leaves the field unset.
    if (const QJsonValue id = row.value(QStringLiteral("tmdb_id")); id.isDouble())
        fields.tmdbId = id.toInt();
    fields.tmdbPosterPath = textOf(row.value(QStringLiteral("tmdb_poster_path")));
    fields.tmdbBackdropPath = textOf(row.value(QStringLiteral("tmdb_backdrop_path")));
    if (const QJsonValue rating = row.value(QStringLiteral("tmdb_rating")); rating.isDouble())
        fields.tmdbRating = rating.toDouble();
    if (const QJsonValue votes = row.value(QStringLiteral("tmdb_vote_count")); votes.isDouble())
        fields.tmdbVoteCount = votes.toInt();
    fields.tmdbOverview = textOf(row.value(QStringLiteral("tmdb_overview")));
    fields.castJson = textListOf(row, "cast_json");
    fields.genresJson = textListOf(row, "genres_json");
    return fields;
}

}  // namespace

Channel channelFromUserPlaylistRow(const QJsonObject& row, ContentType type)
{
    ChannelFields fields = commonFields(row);
    fields.id = row.value(QStringLiteral("channel_id")).toString();
    fields.group = textOf(row.value(QStringLiteral("category")));
    fields.country = inferCountryFromGroup(fields.group.value_or(QString()));
    // The caller's type is used as given; the row's own content_type column is not consulted.
    fields.contentType = type;
    return Channel(fields);
}

Channel channelFromCatalogueElement(const QJsonObject& element)
{
    // A value of the wrong kind fails the whole read: the reply is not what the service sends.
    const auto require = [&element](const char* key, bool (QJsonValue::*is)() const) {
        // Missing and null both pass, so the check concerns the kind of a value and not its
        // presence. The kind arrives as a pointer to one of QJsonValue's test methods, which lets
        // one lambda serve texts, numbers and lists.
        const QJsonValue value = element.value(QLatin1StringView(key));
        if (!value.isUndefined() && !value.isNull() && !(value.*is)())
            throw std::runtime_error(std::string("the catalogue element's ") + key + " has the wrong type");
    };
    // The keys release_year, rating, duration and id are in none of these lists, so they may
    // arrive as text or as numbers and are converted by textOf.
    for (const char* key : {"channel_id", "title", "stream_url", "logo_url", "category", "group_title",
                            "tvg_id", "content_type", "description", "cast", "director", "tmdb_poster_path",
                            "tmdb_backdrop_path", "tmdb_overview"})
        require(key, &QJsonValue::isString);
    for (const char* key : {"tmdb_id", "tmdb_rating", "tmdb_vote_count"})
        require(key, &QJsonValue::isDouble);
    for (const char* key : {"cast_json", "genres_json"})
        require(key, &QJsonValue::isArray);

    ChannelFields fields = commonFields(element);
    // The fallback runs only when channel_id is absent or null, so an empty text stays the id. A
    // numeric id of 42 becomes "42".
    fields.id = textOf(element.value(QStringLiteral("channel_id")))
                    .or_else([&] { return textOf(element.value(QStringLiteral("id"))); })
                    .value_or(QString());
    fields.group = textOf(element.value(QStringLiteral("category"))).or_else([&] {
        return textOf(element.value(QStringLiteral("group_title")));
    });
    fields.country = inferCountryFromGroup(fields.group.value_or(QString()));
    const QJsonValue type = element.value(QStringLiteral("content_type"));
    if (type.isString()) {
        // Case is ignored, so "VOD" and "Movie" both mean vod. A name outside the list leaves the
        // default of ChannelFields in place, without looking at the address.
        const QString name = type.toString().toLower();
        if (name == QLatin1String("live"))
            fields.contentType = ContentType::live;
        else if (name == QLatin1String("vod") || name == QLatin1String("movie"))
            fields.contentType = ContentType::vod;
        else if (name == QLatin1String("series"))
            fields.contentType = ContentType::series;
    } else if (fields.url.contains(QLatin1String("/movie/")) || fields.url.contains(QLatin1String("/vod/"))) {
        // Reached only when content_type is absent or null. An address containing "/movie/" or
        // "/vod/" is a movie, one with "/series/" a series, and one with none of these markers
        // counts as live.
        fields.contentType = ContentType::vod;
    } else {
        fields.contentType =
            fields.url.contains(QLatin1String("/series/")) ? ContentType::series : ContentType::live;
    }
    return Channel(fields);
}

}  // namespace zuvelo
