/*
 * Converts the cache's metadata to and from JSON and judges its age against a clock passed in.
 */
#include "data/datasources/local/cache_metadata.h"

#include "core/utils/json_fields.h"

namespace zuvelo {

namespace {
using L = QLatin1StringView;
}

bool CacheMetadata::isStale(const Clock& clock) const
{
    const qint64 nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
    // Division drops the fraction: at 7 days 23 hours the quotient is 7 and the cache is still
    // fresh; it turns stale at exactly 8 days.
    const qint64 ageMs = nowMs - m_timestamp.toMSecsSinceEpoch();
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    return ageMs / kDayMs > 7;  // whole days; a time in the future is never stale
}

CacheMetadata CacheMetadata::fromJson(const QJsonObject& json)
{
    std::optional<DownloadProgress> progress;
    if (const auto object = json::optObject(json, L("download_progress")))
        progress = DownloadProgress::fromJson(*object);
    // The order in which these arguments are evaluated is unspecified, so with several bad fields
    // the one reported may vary.
    return CacheMetadata(json::requireString(json, L("playlist_url_hash")),
                         json::requireDateTime(json, L("timestamp")), json::requireString(json, L("version")),
                         std::move(progress));
}

QJsonObject CacheMetadata::toJson() const
{
    // Absent progress is written as an explicit null, so the key is present in every object.
    return QJsonObject{
        {L("playlist_url_hash"), m_playlistUrlHash},
        {L("timestamp"), json::dateTimeValue(m_timestamp)},
        {L("version"), m_version},
        {L("download_progress"),
         m_downloadProgress ? QJsonValue(m_downloadProgress->toJson()) : QJsonValue()},
    };
}

}  // namespace zuvelo
