/*
 * Turns one episode row into an Episode, making up a missing id from the season and episode
 * numbers and a missing title from the episode number.
 */
#include "data/models/episode_model.h"

#include "core/utils/json_fields.h"
#include "core/utils/tmdb_image.h"

namespace zuvelo {

Episode EpisodeModel::fromJson(const QJsonObject& row)
{
    using L = QLatin1StringView;
    // Goes through textForm instead of a typed read, so an id need not be stored as a JSON string.
    const auto textOf = [&row](L key) {
        const auto value = json::present(row, key);
        return value ? std::optional<QString>(json::textForm(*value)) : std::nullopt;
    };
    const auto episodeId = textOf(L("episode_id"));
    // The word "null" never reaches a returned title or id from here, because requireInt below
    // throws when the number is missing.
    const QString episodeNumberText = textOf(L("episode_number")).value_or(QStringLiteral("null"));
    // Season 2, episode 5 without an id gives "ep_2_5". Without a season the id is "ep_null_5",
    // although seasonNumber then becomes 1.
    const QString id = episodeId ? *episodeId
                                 : QStringLiteral("ep_") +
                                       textOf(L("season_number")).value_or(QStringLiteral("null")) + u'_' +
                                       episodeNumberText;
    return Episode(Episode::Fields{
        .id = id,
        .title = json::optString(row, L("title")).value_or(QStringLiteral("Episode ") + episodeNumberText),
        .url = json::requireString(row, L("stream_url")),
        .episodeNumber = json::requireInt(row, L("episode_number")),
        .seasonNumber = json::optInt(row, L("season_number")).value_or(1),
        .thumbnail = tmdbRowImageUrl(json::optString(row, L("thumbnail"))),
        .description = json::optString(row, L("description")),
        .duration = json::optString(row, L("duration")),
        .releaseDate = json::optString(row, L("release_date")),
    });
}

}  // namespace zuvelo
