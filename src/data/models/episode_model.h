#pragma once

#include "domain/entities/episode.h"

#include <QJsonObject>

namespace zuvelo {

// Maps an episode row of the hosted series hierarchy to an Episode; throws JsonReadError when
// "stream_url" or "episode_number" is missing or a key holds another JSON type.
class EpisodeModel {
public:
    static Episode fromJson(const QJsonObject& row);
};

}  // namespace zuvelo
