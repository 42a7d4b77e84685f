#pragma once

#include "domain/entities/watch_history.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace zuvelo {

// The JSON form of a watch-history entry in the local watch-history box.
class WatchHistoryModel : public WatchHistory {
public:
    using WatchHistory::WatchHistory;
    explicit WatchHistoryModel(const WatchHistory& entry) : WatchHistory(entry) {}

    // Keys "channelId", "channelName", "lastWatched" (ISO-8601) and "watchDuration" are required;
    // "totalDuration" absent or null reads as 0. Throws JsonReadError when the object cannot be read.
    static WatchHistoryModel fromJson(const QJsonObject& json);
    // All seven keys, null for none.
    QJsonObject toJson() const;
    // The same object as text, keys in their documented order.
    QByteArray toJsonText() const;
    static const QList<QLatin1StringView>& jsonKeys();

    WatchHistory toEntity() const { return *this; }
};

}  // namespace zuvelo
