#pragma once

#include "presentation/screens/tv/poster_grid_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace zuvelo {

class TVCatalogueSource;
class TVContentFetch;

// One entry of the movies tab's filter sidebar.
struct MovieCategory {
    QString id;    // "all", "year_<year>" or "genre_<key>"
    QString name;  // shown as it is, except "all", which the screen translates
    QString icon;  // a Material icon name
    int count = 0;

    bool operator==(const MovieCategory&) const = default;
};

// The movies of one catalogue with what the filters need of each, computed once per load.
struct MovieShelf {
    QList<Channel> movies;
    std::vector<int> years;  // 0: no counting year
    QStringList groupKeys;   // group lower-cased, spaces as "_"
    QList<MovieCategory> categories;
};

// The movies tab's data: the load (off the UI thread) and its following of the catalogue's later
// notices, the filter entries, the selected filter and the search within it, and the grid model
// they give. Focus and keys stay in the QML.
class MoviesTabController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool showLoading READ showLoading NOTIFY stateChanged)
    Q_PROPERTY(int movieCount READ movieCount NOTIFY stateChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(zuvelo::PosterGridModel* movies READ movies CONSTANT)
    // The empty filter's counter line is for developers: shown in debug builds only.
    Q_PROPERTY(bool debugBuild READ debugBuild CONSTANT)

public:
    static constexpr int kMinGenreCount = 10;
    static constexpr int kMaxGenres = 20;
    static constexpr int kFirstYear = 1950;
    static constexpr qsizetype kSyncSearchLimit = 5000;
    static constexpr int kHostedMovieLimit = 5000;

    // Reads the catalogue of TVServices and fetches through its content fetch.
    explicit MoviesTabController(QObject* parent = nullptr);
    MoviesTabController(TVCatalogueSource* source, QObject* parent);
    MoviesTabController(TVCatalogueSource* source, TVContentFetch* fetch, QObject* parent);

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool showLoading() const;
    int movieCount() const { return int(m_shelf.movies.size()); }
    QVariantList categories() const { return m_categoryMaps; }
    const QList<MovieCategory>& categoryList() const { return m_shelf.categories; }
    int selectedIndex() const { return m_selectedIndex; }
    QString searchText() const { return m_searchText; }
    // Stored trimmed and lower-cased.
    void setSearchText(const QString& text);
    PosterGridModel* movies() { return &m_grid; }
    static bool debugBuild()
    {
#ifdef NDEBUG
        return false;
#else
        return true;
#endif
    }

    // Starts the load unless the tab has loaded. A catalogue without movies falls back to the
    // signed-in user's hosted movies. One load at a time: a load already running finishes with the
    // catalogue it started on and then follows the later one as below, except that a load waiting
    // on the hosted movies gives way to a catalogue that has items (and is not started again
    // without them).
    //
    // Once loaded, each later catalogue (a download's next batch, a refresh) is shelved again, off
    // the UI thread, and taken in place: the selected filter stays by its id ("All Movies" when it
    // is gone), the grid keeps its cards and adds the new ones. Movies from another source than
    // the shown ones start afresh (shelfReplaced): the catalogue's first movies after the hosted
    // ones or none, or its typed movies after the items it guessed from their address or group (a
    // download that has brought only its live channels so far). A catalogue without movies (one
    // emptied for a reload) leaves the shelf as it is.
    Q_INVOKABLE void load();
    // Applies the filter entry; an index outside the list is ignored.
    Q_INVOKABLE void selectCategory(int index);
    // Applies the selected filter again.
    Q_INVOKABLE void retryFilter();
    // Opens the player with the card at index, limited to the last card; nothing without cards.
    Q_INVOKABLE void openMovie(int index);

    // The movies of a catalogue: its vod items; when there are none, the items whose address
    // holds "/movie/" or whose group holds "movie", "film" or "vod".
    static QList<Channel> moviesOf(const QList<Channel>& catalogue);
    // The year a movie counts under, or none (see the filter sidebar's year entries).
    static std::optional<int> yearOf(const QString& name, const std::optional<QString>& releaseYear,
                                     int currentYear);
    static QString genreIcon(const QString& genre);
    static MovieShelf shelve(QList<Channel> movies, int currentYear);
    // The movies the filter entry lets through, in catalogue order.
    static QList<Channel> filter(const MovieShelf& shelf, const QString& categoryId);

signals:
    void stateChanged();
    // The filter entries differ from the ones shown (another entry, another count).
    void categoriesChanged();
    void selectedIndexChanged();
    void searchTextChanged();
    // The grid shows the result of the current filter and search.
    void gridUpdated();
    // The loaded movies and filters were replaced by other ones (see load): the filters start
    // again at "All Movies" and the grid at its first card.
    void shelfReplaced();

private:
    // Where the shelf's movies came from: none found, the hosted ones, the catalogue's items whose
    // address or group names movies, or its items typed as movies.
    enum class ShelfSource { none, hosted, guessed, typed };

    QCoro::Task<> runLoad(quint64 generation, QList<Channel> catalogue);
    QCoro::Task<> followCatalogue(QList<Channel> catalogue);
    void onSourceChanged();
    void finishLoad(MovieShelf shelf);
    void updateShelf(MovieShelf shelf, const QString& filteredId, QList<Channel> filtered);
    void setCategoryMaps();
    QString selectedId() const;
    void refreshGrid(KeyedListModel::Cause cause = KeyedListModel::Cause::choice);

    QPointer<TVCatalogueSource> m_source;
    QPointer<TVContentFetch> m_fetch;
    PosterGridModel m_grid;
    MovieShelf m_shelf;
    QVariantList m_categoryMaps;
    QList<Channel> m_filtered;  // the selected filter's movies
    int m_selectedIndex = 0;
    QString m_searchText;
    bool m_loading = true;
    bool m_loaded = false;
    quint64 m_loadGeneration = 0;  // a load older than the last one started is dropped
    bool m_running = false;        // the last load started has not finished
    bool m_fetchingHosted = false;
    ShelfSource m_shelfSource = ShelfSource::none;
    // The catalogue the shelf was last made from (held, so a new list never takes its address);
    // a notice that brings the same list (a progress step) changes nothing.
    QList<Channel> m_shelvedCatalogue;
    bool m_following = false;      // a later catalogue is being shelved
    quint64 m_gridGeneration = 0;  // a search answer older than the last request is dropped
};

}  // namespace zuvelo
