#pragma once

#include "data/repositories/channel_repository.h"
#include "data/repositories/hosted_watch_history.h"
#include "domain/entities/channel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class HostedBackendClient;

// The signed-in user's favourites and watch positions in the hosted database, so that they
// follow the user to every device, and the curated guest catalogue. Holds nothing but the
// client. Both user tables are keyed on (user, item): every write is an upsert on that key, so a
// second device writing the same item at the same time never leaves two rows, and the server
// keeps the watch-history row with the later `last_watched` (UTC).
class SupabaseContentRepository : public HostedFavorites, public HostedWatchHistory {
public:
    static constexpr int kWatchHistoryLimit = 50;

    explicit SupabaseContentRepository(HostedBackendClient& client);

    std::optional<QString> signedInUserId() const override;

    // --- watch history ---
    // Never raises: a failure is logged. The row is stamped with the clock's current UTC time.
    QCoro::Task<std::optional<QDateTime>> updateWatchPosition(WatchPositionRow row) override;
    // At most 50 rows, the most recently watched first (then the newest created). Never raises:
    // a failure is logged and answers an empty list.
    QCoro::Task<QList<QJsonObject>> getWatchHistory(QString userId) override;
    // These two log and raise their failure.
    QCoro::Task<void> deleteWatchHistoryEntry(QString channelId, QString userId) override;
    QCoro::Task<void> clearWatchHistory(QString userId) override;

    // --- favourites: every call raises its failure after logging it ---
    // Newest first; a row without a text `channel_id` or `channel_name` is skipped and logged.
    QCoro::Task<QList<Channel>> getFavorites(QString userId) override;
    // Adds the row unless the user has it already; one row either way.
    QCoro::Task<void> addToFavorites(QString channelId, QString channelName, QString userId) override;
    QCoro::Task<void> removeFromFavorites(QString channelId, QString userId) override;

    // --- guest catalogue ---
    // The active guest rows by category (descending): "channels" the live ones, "movies" the
    // vod ones; others left out. A malformed row is skipped and logged. Never raises: a failure
    // answers both lists empty.
    QCoro::Task<QMap<QString, QList<Channel>>> getPublicContent();

    // The mappings, for readers of single rows. Both raise JsonReadError on a missing required
    // text or a value of the wrong kind.
    static Channel favoriteFromRow(const QJsonObject& row);
    static Channel guestChannelFromRow(const QJsonObject& row);

    // For tests: the time written as `last_watched` (the system's UTC clock when unset).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    HostedBackendClient& m_client;
    std::function<QDateTime()> m_now;
};

}  // namespace zuvelo
