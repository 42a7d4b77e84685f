/*
 * Reads and writes a season as JSON, leaving each episode to Episode's own reader and writer and
 * keeping the list order.
 */
#include "domain/entities/season.h"

#include "core/utils/json_fields.h"

#include <QJsonArray>

namespace zuvelo {

Season Season::fromJson(const QJsonObject& json)
{
    using L = QLatin1StringView;
    const int number = json::requireInt(json, L("seasonNumber"));
    QList<Episode> episodes;
    // An episode that cannot be read throws out of this loop, so the caller never gets a season
    // with some episodes dropped.
    for (const QJsonValue& element : json::requireArray(json, L("episodes")))
        episodes.append(Episode::fromJson(json::elementObject(element, L("episodes"))));
    return Season(number, std::move(episodes), json::optString(json, L("posterUrl")));
}

QJsonObject Season::toJson() const
{
    using L = QLatin1StringView;
    QJsonArray episodes;
    for (const Episode& episode : m_episodes)
        episodes.append(episode.toJson());
    return QJsonObject{
        {L("seasonNumber"), m_seasonNumber},
        {L("episodes"), episodes},
        {L("posterUrl"), json::orNull(m_posterUrl)},
    };
}

}  // namespace zuvelo
