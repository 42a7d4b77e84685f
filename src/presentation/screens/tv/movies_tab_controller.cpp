/*
 * Turns the catalogue's channels into a shelf of movies with year and genre filters, and fills a
 * poster grid with the selected filter's movies, narrowed by the search text. load() starts
 * runLoad(), which picks and shelves the movies on worker threads, asks for hosted ones when the
 * catalogue has none, and hands the shelf to finishLoad(). Once loaded, a source notice goes
 * through onSourceChanged() to followCatalogue(), which either updates the shelf in place or
 * replaces it. Worker code gets copies and touches no members; after a co_await the coroutines
 * first test that the controller still exists. Choosing a filter, searching and taking a new shelf
 * all end in refreshGrid(), where a generation counter drops answers that come too late.
 */
#include "presentation/screens/tv/movies_tab_controller.h"

#include "presentation/screens/tv/live_tv_tab_controller.h"
#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_content_fetch.h"
#include "presentation/screens/tv/tv_services.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/utils/genre_label.h"

#include <QDate>
#include <QFutureWatcher>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace zuvelo {
namespace {

// The match is case-sensitive, so the caller passes text that is already lower-cased, with
// lower-case words.
bool holdsAny(const QString& text, std::initializer_list<QLatin1StringView> words)
{
    return std::any_of(words.begin(), words.end(), [&](QLatin1StringView w) { return text.contains(w); });
}

// Both the key stored for each movie and the id of a genre entry come from this rule. "Sci Fi"
// becomes "sci_fi" on both sides; if only one side changed, filter() would no longer find the
// movies.
QString genreKey(const QString& group)
{
    return group.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

// A later catalogue's shelf, with the movies of the filter that was selected when it was asked for.
struct FollowedShelf {
    MovieShelf shelf;
    // True when the movies are vod items, false when moviesOf() had to go by address and group.
    // followCatalogue() uses it to tell whether the shown shelf has the same source.
    bool typed = false;
    // The entry that the filtered list was made for: the selected one, or the first entry when the
    // new shelf no longer has it.
    QString filteredId;
    QList<Channel> filtered;
};

}  // namespace

MoviesTabController::MoviesTabController(QObject* parent)
    : MoviesTabController(TVServices::instance().source(), TVServices::instance().contentFetch(), parent)
{}

MoviesTabController::MoviesTabController(TVCatalogueSource* source, QObject* parent)
    : MoviesTabController(source, nullptr, parent)
{}

MoviesTabController::MoviesTabController(TVCatalogueSource* source, TVContentFetch* fetch, QObject* parent)
    : QObject(parent),
      m_source(source),
      m_fetch(fetch),
      m_grid(QLatin1StringView("/t/p/w342"))
{
    // A null source is accepted: the tab then works on an empty catalogue and receives no notices.
    if (m_source)
        connect(m_source, &TVCatalogueSource::changed, this, &MoviesTabController::onSourceChanged);
}

bool MoviesTabController::showLoading() const
{
    return m_loading || (!m_loaded && m_source && m_source->isLoading());
}

void MoviesTabController::setSearchText(const QString& text)
{
    const QString stored = text.trimmed().toLower();
    // Compared in the stored form, so a trailing space or a change of case starts no new search.
    if (stored == m_searchText)
        return;
    m_searchText = stored;
    emit searchTextChanged();
    refreshGrid();
}

void MoviesTabController::load()
{
    if (m_loaded)
        return;
    QList<Channel> catalogue = m_source ? m_source->channels() : QList<Channel>();
    // A tab opened during the first catalogue load waits for its items instead of settling on
    // an empty list for good.
    if (catalogue.isEmpty() && m_source && m_source->isLoading())
        return;
    // The hosted movies are the fallback of an empty catalogue: one fetch of them is enough.
    if (catalogue.isEmpty() && m_fetchingHosted)
        return;
    // A load shelving the catalogue's items runs to its end and then follows what came meanwhile
    // in place: started afresh on every notice, a long download would keep the tab loading until
    // its last batch. Only a wait on the hosted movies gives way to the catalogue's items.
    if (m_running && !m_fetchingHosted)
        return;
    m_running = true;
    m_loading = true;
    emit stateChanged();
    // Raising the generation makes a load that still waits on the hosted movies drop its result
    // when it resumes.
    const quint64 generation = ++m_loadGeneration;
    runLoad(generation, catalogue);  // a named argument: see the coroutine notes
}

// The catalogue is taken by value because the coroutine goes on after load() has returned; a
// reference to the caller's list would dangle after the first co_await.
QCoro::Task<> MoviesTabController::runLoad(quint64 generation, QList<Channel> catalogue)
{
    // The controller can be destroyed while the coroutine is suspended. The pointer is then null,
    // and it has to be tested before any member is read.
    QPointer<MoviesTabController> self(this);
    const int year = QDate::currentDate().year();
    const QFuture<QList<Channel>> picking = QtConcurrent::run([catalogue] { return moviesOf(catalogue); });
    QList<Channel> movies = co_await picking;
    if (!self || generation != m_loadGeneration || m_loaded)
        co_return;  // superseded by a load of a newer catalogue
    // moviesOf() returns either vod items only or guessed items only, so the first movie tells the
    // kind of the whole list.
    ShelfSource source = movies.isEmpty()                                   ? ShelfSource::none
                         : movies.first().contentType() == ContentType::vod ? ShelfSource::typed
                                                                            : ShelfSource::guessed;
    // Without a fetch object or a signed-in user the load goes on with no movies and ends in a
    // shelf that has only the "All Movies" entry.
    const std::optional<QString> userId = m_fetch ? m_fetch->signedInUserId() : std::nullopt;
    if (movies.isEmpty() && userId) {
        m_fetchingHosted = true;
        QPointer<TVContentFetch> fetch = m_fetch;
        const QString user = *userId;
        try {
            movies = co_await fetch->fetchMovies(kHostedMovieLimit, user);
        } catch (const std::exception& e) {
            // A failed fetch counts as no hosted movies: the load still finishes, and the source
            // stays none.
            qCWarning(lcUi).noquote() << "❌ MoviesTab: hosted movies failed:" << redact(errorText(e));
            movies.clear();
        }
        if (!self)
            co_return;
        // Cleared before the generation test, so that a superseded load clears it too. Left set,
        // it would let load() replace a load that is busy shelving the catalogue's items.
        m_fetchingHosted = false;
        if (generation != m_loadGeneration || m_loaded)
            co_return;  // the catalogue filled meanwhile and a newer load took over
        if (!movies.isEmpty())
            source = ShelfSource::hosted;
    }
    const QFuture<MovieShelf> shelving = QtConcurrent::run(
        [movies = std::move(movies), year]() mutable { return shelve(std::move(movies), year); });
    MovieShelf shelf = co_await shelving;
    if (!self || generation != m_loadGeneration || m_loaded)
        co_return;
    m_running = false;
    m_shelfSource = source;
    // Recorded for hosted movies as well, so that a further notice with the same movie-less list
    // is recognised as nothing new.
    m_shelvedCatalogue = catalogue;
    finishLoad(std::move(shelf));
    // finishLoad() has set m_loaded, so this call compares the source's present list with the one
    // just shelved and follows it if they differ.
    onSourceChanged();  // a notice that came meanwhile
}

// Shelving and filtering both run on the worker, which leaves the UI thread little more than the
// exchange of the lists. One run at a time: onSourceChanged() ignores notices while m_following is
// set, and the call at the end catches up with the newest list, skipping those in between.
QCoro::Task<> MoviesTabController::followCatalogue(QList<Channel> catalogue)
{
    QPointer<MoviesTabController> self(this);
    m_following = true;
    const int year = QDate::currentDate().year();
    // Read before the worker starts, since the worker must not touch members. The user may choose
    // another filter in the meantime; updateShelf() settles that.
    const QString selected = selectedId();
    const QFuture<std::optional<FollowedShelf>> shelving = QtConcurrent::run([catalogue, year, selected] {
        QList<Channel> movies = moviesOf(catalogue);
        if (movies.isEmpty())
            return std::optional<FollowedShelf>();
        FollowedShelf next;
        next.typed = movies.first().contentType() == ContentType::vod;
        next.shelf = shelve(std::move(movies), year);
        const bool kept = std::any_of(next.shelf.categories.cbegin(), next.shelf.categories.cend(),
                                      [&](const MovieCategory& c) { return c.id == selected; });
        // shelve() adds the "all" entry even to an empty shelf, so first() has something to
        // return.
        next.filteredId = kept ? selected : next.shelf.categories.first().id;
        next.filtered = filter(next.shelf, next.filteredId);
        return std::optional<FollowedShelf>(std::move(next));
    });
    std::optional<FollowedShelf> next = co_await shelving;
    if (!self)
        co_return;
    m_following = false;
    // Recorded even when the catalogue had no movies. Otherwise the call at the end would find a
    // difference again and shelve the same list in an endless round.
    m_shelvedCatalogue = catalogue;
    if (next) {
        const ShelfSource source = next->typed ? ShelfSource::typed : ShelfSource::guessed;
        if (source != m_shelfSource) {
            qCDebug(lcUi).noquote() << "🎬 MoviesTab: The catalogue's movies replace the shown ones";
            m_shelfSource = source;
            finishLoad(std::move(next->shelf));
            // Sent after finishLoad(), so a listener already finds the new shelf and the selection
            // back at the first entry.
            emit shelfReplaced();
        } else {
            updateShelf(std::move(next->shelf), next->filteredId, std::move(next->filtered));
        }
    }
    onSourceChanged();  // a notice that came meanwhile
}

// Installs a first or a replacing shelf. All members are set before the first signal, because
// handlers may read the properties at once. The search text is kept, so the new movies are
// searched with it.
void MoviesTabController::finishLoad(MovieShelf shelf)
{
    m_shelf = std::move(shelf);
    qCDebug(lcUi).noquote() << "🎬 MoviesTab: Loaded" << m_shelf.movies.size() << "movies,"
                            << m_shelf.categories.size() << "filters";
    m_selectedIndex = 0;
    m_loading = false;
    m_loaded = true;
    m_filtered = filter(m_shelf, m_shelf.categories.isEmpty() ? QString() : m_shelf.categories[0].id);
    setCategoryMaps();
    emit stateChanged();
    emit categoriesChanged();
    emit selectedIndexChanged();
    refreshGrid();
}

// Exchanges the shelf for a newer one from the same kind of source, and sends the state, category
// and index signals only where their values differ.
void MoviesTabController::updateShelf(MovieShelf shelf, const QString& filteredId, QList<Channel> filtered)
{
    // The selected id, the count and the category comparison need the old shelf, so they come
    // before the move.
    const QString selected = selectedId();
    const int count = movieCount();
    const bool sameCategories = shelf.categories == m_shelf.categories;
    m_shelf = std::move(shelf);
    qCDebug(lcUi).noquote() << "🎬 MoviesTab: The catalogue's notice brings" << m_shelf.movies.size()
                            << "movies," << m_shelf.categories.size() << "filters";
    const auto kept = std::find_if(m_shelf.categories.cbegin(), m_shelf.categories.cend(),
                                   [&](const MovieCategory& c) { return c.id == selected; });
    // A filter the catalogue no longer gives falls back to "All Movies".
    const int index = kept != m_shelf.categories.cend() ? int(kept - m_shelf.categories.cbegin()) : 0;
    // The index can change while the filter stays. With 2024 selected at index 1, a first movie of
    // 2025 puts its entry there and moves 2024 to index 2.
    const bool moved = index != m_selectedIndex;
    m_selectedIndex = index;
    // The filter chosen while the shelf was made is applied here.
    m_filtered = m_shelf.categories[index].id == filteredId ? std::move(filtered)
                                                            : filter(m_shelf, m_shelf.categories[index].id);
    if (!sameCategories)
        setCategoryMaps();
    if (movieCount() != count)
        emit stateChanged();
    if (!sameCategories)
        emit categoriesChanged();
    if (moved)
        emit selectedIndexChanged();
    refreshGrid(KeyedListModel::Cause::notice);
}

// The QML form of the filter entries, kept so that reading the property does not build it each
// time. It has to be made again whenever m_shelf.categories changes.
void MoviesTabController::setCategoryMaps()
{
    m_categoryMaps.clear();
    for (const MovieCategory& c : std::as_const(m_shelf.categories))
        m_categoryMaps.append(
            QVariantMap{{"id", c.id}, {"name", c.name}, {"icon", c.icon}, {"count", c.count}});
}

// Gives an empty string when the index has no entry, as before the first shelf, when the list of
// entries is empty.
QString MoviesTabController::selectedId() const
{
    return m_selectedIndex >= 0 && m_selectedIndex < m_shelf.categories.size()
               ? m_shelf.categories[m_selectedIndex].id
               : QString();
}

// Before the first shelf a notice can start the load; afterwards it can start a follow.
void MoviesTabController::onSourceChanged()
{
    if (m_loaded) {
        // A notice during a follow is not lost: followCatalogue() calls this method again when it
        // is done.
        if (m_following || !m_source)
            return;
        QList<Channel> catalogue = m_source->channels();
        // Lists that share one buffer and size are the same list, which is far cheaper to test
        // than comparing items. A list in another buffer counts as new, even with equal items, and
        // is shelved again.
        if (catalogue.constData() != m_shelvedCatalogue.constData() ||
            catalogue.size() != m_shelvedCatalogue.size())
            followCatalogue(catalogue);  // a named argument: see the coroutine notes
        return;
    }
    emit stateChanged();  // the loading view follows the catalogue's loading flag
    // Run from the event loop, so load() starts after the source has finished sending its signal.
    // With this as the context object, the call is dropped if the controller is destroyed first.
    if (m_source && !m_source->channels().isEmpty())
        QTimer::singleShot(0, this, &MoviesTabController::load);
}

// Choosing the entry that is already selected is not turned away, since retryFilter() depends on
// it to filter and fill the grid again.
void MoviesTabController::selectCategory(int index)
{
    if (index < 0 || index >= m_shelf.categories.size())
        return;
    m_selectedIndex = index;
    m_filtered = filter(m_shelf, m_shelf.categories[index].id);
    emit selectedIndexChanged();
    refreshGrid();
}

void MoviesTabController::retryFilter()
{
    qCDebug(lcUi).noquote() << "🎬 MoviesTab: Retrying filter" << m_selectedIndex;
    selectCategory(m_selectedIndex);
}

// Without a search text, or with at most kSyncSearchLimit movies, the grid is filled before this
// returns. A search in a longer list runs on a worker and fills the grid later.
void MoviesTabController::refreshGrid(KeyedListModel::Cause cause)
{
    // Raised on the direct path too, so that a slower search still on a worker cannot overwrite
    // this newer result.
    const quint64 generation = ++m_gridGeneration;
    if (m_searchText.isEmpty() || m_filtered.size() <= kSyncSearchLimit) {
        m_grid.setChannels(LiveTVTabController::search(m_filtered, m_searchText), cause);
        emit gridUpdated();
        return;
    }
    auto* watcher = new QFutureWatcher<QList<Channel>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, cause] {
        // Comes before the generation test, so the watcher of a dropped answer is released as
        // well.
        watcher->deleteLater();
        if (generation != m_gridGeneration)
            return;
        m_grid.setChannels(watcher->result(), cause);
        emit gridUpdated();
    });
    // Set after connect(), so the end of a very quick search is not missed. The task holds its own
    // copies of the list and text, so both members may change while it runs.
    watcher->setFuture(QtConcurrent::run(&LiveTVTabController::search, m_filtered, m_searchText));
}

void MoviesTabController::openMovie(int index)
{
    const int count = m_grid.count();
    if (count == 0)
        return;
    // With 12 cards, index 40 opens card 11 and index -1 opens card 0.
    TVServices::instance().openPlayer(m_grid.channelAt(std::clamp(index, 0, count - 1)));
}

QList<Channel> MoviesTabController::moviesOf(const QList<Channel>& catalogue)
{
    QList<Channel> movies;
    for (const Channel& c : catalogue)
        if (c.contentType() == ContentType::vod)
            movies.append(c);
    // A single vod item is enough to skip the guessing: with 3 vod items and 500 others under
    // "/movie/", only the 3 are returned.
    if (!movies.isEmpty())
        return movies;
    for (const Channel& c : catalogue) {
        const QString group = c.group().value_or(QString()).toLower();
        if (c.url().toLower().contains(QLatin1StringView("/movie/")) ||
            holdsAny(group,
                     {QLatin1StringView("movie"), QLatin1StringView("film"), QLatin1StringView("vod")}))
            movies.append(c);
    }
    return movies;
}

// The first rule that matches decides: a year in parentheses, then one at the end, then one
// anywhere as a whole word. The release year is read only when the name gives none.
std::optional<int> MoviesTabController::yearOf(const QString& name, const std::optional<QString>& releaseYear,
                                               int currentYear)
{
    static const QRegularExpression inParentheses(QStringLiteral("\\((\\d{4})\\)"));
    static const QRegularExpression atEnd(QStringLiteral("\\b(19\\d{2}|20\\d{2})\\s*$"));
    static const QRegularExpression asWord(QStringLiteral("\\b(19\\d{2}|20\\d{2})\\b"));
    std::optional<int> year;
    // Most names carry no digit at all: skip the expressions for them.
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); })) {
        // The order matters for names with two years: "2001 Stories (1998)" gives 1998, and "2001
        // Stories 1999" gives 1999 by the end rule, where the word rule would take 2001.
        for (const QRegularExpression* rule : {&inParentheses, &atEnd, &asWord}) {
            const auto match = rule->match(name);
            if (match.hasMatch()) {
                year = match.captured(1).toInt();
                break;
            }
        }
    }
    if (!year && releaseYear) {
        bool ok = false;
        // The whole string has to be a number: "2010" counts, "2010-07-16" gives no year.
        const int parsed = releaseYear->toInt(&ok);
        if (ok)
            year = parsed;
    }
    // The range is tested once, on the year already chosen. "City 2049" gives none when the
    // current year is 2025, and no other rule is tried after that.
    if (year && (*year < kFirstYear || *year > currentYear))
        return std::nullopt;
    return year;
}

// The first keyword in table order that the genre contains wins, so "Comedy Drama" gets the comedy
// icon. A genre without a keyword gets the general movie icon.
QString MoviesTabController::genreIcon(const QString& genre)
{
    static const std::pair<QLatin1StringView, QLatin1StringView> kIcons[] = {
        {QLatin1StringView("action"), QLatin1StringView("sports_mma")},
        {QLatin1StringView("comedy"), QLatin1StringView("sentiment_very_satisfied")},
        {QLatin1StringView("drama"), QLatin1StringView("theater_comedy")},
        {QLatin1StringView("horror"), QLatin1StringView("warning")},
        {QLatin1StringView("thriller"), QLatin1StringView("psychology")},
        {QLatin1StringView("romance"), QLatin1StringView("favorite")},
        {QLatin1StringView("sci-fi"), QLatin1StringView("rocket_launch")},
        {QLatin1StringView("scifi"), QLatin1StringView("rocket_launch")},
        {QLatin1StringView("animation"), QLatin1StringView("animation")},
        {QLatin1StringView("cartoon"), QLatin1StringView("animation")},
        {QLatin1StringView("documentary"), QLatin1StringView("camera_outdoor")},
        {QLatin1StringView("family"), QLatin1StringView("family_restroom")},
        {QLatin1StringView("music"), QLatin1StringView("music_note")},
    };
    const QString lower = genre.toLower();
    for (const auto& [keyword, icon] : kIcons)
        if (lower.contains(keyword))
            return icon;
    return QStringLiteral("movie");
}

// years[i] and groupKeys[i] describe movies[i], and filter() relies on that, so each movie adds
// exactly one element to both lists. The method uses no members and can therefore run on a worker.
MovieShelf MoviesTabController::shelve(QList<Channel> movies, int currentYear)
{
    MovieShelf shelf;
    shelf.years.reserve(movies.size());
    shelf.groupKeys.reserve(movies.size());
    QHash<QString, int> genreCounts;
    QHash<int, int> yearCounts;
    for (const Channel& movie : std::as_const(movies)) {
        const std::optional<QString> group = movie.group();
        const int year = yearOf(movie.name(), movie.releaseYear(), currentYear).value_or(0);
        // 0 cannot be mistaken for a real year, since yearOf() returns nothing below kFirstYear.
        shelf.years.push_back(year);
        shelf.groupKeys.append(genreKey(group.value_or(QString())));
        if (year != 0)
            ++yearCounts[year];
        const QString genre = group.value_or(QStringLiteral("Uncategorized"));
        // These general group names get no genre entry. Their movies still count under "All
        // Movies" and under their year.
        if (!genre.isEmpty() && genre != QLatin1StringView("Movies") &&
            genre != QLatin1StringView("Uncategorized") && genre != QLatin1StringView("VOD"))
            ++genreCounts[genre];
    }
    // Present even without movies and in first place: finishLoad() and updateShelf() use index 0
    // as the default selection.
    shelf.categories.append(
        {QStringLiteral("all"), QStringLiteral("All Movies"), QStringLiteral("movie"), int(movies.size())});
    // QHash returns its keys in no fixed order; sorting puts the newest year first.
    QList<int> years = yearCounts.keys();
    std::sort(years.begin(), years.end(), std::greater<>());
    for (int year : std::as_const(years))
        shelf.categories.append({QStringLiteral("year_%1").arg(year), QString::number(year),
                                 QStringLiteral("calendar_today"), yearCounts[year]});
    QList<std::pair<QString, int>> genres;
    for (auto it = genreCounts.cbegin(); it != genreCounts.cend(); ++it)
        if (it.value() >= kMinGenreCount)
            genres.append({it.key(), it.value()});
    // Equal counts go by name, so the list does not change from one start to the next.
    std::sort(genres.begin(), genres.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    // first() must not be asked for more elements than the list has: of 25 genres the 20 largest
    // are taken, of 7 all 7.
    for (const auto& [genre, count] : genres.first(std::min<qsizetype>(genres.size(), kMaxGenres)))
        shelf.categories.append(
            {QStringLiteral("genre_") + genreKey(genre), genreLabel(genre), genreIcon(genre), count});
    // Moved only here, because the loop and the "All Movies" count above still read the list.
    shelf.movies = std::move(movies);
    return shelf;
}

// The prefix of the id decides the test. An id with neither prefix, such as "all" or the empty
// one, lets every movie through.
QList<Channel> MoviesTabController::filter(const MovieShelf& shelf, const QString& categoryId)
{
    if (categoryId.startsWith(QLatin1StringView("year_"))) {
        bool ok = false;
        // Skips the five characters of "year_", so "year_1999" gives 1999.
        const int year = categoryId.mid(5).toInt(&ok);
        if (!ok) {
            qCDebug(lcUi).noquote() << "🎬 MoviesTab: unreadable year filter" << categoryId;
            return shelf.movies;
        }
        QList<Channel> result;
        for (qsizetype i = 0; i < shelf.movies.size(); ++i)
            if (shelf.years[size_t(i)] == year)
                result.append(shelf.movies[i]);
        return result;
    }
    if (categoryId.startsWith(QLatin1StringView("genre_"))) {
        const QString key = categoryId.mid(6);
        QList<Channel> result;
        for (qsizetype i = 0; i < shelf.movies.size(); ++i)
            if (shelf.groupKeys[i].contains(key))
                result.append(shelf.movies[i]);
        return result;
    }
    return shelf.movies;
}

}  // namespace zuvelo
