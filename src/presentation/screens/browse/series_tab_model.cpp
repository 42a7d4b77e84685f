/*
 * Turns the browse source's series list into what the touch tab shows. A changed() signal, a new
 * genre or a new order ends in refreshGrid, which rebuilds chips and grid from the source's list
 * and then emits stateChanged. Only the genre, the order and two progress flags are kept here
 * beside the grid. The source may be null or go away, so it is tested before use; loading, paging
 * and navigation are handed to it.
 */
#include "presentation/screens/browse/series_tab_model.h"

#include "presentation/screens/browse/browse_source.h"
#include "presentation/screens/browse/sort_choices.h"
#include "services/navigation/routes.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"

#include <QTimer>

#include <algorithm>

namespace zuvelo {
namespace {

const QString kAll = QStringLiteral("All");

// A missing value sorts after every present one; an unreadable one counts as 0.
template <typename Key> bool newerFirst(const std::optional<Key>& a, const std::optional<Key>& b)
{
    // Two missing values give false both ways, so they count as equal. The sort needs that
    // consistency, and it keeps such series in their list order.
    if (!a || !b)
        return a.has_value() && !b.has_value();
    return *a > *b;
}

}  // namespace

SeriesTabModel::SeriesTabModel(QObject* parent) : SeriesTabModel(RootInstance<BrowseSource>::get(), parent) {}

SeriesTabModel::SeriesTabModel(BrowseSource* source, QObject* parent) : QObject(parent), m_source(source)
{
    // The first fill can't wait for a signal, as the source may have loaded its series before this
    // model connected.
    if (m_source)
        connect(m_source, &BrowseSource::changed, this, &SeriesTabModel::onSourceChanged);
    onSourceChanged();
}

bool SeriesTabModel::checking() const
{
    return m_source && m_source->seriesImportState() == BrowseSource::SeriesState::checking;
}

bool SeriesTabModel::loadingMore() const
{
    return m_source && m_source->isLoadingMoreSeries();
}

bool SeriesTabModel::showNoMore() const
{
    // An empty grid never shows the end note, and neither does a chosen genre, even when the
    // source has no further page.
    return m_source && !m_source->hasMoreSeries() && m_grid.count() > 0 && m_selectedGenre.isEmpty();
}

QVariantList SeriesTabModel::sortChoices()
{
    // The dialog's entries carry bare numbers that setSortOption casts back to this enum.
    // Reordering it stops the build here instead of letting "year" sort by rating.
    static_assert(int(SeriesSortOption::year) == 2 && int(SeriesSortOption::rating) == 3);
    return sortDialogChoices("browse.highest_first", true);
}

void SeriesTabModel::start()
{
    if (!m_source || !m_source->hierarchicalSeries().isEmpty() ||
        m_source->seriesImportState() == BrowseSource::SeriesState::importing)
        return;
    qCDebug(lcUi) << "📺 SeriesTab: reading the user's series";
    m_source->loadSeriesForUser();
}

void SeriesTabModel::onSourceChanged()
{
    if (m_source && !m_paginationInitialized && !m_source->channels().isEmpty()) {
        // Set before the timer fires, so more changed() signals in between can't queue a second
        // call. The timer is bound to this model and is dropped if the model is destroyed first.
        m_paginationInitialized = true;
        // After the current notification, as the catalogue's own listeners run first.
        QTimer::singleShot(0, this, [this] {
            if (m_source)
                m_source->initializeSeriesPagination();
        });
    }
    refreshGrid();
}

void SeriesTabModel::refreshGrid()
{
    const QList<Series> all = m_source ? m_source->hierarchicalSeries() : QList<Series>();
    QStringList genres;
    // An empty genre name means no filter and is shown as "All"; selectGenre turns that chip back
    // into the empty text.
    for (const SeriesGenre& genre : SeriesTabController::genresOf(all))
        genres.append(genre.name.isEmpty() ? kAll : genre.name);
    m_genres = genres;
    // The sort works on a filtered copy, so the source's order is untouched and choosing "none"
    // brings it back.
    m_grid.setSeries(sortSeries(SeriesTabController::filter(all, m_selectedGenre, QString()), m_sort));
    emit stateChanged();
}

void SeriesTabModel::selectGenre(const QString& chip)
{
    const QString genre = chip == kAll ? QString() : chip;
    if (genre == m_selectedGenre)
        return;
    m_selectedGenre = genre;
    refreshGrid();
}

void SeriesTabModel::setSortOption(int option)
{
    // QML hands over a plain int, so values outside 0 to 3 are dropped before the cast, the
    // divider's -1 among them.
    if (option < int(SeriesSortOption::none) || option > int(SeriesSortOption::rating) ||
        option == int(m_sort))
        return;
    m_sort = SeriesSortOption(option);
    refreshGrid();
}

QList<Series> SeriesTabModel::sortSeries(QList<Series> series, SeriesSortOption option)
{
    switch (option) {
    case SeriesSortOption::none:
        break;
    case SeriesSortOption::alphabetical:
        std::stable_sort(series.begin(), series.end(), [](const Series& a, const Series& b) {
            // Compares character codes after lowering the case, not by language rules: "alien" and
            // "Alien" tie, while "Émile" comes after "Zorro".
            return a.title().toLower() < b.title().toLower();
        });
        break;
    case SeriesSortOption::year: {
        const auto year = [](const Series& s) -> std::optional<int> {
            if (!s.releaseYear())
                return std::nullopt;
            bool ok = false;
            // " 2019 " reads as 2019. "2019-05" fails as a whole and counts as 0, so it lands
            // behind real years but ahead of series without a year.
            const int value = s.releaseYear()->trimmed().toInt(&ok);
            return ok ? value : 0;
        };
        std::stable_sort(series.begin(), series.end(),
                         [&](const Series& a, const Series& b) { return newerFirst(year(a), year(b)); });
        break;
    }
    case SeriesSortOption::rating: {
        const auto rating = [](const Series& s) -> std::optional<double> {
            if (!s.rating())
                return std::nullopt;
            bool ok = false;
            // Reads a decimal point whatever the system's language: "7.5" is 7.5, while "7,5" is
            // unreadable and counts as 0.
            const double value = s.rating()->trimmed().toDouble(&ok);
            return ok ? value : 0.0;
        };
        std::stable_sort(series.begin(), series.end(),
                         [&](const Series& a, const Series& b) { return newerFirst(rating(a), rating(b)); });
        break;
    }
    }
    return series;
}

void SeriesTabModel::onScroll(qreal offset, qreal maxExtent)
{
    // With a maxExtent of 2000 a page is asked for from offset 1500 on; with 500 or less, already
    // at offset 0.
    if (m_source && offset >= maxExtent - kLoadMoreDistance)
        m_source->loadMoreSeries();
}

void SeriesTabModel::pullRefresh()
{
    if (!m_source || m_refreshing)
        return;
    m_refreshing = true;
    emit refreshingChanged();
    QPointer<SeriesTabModel> self(this);
    QPointer<BrowseSource> source(m_source);
    // The pointers are parameters rather than captures because a coroutine copies its parameters
    // into its own frame. Captures would die with this temporary lambda while the refresh is still
    // awaited.
    [](QPointer<SeriesTabModel> self, QPointer<BrowseSource> source) -> QCoro::Task<> {
        co_await source->pullToRefresh();
        if (!self)
            co_return;
        self->m_refreshing = false;
        emit self->refreshingChanged();
    }(self, source);
}

void SeriesTabModel::openSeries(int index)
{
    if (!m_source || index < 0 || index >= m_grid.count())
        return;
    // The index counts in the grid as filtered and sorted, so the series must come from there and
    // not from the source's list.
    const Series series = m_grid.series()[index];
    qCDebug(lcUi).noquote() << "📺 SeriesTab: opening" << series.title();
    m_source->push(QString::fromLatin1(Routes::seriesDetail), QVariant::fromValue(series));
}

void SeriesTabModel::openSearch()
{
    if (m_source)
        m_source->push(QString::fromLatin1(Routes::search));
}

}  // namespace zuvelo
