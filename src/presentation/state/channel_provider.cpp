#include "presentation/state/channel_provider.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"
#include "data/datasources/local/catalogue_cache_keys.h"
#include "data/datasources/local/local_cache_service.h"
#include "data/datasources/local/local_storage.h"
#include "data/models/watch_history_model.h"
#include "data/repositories/channel_repository.h"
#include "data/repositories/channel_repository_impl.h"
#include "data/services/common/worker_task.h"
#include "data/services/m3u/chunked_m3u_parser_service.h"
#include "data/services/xtream/catalogue_downloader.h"
#include "data/services/xtream/xtream_api_service.h"

#include <QPointer>
#include <QScopeGuard>

#include <QSet>

namespace zuvelo {

namespace {

// A load failure whose text is shown to the user as it stands.
class LoadError : public AppException {
public:
    explicit LoadError(QString message) : AppException("", std::move(message)) {}
};

bool isTypedSeries(const Channel& item)
{
    return item.contentType() == ContentType::series;
}

}  // namespace

ChannelProvider::ChannelProvider(LocalStorage& storage, QObject* parent)
    : ChannelProvider(storage, ChannelProviderServices{}, parent)
{}

ChannelProvider::ChannelProvider(LocalStorage& storage, ChannelProviderServices services, QObject* parent)
    : ChannelProvider(storage, std::move(services), ChunkedLoadingOptions{}, parent)
{}

ChannelProvider::ChannelProvider(LocalStorage& storage, ChannelProviderServices services,
                                 ChunkedLoadingOptions chunked, QObject* parent)
    : QObject(parent),
      m_storage(storage),
      m_services(std::move(services)),
      m_chunkedLoadingManager(std::make_unique<ChunkedLoadingManager>(storage, std::move(chunked)))
{
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    if (!m_services.repository)
        m_services.repository = std::make_shared<ChannelRepositoryImpl>(M3UParserService{}, storage);
    if (!m_services.xtreamApi)
        m_services.xtreamApi = std::make_shared<XtreamApiService>();
    if (!m_services.memoryCache)
        m_services.memoryCache = &AppMemoryCache::channels();
    if (!m_services.seriesFilter)
        m_services.seriesFilter = isTypedSeries;

    m_indexWorker.setMaxThreadCount(1);
    m_cache = std::make_unique<LocalCacheService>(storage);
    m_downloader = std::make_unique<CatalogueDownloader>(*m_cache, m_services.xtreamApi, *m_services.clock);
    connect(m_downloader.get(), &CatalogueDownloader::batchReady, this, &ChannelProvider::onBatchReady);
    connect(m_downloader.get(), &CatalogueDownloader::progressChanged, this,
            &ChannelProvider::onDownloadProgress);
    connect(m_downloader.get(), &CatalogueDownloader::finished, this,
            [this](const QString& userId, const DownloadProgress&, const QString& error) {
                if (!error.isEmpty()) {
                    qCDebug(lcCatalogue).noquote() << "⚠️ Catalogue download ended early:" << error;
                    return;
                }
                // The next cache start in this process shows the new catalogue, not an older one.
                if (userId == m_downloadUserId)
                    m_services.memoryCache->put(catalogueMemoryKey(userId), std::any(m_channels));
                qCDebug(lcCatalogue) << "✅ Catalogue download complete and cached";
            });

    m_index = std::make_shared<CatalogueIndex>(QList<Channel>(), m_services.seriesFilter);
    m_moviesIndex = m_index;
    m_library = std::make_unique<UserLibrary>(storage, m_services);
    m_library->setCatalogue(m_index);

    m_notifyTimer.setSingleShot(true);
    m_notifyTimer.setInterval(m_services.notifyThrottle);
    connect(&m_notifyTimer, &QTimer::timeout, this, [this] {
        m_lastNotifyTime = m_services.clock->now();
        emit changed();
    });
}

ChannelProvider::~ChannelProvider()
{
    m_notifyTimer.stop();
    // A chunked load resumed by its cancellation must find itself superseded, not a model half
    // taken down.
    ++m_chunkedRunId;
    if (m_chunkedLoad)
        std::exchange(m_chunkedLoad, nullptr)->cancel();
}

// ---------------------------------------------------------------------------------------------
// Notification and small state

void ChannelProvider::throttledNotifyListeners()
{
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

void ChannelProvider::setChannels(QList<Channel> channels)
{
    ++m_catalogueGeneration;
    m_channels = std::move(channels);
    m_index = std::make_shared<CatalogueIndex>(m_channels, m_services.seriesFilter);
    m_library->setCatalogue(m_index);
}

QCoro::Task<void> ChannelProvider::publishChannels(QList<Channel> channels)
{
    QPointer<ChannelProvider> self(this);
    const quint64 generation = ++m_catalogueGeneration;
    auto build = [channels, filter = m_services.seriesFilter] {
        return std::make_shared<const CatalogueIndex>(channels, filter);
    };
    std::shared_ptr<const CatalogueIndex> index = co_await runOnWorker(m_indexWorker, std::move(build));
    // A catalogue published meanwhile is newer: it stays.
    if (!self || generation != m_catalogueGeneration)
        co_return;
    m_channels = std::move(channels);
    m_index = std::move(index);
    m_library->setCatalogue(m_index);
}

void ChannelProvider::setError(std::optional<QString> error)
{
    m_error = std::move(error);
}

void ChannelProvider::forgetRemembered(const QString& userId)
{
    m_services.memoryCache->put(catalogueMemoryKey(userId), std::any());  // an empty value reads as a miss
}

std::optional<QString> ChannelProvider::signedInUserId() const
{
    return m_services.accounts ? m_services.accounts->signedInUserId() : std::nullopt;
}

void ChannelProvider::clearChannels()
{
    // A download still delivering (sign-out) must not bring the catalogue back; what it kept
    // stays for a later resume.
    if (!m_downloadUserId.isEmpty()) {
        m_downloader->cancel(m_downloadUserId);
        m_downloadUserId.clear();
    }
    if (!m_chunkedReleased) {
        m_chunkedReleased = true;
        m_chunkedReleaseWaiters.resumeAll();
    }
    ++m_chunkedRunId;  // a chunked load still delivering stops here
    if (m_chunkedLoad)
        std::exchange(m_chunkedLoad, nullptr)->cancel();
    setChannels({});
    m_hierarchicalSeries.clear();
    m_moviesIndex = m_index;
    m_live.model.setItems({});
    m_movies.model.setItems({});
    m_series.model.setItems({});
    m_error.reset();
    m_isLoading = false;
    m_loadingProgress = 0;
    m_loadingMessage.reset();
    emit changed();
}

QCoro::Task<std::optional<UserAccount>> ChannelProvider::getCachedUserAccount()
{
    const Clock::TimePoint now = m_services.clock->now();
    if (m_cachedUserAccount && m_userAccountFetchedAt &&
        std::chrono::floor<std::chrono::minutes>(now - *m_userAccountFetchedAt) < kAccountCacheLifetime) {
        std::optional<UserAccount> cached = m_cachedUserAccount;
        co_return cached;
    }
    std::optional<UserAccount> account;
    if (m_services.accounts) {
        QPointer<ChannelProvider> self(this);
        account = co_await m_services.accounts->getCurrentUserAccount();
        if (!self)
            co_return account;
    }
    m_cachedUserAccount = account;
    m_userAccountFetchedAt = now;
    co_return account;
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

std::pair<std::shared_ptr<const CatalogueIndex>, const std::vector<int>*>
ChannelProvider::pageSource(ListKind kind) const
{
    switch (kind) {
    case ListKind::live:
        return {m_index, &m_index->live()};
    case ListKind::movies:
        return {m_moviesIndex, &m_moviesIndex->movies()};
    case ListKind::series:
        break;
    }
    return {m_index, &m_index->series()};
}

void ChannelProvider::initializePagination(ListKind kind, bool notify)
{
    if (kind == ListKind::movies)
        m_moviesIndex = m_index;
    PagedList& list = paged(kind);
    const auto [index, positions] = pageSource(kind);
    list.page = 0;
    list.model.setItems(index->slice(*positions, 0, kPageSize));
    list.hasMore = positions->size() > std::size_t(kPageSize);
    if (notify)
        emit changed();
}

void ChannelProvider::refreshPagesQuietly()
{
    for (const ListKind kind : {ListKind::live, ListKind::movies, ListKind::series}) {
        PagedList& list = paged(kind);
        if (list.page == 0) {
            initializePagination(kind, false);
            continue;
        }
        if (kind == ListKind::movies)
            m_moviesIndex = m_index;
        const auto [index, positions] = pageSource(kind);
        list.hasMore = qsizetype(positions->size()) > qsizetype(list.page + 1) * kPageSize;
    }
}

void ChannelProvider::loadMore(ListKind kind)
{
    PagedList& list = paged(kind);
    if (list.loadingMore || !list.hasMore)
        return;
    list.loadingMore = true;
    emit changed();
    const auto [index, positions] = pageSource(kind);
    list.page += 1;
    const qsizetype offset = qsizetype(list.page) * kPageSize;
    const qsizetype total = qsizetype(positions->size());
    if (offset < total) {
        list.model.append(index->slice(*positions, offset, kPageSize));
        list.hasMore = offset + kPageSize < total;
    } else {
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
    for (PagedList* list : {&m_live, &m_movies, &m_series}) {
        list->model.setItems({});
        list->page = 0;
        list->hasMore = true;
        list->loadingMore = false;
    }
    m_moviesIndex = std::make_shared<CatalogueIndex>(QList<Channel>(), m_services.seriesFilter);
}

QList<Channel> ChannelProvider::allMovies() const
{
    return m_moviesIndex->slice(m_moviesIndex->movies(), 0, m_moviesIndex->size());
}

// ---------------------------------------------------------------------------------------------
// Browse queries

QList<Channel> ChannelProvider::getChannelsByCountry(const QString& countryCode) const
{
    return m_index->byCountry(countryCode, kCountryLimit);
}

QList<Channel> ChannelProvider::getChannelsByCountryAndType(const QString& countryCode, const QString& type,
                                                            int limit) const
{
    return m_index->byCountryAndType(countryCode, type, limit);
}

int ChannelProvider::getChannelCountByCountry(const QString& countryCode) const
{
    return int(m_index->countByCountry(countryCode));
}

QStringList ChannelProvider::getAvailableCountries() const
{
    return m_index->countries();
}

QList<Channel> ChannelProvider::getTrendingChannels() const
{
    return m_index->trending();
}

QList<Category> ChannelProvider::getCategories(ContentType list) const
{
    return m_index->categories(list);
}

QList<Channel> ChannelProvider::getChannelsByCategory(ContentType list, const QString& group, int offset,
                                                      int limit) const
{
    return m_index->byCategory(list, group, offset, limit);
}

QList<Channel> ChannelProvider::getContinueWatchingChannels() const
{
    QList<Channel> items;
    QSet<QString> taken;
    for (const WatchHistory& entry : watchHistory()) {
        if (items.size() >= kContinueWatchingLimit)
            break;
        if (taken.contains(entry.channelId()))
            continue;
        if (const auto item = m_index->find(entry.channelId())) {
            items.append(*item);
            taken.insert(entry.channelId());
        }
    }
    return items;
}

// ---------------------------------------------------------------------------------------------
// Loading

QCoro::Task<void> ChannelProvider::loadCategories()
{
    QPointer<ChannelProvider> self(this);
    const Result<QList<Channel>> answer = co_await m_services.repository->getChannels();
    if (!self)
        co_return;
    // The repository has no category source: a successful answer leaves the list empty.
    if (!answer)
        qCDebug(lcCatalogue).noquote() << "⚠️ Failed to load categories:" << answer.error().message();
}

QCoro::Task<void> ChannelProvider::afterCatalogueLoaded(bool initializePages)
{
    QPointer<ChannelProvider> self(this);
    co_await loadCategories();
    if (!self)
        co_return;
    co_await m_library->loadFavorites();
    if (!self)
        co_return;
    co_await m_library->loadWatchHistory();
    if (!self || !initializePages)
        co_return;
    initializeLiveTVPagination();
    initializeMoviesPagination();
    initializeSeriesPagination();
}

QCoro::Task<bool> ChannelProvider::loadFromCacheOnly(std::optional<QString> playlistUrl, QString userId)
{
    QPointer<ChannelProvider> self(this);
    try {
        if (playlistUrl) {
            const std::optional<CacheMetadata> metadata = co_await m_cache->getCacheMetadata(userId);
            if (!self)
                co_return false;
            if (metadata && metadata->playlistUrlHash() != hashPlaylistUrl(*playlistUrl)) {
                qCDebug(lcCatalogue) << "🔄 The cached catalogue belongs to another playlist: cleared";
                forgetRemembered(userId);
                co_await m_cache->clearCache(userId);
                co_return false;
            }
        }

        const std::optional<std::any> remembered = m_services.memoryCache->get(catalogueMemoryKey(userId));
        const auto* rememberedList = remembered ? std::any_cast<QList<Channel>>(&*remembered) : nullptr;
        if (rememberedList && !rememberedList->isEmpty()) {
            co_await publishChannels(*rememberedList);
            if (!self)
                co_return false;
            if (playlistUrl)
                m_loadedPlaylistHash = hashPlaylistUrl(*playlistUrl);
            // The pages follow the catalogue here too, so a list never shows another catalogue.
            co_await afterCatalogueLoaded(true);
            if (!self)
                co_return false;
            m_isLoading = false;
            m_error.reset();
            emit changed();
            co_return true;
        }

        co_await m_cache->initialize();
        if (!self)
            co_return false;
        QList<Channel> items = co_await m_cache->getChannels(userId);
        if (!self || items.isEmpty())
            co_return false;
        QList<Series> series = co_await m_cache->getSeries(userId);
        if (!self)
            co_return false;
        m_services.memoryCache->put(catalogueMemoryKey(userId), std::any(items));
        co_await publishChannels(items);
        if (!self)
            co_return false;
        m_hierarchicalSeries = std::move(series);
        if (playlistUrl)
            m_loadedPlaylistHash = hashPlaylistUrl(*playlistUrl);
        co_await afterCatalogueLoaded(true);
        if (!self)
            co_return false;
        m_isLoading = false;
        m_error.reset();
        emit changed();
        qCDebug(lcCatalogue) << "✅ Catalogue shown from the disk cache:" << m_channels.size() << "items";
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Failed to load from cache:" << zuvelo::errorText(e);
    }
    co_return false;
}

QCoro::Task<> ChannelProvider::smartLoadUserContent(bool forceRefresh)
{
    QPointer<ChannelProvider> self(this);
    if (m_smartLoadRunning) {
        // Joined: the running load's outcome is this call's outcome.
        co_await m_smartLoadJoiners.wait();
        co_return;
    }
    if (!forceRefresh && !m_channels.isEmpty() && !m_isLoading && !m_error)
        co_return;
    m_smartLoadRunning = true;
    co_await runSmartLoad(forceRefresh);
    if (!self)
        co_return;
    m_smartLoadRunning = false;
    m_smartLoadJoiners.resumeAll();
}

QCoro::Task<void> ChannelProvider::runSmartLoad(bool forceRefresh)
{
    QPointer<ChannelProvider> self(this);
    if (forceRefresh) {
        setChannels({});
        m_hierarchicalSeries.clear();
    }
    m_isLoading = true;
    m_loadingProgress = 0;
    m_loadingMessage = QStringLiteral("Checking for content...");
    m_error.reset();
    emit changed();

    QString failure;
    try {
        std::optional<UserAccount> account;
        if (m_services.accounts)
            account = co_await m_services.accounts->getCurrentUserAccount();
        if (!self)
            co_return;
        if (!account) {
            m_isLoading = false;
            m_error = QStringLiteral("No account found");
            emit changed();
            co_return;
        }
        if (account->credentials() && account->isActive()) {
            co_await initializeContentWithLocalCache(account->id(), *account->credentials());
        } else {
            // The guest catalogue is loaded by its own road; nothing of this account is shown.
            qCDebug(lcCatalogue) << "👤 Account without an active playlist: no personal catalogue";
            m_isLoading = false;
            m_loadingMessage.reset();
            emit changed();
        }
        co_return;
    } catch (const std::exception& e) {
        failure = zuvelo::errorText(e);
    }
    if (!self)
        co_return;
    qCWarning(lcCatalogue).noquote() << "❌ Smart load failed:" << failure;
    m_error = QStringLiteral("Failed to load content: ") + failure;
    m_isLoading = false;
    emit changed();
}

QCoro::Task<void> ChannelProvider::initializeContentWithLocalCache(QString userId,
                                                                   UserCredentials credentials)
{
    QPointer<ChannelProvider> self(this);
    bool cacheFailed = false;
    try {
        co_await m_cache->initialize();
        if (!self)
            co_return;
        QList<Channel> items = co_await m_cache->getChannels(userId);
        if (!self)
            co_return;
        QList<Series> series = co_await m_cache->getSeries(userId);
        if (!self)
            co_return;
        const std::optional<CacheMetadata> metadata = co_await m_cache->getCacheMetadata(userId);
        if (!self)
            co_return;

        const QString hash = hashPlaylistUrl(credentials.m3uUrl().value_or(QString()));
        const bool urlChanged = !metadata || metadata->playlistUrlHash() != hash;
        if (!items.isEmpty() && !urlChanged && !metadata->isStale(*m_services.clock)) {
            bool migrated = false;
            bool showable = false;
            for (Channel& item : items) {
                if (!item.contentType()) {
                    item = item.copyWith(inferredContentType(item));
                    migrated = true;
                }
                const auto type = item.contentType();
                showable = showable || type == ContentType::live || type == ContentType::vod;
            }
            if (migrated) {
                co_await m_cache->saveChannels(items, userId);
                if (!self)
                    co_return;
            }
            if (showable) {
                co_await publishChannels(std::move(items));
                if (!self)
                    co_return;
                m_hierarchicalSeries = std::move(series);
                m_loadedPlaylistHash = hash;
                m_isLoading = false;
                m_loadingMessage.reset();
                m_error.reset();
                co_await afterCatalogueLoaded(true);
                if (!self)
                    co_return;
                emit changed();
                startBackgroundSync();
                qCDebug(lcCatalogue) << "✅ Catalogue shown from the disk cache:" << m_channels.size()
                                     << "items";
                co_return;
            }
            qCDebug(lcCatalogue)
                << "⚠️ The cached catalogue has no live channel or movie: downloading again";
        } else if (metadata && metadata->playlistUrlHash() != hash) {
            // Only a cache of another playlist is dropped: a missing record may sit beside an
            // unfinished download of this playlist, which the download resumes.
            qCDebug(lcCatalogue) << "🔄 The playlist changed: the cached catalogue is cleared";
            forgetRemembered(userId);
            co_await m_cache->clearCache(userId);
            if (!self)
                co_return;
        }
        co_await downloadAndCachePlaylist(userId, credentials);
        co_return;
    } catch (const std::exception& e) {
        qCDebug(lcCatalogue).noquote()
            << "⚠️ Loading through the cache failed, downloading again:" << zuvelo::errorText(e);
        cacheFailed = true;
    }
    if (self && cacheFailed)
        co_await downloadAndCachePlaylist(userId, credentials);  // its failure reaches the caller
}

QCoro::Task<void> ChannelProvider::downloadAndCachePlaylist(QString userId, UserCredentials credentials)
{
    QPointer<ChannelProvider> self(this);
    m_isLoading = true;
    m_loadingMessage = QStringLiteral("Connecting to server...");
    m_loadingProgress = 0;
    emit changed();

    QString failure;
    try {
        // A playlist URL decides the account; the stored codes serve only when there is none.
        const std::optional<XtreamCodes> codes =
            credentials.hasM3u() ? XtreamApiService::convertM3uUrlToXtream(*credentials.m3uUrl())
                                 : credentials.xtreamCodes();
        if (credentials.hasM3u() && (!codes || isPlainPlaylistFile(*credentials.m3uUrl()))) {
            // A plain playlist address: no player API to download from, so it is parsed.
            co_await loadM3uPlaylist(userId, *credentials.m3uUrl());
            co_return;
        }
        if (!codes)
            throw LoadError(QStringLiteral("No valid credentials found"));
        const QString hash = hashPlaylistUrl(credentials.m3uUrl().value_or(QString()));
        m_downloadUserId = userId;
        const Result<QList<Channel>> delivered = co_await m_downloader->download(userId, hash, *codes);
        if (!self)
            co_return;
        if (!delivered)
            throw LoadError(delivered.error().message());
        m_loadedPlaylistHash = hash;
        if (delivered->size() != m_channels.size())
            setChannels(*delivered);
        m_isLoading = false;
        m_loadingMessage.reset();
        m_error.reset();
        co_await afterCatalogueLoaded(false);
        if (!self)
            co_return;
        emit changed();
        startBackgroundSync();
        co_return;
    } catch (const std::exception& e) {
        failure = zuvelo::errorText(e);
    }
    if (!self)
        co_return;
    m_isLoading = false;
    m_loadingMessage.reset();
    if (m_channels.isEmpty() && m_hierarchicalSeries.isEmpty()) {
        m_error = QStringLiteral("Failed to download content: ") + failure;
        emit changed();
        throw LoadError(failure);
    }
    // Some content arrived: it stays on screen.
    qCWarning(lcCatalogue).noquote() << "⚠️ Download failed after the first content:" << failure;
    m_error.reset();
    emit changed();
}

void ChannelProvider::onBatchReady(const QString& userId, ContentType kind, const QList<Channel>& batch,
                                   const QList<Channel>& all)
{
    if (userId != m_downloadUserId)
        return;
    setChannels(all);
    if (kind == ContentType::series)
        m_hierarchicalSeries = CatalogueDownloader::seriesFromItems(batch);  // one series batch per download
    m_isLoading = false;
    m_error.reset();
    switch (kind) {
    case ContentType::live:
        initializeLiveTVPagination();
        break;
    case ContentType::vod:
        initializeMoviesPagination();
        break;
    case ContentType::series:
        initializeSeriesPagination();
        break;
    }
    emit changed();
}

void ChannelProvider::onDownloadProgress(const QString& userId, const QString& message, double fraction)
{
    if (userId != m_downloadUserId)
        return;
    m_loadingMessage = message;
    m_loadingProgress = fraction;
    throttledNotifyListeners();
}

// ---------------------------------------------------------------------------------------------
// Chunked M3U road

QCoro::Task<void> ChannelProvider::loadChannelsChunked(QString userId, QString playlistUrl)
{
    QPointer<ChannelProvider> self(this);
    const quint64 run = ++m_chunkedRunId;
    if (m_chunkedLoad)
        std::exchange(m_chunkedLoad, nullptr)->cancel();
    if (!m_chunkedReleased)
        m_chunkedReleaseWaiters.resumeAll();  // a caller of the superseded load goes on
    m_chunkedReleased = false;
    const auto release = [this, run] {
        if (run == m_chunkedRunId && !m_chunkedReleased) {
            m_chunkedReleased = true;
            m_chunkedReleaseWaiters.resumeAll();
        }
    };
    m_isLoading = true;
    m_error.reset();
    emit changed();

    std::optional<QList<Channel>> delivered;
    auto onChunk = [&delivered](const QList<Channel>& items) { delivered = items; };
    auto onStatus = [this, self, run](const QString& text) {
        if (!self || run != m_chunkedRunId)
            return;
        m_loadingMessage = text;
        throttledNotifyListeners();
    };
    std::unique_ptr<ChunkedLoad> load =
        m_chunkedLoadingManager->smartLoadPlaylist(playlistUrl, onChunk, onStatus, userId);
    m_chunkedLoad = load.get();
    // However the load ends, the provider no longer points at it.
    const auto forget = qScopeGuard([this, self, raw = load.get()] {
        if (self && m_chunkedLoad == raw)
            m_chunkedLoad = nullptr;
    });

    bool first = true;
    std::optional<QString> failure;
    try {
        while (true) {
            std::optional<ChunkedLoadResult> step = co_await load->next();
            if (!self || run != m_chunkedRunId) {
                // Cleared or superseded: the parse stops with the load.
                qCDebug(lcCatalogue) << "⏹️ Chunked load stopped";
                co_return;
            }
            if (delivered) {
                QList<Channel> items = std::move(*delivered);
                delivered.reset();
                co_await publishChannels(items);  // the index of a large list is built off the UI thread
                if (!self || run != m_chunkedRunId)
                    co_return;
                if (first) {
                    first = false;
                    m_isLoading = false;
                }
                refreshPagesQuietly();
                throttledNotifyListeners();
                release();
            }
            if (!step)
                break;
            const double percent =
                step->totalCount < 1 ? 0.0 : double(step->processedCount) * 100.0 / double(step->totalCount);
            qCDebug(lcCatalogue).noquote()
                << "📊 Chunked load:" << QString::number(percent, 'f', 1) + QLatin1Char('%')
                << m_channels.size() << "items";
            if (step->isComplete) {
                co_await cacheChunkedCatalogue(userId, playlistUrl, m_channels);
                if (!self || run != m_chunkedRunId)
                    co_return;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Chunked load failed:" << zuvelo::errorText(e);
        failure = QStringLiteral(
            "Failed to load content from M3U playlist. Please check your internet connection and try again.");
    }
    if (!self || run != m_chunkedRunId)
        co_return;
    if (!failure) {
        co_await afterCatalogueLoaded(false);
        if (!self || run != m_chunkedRunId)
            co_return;
    }
    m_error = failure;  // items already delivered stay
    m_isLoading = false;
    emit changed();
    release();
}

QCoro::Task<void> ChannelProvider::loadChannelsFromUserCredentials()
{
    QPointer<ChannelProvider> self(this);
    m_isLoading = true;
    m_loadingProgress = 0;
    m_loadingMessage = QStringLiteral("Loading your channels...");
    m_error.reset();
    emit changed();

    std::optional<UserAccount> account;
    QString failure;
    try {
        if (m_services.accounts)
            account = co_await m_services.accounts->getCurrentUserAccount();
    } catch (const std::exception& e) {
        failure = zuvelo::errorText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty() || !account || !account->credentials()) {
        m_error = failure.isEmpty()
                      ? QStringLiteral("No credentials found. Please wait for account activation.")
                      : QStringLiteral("Failed to load channels: ") + failure;
        m_isLoading = false;
        emit changed();
        co_return;
    }
    m_loadingMessage = QStringLiteral("Checking for premium content...");
    m_loadingProgress = 0.1;
    emit changed();

    const UserCredentials& credentials = *account->credentials();
    if (credentials.hasM3u()) {
        const QString userId = account->id();  // named: GCC 12 mishandles temporary coroutine arguments
        const QString playlistUrl = *credentials.m3uUrl();
        co_await loadChannelsChunked(userId, playlistUrl);
        co_return;
    }
    m_error = QStringLiteral("Content not ready yet. Please contact support.");
    m_isLoading = false;
    m_loadingProgress = 0;
    m_loadingMessage.reset();
    emit changed();
}

QCoro::Task<void> ChannelProvider::loadM3uPlaylist(QString userId, QString playlistUrl)
{
    QPointer<ChannelProvider> self(this);
    QCoro::Task<void> running = loadChannelsChunked(std::move(userId), std::move(playlistUrl));
    Q_UNUSED(running);  // runs on by itself after the first chunk
    if (!m_chunkedReleased)
        co_await m_chunkedReleaseWaiters.wait();
}

QCoro::Task<void> ChannelProvider::cacheChunkedCatalogue(QString userId, QString playlistUrl,
                                                         QList<Channel> items)
{
    QPointer<ChannelProvider> self(this);
    const QString hash = hashPlaylistUrl(playlistUrl);
    DownloadProgress::Fields progress;
    for (const Channel& item : items) {
        if (item.contentType() == ContentType::vod)
            ++progress.downloadedVod;
        else
            ++progress.downloadedLive;
    }
    progress.expectedLive = progress.downloadedLive;
    progress.expectedVod = progress.downloadedVod;
    progress.status = DownloadStatus::complete;
    progress.lastUpdated = localNow(*m_services.clock);
    PendingDownload complete{CacheMetadata(hash, progress.lastUpdated,
                                           QLatin1StringView(CacheMetadata::kVersion),
                                           DownloadProgress(progress)),
                             items,
                             {}};
    try {
        // One transaction: a complete catalogue replaces the cached one, or nothing changes.
        co_await m_cache->commitDownload(userId, std::move(complete));
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "⚠️ Could not cache the parsed playlist:" << zuvelo::errorText(e);
        co_return;
    }
    if (!self)
        co_return;
    m_loadedPlaylistHash = hash;
    m_services.memoryCache->put(catalogueMemoryKey(userId), std::any(items));
    qCDebug(lcCatalogue) << "✅ Parsed playlist cached:" << items.size() << "items";
}

void ChannelProvider::startBackgroundSync()
{
    if (m_isBackgroundSyncing)
        return;
    m_isBackgroundSyncing = true;
    qCDebug(lcCatalogue) << "🔄 Background sync:" << m_channels.size() << "items,"
                         << m_hierarchicalSeries.size() << "series";
    m_isBackgroundSyncing = false;
}

QCoro::Task<bool> ChannelProvider::refreshPlaylist()
{
    QPointer<ChannelProvider> self(this);
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        co_return false;
    QString failure;
    try {
        const std::optional<UserAccount> account = co_await m_services.accounts->getCurrentUserAccount();
        if (!self)
            co_return false;
        if (!account)
            co_return false;
        std::optional<QString> shownHash = m_loadedPlaylistHash;
        if (!shownHash) {
            const std::optional<CacheMetadata> metadata = co_await m_cache->getCacheMetadata(account->id());
            if (!self)
                co_return false;
            if (metadata)
                shownHash = metadata->playlistUrlHash();
        }
        const auto& credentials = account->credentials();
        const QString currentHash =
            hashPlaylistUrl(credentials ? credentials->m3uUrl().value_or(QString()) : QString());
        if (!shownHash || *shownHash == currentHash)
            co_return true;
        qCDebug(lcCatalogue) << "🔄 The account's playlist changed: reloading";
        forgetRemembered(account->id());
        co_await m_cache->clearCache(account->id());
        if (!self)
            co_return false;
        m_loadedPlaylistHash.reset();
        co_await smartLoadUserContent(true);
        if (!self)
            co_return false;
        co_return !m_error.has_value();
    } catch (const std::exception& e) {
        failure = zuvelo::errorText(e);
    }
    if (!self)
        co_return false;
    qCWarning(lcCatalogue).noquote() << "❌ Refresh failed:" << failure;
    m_error = QStringLiteral("Failed to refresh playlist: ") + failure;
    emit changed();
    co_return false;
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
    if (toggled)
        m_error.reset();
    else
        m_error = toggled.error().message();
    emit changed();
    co_return toggled.has_value();
}

QCoro::Task<void> ChannelProvider::updateWatchPosition(QString channelId, int position, int duration,
                                                       std::optional<QString> channelGroup,
                                                       std::optional<QString> channelLogo,
                                                       QString channelName)
{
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

QCoro::Task<void> ChannelProvider::deleteWatchHistory(QString channelId)
{
    QPointer<ChannelProvider> self(this);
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

}  // namespace zuvelo
