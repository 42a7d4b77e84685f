#pragma once

#include "domain/entities/episode.h"
#include "domain/entities/season.h"
#include "domain/entities/watch_history.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace zuvelo {

// A series with its seasons in display order. Equal to another series with the same id.
class Series {
public:
    struct Fields {
        QString id;
        QString title;
        QList<Season> seasons;
        std::optional<QString> posterUrl;
        std::optional<QString> backdropUrl;
        std::optional<QString> description;
        std::optional<QString> releaseYear;
        std::optional<QString> rating;
        std::optional<QString> genre;  // comma-separated
        std::optional<QString> cast;   // comma-separated
        bool isFavorite = false;
        // Counts an Xtream Codes server reports before the episodes are loaded.
        std::optional<int> xtreamEpisodeCount;
        std::optional<int> xtreamSeasonCount;
        std::optional<int> tmdbVoteCount;
        std::optional<QStringList> castJson;
        std::optional<QStringList> genresJson;
        std::optional<QString> tmdbOverview;
    };

    // The values copyWith may replace; a value left empty keeps the stored one.
    struct Changes {
        std::optional<QList<Season>> seasons;
        std::optional<QString> posterUrl;
        std::optional<QString> backdropUrl;
        std::optional<QString> description;
        std::optional<QString> releaseYear;
        std::optional<QString> rating;
        std::optional<int> xtreamEpisodeCount;
        std::optional<int> xtreamSeasonCount;
    };

    explicit Series(Fields fields) : m_fields(std::move(fields)) {}

    const QString& id() const { return m_fields.id; }
    const QString& title() const { return m_fields.title; }
    const QList<Season>& seasons() const { return m_fields.seasons; }
    const std::optional<QString>& posterUrl() const { return m_fields.posterUrl; }
    const std::optional<QString>& backdropUrl() const { return m_fields.backdropUrl; }
    const std::optional<QString>& description() const { return m_fields.description; }
    const std::optional<QString>& releaseYear() const { return m_fields.releaseYear; }
    const std::optional<QString>& rating() const { return m_fields.rating; }
    const std::optional<QString>& genre() const { return m_fields.genre; }
    const std::optional<QString>& cast() const { return m_fields.cast; }
    bool isFavorite() const { return m_fields.isFavorite; }
    const std::optional<int>& xtreamEpisodeCount() const { return m_fields.xtreamEpisodeCount; }
    const std::optional<int>& xtreamSeasonCount() const { return m_fields.xtreamSeasonCount; }
    const std::optional<int>& tmdbVoteCount() const { return m_fields.tmdbVoteCount; }
    const std::optional<QStringList>& castJson() const { return m_fields.castJson; }
    const std::optional<QStringList>& genresJson() const { return m_fields.genresJson; }
    const std::optional<QString>& tmdbOverview() const { return m_fields.tmdbOverview; }
    const Fields& fields() const { return m_fields; }

    Series copyWith(const Changes& changes) const;

    // Episodes loaded, or the server's count while they are not (no seasons, or a placeholder
    // first episode); 0 when neither is known.
    int totalEpisodes() const;
    // Seasons present (placeholder seasons count), else the server's count, else 0.
    int totalSeasons() const;

    // The episode after / before the given one, crossing into the season numbered one above /
    // below; none at either end or when the episode is not found.
    std::optional<Episode> getNextEpisode(const Episode& episode) const;
    std::optional<Episode> getPreviousEpisode(const Episode& episode) const;

    // The id an episode of this series is saved, listed and synced under, whichever road
    // (panel, playlist, hosted copy) it came by: the series' key with the season and episode
    // numbers.
    QString watchId(const Episode& episode) const;
    // The name the episode is listed under in the history and asked about on resuming
    // (episodeListingName).
    QString watchName(const Episode& episode) const;
    // The key the episode's entry was saved under before it had its watch id; none when its own
    // id is that id.
    std::optional<FormerWatchKey> formerWatchKey(const Episode& episode) const;

    // The list form when present, else the comma-separated text split and trimmed (empty pieces
    // stay), else none.
    std::optional<QStringList> bestCast() const;
    std::optional<QStringList> bestGenres() const;

    // The camelCase form of the series cache; the reader throws JsonReadError.
    static Series fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    friend bool operator==(const Series& a, const Series& b) { return a.m_fields.id == b.m_fields.id; }

private:
    // The season searched for the episode: the first with its number, else the first one.
    const Season& seasonOf(const Episode& episode) const;
    const Season* seasonNumbered(int number) const;
    // The episode `step` (+1 or -1) away, crossing into the adjacent season by number.
    std::optional<Episode> neighbour(const Episode& episode, int step) const;

    Fields m_fields;
};

// An episode's name in the history and the resume question: the series title, " - ", the
// episode's title; the episode's title alone when it already starts with the series title.
QString episodeListingName(const QString& seriesTitle, const QString& episodeTitle);

}  // namespace zuvelo

Q_DECLARE_METATYPE(zuvelo::Series)
