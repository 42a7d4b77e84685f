#include "domain/entities/episode.h"

#include "core/utils/json_fields.h"

namespace zuvelo {

Episode Episode::fromJson(const QJsonObject& json)
{
    using L = QLatin1StringView;
    return Episode(Fields{
        .id = json::requireString(json, L("id")),
        .title = json::requireString(json, L("title")),
        .url = json::requireString(json, L("url")),
        .episodeNumber = json::requireInt(json, L("episodeNumber")),
        .seasonNumber = json::requireInt(json, L("seasonNumber")),
        .thumbnail = json::optString(json, L("thumbnail")),
        .description = json::optString(json, L("description")),
        .duration = json::optString(json, L("duration")),
        .releaseDate = json::optString(json, L("releaseDate")),
    });
}

QJsonObject Episode::toJson() const
{
    using L = QLatin1StringView;
    return QJsonObject{
        {L("id"), id()},
        {L("title"), title()},
        {L("url"), url()},
        {L("episodeNumber"), episodeNumber()},
        {L("seasonNumber"), seasonNumber()},
        {L("thumbnail"), json::orNull(thumbnail())},
        {L("description"), json::orNull(description())},
        {L("duration"), json::orNull(duration())},
        {L("releaseDate"), json::orNull(releaseDate())},
    };
}

}  // namespace zuvelo
