#include "data/models/user_playlist_row.h"

#include "domain/entities/channel.h"

#include <QJsonArray>
#include <QJsonValue>

namespace zuvelo {

namespace {

void putIfPresent(QJsonObject& row, const char* column, const std::optional<QString>& value)
{
    if (value)
        row.insert(QLatin1String(column), *value);
}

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
    if (const auto cast = item.castJson())
        row.insert(QStringLiteral("cast_json"), listOf(*cast));
    if (const auto genres = item.genresJson())
        row.insert(QStringLiteral("genres_json"), listOf(*genres));
    return row;
}

Channel channelFromUserPlaylistRow(const QJsonObject& row, ContentType type)
{
    ChannelFields fields;
    fields.id = row.value(QStringLiteral("channel_id")).toString();
    fields.name = textOf(row.value(QStringLiteral("title"))).value_or(QStringLiteral("Unknown"));
    fields.url = row.value(QStringLiteral("stream_url")).toString();
    fields.logo = textOf(row.value(QStringLiteral("logo_url")));
    fields.group = textOf(row.value(QStringLiteral("category")));
    fields.tvgId = textOf(row.value(QStringLiteral("tvg_id")));
    fields.isPremium = true;
    fields.contentType = type;
    fields.description = textOf(row.value(QStringLiteral("description")));
    fields.releaseYear = textOf(row.value(QStringLiteral("release_year")));
    fields.rating = textOf(row.value(QStringLiteral("tmdb_rating")));
    fields.duration = textOf(row.value(QStringLiteral("duration")));
    fields.cast = textOf(row.value(QStringLiteral("cast")));
    fields.director = textOf(row.value(QStringLiteral("director")));
    if (const QJsonValue id = row.value(QStringLiteral("tmdb_id")); id.isDouble())
        fields.tmdbId = id.toInt();
    fields.tmdbPosterPath = textOf(row.value(QStringLiteral("tmdb_poster_path")));
    fields.tmdbBackdropPath = textOf(row.value(QStringLiteral("tmdb_backdrop_path")));
    if (const QJsonValue rating = row.value(QStringLiteral("tmdb_rating")); rating.isDouble())
        fields.tmdbRating = rating.toDouble();
    if (const QJsonValue votes = row.value(QStringLiteral("tmdb_vote_count")); votes.isDouble())
        fields.tmdbVoteCount = votes.toInt();
    fields.tmdbOverview = textOf(row.value(QStringLiteral("tmdb_overview")));
    return Channel(fields);
}

}  // namespace zuvelo
