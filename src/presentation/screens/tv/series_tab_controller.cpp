/*
 * Feeds a TV tab of series through a grid model and a controller that picks where the series come
 * from. onSourceChanged is the hub: it takes the catalogue's own series, else those the tab
 * fetched, else series grouped from the catalogue's items on a worker. Each result goes to setAll,
 * which keeps the full list, updates the genres and refills the grid through filter. Genre and
 * search changes only filter the held list again. start does a first fill and, when the catalogue
 * has no series, also begins loading them.
 */
#include "presentation/screens/tv/series_tab_controller.h"

#include "domain/grouping/series_grouping_util.h"
#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_content_fetch.h"
#include "presentation/screens/tv/tv_services.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"

#include <QFutureWatcher>
#include <QMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace zuvelo {

QVariant SeriesGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_series.size())
        return {};
    const Series& series = m_series[index.row()];
    switch (role) {
    case TitleRole:
        return series.title();
    case PosterRole:
        return series.posterUrl().value_or(QString());
    case SeasonsRole:
        return infoCounts(series).first;
    case EpisodesRole:
        return infoCounts(series).second;
    default:
        return {};
    }
}

QHash<int, QByteArray> SeriesGridModel::roleNames() const
{
    return {
        {TitleRole, "title"}, {PosterRole, "poster"}, {SeasonsRole, "seasons"}, {EpisodesRole, "episodes"}};
}

QString SeriesGridModel::keyAt(int index) const
{
    return index >= 0 && index < m_series.size() ? m_series[index].id() : QString();
}

void SeriesGridModel::setSeries(QList<Series> series, Cause cause)
{
    replaceList(m_series, std::move(series), cause);
}

// Counts are given only when something backs them, otherwise both are 0. Either the first episode
// of the first season has an id that is not a placeholder, or the server reported at least one
// season and one episode. A series with placeholder episodes, 2 reported seasons and no reported
// episode count gives {0, 0}.
std::pair<int, int> SeriesGridModel::infoCounts(const Series& series)
{
    const auto& seasons = series.seasons();
    const bool realEpisodes =
        !seasons.isEmpty() && !seasons.first().episodes().isEmpty() &&
        !seasons.first().episodes().first().id().startsWith(QLatin1StringView("placeholder_"));
    const bool serverCounts =
        series.xtreamSeasonCount().value_or(0) >= 1 && series.xtreamEpisodeCount().value_or(0) >= 1;
    if (!realEpisodes && !serverCounts)
        return {0, 0};
    return {std::max(series.totalSeasons(), 0), std::max(series.totalEpisodes(), 0)};
}

SeriesTabController::SeriesTabController(QObject* parent)
    : SeriesTabController(TVServices::instance().source(), TVServices::instance().contentFetch(), parent)
{}

SeriesTabController::SeriesTabController(TVCatalogueSource* source, QObject* parent)
    : SeriesTabController(source, nullptr, parent)
{}

SeriesTabController::SeriesTabController(TVCatalogueSource* source, TVContentFetch* fetch, QObject* parent)
    : QObject(parent),
      m_source(source),
      m_fetch(fetch)
{
    if (m_source)
        connect(m_source, &TVCatalogueSource::changed, this, &SeriesTabController::onSourceChanged);
}

bool SeriesTabController::showLoading() const
{
    return m_fetchRunning || (m_source && m_source->isCheckingSeries());
}

// The search begins at 1 because entry 0 is the "All" entry, whose name is empty. An empty
// selection therefore falls through to 0.
int SeriesTabController::selectedGenreIndex() const
{
    for (qsizetype i = 1; i < m_genres.size(); ++i)
        if (m_genres[i].name == m_selectedGenre)
            return int(i);
    return 0;
}

void SeriesTabController::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit selectionChanged();
    refreshGrid();
}

// The grid is filled from what is already there before any loading begins. An empty catalogue then
// gets two attempts side by side: the source's own load and the tab's fetch, which is not awaited
// here.
void SeriesTabController::start()
{
    if (!m_source)
        return;
    const QList<Series> series = m_source->hierarchicalSeries();
    qCDebug(lcUi).noquote() << "📺 SeriesTabTV:" << series.size() << "series in the catalogue";
    onSourceChanged();
    if (series.isEmpty()) {
        qCDebug(lcUi).noquote() << "📺 SeriesTabTV: Triggering loadSeriesForUser()...";
        m_source->loadSeriesForUser();
        fetchSeriesFromXtreamAPI();
    }
}

// Runs at most once per controller. The controller and the fetch service can both be destroyed
// while the coroutine is suspended, so both are held through QPointer, and self is tested after
// each co_await before a member is touched.
QCoro::Task<> SeriesTabController::fetchSeriesFromXtreamAPI()
{
    if (m_fetchAttempted)
        co_return;
    // Set before the first suspension, so a second call made while this one waits returns at once.
    // It is also set when there is no fetch service.
    m_fetchAttempted = true;
    QPointer<TVContentFetch> fetch = m_fetch;
    if (!fetch)
        co_return;
    QPointer<SeriesTabController> self(this);
    m_fetchRunning = true;
    emit stateChanged();
    QList<Series> fetched;
    try {
        const std::optional<UserAccount> account = co_await fetch->currentUserAccount();
        if (!self)
            co_return;
        const std::optional<UserCredentials> credentials = account ? account->credentials() : std::nullopt;
        const std::optional<QString> playlistUrl = credentials ? credentials->m3uUrl() : std::nullopt;
        std::optional<XtreamCodes> codes;
        if (!playlistUrl || playlistUrl->isEmpty()) {
            qCDebug(lcUi).noquote() << "⚠️ SeriesTabTV: No M3U URL in user credentials";
        } else {
            qCDebug(lcUi).noquote() << "📺 SeriesTabTV: Attempting to fetch series from Xtream API...";
            codes = fetch ? fetch->convertM3uUrlToXtream(*playlistUrl) : std::nullopt;
            if (!codes)
                qCDebug(lcUi).noquote()
                    << "⚠️ SeriesTabTV: Could not convert M3U URL to Xtream credentials";
        }
        if (codes && fetch) {
            const XtreamCodes panel = *codes;
            fetched = co_await fetch->fetchSeriesOnly(panel);
            if (!self)
                co_return;
            qCDebug(lcUi).noquote() << "📺 SeriesTabTV: Loaded" << fetched.size() << "series";
        }
    } catch (const std::exception& e) {
        // The panel's address carries the account: the message goes out masked.
        qCWarning(lcUi).noquote() << "❌ SeriesTabTV: Failed to fetch from Xtream API:"
                                  << redact(errorText(e));
    }
    // Needed again here: an exception thrown by a co_await jumps past the tests inside the try
    // block. After a failure fetched is empty, and the lines below still run to end the loading
    // state.
    if (!self)
        co_return;
    m_ownSeries = std::move(fetched);
    // Cleared before onSourceChanged, whose first act is to emit stateChanged; a view that then
    // reads showLoading must see the fetch as over.
    m_fetchRunning = false;
    onSourceChanged();
}

// Called for each notice of the source, after the tab's own fetch and after each grouping, so it
// must be cheap to repeat. Grouping is reached only when neither the catalogue nor the tab has
// series but the catalogue has items. If there are no items either, the grid is set to the empty
// list.
void SeriesTabController::onSourceChanged()
{
    emit stateChanged();  // the loading view follows the catalogue's series check
    if (!m_source)
        return;
    QList<Series> series = m_source->hierarchicalSeries();
    if (series.isEmpty() && !m_ownSeries.isEmpty()) {
        qCDebug(lcUi).noquote() << "📺 SeriesTabTV: Using" << m_ownSeries.size()
                                << "series fetched by the tab";
        series = m_ownSeries;
    }
    if (!series.isEmpty() || m_source->channels().isEmpty()) {
        // Makes the answer of a grouping still running out of date, so it cannot replace this
        // list. Clearing m_grouped lets the items be grouped again if the series later disappear,
        // even when the catalogue's buffer is the same.
        ++m_groupGeneration;
        m_grouped = false;
        setAll(std::move(series));
        return;
    }
    // The catalogue has items but no series yet: group its episode-like items, off the UI thread.
    // One grouping at a time, each to its end: started afresh on every notice, a long download
    // would show nothing until its last batch. A catalogue that came meanwhile is grouped next.
    QList<Channel> items = m_source->channels();
    if (m_grouping)
        return;
    // Compares buffer address and size instead of items; m_groupedCatalogue holds the old list, so
    // its address cannot be taken by a new one. m_grouped is tested too because an out-of-date
    // grouping leaves the list recorded without having shown its result.
    if (m_grouped && items.constData() == m_groupedCatalogue.constData() &&
        items.size() == m_groupedCatalogue.size())
        return;  // a progress step: the same items
    m_grouping = true;
    m_groupedCatalogue = items;
    const quint64 generation = ++m_groupGeneration;
    auto* watcher = new QFutureWatcher<QList<Series>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        m_grouping = false;
        if (generation == m_groupGeneration) {  // else the catalogue's own series came since
            QList<Series> grouped = watcher->result();
            qCDebug(lcUi).noquote() << "📺 SeriesTabTV: Grouped" << grouped.size()
                                    << "series from the catalogue";
            m_grouped = true;
            setAll(std::move(grouped));
        }
        // This does not loop: after a grouping that was shown, the same catalogue stops at the
        // test of m_groupedCatalogue, and only a different one starts another run.
        onSourceChanged();  // a notice that came meanwhile
    });
    watcher->setFuture(QtConcurrent::run(&SeriesGroupingUtil::groupChannelsIntoSeries, std::move(items)));
}

void SeriesTabController::setAll(QList<Series> series)
{
    m_all = std::move(series);
    // A notice that leaves the genres as they are leaves their list alone, so it stays in place.
    QList<SeriesGenre> genres = genresOf(m_all);
    if (genres != m_genres) {
        m_genres = std::move(genres);
        m_genreMaps.clear();
        for (const SeriesGenre& genre : std::as_const(m_genres))
            m_genreMaps.append(
                QVariantMap{{"name", genre.name}, {"count", genre.count}, {"isAll", genre.name.isEmpty()}});
        emit genresChanged();
        // The selected genre can move when the list changes: with "Drama" at index 1, a new
        // "Comedy" sorts before it and "Drama" becomes index 2.
        emit selectionChanged();
    }
    refreshGrid(KeyedListModel::Cause::notice);
}

// Entry 0 has an empty name, so choosing it removes the genre filter. The search text stays in
// force.
void SeriesTabController::selectGenre(int index)
{
    if (index < 0 || index >= m_genres.size())
        return;
    m_selectedGenre = m_genres[index].name;
    emit selectionChanged();
    refreshGrid();
}

void SeriesTabController::refreshGrid(KeyedListModel::Cause cause)
{
    m_grid.setSeries(filter(m_all, m_selectedGenre, m_searchText), cause);
    qCDebug(lcUi).noquote() << "📺 SeriesTabTV: Showing" << m_grid.count() << "series";
}

// An index outside the grid opens the nearest card: with 4 cards, 9 opens the one at 3. The empty
// grid must return first, as std::clamp needs a lower bound no greater than the upper one, and
// count - 1 would be -1.
void SeriesTabController::openSeries(int index)
{
    const int count = m_grid.count();
    if (count == 0)
        return;
    TVServices::instance().openSeries(QVariant::fromValue(m_grid.series()[std::clamp(index, 0, count - 1)]));
}

// A series counts once under each genre it lists, so the genre counts need not add up to the
// total. Three series with "Drama", "Comedy" and "Drama", and no genre give All 3, Comedy 1, Drama
// 2.
QList<SeriesGenre> SeriesTabController::genresOf(const QList<Series>& series)
{
    QMap<QString, int> counts;  // QString's order is code-unit order
    for (const Series& s : series)
        for (const QString& genre : s.bestGenres().value_or(QStringList()))
            ++counts[genre];
    QList<SeriesGenre> genres{{QString(), int(series.size())}};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!it.key().isEmpty())  // an empty piece would read as the "All" entry
            genres.append({it.key(), it.value()});
    return genres;
}

// A series must pass both tests, and an empty genre or search turns its test off. The genre must
// equal a listed one exactly, case included, while the search is a substring of the title in lower
// case: "war" finds "Star Wars". The order of the input is kept.
QList<Series> SeriesTabController::filter(const QList<Series>& series, const QString& genre,
                                          const QString& search)
{
    const QString needle = search.toLower();
    QList<Series> result;
    for (const Series& s : series) {
        if (!genre.isEmpty() && !s.bestGenres().value_or(QStringList()).contains(genre))
            continue;
        if (!needle.isEmpty() && !s.title().toLower().contains(needle))
            continue;
        result.append(s);
    }
    return result;
}

}  // namespace zuvelo
