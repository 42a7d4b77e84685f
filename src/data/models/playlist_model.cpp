/*
 * Maps a saved playlist to its JSON object and back, with one set of key constants for both
 * directions. The text form is made from the object and then put in the order of jsonKeys, since
 * QJsonObject does not keep the order of insertion. A new field therefore has to be added to the
 * reader, to toJson and to jsonKeys.
 */
#include "data/models/playlist_model.h"

#include "core/utils/json_fields.h"
#include "core/utils/json_text_writer.h"

namespace zuvelo {

namespace {

using L = QLatin1StringView;
// These names are the stored format: after a change, playlists already saved would lose that
// field, or fail to load where the key is required.
const L kId("id");
const L kName("name");
const L kType("type");
const L kM3uUrl("m3u_url");
const L kServerUrl("server_url");
const L kUsername("username");
const L kPassword("password");
const L kCreatedAt("created_at");
const L kLastUpdated("last_updated");
const L kChannelCount("channel_count");
const L kIsActive("is_active");

}  // namespace

PlaylistModel PlaylistModel::fromJson(const QJsonObject& json)
{
    // Read ahead of the other fields because only a present text goes through
    // playlistTypeFromText; a missing one means m3u.
    const auto type = json::optString(json, kType);
    // A required read that throws does so before the model is constructed, so callers never get a
    // half-filled playlist.
    return PlaylistModel(Fields{
        .id = json::requireString(json, kId),
        .name = json::requireString(json, kName),
        .type = type ? playlistTypeFromText(*type) : PlaylistType::m3u,
        .m3uUrl = json::optString(json, kM3uUrl),
        .serverUrl = json::optString(json, kServerUrl),
        .username = json::optString(json, kUsername),
        .password = json::optString(json, kPassword),
        .createdAt = json::requireDateTime(json, kCreatedAt),
        .lastUpdated = json::optDateTime(json, kLastUpdated),
        .channelCount = json::optInt(json, kChannelCount),
        .isActive = json::optBool(json, kIsActive).value_or(true),
    });
}

QJsonObject PlaylistModel::toJson() const
{
    return QJsonObject{
        {kId, id()},
        {kName, name()},
        {kType, playlistTypeText(type())},
        {kM3uUrl, json::orNull(m3uUrl())},
        {kServerUrl, json::orNull(serverUrl())},
        {kUsername, json::orNull(username())},
        {kPassword, json::orNull(password())},
        {kCreatedAt, json::dateTimeValue(createdAt())},
        {kLastUpdated, json::orNull(lastUpdated())},
        {kChannelCount, json::orNull(channelCount())},
        {kIsActive, isActive()},
    };
}

QByteArray PlaylistModel::toJsonText() const
{
    return json::orderedText(toJson(), jsonKeys());
}

const QList<QLatin1StringView>& PlaylistModel::jsonKeys()
{
    static const QList<QLatin1StringView> keys{kId,          kName,         kType,     kM3uUrl,
                                               kServerUrl,   kUsername,     kPassword, kCreatedAt,
                                               kLastUpdated, kChannelCount, kIsActive};
    return keys;
}

}  // namespace zuvelo
