#pragma once

#include "core/enums/playback_type.h"
#include "domain/entities/channel.h"
#include "domain/entities/episode.h"
#include "domain/entities/series.h"

#include <optional>

namespace zuvelo {

// What one player screen plays: the "/player" route's properties.
struct PlayerRequest {
    std::optional<Channel> channel;
    std::optional<Episode> episode;
    std::optional<Series> series;
    PlaybackType playbackType = PlaybackType::live;
    bool guestMode = false;
    std::optional<int> startPosition;  // whole seconds; only a value above zero counts
};

}  // namespace zuvelo
