/*
 * Keeps what the screens see of a catalogue in step with the loader that fetches it. The loader's
 * signals arrive here: a replaced list starts its pages again, a grown catalogue refreshes them
 * without changed(), and progress passes a throttle. Pages are cut from a shared index by
 * position, and the movies list pages through an index kept here. Loading, favourites and history
 * are handed on to the loader and the library. Coroutines that use the object after a wait hold a
 * QPointer and test it first, since the object may be destroyed while they are suspended.
 */
#include "presentation/state/channel_provider.h"

#include "core/error/exceptions.h"
#include "data/datasources/local/catalogue_cache_keys.h"
#include "data/datasources/local/local_storage.h"
#include "data/repositories/channel_repository_impl.h"
#include "data/services/xtream/xtream_api_service.h"
#include "domain/grouping/series_grouping_util.h"

#include <QPointer>
#include <QSet>

namespace zuvelo {

namespace {

// Series entries of an Xtream list, and playlist entries whose names are episode names (the
// ones that group into series): without the first, an Xtream account's series list is empty.
bool isSeriesListItem(const Channel& item)
{
    return item.contentType() == ContentType::series || SeriesGroupingUtil::shouldShowInSeriesTab(item);
}

}  // namespace

ChannelProvider::ChannelProvider(LocalStorage& storage, QObject* parent)
    : ChannelProvider(storage, ChannelProviderServices{}, parent)
{}

ChannelProvider::ChannelProvider(LocalStorage& storage, ChannelProviderServices services, QObject* parent)
    : ChannelProvider(storage, std::move(services), ChunkedLoadingOptions{}, parent)
{}

// The other constructors end here. Services the caller left empty get their defaults before the
// library and the loader are built, because both are constructed from m_services.
ChannelProvider::ChannelProvider(LocalStorage& storage, ChannelProviderServices services,
                                 ChunkedLoadingOptions chunked, QObject* parent)
    : QObject(parent),
      m_storage(storage),
      m_services(std::move(services))
{
    // The clock and the memory cache are held by plain pointer and not owned, so whatever a caller
    // supplies has to outlive this object.
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    if (!m_services.repository)
        m_services.repository = std::make_shared<ChannelRepositoryImpl>(M3UParserService{}, storage);
    if (!m_services.xtreamApi)
        m_services.xtreamApi = std::make_shared<XtreamApiService>();
    if (!m_services.memoryCache)
        m_services.memoryCache = &AppMemoryCache::channels();
    if (!m_services.seriesFilter)
        m_services.seriesFilter = isSeriesListItem;

    m_library = std::make_unique<UserLibrary>(storage, m_services);
    // The loader takes a reference to the library, so the library has to exist first.
    m_loader = std::make_unique<CatalogueLoader>(storage, m_services, std::move(chunked), *m_library);
    // The library and the movies list get an index at once. pageSource() and allMovies()
    // dereference m_moviesIndex without a null check, so it must be set from construction on.
    m_library->setCatalogue(m_loader->index());
    m_moviesIndex = m_loader->index();
    // The loader's news become this model's: its state is read through, pages follow it.
    connect(m_loader.get(), &CatalogueLoader::changed, this, &ChannelProvider::changed);
    connect(m_loader.get(), &CatalogueLoader::progressed, this, &ChannelProvider::throttledNotifyListeners);
    // The library works with the index it was last given, so it is handed the new one each time
    // the catalogue is replaced.
    connect(m_loader.get(), &CatalogueLoader::catalogueReplaced, this,
            [this] { m_library->setCatalogue(m_loader->index()); });
    connect(m_loader.get(), &CatalogueLoader::catalogueGrew, this, &ChannelProvider::refreshPagesQuietly);
    connect(m_loader.get(), &CatalogueLoader::listReplaced, this,
            [this](ContentType list) { initializePagination(listOf(list)); });
    connect(m_loader.get(), &CatalogueLoader::notice, this, &ChannelProvider::notice);

    m_notifyTimer.setSingleShot(true);
    m_notifyTimer.setInterval(m_services.notifyThrottle);
    // The trailing notification also records its time, so the next throttled call measures its
    // interval from here and not from the start of the burst.
    connect(&m_notifyTimer, &QTimer::timeout, this, [this] {
        m_lastNotifyTime = m_services.clock->now();
        emit changed();
    });
}

// Members are destroyed in reverse order of declaration, which would take the paged lists and the
// timer before the loader. The explicit reset turns that round.
ChannelProvider::~ChannelProvider()
{
    m_notifyTimer.stop();
    // The loader goes first, while the lists its signals reach are still whole.
    m_loader.reset();
}

// ---------------------------------------------------------------------------------------------
// Notification and small state

void ChannelProvider::throttledNotifyListeners()
{
    // With a 300 ms throttle, calls at 0, 100 and 200 ms notify at 0 and, through the timer, at
    // 500 ms. In a steady burst the timer is pushed back again and again, but this test still lets
    // a call through once 300 ms have passed since the last throttled notification.
    const Clock::TimePoint now = m_services.clock->now();
    if (!m_lastNotifyTime || now - *m_lastNotifyTime >= m_services.notifyThrottle) {
        m_lastNotifyTime = now;
        emit changed();
        return;
    }
    m_notifyTimer.start();  // a pending trailing notification moves to the end of the burst
}

QString ChannelProvider::hashPlaylistUrl(const QString& playlistUrl)
{
    return playlistUrlHash(playlistUrl);
}

void ChannelProvider::clearChannels()
{
    m_loader->clear();
    // The movies list has its own index pointer, so it is moved to the loader's index after the
    // clear. Otherwise allMovies() would go on answering from the earlier catalogue.
    m_moviesIndex = m_loader->index();
    m_live.model.setItems({});
    m_movies.model.setItems({});
    m_series.model.setItems({});
    emit changed();
}

QCoro::Task<std::optional<UserAccount>> ChannelProvider::getCachedUserAccount()
{
    // Taken before the account is read, so the age of the kept row counts from the start of the
    // request and includes the time the read took.
    const Clock::TimePoint now = m_services.clock->now();
    // A lambda because the user is asked for twice, before and after the wait. Without an account
    // service there is no user.
    const auto signedInUser = [this] {
        return m_services.accounts ? m_services.accounts->signedInUserId() : std::nullopt;
    };
    const std::optional<QString> userId = signedInUser();
    // A hit needs a stored account, the same user and an age under ten whole minutes: 9 min 59 s
    // floors to 9 and hits, 10 min 0 s misses. Since the account itself must be set, a stored
    // empty answer is read again on the next call.
    if (m_cachedUserAccount && m_userAccountFetchedAt && m_userAccountOwner == userId &&
        std::chrono::floor<std::chrono::minutes>(now - *m_userAccountFetchedAt) < kAccountCacheLifetime) {
        std::optional<UserAccount> cached = m_cachedUserAccount;
        co_return cached;
    }
    std::optional<UserAccount> account;
    if (m_services.accounts) {
        // The counter catches what the user id alone would miss: the same user signing out and in
        // again during the read leaves the id equal, but forgetUserAccount() has moved the
        // generation on.
        const quint64 generation = m_userAccountGeneration;
        QPointer<ChannelProvider> self(this);
        account = co_await m_services.accounts->getCurrentUserAccount();
        // If the provider is gone, the account is still answered, but no member may be touched to
        // store it.
        if (!self)
            co_return account;
        // The user signed out (or another signed in) while the row was read: it is nobody's now.
        if (generation != m_userAccountGeneration || signedInUser() != userId)
            co_return std::nullopt;
    }
    m_cachedUserAccount = account;
    m_userAccountFetchedAt = now;
    m_userAccountOwner = userId;
    co_return account;
}

void ChannelProvider::forgetUserLists()
{
    m_library->forgetLists();
    emit changed();
}

void ChannelProvider::forgetUserAccount()
{
    m_cachedUserAccount.reset();
    m_userAccountFetchedAt.reset();
    m_userAccountOwner.reset();
    // Makes a read already under way drop its row instead of storing it after the reset.
    ++m_userAccountGeneration;
}

// ---------------------------------------------------------------------------------------------
// Paginated lists

ChannelProvider::PagedList& ChannelProvider::paged(ListKind kind)
{
    switch (kind) {
    case ListKind::live:
        return m_live;
    case ListKind::movies:
        return m_movies;
    case ListKind::series:
        break;
    }
    return m_series;
}

// The position list belongs to the index beside it. Callers keep the whole pair while they use the
// pointer, because the shared pointer keeps the index alive even if the loader replaces it
// meanwhile.
std::pair<std::shared_ptr<const CatalogueIndex>, const std::vector<int>*>
ChannelProvider::pageSource(ListKind kind) const
{
    const std::shared_ptr<const CatalogueIndex>& current = m_loader->index();
    switch (kind) {
    case ListKind::live:
        return {current, &current->live()};
    case ListKind::movies:
        return {m_moviesIndex, &m_moviesIndex->movies()};
    case ListKind::series:
        break;
    }
    return {current, &current->series()};
}

void ChannelProvider::initializePagination(ListKind kind, bool notify)
{
    // Moved on before pageSource() is called, which reads the movies from this index. Done later,
    // the first page would come from the previous catalogue.
    if (kind == ListKind::movies)
        m_moviesIndex = m_loader->index();
    PagedList& list = paged(kind);
    const auto [index, positions] = pageSource(kind);
    list.page = 0;
    list.model.setItems(index->slice(*positions, 0, kPageSize));
    // Exactly 200 positions fill the first page and leave nothing more; 201 leave one for the
    // next.
    list.hasMore = positions->size() > std::size_t(kPageSize);
    if (notify)
        emit changed();
}

void ChannelProvider::refreshPagesQuietly()
{
    for (const ListKind kind : {ListKind::live, ListKind::movies, ListKind::series}) {
        PagedList& list = paged(kind);
        // Page 0 means that nothing beyond the first page is shown, so the rows can be replaced
        // without losing a place further down.
        if (list.page == 0) {
            initializePagination(kind, false);
            continue;
        }
        // The rows stay, but the next movies page is cut from the grown index. It continues right
        // after the shown rows only as long as growth leaves earlier positions where they were.
        if (kind == ListKind::movies)
            m_moviesIndex = m_loader->index();
        const auto [index, positions] = pageSource(kind);
        // Pages count from 0, so page 1 means 400 positions have been paged through, and a 401st
        // makes more available.
        list.hasMore = qsizetype(positions->size()) > qsizetype(list.page + 1) * kPageSize;
    }
}

void ChannelProvider::loadMore(ListKind kind)
{
    PagedList& list = paged(kind);
    // The flag is set before changed() goes out, so a listener that asks for more from within that
    // signal returns here instead of adding a second page.
    if (list.loadingMore || !list.hasMore)
        return;
    list.loadingMore = true;
    emit changed();
    const auto [index, positions] = pageSource(kind);
    // The page moves on before the offset is computed. With 450 positions, page 1 appends 200 to
    // 399 and leaves more, since 400 < 450; page 2 appends 400 to 449 and ends the list, since 600
    // is past the total.
    list.page += 1;
    const qsizetype offset = qsizetype(list.page) * kPageSize;
    const qsizetype total = qsizetype(positions->size());
    if (offset < total) {
        list.model.append(index->slice(*positions, offset, kPageSize));
        list.hasMore = offset + kPageSize < total;
    } else {
        // Reached when hasMore was still true from its initial value or a reset although the
        // positions fit on the first page. The page number has moved on, but no rows are added.
        list.hasMore = false;
    }
    list.loadingMore = false;
    emit changed();
}

void ChannelProvider::initializeLiveTVPagination()
{
    initializePagination(ListKind::live);
}

void ChannelProvider::initializeMoviesPagination()
{
    initializePagination(ListKind::movies);
}

void ChannelProvider::initializeSeriesPagination()
{
    initializePagination(ListKind::series);
}

void ChannelProvider::loadMoreLiveTV()
{
    loadMore(ListKind::live);
}

void ChannelProvider::loadMoreMovies()
{
    loadMore(ListKind::movies);
}

void ChannelProvider::loadMoreSeries()
{
    loadMore(ListKind::series);
}

void ChannelProvider::resetPagination()
{
    // Touches only the shown rows and the page state; the loader's catalogue stays as it is, so
    // live and series can be filled again from its current index.
    for (PagedList* list : {&m_live, &m_movies, &m_series}) {
        list->model.setItems({});
        list->page = 0;
        list->hasMore = true;
        list->loadingMore = false;
    }
    // An empty index rather than a null pointer, so that allMovies() and pageSource() keep working
    // and answer no movies until the next initialisation.
    m_moviesIndex = std::make_shared<CatalogueIndex>(QList<Channel>(), m_services.seriesFilter);
}

QList<Channel> ChannelProvider::allMovies() const
{
    // Reads the index the movies list pages through, not the loader's current one, so the answer
    // agrees with the pages shown.
    return m_moviesIndex->slice(m_moviesIndex->movies(), 0, m_moviesIndex->size());
}

// ---------------------------------------------------------------------------------------------
// Browse queries

QList<Channel> ChannelProvider::getChannelsByCountry(const QString& countryCode) const
{
    return index().byCountry(countryCode, kCountryLimit);
}

QList<Channel> ChannelProvider::getChannelsByCountryAndType(const QString& countryCode, const QString& type,
                                                            int limit) const
{
    return index().byCountryAndType(countryCode, type, limit);
}

int ChannelProvider::getChannelCountByCountry(const QString& countryCode) const
{
    // Asked for without kCountryLimit, so the count may be larger than the list
    // getChannelsByCountry() answers, which is capped at 500.
    return int(index().countByCountry(countryCode));
}

QStringList ChannelProvider::getAvailableCountries() const
{
    return index().countries();
}

QList<Channel> ChannelProvider::getTrendingChannels() const
{
    return index().trending();
}

QList<Category> ChannelProvider::getCategories(ContentType list) const
{
    return index().categories(list);
}

QList<Channel> ChannelProvider::getChannelsByCategory(ContentType list, const QString& group, int offset,
                                                      int limit) const
{
    return index().byCategory(list, group, offset, limit);
}

QList<Channel> ChannelProvider::getContinueWatchingChannels() const
{
    QList<Channel> items;
    QSet<QString> taken;
    // Follows the order of the history. The limit counts items found, not entries read: with two
    // of the first 17 entries not in the catalogue and no repeats, the other 15 fill the list.
    for (const WatchHistory& entry : watchHistory()) {
        if (items.size() >= kContinueWatchingLimit)
            break;
        if (taken.contains(entry.channelId()))
            continue;
        if (const auto item = index().find(entry.channelId())) {
            items.append(*item);
            taken.insert(entry.channelId());
        }
    }
    return items;
}

ChannelProvider::ListKind ChannelProvider::listOf(ContentType list)
{
    switch (list) {
    case ContentType::live:
        return ListKind::live;
    case ContentType::vod:
        return ListKind::movies;
    case ContentType::series:
        break;
    }
    return ListKind::series;
}

// ---------------------------------------------------------------------------------------------
// Loading: the loader's roads

QCoro::Task<bool> ChannelProvider::loadFromCacheOnly(std::optional<QString> playlistUrl, QString userId)
{
    // Stays unset when no address is given, which is different from the hash of an empty address.
    std::optional<QString> hash;
    if (playlistUrl)
        hash = playlistUrlHash(*playlistUrl);
    return m_loader->loadFromCacheOnly(std::move(hash), std::move(userId));
}

QCoro::Task<bool> ChannelProvider::loadFromCacheOnly(const UserCredentials& credentials, QString userId)
{
    std::optional<QString> hash = playlistIdentityHash(credentials);
    return m_loader->loadFromCacheOnly(std::move(hash), std::move(userId));
}

QCoro::Task<> ChannelProvider::smartLoadUserContent(bool forceRefresh)
{
    // Hands the loader's task straight back without being a coroutine itself, so nothing here runs
    // after the load and no lifetime check is needed.
    return m_loader->smartLoadUserContent(forceRefresh);
}

QCoro::Task<bool> ChannelProvider::refreshPlaylist()
{
    return m_loader->refreshPlaylist();
}

QCoro::Task<void> ChannelProvider::loadChannelsChunked(QString userId, QString playlistUrl)
{
    return m_loader->loadChannelsChunked(std::move(userId), std::move(playlistUrl));
}

QCoro::Task<void> ChannelProvider::loadChannelsFromUserCredentials()
{
    return m_loader->loadChannelsFromUserCredentials();
}

QCoro::Task<bool> ChannelProvider::pullToRefresh()
{
    QPointer<ChannelProvider> self(this);
    QString failure;
    try {
        std::optional<UserAccount> account;
        if (m_services.accounts)
            account = co_await m_services.accounts->getCurrentUserAccount();
        if (!self || !account)
            co_return false;
        // Awaited before the pages are emptied: if clearing the store raises, the catch below
        // reports it and the shown rows stay.
        co_await m_storage.clearChannels();
        if (!self)
            co_return false;
        // The shown pages go first: the reload fills them from the new catalogue.
        resetPagination();
        // Both conditions count: an account that has credentials but is not active gets the guest
        // catalogue.
        if (account->credentials() && account->isActive())
            co_await loadChannelsFromUserCredentials();
        else
            co_await loadGuestContentForUser();
        if (!self)
            co_return false;
        emit changed();
        co_return true;
    } catch (const std::exception& e) {
        failure = zuvelo::errorText(e);
    }
    // The exception may have come out of a wait during which the provider was destroyed, so this
    // is tested before the loader is used.
    if (!self)
        co_return false;
    qCWarning(lcCatalogue).noquote() << "❌ Refresh failed:" << failure;
    m_loader->setError(tr("Failed to refresh: ") + failure);
    emit changed();
    co_return false;
}

QCoro::Task<void> ChannelProvider::loadLastPlaylist()
{
    QPointer<ChannelProvider> self(this);
    if (m_services.accounts && m_services.accounts->signedInUserId()) {
        std::optional<UserAccount> account;
        // A failed read is only logged. The account then stays empty, both branches below are
        // passed over and the stored playlist is loaded instead.
        try {
            account = co_await m_services.accounts->getCurrentUserAccount();
        } catch (const std::exception& e) {
            qCWarning(lcCatalogue).noquote() << "⚠️ Could not read the account:" << zuvelo::errorText(e);
        }
        if (!self)
            co_return;
        if (account && account->isActive()) {
            if (account->credentials())
                co_await loadChannelsFromUserCredentials();
            else
                co_await loadGuestContentForUser();
            // The account's road is final: the stored playlist is not tried after it, whatever
            // that load delivered. No member is used after the wait, so there is no further
            // lifetime check.
            co_return;
        }
        if (account && account->isPending()) {
            co_await loadGuestContentForUser();
            co_return;
        }
    }
    // Also the road of a signed-in account that is neither active nor pending.
    co_await m_loader->loadLastStoredPlaylist();
}

QCoro::Task<void> ChannelProvider::loadPlaylist(QString playlistUrl, QString playlistId)
{
    return m_loader->loadPlaylist(std::move(playlistUrl), std::move(playlistId));
}

QCoro::Task<void> ChannelProvider::loadChannels()
{
    return m_loader->loadChannels();
}

QCoro::Task<void> ChannelProvider::loadGuestContentForUser()
{
    // A supplied guest loader takes precedence over the public content fetch. With neither, the
    // task completes normally and leaves error() as it was.
    if (m_services.loadGuestContent) {
        co_await m_services.loadGuestContent();
        co_return;
    }
    if (m_services.fetchPublicContent) {
        co_await m_loader->loadGuestContentForUser();
        co_return;
    }
    qCDebug(lcCatalogue) << "ℹ️ No guest catalogue to load";
}

// ---------------------------------------------------------------------------------------------
// Favourites and watch history: the library's lists

bool ChannelProvider::isFavorite(const QString& channelId) const
{
    return m_library->isFavorite(channelId);
}

QCoro::Task<bool> ChannelProvider::toggleFavorite(QString channelId)
{
    QPointer<ChannelProvider> self(this);
    const Result<Unit> toggled = co_await m_library->toggleFavorite(std::move(channelId));
    if (!self)
        co_return false;
    // The loader's error text is shared with loading, so a successful toggle also clears a message
    // left by an earlier failed load.
    if (toggled)
        m_loader->setError(std::nullopt);
    else
        m_loader->setError(toggled.error().message());
    emit changed();
    co_return toggled.has_value();
}

QCoro::Task<void> ChannelProvider::updateWatchPosition(QString channelId, int position, int duration,
                                                       std::optional<QString> channelGroup,
                                                       std::optional<QString> channelLogo,
                                                       QString channelName)
{
    // Emits no changed() here, unlike the history calls below, so saving a position does not by
    // itself make the screens read everything again.
    return m_library->updateWatchPosition(std::move(channelId), position, duration, std::move(channelGroup),
                                          std::move(channelLogo), std::move(channelName));
}

QCoro::Task<void> ChannelProvider::loadWatchHistory()
{
    QPointer<ChannelProvider> self(this);
    co_await m_library->loadWatchHistory();
    if (self)
        emit changed();
}

QCoro::Task<void> ChannelProvider::catchUp()
{
    QPointer<ChannelProvider> self(this);
    co_await m_library->catchUp();
    if (self)
        emit changed();
}

QCoro::Task<void> ChannelProvider::deleteWatchHistory(QString channelId)
{
    QPointer<ChannelProvider> self(this);
    // A failure is raised through this wait to the caller, so changed() goes out only after a
    // successful deletion; clearWatchHistory() works the same way.
    co_await m_library->deleteWatchHistory(std::move(channelId));
    if (self)
        emit changed();
}

QCoro::Task<void> ChannelProvider::clearWatchHistory()
{
    QPointer<ChannelProvider> self(this);
    co_await m_library->clearWatchHistory();
    if (self)
        emit changed();
}

QVariantMap ChannelProvider::seriesAt(int index) const
{
    // The index counts in the loader's series list, not in the rows of the paginated series model,
    // which are cut from the catalogue index.
    const QList<Series>& all = hierarchicalSeries();
    if (index < 0 || index >= all.size())
        return {};
    const Series& series = all.at(index);
    // A missing picture keeps its key in the map with an invalid value, which QML reads as
    // undefined.
    const auto text = [](const std::optional<QString>& value) {
        return value ? QVariant(*value) : QVariant();
    };
    // Built from the inside out, because each map takes a copy of the finished list below it. The
    // result refers to nothing in the catalogue and stays valid when that is replaced.
    QVariantList seasons;
    for (const Season& season : series.seasons()) {
        QVariantList episodes;
        for (const Episode& episode : season.episodes()) {
            episodes.append(QVariantMap{{QStringLiteral("id"), episode.id()},
                                        {QStringLiteral("title"), episode.title()},
                                        {QStringLiteral("url"), episode.url()},
                                        {QStringLiteral("seasonNumber"), episode.seasonNumber()},
                                        {QStringLiteral("episodeNumber"), episode.episodeNumber()},
                                        {QStringLiteral("thumbnail"), text(episode.thumbnail())}});
        }
        seasons.append(QVariantMap{{QStringLiteral("seasonNumber"), season.seasonNumber()},
                                   {QStringLiteral("posterUrl"), text(season.posterUrl())},
                                   {QStringLiteral("episodes"), episodes}});
    }
    return QVariantMap{{QStringLiteral("id"), series.id()},
                       {QStringLiteral("title"), series.title()},
                       {QStringLiteral("posterUrl"), text(series.posterUrl())},
                       {QStringLiteral("seasons"), seasons}};
}

}  // namespace zuvelo
