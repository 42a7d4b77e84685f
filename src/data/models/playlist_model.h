#pragma once

#include "domain/entities/playlist.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace zuvelo {

// The JSON form of a saved playlist in the local playlists box. Never equal to a plain Playlist.
class PlaylistModel : public Playlist {
public:
    explicit PlaylistModel(Fields fields) : Playlist(std::move(fields), true) {}

    // "id", "name" and "created_at" are required; "type" falls back to m3u, "is_active" to true.
    // Throws JsonReadError when the object cannot be read.
    static PlaylistModel fromJson(const QJsonObject& json);
    // All eleven keys, null for none.
    QJsonObject toJson() const;
    // The same object as text, keys in their documented order.
    QByteArray toJsonText() const;
    static const QList<QLatin1StringView>& jsonKeys();

    static PlaylistModel fromEntity(const Playlist& playlist) { return PlaylistModel(playlist.fields()); }
    Playlist toEntity() const { return Playlist(fields()); }
};

}  // namespace zuvelo
