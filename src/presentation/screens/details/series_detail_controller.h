#pragma once

#include "domain/entities/series.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class DetailsContext;

// The logic of a series' page: its facts, its seasons, the episodes of the chosen one (fetched
// when the series came without any), the resume rule and "My List".
class SeriesDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The Series record the page shows; one without seasons fetches them.
    Q_PROPERTY(QVariant series READ series WRITE setSeries NOTIFY seriesChanged)
    // "title", "year", "releaseYear", "ratingText", "rating" (number, when the text reads as
    // one), "ratingColor", "votes", "seasons", "episodes" (counts), "genre", "genres" (up to
    // three), "cast" (up to six), "synopsis", "poster", "backdrop".
    Q_PROPERTY(QVariantMap facts READ facts NOTIFY seriesChanged)
    // {"number"} per season, in stored order.
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY seriesChanged)
    Q_PROPERTY(int selectedSeasonIndex READ selectedSeasonIndex NOTIFY selectionChanged)
    // The chosen season's episodes, ascending when stored the other way round: "id", "title",
    // "number", "thumbnail", "description", "duration", "releaseDate".
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY selectionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The last fetch failed: with its cause, or with an empty cause when it found nothing.
    Q_PROPERTY(bool hasEpisodeError READ hasEpisodeError NOTIFY loadingChanged)
    Q_PROPERTY(QString episodeError READ episodeError NOTIFY loadingChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY favoriteChanged)

public:
    explicit SeriesDetailController(QObject* parent = nullptr);
    SeriesDetailController(DetailsContext* context, QObject* parent = nullptr);

    QVariant series() const;
    void setSeries(const QVariant& series);
    QVariantMap facts() const;
    QVariantList seasons() const;
    int selectedSeasonIndex() const { return m_selectedSeasonIndex; }
    QVariantList episodes() const;
    bool loading() const { return m_loading; }
    bool hasEpisodeError() const { return m_hasEpisodeError; }
    QString episodeError() const { return m_episodeError; }
    bool isFavorite() const;

    // The season shown: none without seasons; its episodes ascending when stored descending.
    static std::optional<Season> shownSeason(const Series& series, int index);
    // The id the episode fetch asks for: without a leading "xtream_series_".
    static QString fetchId(const QString& seriesId);
    // The fetched series with the better of the two posters and backdrops (an address).
    static Series merged(const Series& current, const Series& fetched);

    Q_INVOKABLE void selectSeason(int index);
    // Fetches the seasons again; nothing while a fetch runs.
    Q_INVOKABLE void retry();
    // The episode at an index of episodes, with the resume rule: resumeAsked or the player.
    Q_INVOKABLE void playEpisode(int index);
    // The player for an episode from a start (whole seconds), or without one for a null.
    Q_INVOKABLE void openEpisode(int index, const QVariant& start);
    // Saves the series as a favourite; myListSaved reports what was stored.
    Q_INVOKABLE void addToMyList();

signals:
    void seriesChanged();
    void selectionChanged();
    void loadingChanged();
    void favoriteChanged();
    // title: the name the episode is listed under in the history.
    void resumeAsked(int index, int position, int total, const QString& title);
    // ok: stored (or already saved); alreadySaved: nothing needed storing.
    void myListSaved(bool ok, bool alreadySaved);

private:
    QCoro::Task<> fetchEpisodes();
    QCoro::Task<> runPlay(int index);
    QCoro::Task<> runAddToMyList();
    std::optional<Episode> episodeAt(int index) const;

    DetailsContext* m_context;
    std::optional<Series> m_series;
    int m_selectedSeasonIndex = 0;
    bool m_loading = false;
    bool m_saving = false;
    bool m_hasEpisodeError = false;
    QString m_episodeError;
};

}  // namespace zuvelo
