#pragma once

#include "core/cache/memory_cache.h"
#include "core/utils/clock.h"
#include "data/repositories/hosted_watch_history.h"
#include "domain/entities/channel.h"
#include "domain/entities/series.h"
#include "domain/entities/user_account.h"
#include "domain/entities/watch_history.h"
#include "domain/entities/xtream_codes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zuvelo {

class ChannelRepository;
class XtreamApiService;

// The signed-in person as the catalogue model needs them.
class AccountSource {
public:
    virtual ~AccountSource() = default;
    // The hosted authentication id of the signed-in user, none when signed out; no network.
    virtual std::optional<QString> signedInUserId() const = 0;
    // The signed-in user's account row; none when signed out, without a row, or on any failure.
    // Never raises.
    virtual QCoro::Task<std::optional<UserAccount>> getCurrentUserAccount() = 0;
};

// An AccountSource over two callables, for the app to wire its hosted client in.
class CallbackAccountSource : public AccountSource {
public:
    CallbackAccountSource(std::function<std::optional<QString>()> userId,
                          std::function<QCoro::Task<std::optional<UserAccount>>()> account)
        : m_userId(std::move(userId)),
          m_account(std::move(account))
    {}
    std::optional<QString> signedInUserId() const override { return m_userId(); }
    QCoro::Task<std::optional<UserAccount>> getCurrentUserAccount() override;

private:
    std::function<std::optional<QString>()> m_userId;
    std::function<QCoro::Task<std::optional<UserAccount>>()> m_account;
};

// The user's series in the hosted catalogue, as the hierarchy read answers them (series objects
// with nested seasons and episodes), and the per-series cache of the series tables. Every call
// may raise; the cache calls answer "no cache" unless a backend has one.
class HostedSeries {
public:
    virtual ~HostedSeries() = default;
    virtual QCoro::Task<QJsonArray> fetchSeriesHierarchical(QString userId) = 0;
    // "xtream_series_id", "season_count" and "episode_count" of every cached series of the user
    // (an "episode_count" above 0).
    virtual QCoro::Task<QJsonArray> cachedSeriesCounts(QString userId);
    // The user's series whose "xtream_series_id" is exactly this one, in the hierarchy's shape;
    // none without a row.
    virtual QCoro::Task<std::optional<QJsonObject>> loadCachedSeries(QString userId, QString xtreamSeriesId);
    // Writes one series in the hierarchy's shape ("seasons" with their "episodes") so that a
    // failure leaves what was cached before readable and a half-written series is not counted
    // as cached.
    virtual QCoro::Task<void> saveSeries(QString userId, QJsonObject series);
    // Groups the series of a parsed playlist and writes them to the series tables, reporting
    // (series written so far, total) after each batch. Raises on a failure outside one series.
    using ImportProgress = std::function<void(int imported, int total)>;
    virtual QCoro::Task<void> importSeriesFromChannels(QList<Channel> items, QString userId,
                                                       ImportProgress onProgress);
    // A playlist's whole set of series, grouped already, written as the user's series: once
    // every one of them is written, the user's series it did not write (of an earlier playlist)
    // are removed; a failed series removes nothing. Raises as the import does.
    virtual QCoro::Task<void> replaceSeries(QList<Series> series, QString userId);
    // Removes the user's series written before `since` (ISO-8601): those of an earlier playlist.
    // Raises.
    virtual QCoro::Task<void> removeSeriesBefore(QString userId, QString since);
};

// What ChannelProvider works with beside the local store. Every member may stay empty:
// - repository: favourites; empty: the local favourites of the store, no hosted mirror;
// - accounts: empty means nobody is signed in;
// - xtreamApi: the Xtream Codes client downloads go through; empty: one of its own;
// - memoryCache: the loaded lists kept per user in the process; empty: the app-wide one;
// - hostedHistory: empty: the watch history is kept on the device only;
// - hostedSeries: empty: no series are read from the hosted catalogue;
// - seriesFilter: which items the series list pages; empty: items typed series and items
//   whose name is an episode name.
struct ChannelProviderServices {
    std::shared_ptr<ChannelRepository> repository;
    std::shared_ptr<AccountSource> accounts;
    std::shared_ptr<XtreamApiService> xtreamApi;
    MemoryCache<QString, std::any>* memoryCache = nullptr;
    std::shared_ptr<HostedWatchHistory> hostedHistory;
    std::shared_ptr<HostedSeries> hostedSeries;
    std::function<bool(const Channel&)> seriesFilter;
    // Background series caching spaces its panel requests: after each series, and between
    // batches of five.
    std::chrono::milliseconds seriesCachingPause{300};
    std::chrono::milliseconds seriesCachingBatchPause{3000};
    // The playlist series import's parse; empty: the app's playlist reader.
    std::function<QCoro::Task<QList<Channel>>(QString playlistUrl)> parsePlaylist;
    // The service's check of the user's hosted catalogue (`success`, `has_content`,
    // `vod_content`, ...); may raise. Empty: the credential road parses the playlist.
    std::function<QCoro::Task<QJsonObject>(QString userId)> checkUserContent;
    // The guest catalogue's load, for an account that has no catalogue of its own; empty: the
    // catalogue is left as it is.
    std::function<QCoro::Task<void>()> loadGuestContent;
    // The active guest items, live ones first, then movies; raises when they cannot be read.
    // Used when loadGuestContent is empty; both empty: the catalogue is left as it is.
    std::function<QCoro::Task<QList<Channel>>()> fetchPublicContent;
    const Clock* clock = &Clock::system();
    std::chrono::milliseconds notifyThrottle{300};
};

}  // namespace zuvelo
