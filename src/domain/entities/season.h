#pragma once

#include "domain/entities/episode.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zuvelo {

// A season: its number, its episodes in order and a poster. Has no equality of its own.
class Season {
public:
    Season(int seasonNumber, QList<Episode> episodes, std::optional<QString> posterUrl = std::nullopt)
        : m_seasonNumber(seasonNumber),
          m_episodes(std::move(episodes)),
          m_posterUrl(std::move(posterUrl))
    {}

    int seasonNumber() const { return m_seasonNumber; }
    const QList<Episode>& episodes() const { return m_episodes; }
    const std::optional<QString>& posterUrl() const { return m_posterUrl; }

    // The camelCase form of the series cache; the reader throws JsonReadError.
    static Season fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

private:
    int m_seasonNumber;
    QList<Episode> m_episodes;
    std::optional<QString> m_posterUrl;
};

}  // namespace zuvelo
