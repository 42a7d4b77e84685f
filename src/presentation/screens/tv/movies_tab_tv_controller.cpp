/*
 * Arranges the source's paged movies in titled rows with a list of genres to choose from, and
 * keeps both as variant maps for QML. rebuild() is the centre: it runs at construction, on each
 * source notice and after selectGenre(), reads the source's movies anew and signals only what
 * differs. The typed lists serve comparison and lookup, and the maps are always remade together
 * with them. start() and loadMore() only ask the source for movies; what they bring is shown when
 * the source next signals a change.
 */
#include "presentation/screens/tv/movies_tab_tv_controller.h"

#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_services.h"

#include "core/logging/log.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace zuvelo {
namespace {

// Missing values are replaced so that each key has a usable value: the poster falls back to the
// logo and then to an empty string, and a rating of -1 means none. At most two genres are joined,
// so Drama, Crime and Thriller give "Drama • Crime".
QVariantMap movieMap(const Channel& movie)
{
    const std::optional<QStringList> genres = movie.genresJson();
    return {
        {"name", movie.name()},
        {"image", movie.tmdbPosterUrl().value_or(movie.logo().value_or(QString()))},
        {"rating", movie.tmdbRating().value_or(-1)},
        {"votes", movie.tmdbVoteCount().value_or(0)},
        {"genres", genres ? QStringList(genres->mid(0, 2)).join(QStringLiteral(" • ")) : QString()},
    };
}

}  // namespace

MoviesTabTVController::MoviesTabTVController(QObject* parent)
    : MoviesTabTVController(TVServices::instance().source(), parent)
{}

MoviesTabTVController::MoviesTabTVController(TVCatalogueSource* source, QObject* parent)
    : QObject(parent),
      m_source(source)
{
    if (m_source)
        connect(m_source, &TVCatalogueSource::changed, this, &MoviesTabTVController::rebuild);
    // The source may already hold movies from before the connection, and no notice would come for
    // those.
    rebuild();
}

// The selection is kept by name because positions shift as genres arrive. 0 is the entry for all
// movies, and -1 means that the selected genre is not in the present list.
int MoviesTabTVController::selectedIndex() const
{
    if (!m_selected)
        return 0;
    for (qsizetype i = 1; i < m_genres.size(); ++i)
        if (m_genres[i].name == *m_selected)
            return int(i);
    return -1;
}

void MoviesTabTVController::start()
{
    if (m_pagingStarted || !m_source)
        return;
    // Stays set, so further calls do not start the paging again.
    m_pagingStarted = true;
    qCDebug(lcUi).noquote() << "🎬 MoviesTabTV: starting the movie paging";
    m_source->initializeMoviesPagination();
}

void MoviesTabTVController::selectGenre(int index)
{
    if (index < 0 || index >= m_genres.size())
        return;
    m_selected = index == 0 ? std::nullopt : std::optional(m_genres[index].name);
    // Listeners still see the previous rows here; rowsChanged() follows from rebuild() if the rows
    // differ.
    emit selectionChanged();
    rebuild();
}

// The pointer leads into m_rows and holds only until rebuild() replaces them, so callers copy the
// movie at once. Indices outside the rows give null, which makes the open methods do nothing.
const Channel* MoviesTabTVController::movieAt(int row, int index) const
{
    if (row < 0 || row >= m_rows.size() || index < 0 || index >= m_rows[row].movies.size())
        return nullptr;
    return &m_rows[row].movies[index];
}

void MoviesTabTVController::openMovie(int row, int index)
{
    if (const Channel* movie = movieAt(row, index))
        TVServices::instance().openPlayer(QVariant::fromValue(*movie));
}

void MoviesTabTVController::openDetails(int row, int index)
{
    if (const Channel* movie = movieAt(row, index))
        TVServices::instance().openPage(QStringLiteral("MovieDetailScreen"),
                                        {{"movie", QVariant::fromValue(*movie)}});
}

void MoviesTabTVController::loadMore()
{
    if (m_source)
        m_source->loadMoreMovies();
}

// The first entry has an empty name and counts all movies; those without a group count only there.
// Movies of Drama, Action and no group give 3 for all, then Action 1 and Drama 1.
QList<MovieGenre> MoviesTabTVController::genresOf(const QList<Channel>& movies)
{
    QMap<QString, int> counts;  // QString's order is code-unit order
    for (const Channel& movie : movies)
        if (const auto group = movie.group(); group && !group->isEmpty())
            ++counts[*group];
    QList<MovieGenre> genres{{QString(), int(movies.size())}};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        genres.append({it.key(), it.value()});
    return genres;
}

// A chosen genre gives exactly one row, even when no movie matches. Otherwise there is one row per
// group, in the order in which the groups first appear.
QList<MovieRow> MoviesTabTVController::rowsOf(const QList<Channel>& movies,
                                              const std::optional<QString>& genre)
{
    if (genre) {
        MovieRow row{*genre, {}};
        for (const Channel& movie : movies)
            if (movie.group() == genre)
                row.movies.append(movie);
        return {row};
    }
    QList<MovieRow> rows;
    // Holds positions, not pointers, because appending a row can move the others in memory.
    QHash<QString, qsizetype> rowOf;
    for (const Channel& movie : movies) {
        const QString title = movie.group().value_or(QStringLiteral("Uncategorized"));
        auto it = rowOf.constFind(title);
        if (it == rowOf.cend()) {
            // The size before the append is the index the new row will get.
            it = rowOf.insert(title, rows.size());
            rows.append({title, {}});
        }
        rows[*it].movies.append(movie);
    }
    return rows;
}

void MoviesTabTVController::rebuild()
{
    const QList<Channel> movies = m_source ? m_source->paginatedMovies() : QList<Channel>();
    QList<MovieGenre> genres = genresOf(movies);
    if (genres != m_genres) {
        m_genres = std::move(genres);
        m_genreMaps.clear();
        for (const MovieGenre& g : std::as_const(m_genres))
            m_genreMaps.append(
                QVariantMap{{"name", g.name}, {"count", g.count}, {"isAll", g.name.isEmpty()}});
        emit genresChanged();
        // The selected index depends on the genre list: with Drama selected at 1, a newly arrived
        // Action moves it to 2.
        emit selectionChanged();
    }
    QList<MovieRow> rows = rowsOf(movies, m_selected);
    // A notification that changed nothing shown keeps the rows (and the focus in them).
    const auto sameMovies = [](const Channel& a, const Channel& b) { return a.id() == b.id(); };
    // Titles, order and movie ids have to agree. Passing both ends of each list makes a differing
    // length count as a change too.
    const bool same = std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), m_rows.cend(),
                                 [&](const MovieRow& a, const MovieRow& b) {
                                     return a.title == b.title &&
                                            std::equal(a.movies.cbegin(), a.movies.cend(), b.movies.cbegin(),
                                                       b.movies.cend(), sameMovies);
                                 });
    if (same)
        return;
    m_rows = std::move(rows);
    m_rowMaps.clear();
    m_movieCount = 0;
    for (const MovieRow& row : std::as_const(m_rows)) {
        // Each title is added once and stays when its row goes away, so the list keeps the order
        // in which rows first appeared.
        if (!m_firstBuilt.contains(row.title))
            m_firstBuilt.append(row.title);
        QVariantList cards;
        cards.reserve(row.movies.size());
        for (const Channel& movie : row.movies)
            cards.append(movieMap(movie));
        m_rowMaps.append(QVariantMap{{"title", row.title}, {"movies", cards}});
        // Counts the movies in the shown rows, so a selected genre gives only that genre's number.
        m_movieCount += int(row.movies.size());
    }
    emit rowsChanged();
}

}  // namespace zuvelo
