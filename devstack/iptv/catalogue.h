#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>
#include <vector>

namespace zuvelo::devstack {

// One category of a kind, as panels list them ("UK | News").
struct CatalogueCategory {
    int id = 0;
    QByteArray name;
};

struct LiveItem {
    qint64 streamId = 0;
    QByteArray name;        // "UK: Metro News HD"
    QByteArray countryCode; // "UK"
    QByteArray epgId;       // empty for rows that carry none
    int categoryId = 0;
    QByteArray categoryName;
};

struct MovieItem {
    qint64 streamId = 0;
    QByteArray title; // without the year
    int year = 0;
    QByteArray extension; // "mp4" or "mkv"
    int categoryId = 0;
    QByteArray categoryName;
    QByteArray genre; // "Drama, Thriller"
    QByteArray plot;
    QByteArray cast;
    QByteArray director;
    int ratingTenths = 0; // 0..100
    qint64 tmdbId = 0;
};

struct SeriesItem {
    qint64 seriesId = 0;
    int index = 0; // 0-based position in the series list
    QByteArray name;
    int year = 0;
    int categoryId = 0;
    QByteArray categoryName;
    QByteArray genre;
    QByteArray plot;
    QByteArray cast;
    QByteArray director;
    int ratingTenths = 0;
    qint64 tmdbId = 0;
    int seasons = 0;
    int episodesPerSeason = 0; // the last series may stop short of seasons * episodesPerSeason
    int episodeCount = 0;
    qint64 firstEpisode = 0; // global index of its first episode
};

struct EpisodeItem {
    qint64 episodeId = 0;
    qint64 seriesId = 0;
    int season = 0;
    int episode = 0;
    QByteArray title;     // "Harbor Lights S01 E02"
    QByteArray extension; // "mp4" or "mkv"
    int durationSecs = 0;
    QByteArray releaseDate; // "2020-03-14"
};

// A deterministic, realistic IPTV catalogue of a given size: live channels across countries and
// categories, movies with years and series with seasons of episodes. Every item is computed from
// (seed, kind, index) on demand, so a catalogue of 500k items costs only a small table of series
// offsets; writers stream it out item by item.
class Catalogue {
public:
    Catalogue(qint64 items, quint64 seed);

    qint64 items() const { return m_items; }
    quint64 seed() const { return m_seed; }
    qint64 liveCount() const { return m_live; }
    qint64 movieCount() const { return m_movies; }
    qint64 episodeCount() const { return m_episodes; }
    qint64 seriesCount() const { return qint64(m_seriesFirstEpisode.size()); }

    LiveItem live(qint64 index) const;
    MovieItem movie(qint64 index) const;
    SeriesItem series(qint64 index) const;
    EpisodeItem episode(const SeriesItem& series, int indexInSeries) const;

    static const QList<CatalogueCategory>& liveCategories();
    static const QList<CatalogueCategory>& movieCategories();
    static const QList<CatalogueCategory>& seriesCategories();

    // Stream ids share one space for live and movies, as on real panels: live 1..L, movies
    // L+1..L+M. Series ids are 1..S and episode ids start at kEpisodeIdBase.
    static constexpr qint64 kEpisodeIdBase = 1'000'000;
    std::optional<LiveItem> findLive(qint64 streamId) const;
    std::optional<MovieItem> findMovie(qint64 streamId) const;
    std::optional<SeriesItem> findSeries(qint64 seriesId) const;
    std::optional<EpisodeItem> findEpisode(qint64 episodeId) const;

private:
    qint64 m_items;
    quint64 m_seed;
    qint64 m_live = 0;
    qint64 m_movies = 0;
    qint64 m_episodes = 0;
    std::vector<qint64> m_seriesFirstEpisode; // global episode index at which each series starts
};

} // namespace zuvelo::devstack
