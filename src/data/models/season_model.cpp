/*
 * Builds a Season from its row and hands each nested episode row to EpisodeModel, keeping the
 * order of the array.
 */
#include "data/models/season_model.h"

#include "core/utils/json_fields.h"
#include "data/models/episode_model.h"

namespace zuvelo {

Season SeasonModel::fromJson(const QJsonObject& row)
{
    using L = QLatin1StringView;
    const int number = json::requireInt(row, L("season_number"));
    QList<Episode> episodes;
    // A missing array gives a season without episodes, but one unreadable episode row makes the
    // whole season fail.
    if (const auto rows = json::optArray(row, L("episodes"))) {
        for (const QJsonValue& element : *rows)
            episodes.append(EpisodeModel::fromJson(json::elementObject(element, L("episodes"))));
    }
    return Season(number, std::move(episodes), json::optString(row, L("poster_url")));
}

}  // namespace zuvelo
