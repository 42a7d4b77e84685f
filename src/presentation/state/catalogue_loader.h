#pragma once

#include "domain/entities/category.h"
#include "domain/entities/channel.h"
#include "domain/entities/series.h"
#include "domain/entities/user_account.h"
#include "presentation/state/catalogue_index.h"
#include "presentation/state/catalogue_services.h"
#include "presentation/state/channel_provider_chunked_loading.h"
#include "presentation/state/coroutine_queue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>
#include <optional>

namespace zuvelo {

class CatalogueDownloader;
class LocalCacheService;
class LocalStorage;
class UserLibrary;

// The progress of CatalogueLoader::loadSeriesForUser; nothing depends on the order.
enum class SeriesImportState { idle, checking, importing, complete, error };
// "SeriesImportState." followed by the value's name.
QString toString(SeriesImportState state);

// Brings the signed-in user's catalogue in and keeps it with the state of its load: the
// cache-only start (memory, then the per-user disk cache), the main entry point (the disk cache of
// the account's playlist, else a progressive download that may resume the unfinished one before
// it, or a chunked parse of a plain playlist file), the chunked M3U road with its hosted copy,
// background upload and series import, and the refresh after a cache start. A cache older than
// its lifetime is shown and refreshed behind it on either start (replaced only when the refresh
// is whole; a failed one is told through notice()). The load operations never raise: a failure
// ends in error() with isLoading() false; content already shown stays.
//
// Once a catalogue is in place the user's lists are reloaded against it (UserLibrary). What the
// owner shows follows the signals: changed() for a state to notify at once, progressed() for a
// step of a burst, catalogueReplaced() and catalogueGrew() for the catalogue, and listReplaced()
// when one list's first page is due. Everything runs on the UI thread.
class CatalogueLoader : public QObject {
    Q_OBJECT

public:
    // `services` with its defaults filled in.
    CatalogueLoader(LocalStorage& storage, const ChannelProviderServices& services,
                    ChunkedLoadingOptions chunked, UserLibrary& library, QObject* parent = nullptr);
    ~CatalogueLoader() override;

    // --- the catalogue ---
    const QList<Channel>& channels() const { return m_channels; }
    // Rebuilt whenever the catalogue is replaced.
    const std::shared_ptr<const CatalogueIndex>& index() const { return m_index; }
    const QList<Series>& hierarchicalSeries() const { return m_hierarchicalSeries; }
    const QList<Category>& categories() const { return m_categories; }

    // --- the load in progress ---
    bool isLoading() const { return m_isLoading; }
    double loadingProgress() const { return m_loadingProgress; }
    const std::optional<QString>& loadingMessage() const { return m_loadingMessage; }
    // The model's one error line: a refused favourite writes it too.
    const std::optional<QString>& error() const { return m_error; }
    // The last load found the signed-in account without an active playlist: nothing will load
    // until one is assigned.
    bool accountWithoutPlaylist() const { return m_accountWithoutPlaylist; }
    void setError(std::optional<QString> error) { m_error = std::move(error); }

    // --- the roads (see ChannelProvider) ---
    // `playlistHash`: the account's playlist identity (playlistIdentityHash); a cache of another
    // one is cleared and missed. None: whatever the user's cache holds is shown.
    QCoro::Task<bool> loadFromCacheOnly(std::optional<QString> playlistHash, QString userId);
    QCoro::Task<> smartLoadUserContent(bool forceRefresh);
    QCoro::Task<bool> refreshPlaylist();
    QCoro::Task<void> loadChannelsChunked(QString userId, QString playlistUrl);
    QCoro::Task<void> loadChannelsFromUserCredentials();
    // The local-playlist road (see ChannelProvider).
    QCoro::Task<void> loadLastStoredPlaylist();
    QCoro::Task<void> loadPlaylist(QString playlistUrl, QString playlistId);
    QCoro::Task<void> loadChannels();
    // The guest catalogue for an account without one of its own (see ChannelProvider).
    QCoro::Task<void> loadGuestContentForUser();
    ChunkedLoadingManager& chunkedLoadingManager() { return *m_chunkedLoadingManager; }

    // Stops a download or a chunked load still delivering and empties the catalogue and the load
    // state; signals catalogueReplaced() only.
    void clear();

    // --- series ---
    // Replaces the series (a newer replacement or refresh in flight is then dropped) and
    // signals changed().
    void setHierarchicalSeries(QList<Series> series);
    // Series that share a title (blanks around it aside) joined into the first: its seasons
    // followed by the others', by number, the first season of a number kept.
    static QList<Series> mergeSeriesByTitle(const QList<Series>& series);
    // The series of `channels`' episode entries, grouped on a worker thread (grouping a large
    // playlist takes longer than a frame), then shown unless other series came meanwhile.
    QCoro::Task<void> groupPlaylistSeries(QList<Channel> channels);
    // The user's series read back from the hosted catalogue, merged by title. A refresh that
    // ends after a newer one was asked for is dropped; a failure is logged and changes nothing.
    // With `keepShownWhenEmpty` (the credential road) an account without hosted series keeps the
    // series its playlist grouped into. Never raises.
    // Answers the series read (none when the read failed or was dropped).
    QCoro::Task<std::optional<QList<Series>>> refreshHierarchicalSeries(QString userId,
                                                                        bool keepShownWhenEmpty = false);

    static constexpr int kSeriesCachingBatch = 5;

    SeriesImportState seriesImportState() const { return m_seriesImportState; }
    // Turns the series entries of the catalogue into series (unless series are shown already),
    // with the counts the hosted series cache holds, then starts background caching. Never
    // raises: a failure ends in the error state.
    QCoro::Task<void> loadSeriesForUser();
    // One series with its seasons and episodes: from the hosted series cache, else from the
    // Xtream panel (then written to the cache); put in place of the series in memory. None when
    // neither has it or on any failure. Never raises.
    QCoro::Task<std::optional<Series>> fetchSeriesEpisodes(QString seriesId);

    // The series id without its first "xtream_series_".
    static QString xtreamSeriesIdOf(const QString& seriesId);
    // Whether a series id names the wanted one, with or without the prefix; exact, so "1" is
    // not "xtream_series_10".
    static bool seriesIdMatches(const QString& id, const QString& wanted);
    // The first four characters of a date; none for a shorter text.
    static std::optional<QString> extractYearFromDate(const std::optional<QString>& date);
    static Series seriesFromEntry(const Channel& entry);
    // The catalogue's entry of each series grouped from a playlist, as a panel's series list has
    // one: its id, title, poster and genre, its counts and its first episode's address.
    static QList<Channel> seriesEntriesOf(const QList<Series>& series);
    // The series of a "get_series_info" reply, over the known series of that id; none without
    // a readable season. A bad season key or episode is skipped alone.
    static std::optional<Series> seriesFromXtreamInfo(const QJsonObject& reply, const XtreamCodes& codes,
                                                      const QString& seriesId, const QList<Series>& known);
    // The series as HostedSeries::saveSeries takes it; a rating that is not a number is null.
    static QJsonObject seriesCacheRow(const QString& seriesId, const Series& series);
    static std::optional<XtreamCodes> xtreamCodesOf(const UserAccount& account);

    bool isBackgroundCachingSeries() const { return m_isBackgroundCachingSeries; }
    int backgroundCachedCount() const { return m_backgroundCachedCount; }
    int backgroundCacheTotal() const { return m_backgroundCacheTotal; }
    // The playlist series import (importSeriesFromM3U, for an M3U-only account): parses the
    // playlist and writes its series to the hosted series tables, reading the hierarchy back
    // after every 50 series and at the end. Raises the failure after logging it.
    QCoro::Task<void> importSeriesFromM3U(QString userId, QString playlistUrl);
    // The series grouped from a parsed playlist written as the account's series, replacing those
    // of an earlier playlist once all are written. Never raises.
    QCoro::Task<void> importPlaylistSeries(QString userId, QList<Series> series);

signals:
    void changed();
    void progressed();
    // channels() and index() were replaced.
    void catalogueReplaced();
    // A chunk grew the catalogue: lists paged further keep what they show.
    void catalogueGrew();
    // The items of one list (live, vod or series) are in place: its first page is due.
    void listReplaced(ContentType list);
    // A line for the user about the catalogue (a background refresh that failed, or a download
    // that brought only part of it).
    void notice(const QString& message);

private:
    // What the user reads when a chunked load fails, for a limit of the playlist or any other cause.
    static QString chunkedFailureText(const std::optional<PlaylistLimitError>& limit);
    // Stops a download or a chunked load still delivering into the catalogue.
    void stopDeliveringLoads();
    // Replaces the catalogue and rebuilds its index.
    void setChannels(QList<Channel> channels);
    // The same with the index built on a worker thread, for the large lists of the cache starts
    // and of a download's batches (building it for 200k items holds a thread for some 150 ms).
    // With `earlier`, the index of the list's first items, only the items after them are indexed.
    QCoro::Task<void> publishChannels(QList<Channel> channels,
                                      std::shared_ptr<const CatalogueIndex> earlier = nullptr);
    // Lets go of a replaced index on the worker thread.
    void retire(std::shared_ptr<const CatalogueIndex> index);
    // Has the search index of the catalogue now in place made off the UI thread.
    void prepareSearch();
    std::optional<QString> signedInUserId() const;
    // Drops the user's list from the memory cache, so no cache start shows it again.
    void forgetRemembered(const QString& userId);
    // The account's playlist is another than the cached catalogue's: the list in memory goes,
    // and the series cached before now are removed once a panel's series list arrives (a parsed
    // playlist's import replaces them itself).
    struct PlaylistChange {
        QString userId;
        QString since;  // ISO-8601, UTC
    };
    void playlistChanged(const QString& userId);
    QCoro::Task<void> removeEarlierPlaylistSeries(PlaylistChange change);

    // A catalogue of the memory or the disk cache on screen, with its series when it has them;
    // false when the loader went away meanwhile.
    QCoro::Task<bool> showCached(QList<Channel> items, std::optional<QList<Series>> series,
                                 std::optional<QString> playlistHash);
    QCoro::Task<void> runSmartLoad(bool forceRefresh);
    QCoro::Task<void> initializeContentWithLocalCache(QString userId, UserCredentials credentials);
    QCoro::Task<void> downloadAndCachePlaylist(QString userId, UserCredentials credentials);
    // Categories, favourites and watch history against the new catalogue; then, when asked, the
    // first page of each list.
    QCoro::Task<void> afterCatalogueLoaded(bool initializePages);
    // The same for the cached catalogue shown at start, which does not wait for the library.
    QCoro::Task<void> afterCachedCatalogueLoaded();
    QCoro::Task<void> loadCategories();
    void startBackgroundSync();

    // The chunked road from the main entry point: returns once the first chunk is shown or the
    // load has ended; the rest goes on in the background.
    QCoro::Task<void> loadM3uPlaylist(QString userId, QString playlistUrl);
    // The credential road's hosted copy: shown when the service reports content for the user
    // (and it is not known to be of another playlist). False when the copy was not taken; the
    // caller then parses the playlist.
    QCoro::Task<bool> loadHostedCopy(QString userId, std::optional<QString> playlistUrl);
    // The user's hosted series; when there are none, the playlist's series are imported in the
    // background and read back.
    QCoro::Task<void> readSeriesOrImport(QString userId, QString playlistUrl);
    QCoro::Task<void> cacheChunkedCatalogue(QString userId, QString playlistUrl, QList<Channel> items,
                                            QList<Series> series);
    // A chunked load; in the background (a refresh) its items are shown only once the playlist
    // is whole, and a failure leaves the catalogue on screen and says so.
    QCoro::Task<void> runChunkedLoad(QString userId, QString playlistUrl, bool background);
    // The end of a chunked load: its series (grouped from the parse, or the account's hosted
    // ones with the hosted copy) and the cache. False when the load was stopped meanwhile.
    QCoro::Task<bool> completePlaylist(QString userId, QString playlistUrl, ChunkedLoad& load,
                                       QList<Channel> items, std::shared_ptr<const CatalogueIndex> shownIndex,
                                       quint64 run);

    // A cached catalogue older than its lifetime, on screen: downloaded or parsed again behind
    // it, shown when whole; a failure keeps it and says so.
    QCoro::Task<void> refreshStaleCatalogue(QString userId, UserCredentials credentials);
    // `whole`: every list arrived, so an error is the cache's, which could not store them.
    void onRefreshFinished(const QString& userId, const QString& error, bool whole);
    QCoro::Task<void> showRefreshed(QString userId, QList<Channel> items,
                                    std::optional<QList<Series>> series);
    void refreshFailed();
    // Tells the user the device could not keep a catalogue that arrived whole (a full disk).
    void notSaved();

    // --- series state ---
    void setSeriesImportState(SeriesImportState state);
    QCoro::Task<void> enrichSeriesWithCachedCounts();
    QCoro::Task<std::optional<Series>> loadSeriesFromCache(QString userId, QString seriesId);
    QCoro::Task<std::optional<Series>> fetchSeriesInfoFromXtream(XtreamCodes codes, QString seriesId);
    QCoro::Task<void> saveToSeriesCache(QString userId, QString seriesId, Series series);
    void updateSeriesInMemory(const QString& seriesId, const Series& series);
    // Starts a background caching run on the next turn of the event loop, unless one runs.
    void startBackgroundSeriesCaching();
    // Caches every shown series the hosted series cache lacks, five at a time, spaced out; a
    // sign-out (clear) stops it. Never raises.
    QCoro::Task<void> runBackgroundSeriesCaching();

    void onBatchReady(const QString& userId, ContentType kind, const QList<Channel>& batch,
                      const QList<Channel>& all);
    // Shows a download's batch: the catalogue so far, indexed on the worker, then the batch's
    // list (and series) announced. Batches are shown one after the other, in their order.
    // A download stored whole: once its batches are shown, the memory cache takes the catalogue.
    QCoro::Task<void> onDownloadComplete(QString userId);
    QCoro::Task<void> publishBatch(QString userId, ContentType kind, QList<Channel> all,
                                   std::optional<QList<Series>> series);
    void onDownloadProgress(const QString& userId, const QString& message, double fraction);

    LocalStorage& m_storage;
    UserLibrary& m_library;
    ChannelProviderServices m_services;
    std::shared_ptr<HostedCatalogue> m_hostedCatalogue;  // the chunked road's hosted copy
    std::unique_ptr<LocalCacheService> m_cache;
    std::unique_ptr<CatalogueDownloader> m_downloader;

    QList<Channel> m_channels;
    // Whose catalogue the lists hold: a user id, or empty for the guest catalogue (or none). A
    // load for another user, or for a user who was browsing the guest catalogue, is not skipped.
    QString m_catalogueOwner;
    std::shared_ptr<const CatalogueIndex> m_index;
    quint64 m_catalogueGeneration = 0;  // counts replacements, so a late index build is dropped
    QList<Series> m_hierarchicalSeries;
    quint64 m_seriesGeneration = 0;  // counts series replacements, so a late one is dropped
    quint64 m_seriesRefreshes = 0;   // counts hosted refreshes asked for
    SeriesImportState m_seriesImportState = SeriesImportState::idle;
    bool m_isBackgroundCachingSeries = false;
    int m_backgroundCachedCount = 0;
    int m_backgroundCacheTotal = 0;
    quint64 m_backgroundCachingRun = 0;  // the running caching run; clearing the catalogue stops it
    QList<Category> m_categories;
    bool m_isLoading = false;
    double m_loadingProgress = 0;
    std::optional<QString> m_loadingMessage;
    std::optional<QString> m_error;
    bool m_accountWithoutPlaylist = false;

    bool m_smartLoadRunning = false;
    CoroutineQueue m_smartLoadJoiners;  // calls made while a smart load runs
    bool m_isBackgroundSyncing = false;
    QString m_downloadUserId;     // whose download batches are shown
    quint64 m_downloadStops = 0;  // raised at every stop: a download or batch waiting meanwhile ends
    std::optional<PlaylistChange> m_playlistChange;
    QString m_refreshUserId;  // whose download is a background refresh, shown only when whole
    QList<Channel> m_refreshItems;
    std::optional<QList<Series>> m_refreshSeries;
    std::optional<QString> m_loadedPlaylistHash;
    std::unique_ptr<ChunkedLoadingManager> m_chunkedLoadingManager;
    quint64 m_chunkedRunId = 0;            // the running chunked load; a newer one or clearing stops it
    ChunkedLoad* m_chunkedLoad = nullptr;  // that load while it runs
    bool m_chunkedReleased = true;         // the running chunked load showed its first chunk or ended
    CoroutineQueue m_chunkedReleaseWaiters;
    int m_batchesPublishing = 0;          // download batches handed over and not yet shown
    bool m_batchPublishRunning = false;   // one of them has the turn: it is indexed and shown
    qsizetype m_downloadItemsShown = -1;  // items of the current download on screen; -1: none yet
    CoroutineQueue m_batchTurns;          // the batches waiting for their turn
    CoroutineQueue m_batchesShown;        // callers waiting until every batch handed over is shown
    QThreadPool m_indexWorker;            // its destructor waits for a build still running
    // Makes the search index of each published catalogue, the newest only (a counter shared with
    // its jobs); the last member, its destructor waits for a build still running.
    std::shared_ptr<std::atomic<quint64>> m_searchCatalogue = std::make_shared<std::atomic<quint64>>(0);
    QThreadPool m_searchWorker;
};

}  // namespace zuvelo
