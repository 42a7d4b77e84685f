#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

// What one watch-position save sends to the hosted history.
struct WatchPositionRow {
    QString userId;
    QString channelId;
    QString channelName;
    std::optional<QString> channelLogo;
    std::optional<QString> channelGroup;
    int watchDuration = 0;
    int totalDuration = 0;
};

// The signed-in user's rows of the hosted watch-history table. Every call may raise.
class HostedWatchHistory {
public:
    virtual ~HostedWatchHistory() = default;
    // At most 50 rows, newest first, as column name to value.
    virtual QCoro::Task<QList<QJsonObject>> getWatchHistory(QString userId) = 0;
    // The service stamps the row with its own time; the answer is that stamp, or none when the
    // save did not reach the row (the failure is logged, not raised).
    virtual QCoro::Task<std::optional<QDateTime>> updateWatchPosition(WatchPositionRow row) = 0;
    virtual QCoro::Task<void> deleteWatchHistoryEntry(QString channelId, QString userId) = 0;
    virtual QCoro::Task<void> clearWatchHistory(QString userId) = 0;
};

}  // namespace zuvelo
