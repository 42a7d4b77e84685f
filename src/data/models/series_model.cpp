/*
 * Builds a whole series from one nested row: each season row goes to SeasonModel, which passes its
 * episode rows on in turn. An exception from any level ends the whole read, so no partial series
 * is returned. Several fields have a second key to fall back on, and the cast and genre arrays are
 * each read twice, once as a joined text and once as a list.
 */
#include "data/models/series_model.h"

#include "core/utils/json_fields.h"
#include "core/utils/tmdb_image.h"
#include "data/models/season_model.h"

#include <QJsonArray>

namespace zuvelo {

namespace {

using L = QLatin1StringView;

std::optional<QString> textOf(const QJsonObject& row, L key)
{
    const auto value = json::present(row, key);
    return value ? std::optional<QString>(json::textForm(*value)) : std::nullopt;
}

// An array as the texts of its first `limit` elements joined with ", "; any other value as its
// text form.
std::optional<QString> joined(const QJsonObject& row, L key, qsizetype limit)
{
    const auto value = json::present(row, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        return json::textForm(*value);
    QStringList texts;
    for (const QJsonValue& element : value->toArray()) {
        // Tested before adding, so at most limit texts are kept: seven names with a limit of 5
        // give the first five. An empty array gives an empty text, not none.
        if (texts.size() == limit)
            break;
        texts.append(json::textForm(element));
    }
    return texts.join(QStringLiteral(", "));
}

// Unlike joined, a value that is not an array counts as none here, as there is no list to keep.
std::optional<QStringList> texts(const QJsonObject& row, L key)
{
    const auto value = json::present(row, key);
    if (!value || !value->isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& element : value->toArray())
        list.append(json::textForm(element));
    return list;
}

// A non-empty address from the row, else the TMDB image of the path key.
std::optional<QString> image(const QJsonObject& row, L addressKey, L pathKey)
{
    // An empty address counts as missing, so the path key still gets its chance.
    auto address = json::optString(row, addressKey);
    if (address && !address->isEmpty())
        return address;
    return tmdbRowImageUrl(json::optString(row, pathKey));
}

}  // namespace

Series SeriesModel::fromJson(const QJsonObject& row)
{
    QList<Season> seasons;
    if (const auto rows = json::optArray(row, L("seasons"))) {
        for (const QJsonValue& element : *rows)
            seasons.append(SeasonModel::fromJson(json::elementObject(element, L("seasons"))));
    }
    // Used twice below: as tmdbOverview, and as the description ahead of the row's own
    // "description".
    const auto overview = json::optString(row, L("tmdb_overview"));
    auto id = json::optString(row, L("series_id"));
    // "id" is looked at only when "series_id" is absent; with neither, the series gets an empty
    // id.
    if (!id)
        id = json::optString(row, L("id"));
    // For a cast of twelve, the cast text names the first five while castJson keeps all twelve;
    // the genre text has no such limit.
    return Series(Series::Fields{
        .id = id.value_or(QString()),
        .title = json::optString(row, L("title")).value_or(QStringLiteral("Unknown Series")),
        .seasons = std::move(seasons),
        .posterUrl = image(row, L("poster_url"), L("tmdb_poster_path")),
        .backdropUrl = image(row, L("backdrop_url"), L("tmdb_backdrop_path")),
        .description = overview ? overview : json::optString(row, L("description")),
        .releaseYear = textOf(row, L("release_year")),
        .rating = textOf(row, L("tmdb_rating")),
        .genre = joined(row, L("genres_json"), std::numeric_limits<qsizetype>::max()),
        .cast = joined(row, L("cast_json"), 5),
        .isFavorite = json::optBool(row, L("is_favorite")).value_or(false),
        .xtreamEpisodeCount = std::nullopt,
        .xtreamSeasonCount = std::nullopt,
        .tmdbVoteCount = json::optInt(row, L("tmdb_vote_count")),
        .castJson = texts(row, L("cast_json")),
        .genresJson = texts(row, L("genres_json")),
        .tmdbOverview = overview,
    });
}

}  // namespace zuvelo
