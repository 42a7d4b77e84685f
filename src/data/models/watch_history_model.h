#pragma once

#include "core/utils/clock.h"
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

// A hosted watch-history row read into an entry: "channel_id" is required; the time is
// "last_watched", else "created_at" (a text that is not ISO-8601 fails the read), else now.
// Throws JsonReadError.
WatchHistory watchHistoryFromRow(const QJsonObject& row, const Clock& clock = Clock::system());

}  // namespace zuvelo
