/*
 * Answers the browse screens by passing their calls to the app's services: catalogue reads and
 * loads go to the channel provider, searches to the hosted search service, recent searches to the
 * preferences and routes to the navigator. It keeps no catalogue state, so each read gives the
 * provider's present value, and the provider's change signal is repeated as this object's own.
 * Searches take the user id as an argument; callers get it from currentUserId.
 */
#include "presentation/screens/browse/app_browse_source.h"

#include "data/datasources/local/local_storage.h"
#include "platform/hosted/hosted_auth.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/storage/preferences_store.h"
#include "presentation/state/channel_provider.h"
#include "services/navigation/navigator.h"

namespace zuvelo {
namespace {

// Reading, saving and removing share this key; changing it would leave lists already stored under
// the old one unread.
const QString kRecentSearches = QStringLiteral("recent_searches");

}  // namespace

AppBrowseSource::AppBrowseSource(ChannelProvider& provider, HostedBackendClient& backend,
                                 LocalStorage& storage, Navigator& navigator, QObject* parent)
    : BrowseSource(parent),
      m_provider(provider),
      m_backend(backend),
      m_storage(storage),
      m_navigator(navigator),
      m_search(backend)
{
    // Joins signal to signal, so a screen needs to know only BrowseSource. It carries no detail of
    // what changed, and listeners have to read the values again.
    connect(&m_provider, &ChannelProvider::changed, this, &BrowseSource::changed);
}

QList<Channel> AppBrowseSource::channels() const
{
    return m_provider.channels();
}

QList<Series> AppBrowseSource::hierarchicalSeries() const
{
    return m_provider.hierarchicalSeries();
}

bool AppBrowseSource::isLoading() const
{
    return m_provider.isLoading();
}

QString AppBrowseSource::error() const
{
    return m_provider.errorText();
}

BrowseSource::SeriesState AppBrowseSource::seriesImportState() const
{
    // Maps by name rather than by number, so the two enums may order their values differently.
    // Without a default label, a compiler that checks enum switches can report a state added
    // later.
    switch (m_provider.seriesImportState()) {
    case SeriesImportState::idle:
        return SeriesState::idle;
    case SeriesImportState::checking:
        return SeriesState::checking;
    case SeriesImportState::importing:
        return SeriesState::importing;
    case SeriesImportState::complete:
        return SeriesState::complete;
    case SeriesImportState::error:
        break;
    }
    // Reached for the error state and for any value outside the cases above, which thus shows as
    // an error.
    return SeriesState::error;
}

bool AppBrowseSource::isLoadingMoreSeries() const
{
    return m_provider.isLoadingMoreSeries();
}

bool AppBrowseSource::hasMoreSeries() const
{
    return m_provider.hasMoreSeries();
}

QCoro::Task<> AppBrowseSource::smartLoadUserContent(bool forceRefresh)
{
    // Awaiting here means that the caller's task ends only when the provider's load has ended.
    co_await m_provider.smartLoadUserContent(forceRefresh);
}

QCoro::Task<> AppBrowseSource::pullToRefresh()
{
    co_await m_provider.pullToRefresh();
}

void AppBrowseSource::loadSeriesForUser()
{
    m_provider.loadSeriesForUser();
}

void AppBrowseSource::initializeSeriesPagination()
{
    m_provider.initializeSeriesPagination();
}

void AppBrowseSource::loadMoreSeries()
{
    m_provider.loadMoreSeries();
}

QString AppBrowseSource::currentUserId() const
{
    const auto user = m_backend.auth().currentUser();
    return user ? user->id : QString();
}

QCoro::Task<QList<Channel>> AppBrowseSource::searchAllContent(QString query, QString userId,
                                                              std::optional<ContentType> type, int offset)
{
    // The strings are parameters by value, so they live in the coroutine's frame throughout the
    // wait. An exception from the service passes through to whoever awaits this task.
    QList<Channel> page = co_await m_search.searchAllContent(query, userId, type, offset);
    co_return page;
}

QCoro::Task<QStringList> AppBrowseSource::getSearchSuggestions(QString query, QString userId)
{
    QStringList suggestions = co_await m_search.getSearchSuggestions(query, userId);
    co_return suggestions;
}

QCoro::Task<std::optional<Series>> AppBrowseSource::fetchSeriesById(QString seriesId, QString userId)
{
    std::optional<Series> series = co_await m_search.fetchSeriesById(seriesId, userId);
    co_return series;
}

QCoro::Task<std::optional<Series>> AppBrowseSource::fetchSeriesByTitle(QString title, QString userId)
{
    std::optional<Series> series = co_await m_search.fetchSeriesByTitle(title, userId);
    co_return series;
}

QStringList AppBrowseSource::recentSearches() const
{
    // A missing key and a stored empty list both read as an empty list.
    return m_storage.preferences().get<QStringList>(kRecentSearches).value_or(QStringList());
}

void AppBrowseSource::saveRecentSearches(const QStringList& searches)
{
    m_storage.preferences().set(kRecentSearches, searches);
}

void AppBrowseSource::removeRecentSearches()
{
    m_storage.preferences().remove(kRecentSearches);
}

void AppBrowseSource::push(const QString& path, const QVariant& extra)
{
    m_navigator.push(path, extra);
}

}  // namespace zuvelo
