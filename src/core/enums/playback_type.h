#pragma once

#include <QString>

namespace zuvelo {

// The kind of a player request.
enum class PlaybackType { live, movie, episode };

inline QString playbackTypeName(PlaybackType type)
{
    switch (type) {
    case PlaybackType::live: return QStringLiteral("live");
    case PlaybackType::movie: return QStringLiteral("movie");
    case PlaybackType::episode: return QStringLiteral("episode");
    }
    return {};
}

}  // namespace zuvelo
