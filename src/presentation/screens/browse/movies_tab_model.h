#pragma once

#include "presentation/screens/tv/poster_grid_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zuvelo {

class BrowseSource;

// The orders of the movies tab's sort dialog; `rating` is listed but cannot be chosen.
enum class SortOption { none, alphabetical, year, rating };

// What the movies tab shows of one catalogue for one genre and order.
struct MoviesView {
    int movieCount = 0;    // every movie, whatever the genre
    QStringList genres;    // "All", then the movies' distinct non-empty groups in code-unit order
    QList<Channel> shown;  // the genre's movies in the chosen order
};

// The touch movies tab: every vod item of the catalogue in a grid, narrowed to one group and
// ordered as the sort dialog says. Filtering and sorting run on a worker (the catalogue may hold
// several hundred thousand items); an answer for an older catalogue, genre or order is dropped.
class MoviesTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool computing READ computing NOTIFY viewChanged)
    Q_PROPERTY(int movieCount READ movieCount NOTIFY viewChanged)
    Q_PROPERTY(QStringList genres READ genres NOTIFY viewChanged)
    // What the chips show for the genres: "Movies | Horror" as "Horror" (see genreLabel).
    Q_PROPERTY(QStringList genreLabels READ genreLabels NOTIFY viewChanged)
    Q_PROPERTY(QString selectedGenre READ selectedGenre NOTIFY selectionChanged)  // empty: "All"
    Q_PROPERTY(int sortOption READ sortOption NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList sortChoices READ sortChoices CONSTANT)
    Q_PROPERTY(zuvelo::PosterGridModel* movies READ movies CONSTANT)
    // Changes whenever the grid shows another list, for the bindings of cardAt().
    Q_PROPERTY(int revision READ revision NOTIFY viewChanged)

public:
    // Reads the root's browse source.
    explicit MoviesTabModel(QObject* parent = nullptr);
    MoviesTabModel(BrowseSource* source, QObject* parent);

    bool loading() const;
    QString error() const;
    bool refreshing() const { return m_refreshing; }
    bool computing() const { return m_computing; }
    int movieCount() const { return m_movieCount; }
    QStringList genres() const { return m_genres; }
    QStringList genreLabels() const;
    QString selectedGenre() const { return m_selectedGenre; }
    int sortOption() const { return int(m_sort); }
    // The dialog's entries: {option, title key, subtitle key, icon, enabled}; -1 is the divider.
    static QVariantList sortChoices();
    PosterGridModel* movies() { return &m_grid; }
    int revision() const { return m_revision; }

    // A chip's text: "All" selects every movie, anything else that group.
    Q_INVOKABLE void selectGenre(const QString& chip);
    // An enabled option of the sort dialog; `rating` and unknown values are ignored.
    Q_INVOKABLE void setSortOption(int option);
    // The catalogue's forced reload, not awaited (the header's button and the error's "Retry").
    Q_INVOKABLE void refresh();
    // The same for a pull past the top: refreshing stays true until the reload ends.
    Q_INVOKABLE void pullRefresh();
    // Plays the card at index as a movie; nothing outside the grid.
    Q_INVOKABLE void openMovie(int index);
    // The card at index: {name, image, group}; empty outside the grid.
    Q_INVOKABLE QVariantMap cardAt(int index) const;
    // The record at index for the detail page; invalid outside the grid.
    Q_INVOKABLE QVariant movieAt(int index) const { return m_grid.channelAt(index); }
    Q_INVOKABLE void openSearch();

    // The vod items of a catalogue, in catalogue order.
    static QList<Channel> moviesOf(const QList<Channel>& catalogue);
    // "All" and the distinct non-empty groups of the movies, ascending by code unit.
    static QStringList genresOf(const QList<Channel>& movies);
    // A copy ordered by the option (stable: equal keys keep catalogue order).
    static QList<Channel> sortMovies(QList<Channel> movies, SortOption option);
    // The four digits of the first "(dddd)" in the name.
    static std::optional<int> extractYear(const QString& name);
    static MoviesView compute(const QList<Channel>& catalogue, const QString& genre, SortOption sort);

signals:
    void stateChanged();
    void refreshingChanged();
    void viewChanged();
    void selectionChanged();

private:
    void onSourceChanged();
    void recompute();

    QPointer<BrowseSource> m_source;
    PosterGridModel m_grid;
    QList<Channel> m_catalogue;  // the handle the view was computed from
    QString m_selectedGenre;
    SortOption m_sort = SortOption::none;
    int m_movieCount = 0;
    QStringList m_genres{QStringLiteral("All")};
    bool m_computing = false;
    bool m_refreshing = false;
    quint64 m_generation = 0;
    int m_revision = 0;
};

}  // namespace zuvelo
