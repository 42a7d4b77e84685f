/*
 * Turns typed text into a list of result cards and opens the card chosen. A changed query restarts
 * two single-shot timers, and when one fires, a coroutine takes the next sequence number and does
 * the work. Results land in m_all, and m_shown is derived from it by type and order, so a new
 * filter or order needs no new search. The members belong to the object's own thread: the worker
 * job gets copies and hands back its answer. After each co_await the coroutines check that the
 * model still exists before touching it.
 */
#include "presentation/screens/browse/search_screen_model.h"

#include "data/services/common/worker_task.h"
#include "presentation/screens/browse/browse_source.h"
#include "presentation/state/catalogue_loader.h"
#include "services/navigation/routes.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"

#include <QSet>
#include <QThreadPool>

#include <algorithm>

namespace zuvelo {

// The list is flat: a valid parent is an item, and items have no children.
int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Channel& item = m_items[index.row()];
    switch (role) {
    case NameRole:
        return item.name();
    case LogoRole:
        return item.logo().value_or(QString());
    case KindRole:
        return item.contentType() ? contentTypeName(*item.contentType()) : QString();
    case RatingRole:
        return item.rating().value_or(QString());
    case YearRole:
        return item.releaseYear().value_or(QString());
    case DurationRole:
        return item.duration().value_or(QString());
    case GroupRole:
        return item.group().value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const
{
    // get() uses these names as its map keys, so a role added here and in data() reaches both
    // delegates and get().
    return {{NameRole, "name"},     {LogoRole, "logo"},        {KindRole, "kind"},
            {RatingRole, "rating"}, {YearRole, "releaseYear"}, {DurationRole, "duration"},
            {GroupRole, "group"}};
}

void SearchResultsModel::setItems(QList<Channel> items)
{
    // Compared before the move, which replaces the old size. The revision rises before
    // itemsReplaced is emitted, so a binding that wakes on the signal already reads the new number
    // and the new items.
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    ++m_revision;
    emit itemsReplaced();
    if (countChanges)
        emit countChanged();
}

QVariantMap SearchResultsModel::get(int index) const
{
    QVariantMap item;
    if (index < 0 || index >= m_items.size())
        return item;
    const QHash<int, QByteArray> roles = roleNames();
    // this-> is needed because the parameter hides the index() method of the base class.
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        item.insert(QString::fromLatin1(it.value()), data(this->index(index), it.key()));
    return item;
}

SearchScreenModel::SearchScreenModel(QObject* parent)
    : SearchScreenModel(RootInstance<BrowseSource>::get(), parent)
{}

SearchScreenModel::SearchScreenModel(BrowseSource* source, QObject* parent)
    : QObject(parent),
      m_source(source)
{
    // Single-shot, so that each start() after a stop() begins a full pause and only the last of
    // several quick changes leads to a run.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    // The pending values are read and the number is taken when the timer fires, not when the key
    // is pressed.
    connect(&m_searchTimer, &QTimer::timeout, this,
            [this] { runSearch(m_pendingQuery, m_pendingIsNew, ++m_searchSequence); });
    m_suggestionTimer.setSingleShot(true);
    m_suggestionTimer.setInterval(kSuggestionDelayMs);
    connect(&m_suggestionTimer, &QTimer::timeout, this,
            [this] { runSuggestions(m_pendingSuggestion, ++m_suggestionSequence); });
    // A failed read leaves the list empty and the screen still usable; the exception must not
    // leave the constructor.
    try {
        m_recent = m_source ? m_source->recentSearches() : QStringList();
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Search: recent searches unreadable:" << e.what();
    }
}

void SearchScreenModel::setQuery(const QString& query)
{
    // Writing the same text back, as a two-way binding may do, starts no second search.
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    performSearch(query, true);
    fetchSuggestions(query);
}

void SearchScreenModel::clear()
{
    setQuery(QString());
    m_suggestions.clear();
    setSuggestionsShown(false);
}

void SearchScreenModel::useText(const QString& text)
{
    if (text == m_query)
        performSearch(text, true);  // the field already holds it: search again all the same
    else
        setQuery(text);
    // This has to come after setQuery(), which starts the suggestion timer for the new text;
    // stopped earlier, the timer would run and could open the list again.
    m_suggestionTimer.stop();
    setSuggestionsShown(false);
}

void SearchScreenModel::hideSuggestions()
{
    // Only the flag changes. The texts stay, so revealSuggestions() can show them again without a
    // request.
    setSuggestionsShown(false);
}

void SearchScreenModel::revealSuggestions()
{
    if (!m_query.isEmpty() && !m_suggestions.isEmpty())
        setSuggestionsShown(true);
}

void SearchScreenModel::setSuggestionsShown(bool shown)
{
    if (shown == m_suggestionsShown)
        return;
    m_suggestionsShown = shown;
    emit suggestionsChanged();
}

void SearchScreenModel::performSearch(const QString& query, bool isNewSearch)
{
    // Stopping first also covers the empty query: a search still waiting must not fire after the
    // results are cleared.
    m_searchTimer.stop();
    if (query.isEmpty()) {
        ++m_searchSequence;  // whatever is on its way belongs to a query no longer there
        m_all.clear();
        m_shown.setItems({});
        m_searching = false;
        m_loadingMore = false;
        m_offset = 0;
        m_moreAvailable = true;
        m_lastQuery.clear();
        emit stateChanged();
        return;
    }
    // The busy state is set before the pause, so it covers the wait too. A further page skips this
    // block: it keeps its offset and shows through m_loadingMore instead.
    if (isNewSearch) {
        m_searching = true;
        m_offset = 0;
        m_moreAvailable = true;
        m_lastQuery = query;
        emit stateChanged();
    }
    m_pendingQuery = query;
    m_pendingIsNew = isNewSearch;
    // Typing "d", "du", "dune" with less than 150 ms between the keys runs one search, for "dune".
    m_searchTimer.start();
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first suspension.
QCoro::Task<> SearchScreenModel::runSearch(QString query, bool isNewSearch, quint64 sequence)
{
    QPointer<SearchScreenModel> self(this);
    QPointer<BrowseSource> source(m_source);
    ++m_searchesRun;
    const QString userId = source ? source->currentUserId() : QString();
    if (userId.isEmpty()) {
        m_all.clear();
        m_shown.setItems({});
        finishSearch();
        co_return;
    }
    // Only new searches are recorded, so loading a further page does not reorder the recent list.
    // The text is stored untrimmed, but a blank one is left out. A failed save is logged and the
    // search goes on.
    if (isNewSearch && !query.trimmed().isEmpty()) {
        try {
            const QStringList recent = withRecent(source->recentSearches(), query);
            source->saveRecentSearches(recent);
            m_recent = recent;
            emit recentSearchesChanged();
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << "⚠️ Search: recent searches not saved:" << e.what();
        }
    }
    // Filter and offset are copied before the first suspension, since the user may change either
    // while the worker runs.
    const std::optional<ContentType> type = m_typeFilter;
    const int offset = m_offset;
    bool localFailed = false;
    try {
        // The lists are implicitly shared, so capturing them copies no items. The job is mutable
        // so that it can move them into a new Searchable, which is built on the worker and only
        // when the catalogue's buffers differ from the known ones.
        auto job = [known = m_searchable, channels = source->channels(),
                    series = source->hierarchicalSeries(), query, type, searcher = source.data()]() mutable {
            if (!known.isOf(channels, series))
                known = Searchable::of(std::move(channels), std::move(series));
            QList<Channel> found = searcher->searchLocally(known.items, query, type);
            return std::pair(std::move(found), std::move(known));
        };
        std::pair<QList<Channel>, Searchable> answer =
            co_await runOnWorker(*QThreadPool::globalInstance(), std::move(job));
        if (!self)
            co_return;
        // Kept even when the answer itself is outdated: building it is the costly part, and isOf()
        // decides later whether it still fits.
        m_searchable = std::move(answer.second);
        if (sequence != m_searchSequence)
            co_return;  // a newer search decides what is shown
        QList<Channel> found = std::move(answer.first);
        // The in-memory search takes no offset, so there is no next page; loadMoreResults() then
        // returns at once.
        m_moreAvailable = false;
        setResults(std::move(found));
        finishSearch();
        co_return;
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Search: in-memory search failed, asking the hosted catalogue:"
                                  << e.what();
        localFailed = true;
    }
    // The fallback runs outside the catch block because co_await is not allowed inside a handler.
    // The checks are repeated, as the exception may have arrived after a suspension.
    if (!localFailed || !self || !source || sequence != m_searchSequence)
        co_return;
    try {
        QList<Channel> page = co_await source->searchAllContent(query, userId, type, offset);
        if (!self || sequence != m_searchSequence)
            co_return;
        // A full page suggests another one: 200 items leave paging on, 199 end it.
        m_moreAvailable = page.size() >= kPageSize;
        // m_all is read after the wait, so the page is added to what is held now; a new search
        // starts from an empty list.
        QList<Channel> all = isNewSearch ? QList<Channel>() : m_all;
        all.append(page);
        setResults(std::move(all));
        finishSearch();
    } catch (const std::exception& e) {
        if (!self || sequence != m_searchSequence)
            co_return;
        qCWarning(lcUi).noquote() << "❌ Search: hosted search failed:" << e.what();
        // Undoes the step made by loadMoreResults(): from 0 it went to 200, the failure brings it
        // back to 0, and the next request asks for 200 again. A new search made no step.
        if (!isNewSearch)
            m_offset = std::max(0, m_offset - kPageSize);  // the same page is asked for again next time
        finishSearch();
        emit message(QStringLiteral("browse.search_failed"), QString(), true);
    }
}

void SearchScreenModel::setResults(QList<Channel> all)
{
    m_all = std::move(all);
    m_shown.setItems(filterAndSort(m_all, m_typeFilter, m_sort));
    qCDebug(lcUi).noquote() << "🔍 Search:" << m_shown.count() << "results shown";
}

// Callers set the results and m_moreAvailable first, because the signal sent here announces them
// together with the end of the search.
void SearchScreenModel::finishSearch()
{
    m_searching = false;
    m_loadingMore = false;
    emit stateChanged();
}

void SearchScreenModel::loadMoreResults()
{
    // The first test keeps a list that asks repeatedly while scrolling from skipping pages:
    // without it, two requests would move the offset by 400.
    if (m_loadingMore || !m_moreAvailable || m_lastQuery.isEmpty())
        return;
    m_loadingMore = true;
    m_offset += kPageSize;
    emit stateChanged();
    performSearch(m_lastQuery, false);
}

void SearchScreenModel::fetchSuggestions(const QString& text)
{
    m_suggestionTimer.stop();
    if (text.trimmed().size() > 1) {
        m_pendingSuggestion = text;
        m_suggestionTimer.start();
        return;
    }
    // Fewer than two characters after trimming ask for nothing. The new number makes an answer
    // still on its way too old to bring the list back.
    ++m_suggestionSequence;
    m_suggestions.clear();
    m_suggestionsShown = false;
    emit suggestionsChanged();
}

QCoro::Task<> SearchScreenModel::runSuggestions(QString text, quint64 sequence)
{
    QPointer<SearchScreenModel> self(this);
    QPointer<BrowseSource> source(m_source);
    const QString userId = source ? source->currentUserId() : QString();
    if (userId.isEmpty())
        co_return;
    try {
        QStringList suggestions = co_await source->getSearchSuggestions(text, userId);
        if (!self || sequence != m_suggestionSequence)
            co_return;
        m_suggestions = std::move(suggestions);
        // Set directly, not through setSuggestionsShown(), which stays silent when the flag is
        // unchanged and would hide that the texts are new.
        m_suggestionsShown = !m_suggestions.isEmpty();
        emit suggestionsChanged();
    } catch (const std::exception& e) {
        // The suggestions already shown stay.
        qCWarning(lcUi).noquote() << "⚠️ Search: suggestions failed:" << e.what();
    }
}

// Matching is exact, so "Dune" and "dune" are two entries. Searching c with [a, b, c] gives [c, a,
// b]; an eleventh entry pushes out the last.
QStringList SearchScreenModel::withRecent(QStringList recent, const QString& query)
{
    recent.removeOne(query);
    recent.prepend(query);
    if (recent.size() > kRecentLimit)
        recent.resize(kRecentLimit);
    return recent;
}

void SearchScreenModel::removeRecentSearch(const QString& text)
{
    if (!m_source)
        return;
    try {
        // The stored list is read again and m_recent follows only after the save, so a failure
        // leaves the shown list as it was.
        QStringList recent = m_source->recentSearches();
        recent.removeOne(text);
        m_source->saveRecentSearches(recent);
        m_recent = recent;
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Search: recent search not removed:" << e.what();
        return;
    }
    emit recentSearchesChanged();
}

void SearchScreenModel::clearRecentSearches()
{
    if (!m_source)
        return;
    try {
        m_source->removeRecentSearches();
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Search: recent searches not cleared:" << e.what();
        return;
    }
    m_recent.clear();
    emit recentSearchesChanged();
}

void SearchScreenModel::setContentTypeFilter(int type)
{
    // The range test relies on live being the lowest and series the highest ContentType with no
    // gaps between; a value outside, such as -1, means no filter.
    const std::optional<ContentType> filter =
        type >= int(ContentType::live) && type <= int(ContentType::series) ? std::optional(ContentType(type))
                                                                           : std::nullopt;
    if (filter == m_typeFilter)
        return;
    m_typeFilter = filter;
    m_shown.setItems(filterAndSort(m_all, m_typeFilter, m_sort));
    emit stateChanged();
}

void SearchScreenModel::setSortOption(int option)
{
    if (option < int(SearchSortOption::relevance) || option > int(SearchSortOption::yearDesc) ||
        option == int(m_sort))
        return;
    m_sort = SearchSortOption(option);
    m_shown.setItems(filterAndSort(m_all, m_typeFilter, m_sort));
    emit stateChanged();
}

// The series type sends the item through loadSeries() when opened, and the id is kept for that
// lookup.
Channel SearchScreenModel::seriesAsChannel(const Series& series)
{
    ChannelFields fields;
    fields.id = series.id();
    fields.name = series.title();
    fields.logo = series.posterUrl();
    fields.isFavorite = series.isFavorite();
    fields.contentType = ContentType::series;
    fields.description = series.description();
    fields.releaseYear = series.releaseYear();
    fields.rating = series.rating();
    return Channel(fields);
}

SearchScreenModel::Searchable SearchScreenModel::Searchable::of(QList<Channel> channels, QList<Series> series)
{
    // Ids with and without the panel's prefix name the same series.
    QSet<QString> listed;
    // as_const matters here: a plain loop over a shared list would detach it, copying every item
    // and giving it a new buffer, which isOf() would then never recognise.
    for (const Channel& item : std::as_const(channels))
        if (item.contentType() == ContentType::series)
            listed.insert(CatalogueLoader::xtreamSeriesIdOf(item.id()));
    QList<Channel> missing;
    for (const Series& one : std::as_const(series))
        if (!listed.contains(CatalogueLoader::xtreamSeriesIdOf(one.id())))
            missing.append(seriesAsChannel(one));
    Searchable searchable{std::move(channels), std::move(series), {}};
    // Shares the channels' buffer; the items are copied only if the append below has something to
    // add.
    searchable.items = searchable.channels;
    if (!missing.isEmpty())
        searchable.items.append(missing);
    return searchable;
}

bool SearchScreenModel::Searchable::isOf(const QList<Channel>& otherChannels,
                                         const QList<Series>& otherSeries) const
{
    // Comparing addresses takes the same time for any catalogue size. Since this object holds a
    // share of the buffers, they cannot be freed and their addresses reused, and a change made
    // through another list detaches to a new address.
    return channels.constData() == otherChannels.constData() && channels.size() == otherChannels.size() &&
           series.constData() == otherSeries.constData() && series.size() == otherSeries.size();
}

QList<Channel> SearchScreenModel::filterAndSort(const QList<Channel>& all, std::optional<ContentType> type,
                                                SearchSortOption option)
{
    QList<Channel> shown;
    if (!type) {
        shown = all;
    } else {
        for (const Channel& item : all)
            if (item.contentType() == type)
                shown.append(item);
    }
    // Text that is not wholly a number counts as 0 and sorts last among positive ratings: "8.5"
    // gives 8.5, "8.5/10" gives 0. Years work alike: "2019" is 2019, "2019-05-01" is 0.
    const auto number = [](const std::optional<QString>& text) {
        return text ? text->trimmed().toDouble() : 0.0;  // unreadable: 0
    };
    const auto year = [](const std::optional<QString>& text) { return text ? text->trimmed().toInt() : 0; };
    switch (option) {
    case SearchSortOption::relevance:
        break;
    case SearchSortOption::nameAsc:
    case SearchSortOption::nameDesc: {
        const bool ascending = option == SearchSortOption::nameAsc;
        // Names compare by lower-case code units, so "Film 10" comes before "Film 2". Descending
        // swaps the operands instead of reversing the list, so equal names keep their incoming
        // order both ways.
        std::stable_sort(shown.begin(), shown.end(), [ascending](const Channel& a, const Channel& b) {
            const QString x = a.name().toLower();
            const QString y = b.name().toLower();
            return ascending ? x < y : y < x;
        });
        break;
    }
    case SearchSortOption::ratingDesc:
        std::stable_sort(shown.begin(), shown.end(), [&](const Channel& a, const Channel& b) {
            return number(a.rating()) > number(b.rating());
        });
        break;
    case SearchSortOption::yearDesc:
        std::stable_sort(shown.begin(), shown.end(), [&](const Channel& a, const Channel& b) {
            return year(a.releaseYear()) > year(b.releaseYear());
        });
        break;
    }
    return shown;
}

void SearchScreenModel::openResult(int index)
{
    // loadSeries() uses the source without a null check of its own and depends on this one.
    if (!m_source || index < 0 || index >= m_shown.count())
        return;
    const Channel result = m_shown.items()[index];
    if (result.contentType() == ContentType::series) {
        loadSeries(result);
        return;
    }
    qCDebug(lcUi).noquote() << "▶️ Search: playing" << result.name();
    m_source->push(QString::fromLatin1(Routes::player), QVariant::fromValue(result));
}

QCoro::Task<> SearchScreenModel::loadSeries(Channel result)
{
    QPointer<SearchScreenModel> self(this);
    QPointer<BrowseSource> source(m_source);
    m_seriesLoading = true;
    emit seriesLoadingChanged();
    const QString userId = source->currentUserId();
    const QString id = result.id();
    bool numeric = false;
    // An id that reads as a whole number, such as 4711, is looked up by id; one like "s4711" falls
    // back to the title.
    id.toLongLong(&numeric);
    std::optional<Series> series;
    QString failure;
    try {
        if (numeric)
            series = co_await source->fetchSeriesById(id, userId);
        else
            series = co_await source->fetchSeriesByTitle(result.name(), userId);
    } catch (const std::exception& e) {
        // The error is only stored here, so success and failure share the check and the reset of
        // the loading flag below.
        failure = QString::fromUtf8(e.what());
    }
    if (!self || !source)
        co_return;
    m_seriesLoading = false;
    emit seriesLoadingChanged();
    if (!failure.isEmpty()) {
        emit message(QStringLiteral("browse.series_error"), failure, true);
    } else if (!series) {
        emit message(QStringLiteral("browse.series_not_found"), QString(), false);
    } else {
        qCDebug(lcUi).noquote() << "📺 Search: opening the series" << series->title();
        source->push(QString::fromLatin1(Routes::seriesDetail), QVariant::fromValue(*series));
    }
}

}  // namespace zuvelo
