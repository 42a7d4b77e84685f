#include "presentation/state/catalogue_loader.h"

#include "domain/grouping/series_grouping_util.h"
#include "domain/search/local_search_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/thread_handover.h"
#include "data/datasources/local/catalogue_cache_keys.h"
#include "data/datasources/local/local_cache_service.h"
#include "data/datasources/local/local_storage.h"
#include "data/models/playlist_model.h"
#include "data/models/series_model.h"
#include "data/repositories/channel_repository.h"
#include "data/services/common/worker_task.h"
#include "data/services/xtream/catalogue_downloader.h"
#include "data/services/xtream/xtream_api_service.h"
#include "presentation/state/user_library.h"
#include "services/credential_sync_service.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace zuvelo {

namespace {

// A load failure whose text is shown to the user as it stands.
class LoadError : public AppException {
public:
    explicit LoadError(QString message) : AppException("", std::move(message)) {}
};

}  // namespace

CatalogueLoader::CatalogueLoader(LocalStorage& storage, const ChannelProviderServices& services,
                                 ChunkedLoadingOptions chunked, UserLibrary& library, QObject* parent)
    : QObject(parent),
      m_storage(storage),
      m_library(library),
      m_services(services),
      m_hostedCatalogue(chunked.hosted),
      m_chunkedLoadingManager(std::make_unique<ChunkedLoadingManager>(storage, std::move(chunked)))
{
    m_indexWorker.setMaxThreadCount(1);
    m_searchWorker.setMaxThreadCount(1);
    m_cache = std::make_unique<LocalCacheService>(storage);
    m_downloader = std::make_unique<CatalogueDownloader>(*m_cache, m_services.xtreamApi, *m_services.clock);
    connect(m_downloader.get(), &CatalogueDownloader::batchReady, this, &CatalogueLoader::onBatchReady);
    connect(m_downloader.get(), &CatalogueDownloader::progressChanged, this,
            &CatalogueLoader::onDownloadProgress);
    connect(
        m_downloader.get(), &CatalogueDownloader::finished, this,
        [this](const QString& userId, const DownloadProgress& progress, const QString& error, bool whole) {
            if (!m_refreshUserId.isEmpty() && userId == m_refreshUserId) {
                onRefreshFinished(userId, error, whole);
                return;
            }
            if (!error.isEmpty() && whole) {
                // Everything arrived and is shown; the device could not keep it (a full disk).
                qCWarning(lcCatalogue).noquote()
                    << "⚠️ The downloaded catalogue could not be stored:" << error;
                if (userId == m_downloadUserId)
                    notSaved();
                return;
            }
            if (!error.isEmpty()) {
                qCDebug(lcCatalogue).noquote() << "⚠️ Catalogue download ended early:" << error;
                // Some kinds are shown and others missing: without a word the user would take
                // the catalogue for whole. It was kept as unfinished, so the next start
                // fetches what is missing. With nothing shown, the load's error says it.
                const bool shownSome = progress.downloadedLive() > 0 || progress.downloadedVod() > 0 ||
                                       progress.downloadedSeries() > 0;
                if (error != QLatin1String("cancelled") && userId == m_downloadUserId && shownSome)
                    emit notice(tr("Part of your catalogue could not be loaded. It will be tried "
                                   "again the next time the app starts."));
                return;
            }
            QCoro::Task<void> completing = onDownloadComplete(userId);
            Q_UNUSED(completing);  // runs on by itself
        });

    m_index = std::make_shared<CatalogueIndex>(QList<Channel>(), m_services.seriesFilter);
}

CatalogueLoader::~CatalogueLoader()
{
    // A chunked load resumed by its cancellation must find itself superseded, not a loader half
    // taken down.
    ++m_chunkedRunId;
    if (m_chunkedLoad)
        std::exchange(m_chunkedLoad, nullptr)->cancel();
}

// ---------------------------------------------------------------------------------------------
// The catalogue and small state

void CatalogueLoader::setChannels(QList<Channel> channels)
{
    ++m_catalogueGeneration;
    m_channels = std::move(channels);
    m_index = std::make_shared<CatalogueIndex>(m_channels, m_services.seriesFilter);
    prepareSearch();
    emit catalogueReplaced();
}

QCoro::Task<void> CatalogueLoader::publishChannels(QList<Channel> channels,
                                                   std::shared_ptr<const CatalogueIndex> earlier)
{
    QPointer<CatalogueLoader> self(this);
    const quint64 generation = ++m_catalogueGeneration;
    auto build = [channels, earlier, filter = m_services.seriesFilter] {
        return earlier ? std::make_shared<const CatalogueIndex>(*earlier, channels, filter)
                       : std::make_shared<const CatalogueIndex>(channels, filter);
    };
    earlier.reset();
    std::shared_ptr<const CatalogueIndex> index = co_await runOnWorker(m_indexWorker, std::move(build));
    // A catalogue published meanwhile is newer: it stays.
    if (!self || generation != m_catalogueGeneration)
        co_return;
    m_channels = std::move(channels);
    std::shared_ptr<const CatalogueIndex> replaced = std::exchange(m_index, std::move(index));
    prepareSearch();
    emit catalogueReplaced();
    retire(std::move(replaced));
}

void CatalogueLoader::prepareSearch()
{
    // A catalogue growing chunk by chunk publishes often: a job whose catalogue was replaced
    // before it started does nothing.
    const quint64 catalogue = ++*m_searchCatalogue;
    startOnPool(m_searchWorker, [channels = m_channels, catalogue, latest = m_searchCatalogue] {
        if (catalogue == latest->load())
            LocalSearchService::prepare(channels);
    });
}

void CatalogueLoader::retire(std::shared_ptr<const CatalogueIndex> index)
{
    // The last handles of a large catalogue release every item: done on the worker, once the
    // screens have let go of it.
    QTimer::singleShot(0, this, [this, index = std::move(index)]() mutable {
        startOnPool(m_indexWorker, [index = std::move(index)]() mutable { index.reset(); });
    });
}

void CatalogueLoader::setHierarchicalSeries(QList<Series> series)
{
    ++m_seriesGeneration;
    m_hierarchicalSeries = std::move(series);
    emit changed();
}

QList<Series> CatalogueLoader::mergeSeriesByTitle(const QList<Series>& series)
{
    QList<Series> merged;
    QHash<QString, qsizetype> slotOfTitle;
    for (const Series& one : series) {
        const QString title = one.title().trimmed();
        const auto slot = slotOfTitle.constFind(title);
        if (slot == slotOfTitle.cend()) {
            slotOfTitle.insert(title, merged.size());
            merged.append(one);
            continue;
        }
        QList<Season> seasons = merged[slot.value()].seasons();
        seasons.append(one.seasons());
        Series::Changes changes;
        changes.seasons = SeriesGroupingUtil::mergeSeasons(std::move(seasons));
        merged[slot.value()] = merged[slot.value()].copyWith(changes);
    }
    return merged;
}

QCoro::Task<void> CatalogueLoader::groupPlaylistSeries(QList<Channel> channels)
{
    QPointer<CatalogueLoader> self(this);
    const quint64 generation = m_seriesGeneration;
    auto group = [channels] { return SeriesGroupingUtil::groupChannelsIntoSeries(channels); };
    QList<Series> series = co_await runOnWorker(m_indexWorker, std::move(group));
    if (!self || generation != m_seriesGeneration || series.isEmpty())
        co_return;
    setHierarchicalSeries(std::move(series));
}

QCoro::Task<std::optional<QList<Series>>> CatalogueLoader::refreshHierarchicalSeries(QString userId,
                                                                                     bool keepShownWhenEmpty)
{
    if (!m_services.hostedSeries)
        co_return std::nullopt;
    QPointer<CatalogueLoader> self(this);
    const quint64 asked = ++m_seriesRefreshes;
    QList<Series> series;
    try {
        const QJsonArray rows = co_await m_services.hostedSeries->fetchSeriesHierarchical(userId);
        for (const QJsonValue& row : rows)
            series.append(SeriesModel::fromJson(row.toObject()));
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "❌ Failed to refresh hierarchical series:" << zuvelo::errorText(e);
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    if (asked != m_seriesRefreshes) {
        qCDebug(lcCatalogue) << "⏭️ A newer series refresh is under way: this one is dropped";
        co_return std::nullopt;
    }
    series = mergeSeriesByTitle(series);
    if (!series.isEmpty() || !keepShownWhenEmpty)
        setHierarchicalSeries(series);
    co_return series;
}

void CatalogueLoader::forgetRemembered(const QString& userId)
{
    m_services.memoryCache->put(catalogueMemoryKey(userId), std::any());  // an empty value reads as a miss
}

void CatalogueLoader::playlistChanged(const QString& userId)
{
    forgetRemembered(userId);
    m_playlistChange = PlaylistChange{userId, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)};
}

QCoro::Task<void> CatalogueLoader::removeEarlierPlaylistSeries(PlaylistChange change)
{
    if (!m_services.hostedSeries)
        co_return;
    // The series cached for the account before the change are of the earlier playlist (its
    // panel numbers its series as the new one does): they go, and background caching fills the
    // new panel's in.
    try {
        co_await m_services.hostedSeries->removeSeriesBefore(change.userId, change.since);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "⚠️ The earlier playlist's series could not be removed:" << zuvelo::errorText(e);
    }
}

std::optional<QString> CatalogueLoader::signedInUserId() const
{
    return m_services.accounts ? m_services.accounts->signedInUserId() : std::nullopt;
}

void CatalogueLoader::stopDeliveringLoads()
{
    // A download still delivering (sign-out) must not bring the catalogue back; what it kept
    // stays for a later resume.
    ++m_downloadStops;
    if (!m_downloadUserId.isEmpty()) {
        m_downloader->cancel(m_downloadUserId);
        m_downloadUserId.clear();
    }
    if (!m_refreshUserId.isEmpty()) {
        m_downloader->cancel(std::exchange(m_refreshUserId, QString()));
        m_refreshItems.clear();
        m_refreshSeries.reset();
    }
    if (!m_chunkedReleased) {
        m_chunkedReleased = true;
        m_chunkedReleaseWaiters.resumeAll();
    }
    ++m_chunkedRunId;  // a chunked load still delivering stops here
    if (m_chunkedLoad)
        std::exchange(m_chunkedLoad, nullptr)->cancel();
}

void CatalogueLoader::clear()
{
    stopDeliveringLoads();
    setChannels({});
    m_catalogueOwner.clear();
    ++m_seriesGeneration;
    ++m_seriesRefreshes;       // a refresh still reading (a sign-out) brings nothing back
    ++m_backgroundCachingRun;  // so does background caching
    m_isBackgroundCachingSeries = false;
    m_hierarchicalSeries.clear();
    m_error.reset();
    m_accountWithoutPlaylist = false;
    m_isLoading = false;
    m_loadingProgress = 0;
    m_loadingMessage.reset();
}

// ---------------------------------------------------------------------------------------------
// Loading

QCoro::Task<void> CatalogueLoader::loadCategories()
{
    QPointer<CatalogueLoader> self(this);
    const Result<QList<Channel>> answer = co_await m_services.repository->getChannels();
    if (!self)
        co_return;
    // The repository has no category source: a successful answer leaves the list empty.
    if (!answer)
        qCDebug(lcCatalogue).noquote() << "⚠️ Failed to load categories:" << answer.error().message();
}

QCoro::Task<void> CatalogueLoader::afterCatalogueLoaded(bool initializePages)
{
    QPointer<CatalogueLoader> self(this);
    co_await loadCategories();
    if (!self)
        co_return;
    // Independent reads of the hosted tables: while the server is silent they wait out their
    // time-outs together, not one after the other.
    auto favorites = m_library.loadFavorites();
    auto history = m_library.loadWatchHistory();
    co_await favorites;
    if (!self)
        co_return;
    co_await history;
    if (!self || !initializePages)
        co_return;
    emit listReplaced(ContentType::live);
    emit listReplaced(ContentType::vod);
    emit listReplaced(ContentType::series);
}

// The cached catalogue is on screen as soon as its lists are: the favourites and the watch
// history, hosted reads that wait out a silent server's time-out, fill in behind it.
QCoro::Task<void> CatalogueLoader::afterCachedCatalogueLoaded()
{
    QPointer<CatalogueLoader> self(this);
    co_await loadCategories();
    if (!self)
        co_return;
    [](QPointer<UserLibrary> library) -> QCoro::Task<> {
        if (!library)
            co_return;
        auto favorites = library->loadFavorites();
        auto history = library->loadWatchHistory();
        co_await favorites;
        co_await history;
    }(&m_library);
    emit listReplaced(ContentType::live);
    emit listReplaced(ContentType::vod);
    emit listReplaced(ContentType::series);
}

QCoro::Task<bool> CatalogueLoader::loadFromCacheOnly(std::optional<QString> playlistHash, QString userId)
{
    QPointer<CatalogueLoader> self(this);
    try {
        if (playlistHash) {
            const std::optional<CacheMetadata> metadata = co_await m_cache->getCacheMetadata(userId);
            if (!self)
                co_return false;
            if (metadata && metadata->playlistUrlHash() != *playlistHash) {
                qCDebug(lcCatalogue) << "🔄 The cached catalogue belongs to another playlist: cleared";
                playlistChanged(userId);
                co_await m_cache->clearCache(userId);
                co_return false;
            }
        }

        const std::optional<std::any> remembered = m_services.memoryCache->get(catalogueMemoryKey(userId));
        const auto* rememberedList = remembered ? std::any_cast<QList<Channel>>(&*remembered) : nullptr;
        if (rememberedList && !rememberedList->isEmpty()) {
            QList<Channel> items = *rememberedList;
            std::optional<QList<Series>> series;  // the remembered list comes without them
            const bool shown = co_await showCached(std::move(items), std::move(series), playlistHash);
            if (shown && self)
                m_catalogueOwner = userId;
            co_return shown;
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
        std::optional<QList<Series>> cachedSeries = std::move(series);
        if (!co_await showCached(items, std::move(cachedSeries), playlistHash))
            co_return false;
        if (!self)
            co_return false;
        m_catalogueOwner = userId;
        qCDebug(lcCatalogue) << "✅ Catalogue shown from the disk cache:" << m_channels.size() << "items";
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Failed to load from cache:" << zuvelo::errorText(e);
    }
    co_return false;
}

QCoro::Task<bool> CatalogueLoader::showCached(QList<Channel> items, std::optional<QList<Series>> series,
                                              std::optional<QString> playlistHash)
{
    QPointer<CatalogueLoader> self(this);
    co_await publishChannels(std::move(items));
    if (!self)
        co_return false;
    if (series) {
        ++m_seriesGeneration;
        m_hierarchicalSeries = std::move(*series);
    }
    if (playlistHash)
        m_loadedPlaylistHash = std::move(playlistHash);
    // The pages follow the catalogue here too, so a list never shows another catalogue.
    co_await afterCachedCatalogueLoaded();
    if (!self)
        co_return false;
    m_isLoading = false;
    m_error.reset();
    emit changed();
    co_return true;
}

QCoro::Task<> CatalogueLoader::smartLoadUserContent(bool forceRefresh)
{
    QPointer<CatalogueLoader> self(this);
    if (m_smartLoadRunning) {
        // Joined: the running load's outcome is this call's outcome.
        co_await m_smartLoadJoiners.wait();
        co_return;
    }
    const std::optional<QString> user = signedInUserId();
    const bool ownCatalogue = !user || *user == m_catalogueOwner;
    if (!forceRefresh && !m_channels.isEmpty() && !m_isLoading && !m_error && ownCatalogue)
        co_return;
    m_smartLoadRunning = true;
    co_await runSmartLoad(forceRefresh);
    if (!self)
        co_return;
    m_smartLoadRunning = false;
    m_smartLoadJoiners.resumeAll();
}

QCoro::Task<void> CatalogueLoader::runSmartLoad(bool forceRefresh)
{
    QPointer<CatalogueLoader> self(this);
    if (forceRefresh) {
        setChannels({});
        ++m_seriesGeneration;
        m_hierarchicalSeries.clear();
    }
    m_isLoading = true;
    m_loadingProgress = 0;
    m_loadingMessage = tr("Checking for content...");
    m_error.reset();
    m_accountWithoutPlaylist = false;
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
            m_error = tr("No account found");
            emit changed();
            co_return;
        }
        if (account->credentials() && account->isActive()) {
            co_await initializeContentWithLocalCache(account->id(), *account->credentials());
        } else {
            // The guest catalogue is loaded by its own road; nothing of this account is shown.
            qCDebug(lcCatalogue) << "👤 Account without an active playlist: no personal catalogue";
            m_accountWithoutPlaylist = true;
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
    m_error = tr("Failed to load content: ") + failure;
    m_isLoading = false;
    emit changed();
}

QCoro::Task<void> CatalogueLoader::initializeContentWithLocalCache(QString userId,
                                                                   UserCredentials credentials)
{
    QPointer<CatalogueLoader> self(this);
    m_catalogueOwner = userId;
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

        const QString hash = playlistIdentityHash(credentials);
        const bool identityChanged = !metadata || metadata->playlistUrlHash() != hash;
        // A cache older than its lifetime is shown all the same, and refreshed behind it.
        if (!items.isEmpty() && !identityChanged) {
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
                ++m_seriesGeneration;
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
                if (metadata->isStale(*m_services.clock)) {
                    QCoro::Task<void> refresh = refreshStaleCatalogue(userId, credentials);
                    Q_UNUSED(refresh);  // runs on by itself
                }
                co_return;
            }
            qCDebug(lcCatalogue)
                << "⚠️ The cached catalogue has no live channel or movie: downloading again";
        } else if (metadata && metadata->playlistUrlHash() != hash) {
            // Only a cache of another playlist is dropped: a missing record may sit beside an
            // unfinished download of this playlist, which the download resumes.
            qCDebug(lcCatalogue) << "🔄 The playlist changed: the cached catalogue is cleared";
            playlistChanged(userId);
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

QCoro::Task<void> CatalogueLoader::downloadAndCachePlaylist(QString userId, UserCredentials credentials)
{
    QPointer<CatalogueLoader> self(this);
    // Stopped meanwhile (a sign-out, another catalogue): it ends without a word, shows nothing
    // and leaves the state to whatever stopped it.
    const quint64 stops = m_downloadStops;
    const auto stopped = [&self, stops] { return !self || self->m_downloadStops != stops; };
    m_isLoading = true;
    m_loadingMessage = tr("Connecting to server...");
    m_loadingProgress = 0;
    emit changed();

    QString failure;
    try {
        const std::optional<XtreamCodes> codes = xtreamDownloadCodes(credentials);
        if (!codes && credentials.hasM3u()) {
            // A plain playlist address: no player API to download from, so it is parsed.
            co_await loadM3uPlaylist(userId, *credentials.m3uUrl());
            co_return;
        }
        if (!codes)
            throw LoadError(tr("No valid credentials found"));
        const QString hash = playlistIdentityHash(credentials);
        m_refreshUserId.clear();  // a refresh still running is superseded: its end is not shown
        m_downloadUserId = userId;
        m_downloadItemsShown = -1;
        const Result<QList<Channel>> delivered = co_await m_downloader->download(userId, hash, *codes);
        if (stopped())
            co_return;
        if (!delivered)
            throw LoadError(delivered.error().message());
        // The batches delivered so far are shown before the loading ends; the catalogue is
        // indexed on the worker in any case.
        while (m_batchesPublishing > 0) {
            co_await m_batchesShown.wait();
            if (stopped())
                co_return;
        }
        m_loadedPlaylistHash = hash;
        // The first batch is shown unless its batches are: later ones, shown already on a busy
        // machine, hold more than it and must not be taken back.
        if (m_downloadItemsShown < delivered->size()) {
            co_await publishChannels(*delivered);
            if (stopped())
                co_return;
        }
        m_isLoading = false;
        m_loadingMessage.reset();
        m_error.reset();
        co_await afterCatalogueLoaded(false);
        if (stopped())
            co_return;
        emit changed();
        startBackgroundSync();
        co_return;
    } catch (const std::exception& e) {
        failure = zuvelo::errorText(e);
    }
    if (stopped())
        co_return;
    m_isLoading = false;
    m_loadingMessage.reset();
    if (m_channels.isEmpty() && m_hierarchicalSeries.isEmpty()) {
        m_error = tr("Failed to download content: ") + failure;
        emit changed();
        throw LoadError(failure);
    }
    // Some content arrived: it stays on screen.
    qCWarning(lcCatalogue).noquote() << "⚠️ Download failed after the first content:" << failure;
    m_error.reset();
    emit changed();
}

void CatalogueLoader::onBatchReady(const QString& userId, ContentType kind, const QList<Channel>& batch,
                                   const QList<Channel>& all)
{
    // The new playlist's series list is in: what was cached of the earlier one can go.
    if (kind == ContentType::series && m_playlistChange && m_playlistChange->userId == userId) {
        QCoro::Task<void> removal =
            removeEarlierPlaylistSeries(*std::exchange(m_playlistChange, std::nullopt));
        Q_UNUSED(removal);  // runs on by itself
    }
    if (!m_refreshUserId.isEmpty() && userId == m_refreshUserId) {
        // A refresh shows nothing until it is whole.
        m_refreshItems = all;
        if (kind == ContentType::series)
            m_refreshSeries = CatalogueDownloader::seriesFromItems(batch);
        return;
    }
    if (userId != m_downloadUserId)
        return;
    std::optional<QList<Series>> series;
    if (kind == ContentType::series)
        series = CatalogueDownloader::seriesFromItems(batch);  // one series batch per download
    QCoro::Task<void> showing = publishBatch(userId, kind, all, std::move(series));
    Q_UNUSED(showing);  // runs on by itself
}

QCoro::Task<void> CatalogueLoader::onDownloadComplete(QString userId)
{
    QPointer<CatalogueLoader> self(this);
    const quint64 stops = m_downloadStops;
    // The last batches may still be indexed on the worker: the download is whole for the user
    // once they are shown, and the memory cache takes the catalogue with them.
    while (m_batchesPublishing > 0) {
        co_await m_batchesShown.wait();
        if (!self)
            co_return;
    }
    // The next cache start in this process shows the new catalogue, not an older one; after a
    // stop (a sign-out, even with the same user back since) the shown catalogue is not this one.
    if (userId == m_downloadUserId && stops == m_downloadStops)
        m_services.memoryCache->put(catalogueMemoryKey(userId), std::any(m_channels));
    qCDebug(lcCatalogue) << "✅ Catalogue download complete and cached";
}

QCoro::Task<void> CatalogueLoader::publishBatch(QString userId, ContentType kind, QList<Channel> all,
                                                std::optional<QList<Series>> series)
{
    QPointer<CatalogueLoader> self(this);
    const quint64 stops = m_downloadStops;
    ++m_batchesPublishing;
    // However this ends, the next batch gets its turn and the waiters learn when all are shown.
    // The turn passes straight to the batch waiting longest: its resumption comes from the event
    // loop, and a batch handed over before then must queue behind it, not show its larger
    // catalogue first only to have it replaced by the waiting one's smaller one.
    const auto done = qScopeGuard([this, self] {
        if (!self)
            return;
        if (!m_batchTurns.resumeNext())
            m_batchPublishRunning = false;
        if (--m_batchesPublishing == 0)
            m_batchesShown.resumeAll();
    });
    if (m_batchPublishRunning) {
        co_await m_batchTurns.wait();  // resumed holding the turn
        if (!self || stops != m_downloadStops)
            co_return;  // stopped while it waited (a sign-out): nothing of it is shown
    }
    m_batchPublishRunning = true;
    // Indexing 200k items holds a thread for some 150 ms: on the UI thread the window froze.
    co_await publishChannels(all);
    if (!self)
        co_return;
    // Something newer replaced the catalogue meanwhile (a sign-out, another load): it stays.
    if (userId != m_downloadUserId || m_channels.constData() != all.constData() ||
        m_channels.size() != all.size())
        co_return;
    if (series) {
        ++m_seriesGeneration;
        m_hierarchicalSeries = std::move(*series);
    }
    m_downloadItemsShown = all.size();
    m_isLoading = false;
    m_error.reset();
    emit listReplaced(kind);
    emit changed();
}

void CatalogueLoader::onDownloadProgress(const QString& userId, const QString& message, double fraction)
{
    if (userId != m_downloadUserId)
        return;
    m_loadingMessage = message;
    m_loadingProgress = fraction;
    emit progressed();
}

// ---------------------------------------------------------------------------------------------
// Chunked M3U road

// A playlist over a limit will not load on a retry either: the user is told so, not to check the
// connection.
QString CatalogueLoader::chunkedFailureText(const std::optional<PlaylistLimitError>& limit)
{
    if (limit && limit->kind() == PlaylistLimitError::Kind::size)
        return tr("This playlist is larger than %1 and cannot be loaded.").arg(byteSizeText(limit->limit()));
    if (limit)
        return tr("This playlist has a line longer than %1 and cannot be loaded.")
            .arg(byteSizeText(limit->limit()));
    return tr(
        "Failed to load content from M3U playlist. Please check your internet connection and try again.");
}

QCoro::Task<void> CatalogueLoader::loadChannelsChunked(QString userId, QString playlistUrl)
{
    co_await runChunkedLoad(std::move(userId), std::move(playlistUrl), false);
}

QCoro::Task<void> CatalogueLoader::runChunkedLoad(QString userId, QString playlistUrl, bool background)
{
    QPointer<CatalogueLoader> self(this);
    const quint64 run = ++m_chunkedRunId;
    if (m_chunkedLoad)
        std::exchange(m_chunkedLoad, nullptr)->cancel();
    if (!m_chunkedReleased)
        m_chunkedReleaseWaiters.resumeAll();  // a caller of the superseded load goes on
    m_chunkedReleased = background;
    const auto release = [this, run] {
        if (run == m_chunkedRunId && !m_chunkedReleased) {
            m_chunkedReleased = true;
            m_chunkedReleaseWaiters.resumeAll();
        }
    };
    if (!background) {
        m_isLoading = true;
        m_error.reset();
        emit changed();
    }

    std::optional<QList<Channel>> delivered;
    QList<Channel> parsed;  // a refresh's items, shown only once the playlist is whole
    auto onChunk = [&delivered](const QList<Channel>& items) { delivered = items; };
    auto onStatus = [this, self, run, background](const QString& text) {
        if (!self || run != m_chunkedRunId || background)
            return;
        m_loadingMessage = text;
        emit progressed();
    };
    std::unique_ptr<ChunkedLoad> load =
        m_chunkedLoadingManager->smartLoadPlaylist(playlistUrl, onChunk, onStatus, userId, background);
    m_chunkedLoad = load.get();
    // However the load ends, the provider no longer points at it.
    const auto forget = qScopeGuard([this, self, raw = load.get()] {
        if (self && m_chunkedLoad == raw)
            m_chunkedLoad = nullptr;
    });

    bool first = true;
    std::shared_ptr<const CatalogueIndex> grownFrom;  // the index this load published last
    double percent = 0;
    std::optional<QString> failure;
    try {
        while (true) {
            std::optional<ChunkedLoadResult> step = co_await load->next();
            if (!self || run != m_chunkedRunId) {
                // Cleared or superseded: the parse stops with the load.
                qCDebug(lcCatalogue) << "⏹️ Chunked load stopped";
                co_return;
            }
            if (delivered && background) {
                parsed = std::move(*delivered);
                delivered.reset();
            } else if (delivered) {
                QList<Channel> items = std::move(*delivered);
                delivered.reset();
                // The index of a large list is built off the UI thread; a grown list goes on
                // from the index of its first items.
                std::shared_ptr<const CatalogueIndex> earlier;
                if (grownFrom && grownFrom == m_index && grownFrom->size() <= items.size())
                    earlier = grownFrom;
                co_await publishChannels(items, std::move(earlier));
                if (!self || run != m_chunkedRunId)
                    co_return;
                grownFrom = m_index;
                if (first) {
                    first = false;
                    m_isLoading = false;
                }
                emit catalogueGrew();
                emit progressed();
                release();
            }
            if (!step)
                break;
            // During the download the total is the lines so far, after it the whole playlist:
            // the share of the later steps can be smaller than that of the earlier ones, and what
            // is reported never goes back.
            const double share =
                step->totalCount < 1 ? 0.0 : double(step->processedCount) * 100.0 / double(step->totalCount);
            percent = std::max(percent, share);
            qCDebug(lcCatalogue).noquote()
                << "📊 Chunked load:" << QString::number(percent, 'f', 1) + QLatin1Char('%')
                << (background ? parsed.size() : m_channels.size()) << "items";
            if (step->isComplete) {
                QList<Channel> items = background ? std::move(parsed) : m_channels;
                if (!background)
                    grownFrom = m_index;
                const bool whole = co_await completePlaylist(userId, playlistUrl, *load, std::move(items),
                                                             std::move(grownFrom), run);
                if (!self || run != m_chunkedRunId || !whole)
                    co_return;
            }
        }
    } catch (const ChunkedParseError& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Chunked load failed:" << zuvelo::errorText(e);
        failure = chunkedFailureText(e.limit());
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Chunked load failed:" << zuvelo::errorText(e);
        failure = chunkedFailureText(std::nullopt);
    }
    if (!self || run != m_chunkedRunId)
        co_return;
    if (background) {
        // A failed refresh never touched the catalogue on screen: it stays, and the user is told.
        if (failure)
            refreshFailed();
        else
            qCDebug(lcCatalogue) << "✅ Catalogue refreshed in the background:" << m_channels.size()
                                 << "items";
        co_return;
    }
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

QCoro::Task<bool> CatalogueLoader::completePlaylist(QString userId, QString playlistUrl, ChunkedLoad& load,
                                                    QList<Channel> items,
                                                    std::shared_ptr<const CatalogueIndex> shownIndex,
                                                    quint64 run)
{
    QPointer<CatalogueLoader> self(this);
    const auto stopped = [&] { return !self || run != m_chunkedRunId; };
    QList<Channel> entries;
    std::optional<QList<Series>> playlistSeries;  // grouped from the parse, for the account
    if (load.isFromHostedCopy()) {
        // The hosted copy holds live channels and movies: the series are the account's hosted
        // ones.
        co_await readSeriesOrImport(userId, playlistUrl);
        if (stopped())
            co_return false;
        entries = seriesEntriesOf(m_hierarchicalSeries);
    } else {
        // The playlist lists episodes one by one: grouped into series (off the UI thread), which
        // replace any shown before, those of an earlier playlist included.
        // The episodes' list goes with them there: the series' episodes keep the records they
        // read their texts from.
        auto group = [episodes = load.takeEpisodes()]() mutable {
            QList<Series> series = SeriesGroupingUtil::groupChannelsIntoSeries(episodes);
            episodes = {};
            return std::pair(series, seriesEntriesOf(series));
        };
        std::pair<QList<Series>, QList<Channel>> series =
            co_await runOnWorker(m_indexWorker, std::move(group));
        if (stopped())
            co_return false;
        setHierarchicalSeries(series.first);
        entries = std::move(series.second);
        playlistSeries = std::move(series.first);
    }
    // Each series stands in the catalogue as one entry, as a panel's series list has it; only
    // what follows the shown items is indexed anew.
    if (!entries.isEmpty() || !shownIndex) {
        // The list is shared with the one on screen: the copy of its handles (one touch of every
        // record of a large catalogue) is made off the UI thread.
        auto append = [items = std::move(items), entries]() mutable {
            items.append(entries);
            return items;
        };
        QList<Channel> all = co_await runOnWorker(m_indexWorker, std::move(append));
        if (stopped())
            co_return false;
        if (shownIndex && shownIndex != m_index)
            shownIndex.reset();
        co_await publishChannels(std::move(all), std::move(shownIndex));
        if (stopped())
            co_return false;
        emit catalogueGrew();
    }
    if (playlistSeries) {
        // The import replaces the earlier playlist's series itself, by the series it writes.
        if (m_playlistChange && m_playlistChange->userId == userId)
            m_playlistChange.reset();
        QCoro::Task<void> import = importPlaylistSeries(userId, std::move(*playlistSeries));
        Q_UNUSED(import);  // runs on by itself
    }
    co_await cacheChunkedCatalogue(userId, playlistUrl, m_channels, m_hierarchicalSeries);
    co_return !stopped();
}

QList<Channel> CatalogueLoader::seriesEntriesOf(const QList<Series>& series)
{
    QList<Channel> entries;
    entries.reserve(series.size());
    for (const Series& one : series) {
        ChannelFields fields;
        fields.id = one.id();
        fields.name = one.title();
        const QList<Season>& seasons = one.seasons();
        if (!seasons.isEmpty() && !seasons.first().episodes().isEmpty())
            fields.url = seasons.first().episodes().first().url();
        fields.logo = one.posterUrl();
        fields.group = one.genre();
        fields.isPremium = true;
        fields.contentType = ContentType::series;
        fields.episodeCount = one.totalEpisodes();
        fields.seasonCount = one.totalSeasons();
        fields.releaseYear = one.releaseYear();
        entries.append(Channel(fields));
    }
    return entries;
}

QCoro::Task<void> CatalogueLoader::loadChannelsFromUserCredentials()
{
    QPointer<CatalogueLoader> self(this);
    m_isLoading = true;
    m_loadingProgress = 0;
    m_loadingMessage = tr("Loading your channels...");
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
        m_error = failure.isEmpty() ? tr("No credentials found. Please wait for account activation.")
                                    : tr("Failed to load channels: ") + failure;
        m_isLoading = false;
        emit changed();
        co_return;
    }
    m_loadingMessage = tr("Checking for premium content...");
    m_loadingProgress = 0.1;
    emit changed();

    const UserCredentials& credentials = *account->credentials();
    const QString userId = account->id();  // named: GCC 12 mishandles temporary coroutine arguments
    const std::optional<QString> playlistUrl = credentials.m3uUrl();
    if (co_await loadHostedCopy(userId, playlistUrl))
        co_return;
    if (!self)
        co_return;
    if (playlistUrl && !playlistUrl->isEmpty()) {
        const QString url = *playlistUrl;
        co_await loadChannelsChunked(userId, url);  // its series come with it
        co_return;
    }
    m_error = tr("Content not ready yet. Please contact support.");
    m_isLoading = false;
    m_loadingProgress = 0;
    m_loadingMessage.reset();
    emit changed();
}

QCoro::Task<bool> CatalogueLoader::loadHostedCopy(QString userId, std::optional<QString> playlistUrl)
{
    QPointer<CatalogueLoader> self(this);
    if (!m_services.checkUserContent || !m_hostedCatalogue)
        co_return false;
    QList<Channel> items;
    try {
        const QJsonObject answer = co_await m_services.checkUserContent(userId);
        if (!self)
            co_return false;
        qCDebug(lcCatalogue).noquote()
            << "📊 Hosted catalogue:" << answer.value("sync_status").toVariant().toString()
            << answer.value("error_message").toVariant().toString();
        if (!answer.value("success").toBool() || !answer.value("has_content").toBool())
            co_return false;
        if (!answer.value("vod_content").isDouble())
            throw std::runtime_error("the content check answered no movie count");
        // A copy parsed on this device from another playlist is not the account's catalogue now.
        if (playlistUrl && !playlistUrl->isEmpty()) {
            const std::optional<QString> parsed = m_storage.playlistUrlTracker().getCachedM3UUrl(userId);
            if (parsed && *parsed != *playlistUrl) {
                qCDebug(lcCatalogue)
                    << "🔄 The hosted catalogue is of an earlier playlist: parsing the new one";
                co_return false;
            }
        }
        m_loadingMessage = tr("Getting your content ready...");
        m_loadingProgress = 0.3;
        emit changed();
        // The service's catalogue of the account: live channels, then movies, page by page.
        items = co_await m_hostedCatalogue->fetchCatalogue(userId);
        if (!self)
            co_return false;
        m_loadingMessage = tr("Almost there...");
        emit changed();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "⚠️ Hosted catalogue not read:" << zuvelo::errorText(e);
        co_return false;
    }
    if (items.isEmpty())
        co_return false;
    stopDeliveringLoads();  // a load still delivering would replace this catalogue
    const QString url = playlistUrl.value_or(QString());
    co_await readSeriesOrImport(userId, url);
    if (!self)
        co_return false;
    // Each series of the account an entry of the catalogue, as on the other roads.
    items.append(seriesEntriesOf(m_hierarchicalSeries));
    co_await publishChannels(std::move(items));
    if (!self)
        co_return false;
    m_catalogueOwner = userId;
    // Categories, favourites, watch history and the first pages, against this catalogue.
    co_await afterCatalogueLoaded(true);
    if (!self)
        co_return false;
    m_loadingMessage = tr("All set!");
    m_loadingProgress = 1;
    m_isLoading = false;
    emit changed();
    co_return true;
}

QCoro::Task<void> CatalogueLoader::readSeriesOrImport(QString userId, QString playlistUrl)
{
    QPointer<CatalogueLoader> self(this);
    const std::optional<QList<Series>> hosted = co_await refreshHierarchicalSeries(userId, true);
    if (!self || !hosted || !hosted->isEmpty() || playlistUrl.isEmpty())
        co_return;
    // No hosted series yet: the playlist's are imported in the background and read back.
    auto importThenRead = [](QPointer<CatalogueLoader> loader, QString user,
                             QString url) -> QCoro::Task<void> {
        try {
            co_await loader->importSeriesFromM3U(user, url);
        } catch (const std::exception&) {
            // logged by the import
        }
        if (loader)
            co_await loader->refreshHierarchicalSeries(user, true);
    };
    QCoro::Task<void> import = importThenRead(self, userId, playlistUrl);
    Q_UNUSED(import);  // outlives this load
}

// ---------------------------------------------------------------------------------------------
// The local-playlist road: playlists stored on this device, and the repository's own list

QCoro::Task<void> CatalogueLoader::loadLastStoredPlaylist()
{
    QPointer<CatalogueLoader> self(this);
    bool failed = false;
    try {
        const std::optional<PlaylistModel> playlist = co_await m_storage.getLastPlaylist();
        if (!self)
            co_return;
        if (!playlist) {
            co_await loadChannels();
            co_return;
        }
        const QList<ChannelModel> stored = co_await m_storage.getChannels();
        if (!self)
            co_return;
        if (!stored.isEmpty() && playlist->lastUpdated()) {
            QList<Channel> items;
            items.reserve(stored.size());
            for (const ChannelModel& model : stored)
                items.append(model.toEntity());
            co_await publishChannels(std::move(items));
            if (!self)
                co_return;
            m_catalogueOwner.clear();
            co_await afterCatalogueLoaded(false);
            if (!self)
                co_return;
            emit changed();
            co_return;
        }
        const QString url = playlist->getUrl();
        const QString id = playlist->id();
        co_await loadPlaylist(url, id);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "⚠️ Could not load the last playlist:" << zuvelo::errorText(e);
        failed = true;
    }
    if (failed && self)
        co_await loadChannels();
}

QCoro::Task<void> CatalogueLoader::loadPlaylist(QString playlistUrl, QString playlistId)
{
    QPointer<CatalogueLoader> self(this);
    m_isLoading = true;
    m_loadingProgress = 0;
    m_loadingMessage = tr("Getting your content ready...");
    m_error.reset();
    emit changed();
    const ChannelRepository::ProgressCallback onProgress = [self](double fraction) {
        if (!self)
            return;
        self->m_loadingProgress = fraction;
        self->m_loadingMessage = fraction < 0.3   ? tr("Getting your content ready...")
                                 : fraction < 0.9 ? tr("Loading your channels...")
                                 : fraction < 1.0 ? tr("Almost there...")
                                                  : tr("All set!");
        emit self->changed();
    };
    Result<QList<Channel>> answer =
        co_await m_services.repository->loadPlaylistFromUrl(playlistUrl, onProgress);
    if (!self)
        co_return;
    if (!answer) {
        m_error = answer.error().message();
        m_isLoading = false;
        m_loadingProgress = 0;
        m_loadingMessage.reset();
        emit changed();
        co_return;
    }
    const qsizetype count = answer->size();
    co_await publishChannels(std::move(*answer));
    if (!self)
        co_return;
    m_catalogueOwner.clear();
    co_await afterCatalogueLoaded(true);
    if (!self)
        co_return;
    try {
        co_await m_storage.saveLastPlaylistId(playlistId);
        if (const std::optional<PlaylistModel> stored = co_await m_storage.getPlaylist(playlistId)) {
            const Playlist updated = stored->copyWith(int(count), localNow(*m_services.clock));
            co_await m_storage.updatePlaylist(PlaylistModel::fromEntity(updated));
        }
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "⚠️ Could not record the loaded playlist:" << zuvelo::errorText(e);
    }
    if (!self)
        co_return;
    m_isLoading = false;
    m_loadingProgress = 1;
    m_loadingMessage.reset();
    m_error.reset();
    emit changed();
}

QCoro::Task<void> CatalogueLoader::loadChannels()
{
    QPointer<CatalogueLoader> self(this);
    m_isLoading = true;
    m_error.reset();
    emit changed();
    Result<QList<Channel>> answer = co_await m_services.repository->getChannels();
    if (!self)
        co_return;
    if (!answer) {
        m_error = answer.error().message();
        m_isLoading = false;
        emit changed();
        co_return;
    }
    co_await publishChannels(std::move(*answer));
    if (!self)
        co_return;
    m_catalogueOwner.clear();
    co_await afterCatalogueLoaded(true);
    if (!self)
        co_return;
    m_isLoading = false;
    m_error.reset();
    emit changed();
}

QCoro::Task<void> CatalogueLoader::loadM3uPlaylist(QString userId, QString playlistUrl)
{
    QPointer<CatalogueLoader> self(this);
    QCoro::Task<void> running = loadChannelsChunked(std::move(userId), std::move(playlistUrl));
    Q_UNUSED(running);  // runs on by itself after the first chunk
    if (!m_chunkedReleased)
        co_await m_chunkedReleaseWaiters.wait();
}

QCoro::Task<void> CatalogueLoader::cacheChunkedCatalogue(QString userId, QString playlistUrl,
                                                         QList<Channel> items, QList<Series> series)
{
    QPointer<CatalogueLoader> self(this);
    const QString hash = playlistUrlHash(playlistUrl);
    // Reading every item's kind touches every record of a large catalogue: done on the worker.
    auto count = [items] {
        DownloadProgress::Fields counted;
        for (const Channel& item : items) {
            if (item.contentType() == ContentType::vod)
                ++counted.downloadedVod;
            else if (item.contentType() == ContentType::series)
                ++counted.downloadedSeries;
            else
                ++counted.downloadedLive;
        }
        return counted;
    };
    DownloadProgress::Fields progress = co_await runOnWorker(m_indexWorker, std::move(count));
    if (!self)
        co_return;
    progress.expectedLive = progress.downloadedLive;
    progress.expectedVod = progress.downloadedVod;
    progress.expectedSeries = progress.downloadedSeries;
    progress.status = DownloadStatus::complete;
    progress.lastUpdated = localNow(*m_services.clock);
    PendingDownload complete{CacheMetadata(hash, progress.lastUpdated,
                                           QLatin1StringView(CacheMetadata::kVersion),
                                           DownloadProgress(progress)),
                             items, series};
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

void CatalogueLoader::startBackgroundSync()
{
    if (m_isBackgroundSyncing)
        return;
    m_isBackgroundSyncing = true;
    qCDebug(lcCatalogue) << "🔄 Background sync:" << m_channels.size() << "items,"
                         << m_hierarchicalSeries.size() << "series";
    m_isBackgroundSyncing = false;
}

QCoro::Task<void> CatalogueLoader::refreshStaleCatalogue(QString userId, UserCredentials credentials)
{
    // A load or refresh under way brings a fresh catalogue itself.
    if (!m_refreshUserId.isEmpty() || m_downloader->isDownloading(userId) || m_chunkedLoad)
        co_return;
    qCDebug(lcCatalogue) << "🔄 The cached catalogue is older than its lifetime: refreshing in the background";
    const std::optional<QString> playlistUrl = credentials.m3uUrl();
    const std::optional<XtreamCodes> codes = xtreamDownloadCodes(credentials);
    if (!codes && credentials.hasM3u()) {
        const QString url = *playlistUrl;
        co_await runChunkedLoad(userId, url, true);
        co_return;
    }
    if (!codes) {
        refreshFailed();
        co_return;
    }
    m_refreshUserId = userId;
    m_refreshItems.clear();
    m_refreshSeries.reset();
    if (m_downloadUserId == userId)
        m_downloadUserId.clear();  // an earlier download's user: the refresh's batches are not shown
    const QString hash = playlistIdentityHash(credentials);
    const XtreamCodes panel = *codes;
    // Its end, whole or failed, comes through finished() (onRefreshFinished).
    const Result<QList<Channel>> started = co_await m_downloader->download(userId, hash, panel);
    if (!started)
        qCDebug(lcCatalogue).noquote() << "⚠️ Background refresh:" << started.error().message();
}

void CatalogueLoader::onRefreshFinished(const QString& userId, const QString& error, bool whole)
{
    m_refreshUserId.clear();
    QList<Channel> items = std::exchange(m_refreshItems, {});
    std::optional<QList<Series>> series = std::exchange(m_refreshSeries, std::nullopt);
    if (!error.isEmpty() && whole) {
        // The provider answered; the device could not keep the new catalogue, so the stored one
        // stays on screen, and the user learns why every start refreshes it again.
        qCWarning(lcCatalogue).noquote() << "⚠️ The refreshed catalogue could not be stored:" << error;
        notSaved();
        return;
    }
    if (!error.isEmpty()) {
        if (error != QLatin1String("cancelled"))
            refreshFailed();
        return;
    }
    QCoro::Task<void> shown = showRefreshed(userId, std::move(items), std::move(series));
    Q_UNUSED(shown);  // runs on by itself
}

QCoro::Task<void> CatalogueLoader::showRefreshed(QString userId, QList<Channel> items,
                                                 std::optional<QList<Series>> series)
{
    QPointer<CatalogueLoader> self(this);
    if (userId != m_catalogueOwner)
        co_return;  // signed out or another user meanwhile
    m_services.memoryCache->put(catalogueMemoryKey(userId), std::any(items));
    co_await publishChannels(std::move(items));
    if (!self || userId != m_catalogueOwner)
        co_return;
    if (series)
        setHierarchicalSeries(std::move(*series));
    emit catalogueGrew();  // the lists keep what they show
    co_await afterCatalogueLoaded(false);
    if (!self)
        co_return;
    emit changed();
    qCDebug(lcCatalogue) << "✅ Catalogue refreshed in the background:" << m_channels.size() << "items";
}

void CatalogueLoader::notSaved()
{
    emit notice(tr("Your catalogue could not be saved on this device. Check that it has free storage space; "
                   "until then it is downloaded at every start."));
}

void CatalogueLoader::refreshFailed()
{
    qCWarning(lcCatalogue) << "⚠️ Background refresh failed: the cached catalogue stays";
    emit notice(tr("Your catalogue could not be refreshed. The saved one is still shown."));
}

QCoro::Task<bool> CatalogueLoader::refreshPlaylist()
{
    QPointer<CatalogueLoader> self(this);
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
        // The credential check reads the row just read, and remembers the change time it saw.
        CredentialSyncService credentialCheck(
            [account]() -> QCoro::Task<std::optional<UserAccount>> {
                std::optional<UserAccount> read = account;
                co_return read;
            },
            [&storage = m_storage] { return storage.preferences(); });
        const bool credentialsUpdated = co_await credentialCheck.checkForCredentialUpdates();
        if (!self)
            co_return false;
        const std::optional<CacheMetadata> metadata = co_await m_cache->getCacheMetadata(account->id());
        if (!self)
            co_return false;
        std::optional<QString> shownHash = m_loadedPlaylistHash;
        if (!shownHash && metadata)
            shownHash = metadata->playlistUrlHash();
        const auto& credentials = account->credentials();
        const QString currentHash = credentials ? playlistIdentityHash(*credentials) : QString();
        // Changed credentials reload unless what is shown is known to be of them already (the
        // start that saw the change first loaded them).
        const bool ofCurrentPlaylist = shownHash && *shownHash == currentHash;
        const bool reload = credentialsUpdated ? !ofCurrentPlaylist : shownHash && !ofCurrentPlaylist;
        if (!reload) {
            if (ofCurrentPlaylist)
                qCDebug(lcCatalogue) << "✅ The shown catalogue is of the account's playlist";
            else
                qCDebug(lcCatalogue) << "ℹ️ Which playlist the shown catalogue is of is not known: kept";
            // The same playlist: a cache older than its lifetime is refreshed behind the screen.
            if (credentials && account->isActive() && metadata &&
                metadata->playlistUrlHash() == currentHash && metadata->isStale(*m_services.clock)) {
                QCoro::Task<void> refresh = refreshStaleCatalogue(account->id(), *credentials);
                Q_UNUSED(refresh);  // runs on by itself
            }
            co_return true;
        }
        qCDebug(lcCatalogue) << "🔄 The account's playlist changed: reloading";
        playlistChanged(account->id());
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
    m_error = tr("Failed to refresh playlist: ") + failure;
    emit changed();
    co_return false;
}

}  // namespace zuvelo
