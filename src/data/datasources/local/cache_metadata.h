#pragma once

#include "core/utils/clock.h"
#include "data/datasources/local/download_progress.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zuvelo {

// Which playlist a user's cached catalogue came from, when it was written and how far the last
// download got.
class CacheMetadata {
public:
    static constexpr auto kVersion = "1.0";

    CacheMetadata(QString playlistUrlHash, QDateTime timestamp, QString version,
                  std::optional<DownloadProgress> downloadProgress)
        : m_playlistUrlHash(std::move(playlistUrlHash)),
          m_timestamp(std::move(timestamp)),
          m_version(std::move(version)),
          m_downloadProgress(std::move(downloadProgress))
    {}

    const QString& playlistUrlHash() const { return m_playlistUrlHash; }
    const QDateTime& timestamp() const { return m_timestamp; }
    const QString& version() const { return m_version; }
    const std::optional<DownloadProgress>& downloadProgress() const { return m_downloadProgress; }

    // More than 7 whole days (the fraction dropped) between timestamp and now.
    bool isStale(const Clock& clock = Clock::system()) const;

    // "playlist_url_hash", "timestamp" and "version" are required texts, "timestamp" ISO-8601;
    // throws JsonReadError.
    static CacheMetadata fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

private:
    QString m_playlistUrlHash;
    QDateTime m_timestamp;
    QString m_version;
    std::optional<DownloadProgress> m_downloadProgress;
};

}  // namespace zuvelo
