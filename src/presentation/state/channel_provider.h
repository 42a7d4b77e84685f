#pragma once

#include "domain/entities/category.h"
#include "domain/entities/channel.h"
#include "domain/entities/series.h"
#include "domain/entities/user_account.h"
#include "domain/entities/watch_history.h"
#include "presentation/player/channel_provider_interface.h"
#include "presentation/state/catalogue_index.h"
#include "presentation/state/catalogue_loader.h"
#include "presentation/state/catalogue_services.h"
#include "presentation/state/channel_list_model.h"
#include "presentation/state/channel_provider_chunked_loading.h"
#include "presentation/state/user_library.h"
#include "presentation/state/watch_history_list_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zuvelo {

class LocalStorage;

// The one model of the signed-in user's loaded catalogue: every item (live channels, movies and
// series entries in load order), the series, favourites, watch history, three paginated lists and
// the state of the load in progress. Screens read it through the list models it owns, which hold
// the shown items only; the browse queries answer from an index built once per catalogue change.
//
// Loading: the cache-only start (memory, then the per-user disk cache), the main entry point
// (a usable disk cache, else a progressive download that resumes an unfinished one of the same
// playlist, or a chunked parse of a plain playlist file), and the refresh after a cache start. The load
// operations never raise: a failure ends in error() with isLoading() false; content already shown stays.
//
// The loading roads and the catalogue with the state of its load are CatalogueLoader's, the
// favourites and the watch history UserLibrary's; this model keeps the paginated lists and the
// browse queries, forwards the rest and notifies for all of them. Everything runs on the UI
// thread; background continuations of a download write into the same state. changed() is the one
// notification; a burst of progress passes a throttle.
class ChannelProvider : public QObject, public ChannelProviderInterface {
    Q_OBJECT
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(double loadingProgress READ loadingProgress NOTIFY changed)
    Q_PROPERTY(QString loadingMessage READ loadingMessageText NOTIFY changed)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY changed)
    Q_PROPERTY(QString seriesImportState READ seriesImportStateText NOTIFY changed)
    Q_PROPERTY(zuvelo::ChannelListModel* liveTV READ liveTVModel CONSTANT)
    Q_PROPERTY(zuvelo::ChannelListModel* movies READ moviesModel CONSTANT)
    Q_PROPERTY(zuvelo::ChannelListModel* series READ seriesModel CONSTANT)
    Q_PROPERTY(zuvelo::ChannelListModel* favorites READ favoritesModel CONSTANT)
    Q_PROPERTY(zuvelo::WatchHistoryListModel* watchHistory READ watchHistoryModel CONSTANT)
    Q_PROPERTY(bool hasMoreLiveTV READ hasMoreLiveTV NOTIFY changed)
    Q_PROPERTY(bool hasMoreMovies READ hasMoreMovies NOTIFY changed)
    Q_PROPERTY(bool hasMoreSeries READ hasMoreSeries NOTIFY changed)
    Q_PROPERTY(bool isLoadingMoreLiveTV READ isLoadingMoreLiveTV NOTIFY changed)
    Q_PROPERTY(bool isLoadingMoreMovies READ isLoadingMoreMovies NOTIFY changed)
    Q_PROPERTY(bool isLoadingMoreSeries READ isLoadingMoreSeries NOTIFY changed)
    Q_PROPERTY(QStringList availableCountries READ getAvailableCountries NOTIFY changed)

public:
    static constexpr int kPageSize = 200;
    static constexpr int kCountryLimit = 500;
    static constexpr int kContinueWatchingLimit = 15;
    static constexpr int kCacheMaxAgeDays = 7;
    static constexpr auto kAccountCacheLifetime = std::chrono::minutes(10);

    explicit ChannelProvider(LocalStorage& storage, QObject* parent = nullptr);
    ChannelProvider(LocalStorage& storage, ChannelProviderServices services, QObject* parent = nullptr);
    // With the chunked M3U loader's parser settings and hosted catalogue.
    ChannelProvider(LocalStorage& storage, ChannelProviderServices services, ChunkedLoadingOptions chunked,
                    QObject* parent = nullptr);
    ~ChannelProvider() override;

    // --- state ---
    const QList<Channel>& channels() const override { return m_loader->channels(); }
    int channelCount() const { return int(channels().size()); }
    const QList<Series>& hierarchicalSeries() const { return m_loader->hierarchicalSeries(); }
    int seriesCount() const { return int(hierarchicalSeries().size()); }
    const QList<Category>& categories() const { return m_loader->categories(); }
    const QList<Channel>& favorites() const { return m_library->favorites(); }
    const QList<WatchHistory>& watchHistory() const { return m_library->watchHistory(); }
    const std::optional<QString>& error() const { return m_loader->error(); }
    QString errorText() const { return error().value_or(QString()); }
    bool isLoading() const { return m_loader->isLoading(); }
    bool accountWithoutPlaylist() const { return m_loader->accountWithoutPlaylist(); }
    double loadingProgress() const { return m_loader->loadingProgress(); }
    const std::optional<QString>& loadingMessage() const { return m_loader->loadingMessage(); }
    QString loadingMessageText() const { return loadingMessage().value_or(QString()); }
    LocalStorage& localStorage() override { return m_storage; }
    // The index of the current catalogue (rebuilt whenever the catalogue is replaced).
    const CatalogueIndex& index() const { return *m_loader->index(); }

    // --- paginated lists (pages of kPageSize) ---
    ChannelListModel* liveTVModel() { return &m_live.model; }
    ChannelListModel* moviesModel() { return &m_movies.model; }
    ChannelListModel* seriesModel() { return &m_series.model; }
    ChannelListModel* favoritesModel() { return m_library->favoritesModel(); }
    WatchHistoryListModel* watchHistoryModel() { return m_library->watchHistoryModel(); }
    const QList<Channel>& paginatedLiveTV() const { return m_live.model.items(); }
    const QList<Channel>& paginatedMovies() const { return m_movies.model.items(); }
    const QList<Channel>& paginatedSeries() const { return m_series.model.items(); }
    // Every item that passed the movies filter at the last initialisation (a list of handles).
    QList<Channel> allMovies() const;
    int currentLiveTVPage() const { return m_live.page; }
    int currentMoviesPage() const { return m_movies.page; }
    int currentSeriesPage() const { return m_series.page; }
    bool hasMoreLiveTV() const { return m_live.hasMore; }
    bool hasMoreMovies() const { return m_movies.hasMore; }
    bool hasMoreSeries() const { return m_series.hasMore; }
    bool isLoadingMoreLiveTV() const { return m_live.loadingMore; }
    bool isLoadingMoreMovies() const { return m_movies.loadingMore; }
    bool isLoadingMoreSeries() const { return m_series.loadingMore; }

    Q_INVOKABLE void initializeLiveTVPagination();
    Q_INVOKABLE void initializeMoviesPagination();
    Q_INVOKABLE void initializeSeriesPagination();
    Q_INVOKABLE void loadMoreLiveTV();
    Q_INVOKABLE void loadMoreMovies();
    Q_INVOKABLE void loadMoreSeries();
    // Empties the shown lists and resets the page state, without notifying.
    void resetPagination();

    // --- browse queries: each answers a new list and changes nothing ---
    QList<Channel> getChannelsByCountry(const QString& countryCode) const;
    QList<Channel> getChannelsByCountryAndType(const QString& countryCode, const QString& type,
                                               int limit) const;
    Q_INVOKABLE int getChannelCountByCountry(const QString& countryCode) const;
    Q_INVOKABLE QStringList getAvailableCountries() const;
    QList<Channel> getTrendingChannels() const override;
    // The groups of the live, movie or series list with their counts, and one group's items.
    QList<Category> getCategories(ContentType list) const;
    QList<Channel> getChannelsByCategory(ContentType list, const QString& group, int offset, int limit) const;
    // The loaded items of the watch history, most recently watched first, each once.
    QList<Channel> getContinueWatchingChannels() const override;

    // --- loading ---
    // True when the catalogue was put on screen from the memory or the disk cache. A cache of
    // another playlist than the given address (none: no check) is cleared and missed.
    QCoro::Task<bool> loadFromCacheOnly(std::optional<QString> playlistUrl, QString userId);
    // The same, checked against the whole playlist identity of the account's credentials, so an
    // account of Xtream Codes alone misses the cache of its earlier server, user or password.
    QCoro::Task<bool> loadFromCacheOnly(const UserCredentials& credentials, QString userId);
    // Completes when the first content is shown (later batches may follow) or the load failed.
    // A call while one runs waits for that one instead of starting another.
    QCoro::Task<> smartLoadUserContent(bool forceRefresh = false);
    // After a cache start: reloads when the account's playlist changed, or when the credential
    // check reports changed credentials and the catalogue shown is not known to be of them.
    // False when nobody is signed in or the refresh failed.
    QCoro::Task<bool> refreshPlaylist();
    // Loads the playlist at a plain M3U address chunk by chunk: the first chunk is on screen
    // (isLoading() false) while the rest is parsed; the complete list is kept in the disk cache
    // and uploaded to the hosted catalogue in the background. Completes when the load has ended;
    // never raises: a failure sets error(), and what was delivered stays.
    QCoro::Task<void> loadChannelsChunked(QString userId, QString playlistUrl);
    ChunkedLoadingManager& chunkedLoadingManager() { return m_loader->chunkedLoadingManager(); }
    // The road after pairing or changed credentials: the hosted copy when the service reports
    // content for the account (read page by page, with its series, favourites and history), else
    // the account's playlist through the chunked loader. Completes when that load has ended;
    // never raises.
    QCoro::Task<void> loadChannelsFromUserCredentials();
    // The series tab's pull gesture: the account's catalogue again (its credentials' road, or the
    // guest catalogue for an account without them or not active). The shown pages are emptied
    // first and filled from the reloaded catalogue. False when there is no account or the
    // refresh failed (error() set).
    QCoro::Task<bool> pullToRefresh();
    // The shells' start when nothing is loaded: the signed-in account's road (an active account
    // with credentials: the credential road; an active one without, or a pending one: the guest
    // catalogue), else the playlist last loaded on this device, else the repository's list.
    QCoro::Task<void> loadLastPlaylist();
    // A playlist stored on this device, downloaded and parsed; a failure sets error() to the
    // repository's message.
    QCoro::Task<void> loadPlaylist(QString playlistUrl, QString playlistId);
    // The repository's own list (empty in this app).
    QCoro::Task<void> loadChannels();
    // The guest catalogue's road (the services' loadGuestContent).
    QCoro::Task<void> loadGuestContentForUser();

    // --- series ---
    // The user's series read back from the hosted catalogue (see CatalogueLoader).
    QCoro::Task<void> refreshHierarchicalSeries(QString userId)
    {
        co_await m_loader->refreshHierarchicalSeries(userId);
    }
    // The playlist series import of an M3U-only account (see CatalogueLoader); raises its failure.
    QCoro::Task<void> importSeriesFromM3U(QString userId, QString playlistUrl)
    {
        return m_loader->importSeriesFromM3U(std::move(userId), std::move(playlistUrl));
    }
    bool isBackgroundCachingSeries() const { return m_loader->isBackgroundCachingSeries(); }
    int backgroundCachedCount() const { return m_loader->backgroundCachedCount(); }
    int backgroundCacheTotal() const { return m_loader->backgroundCacheTotal(); }
    SeriesImportState seriesImportState() const { return m_loader->seriesImportState(); }
    QString seriesImportStateText() const { return toString(seriesImportState()); }
    // The series of the series entries, with their cached counts; starts background caching.
    // Never raises.
    QCoro::Task<void> loadSeriesForUser() { return m_loader->loadSeriesForUser(); }
    // One series' seasons and episodes, from the hosted series cache or the Xtream panel. None
    // when neither has them. Never raises.
    QCoro::Task<std::optional<Series>> fetchSeriesEpisodes(QString seriesId)
    {
        return m_loader->fetchSeriesEpisodes(seriesId);
    }
    // One series with its seasons and episodes, for the screens: "id", "title", "posterUrl",
    // "seasons" (each "seasonNumber", "posterUrl", "episodes" with "id", "title", "url",
    // "seasonNumber", "episodeNumber", "thumbnail"). Empty for an index out of range.
    Q_INVOKABLE QVariantMap seriesAt(int index) const;

    // Empties the catalogue and the shown lists and stops a download still delivering;
    // favourites and history stay.
    Q_INVOKABLE void clearChannels();
    // The signed-in account, fetched at most once per kAccountCacheLifetime (a none is not kept).
    // The row is kept for the user it was read for: another user never reads it, and a read that
    // a sign-out or a change of user overtook answers none.
    QCoro::Task<std::optional<UserAccount>> getCachedUserAccount();
    // Forgets the kept account row; the sign-out roads call it.
    void forgetUserAccount();

    // --- favourites and watch history ---
    // Empties the favourites and the watch history on screen; the sign-out roads call it, so the
    // account that left is not shown to whoever comes next (its lists stay stored).
    void forgetUserLists();
    Q_INVOKABLE bool isFavorite(const QString& channelId) const override;
    // True when the favourite was added or removed; false (with error() set) when the store
    // refused.
    QCoro::Task<bool> toggleFavorite(QString channelId) override;
    QObject* changeNotifier() override { return this; }
    // Never raises; saves of one item run one after another, so the last call stays.
    QCoro::Task<void> updateWatchPosition(QString channelId, int position, int duration,
                                          std::optional<QString> channelGroup,
                                          std::optional<QString> channelLogo, QString channelName) override;
    QCoro::Task<std::optional<WatchHistoryModel>> watchEntry(QString channelId,
                                                             std::optional<FormerWatchKey> former) override
    {
        return m_library->watchEntry(std::move(channelId), std::move(former));
    }
    QCoro::Task<void> loadWatchHistory();
    // The server is reachable again: see UserLibrary::catchUp. Never raises.
    QCoro::Task<void> catchUp();
    // These two raise their failure after logging it.
    QCoro::Task<void> deleteWatchHistory(QString channelId);
    QCoro::Task<void> clearWatchHistory();

    // --- notification ---
    // At once when the last throttled notification is the throttle interval (300 ms) or more
    // ago; otherwise once, an interval after the last call of the burst.
    void throttledNotifyListeners();
    void notifyListeners() { emit changed(); }

    // Lower-case hexadecimal of the app's stable string hash; empty for an empty URL.
    static QString hashPlaylistUrl(const QString& playlistUrl);

signals:
    void changed();
    // A line for the user about the catalogue, such as a background refresh that failed.
    void notice(const QString& message);

private:
    struct PagedList {
        ChannelListModel model;
        int page = 0;
        bool hasMore = true;
        bool loadingMore = false;
    };
    enum class ListKind { live, movies, series };

    PagedList& paged(ListKind kind);
    // The positions a list pages through: the current index for live and series, the index of
    // the last initialisation for movies.
    std::pair<std::shared_ptr<const CatalogueIndex>, const std::vector<int>*> pageSource(ListKind kind) const;
    void initializePagination(ListKind kind, bool notify = true);
    // After a chunk: a list still on its first page shows the new first page; a list paged
    // further keeps what it shows and pages on through the grown catalogue.
    void refreshPagesQuietly();
    void loadMore(ListKind kind);

    static ListKind listOf(ContentType list);

    LocalStorage& m_storage;
    ChannelProviderServices m_services;
    // Declared before the loader, which reloads the user's lists through it, so it outlives it.
    std::unique_ptr<UserLibrary> m_library;
    std::unique_ptr<CatalogueLoader> m_loader;

    PagedList m_live;
    PagedList m_movies;
    PagedList m_series;
    std::shared_ptr<const CatalogueIndex> m_moviesIndex;  // what the movies list pages through

    std::optional<UserAccount> m_cachedUserAccount;
    std::optional<Clock::TimePoint> m_userAccountFetchedAt;
    std::optional<QString> m_userAccountOwner;
    quint64 m_userAccountGeneration = 0;  // moves on with every forget

    QTimer m_notifyTimer;
    std::optional<Clock::TimePoint> m_lastNotifyTime;
};

}  // namespace zuvelo
