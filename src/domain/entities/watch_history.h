#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace zuvelo {

// How far the user got in one item; keyed by the item's id in the local watch-history box.
// Equal to another WatchHistory (or WatchHistoryModel) when all seven fields are equal; two times
// are equal when they are the same instant in the same kind of zone (both UTC or both local).
class WatchHistory {
public:
    WatchHistory(QString channelId, QString channelName, std::optional<QString> channelLogo,
                 std::optional<QString> channelGroup, QDateTime lastWatched, int watchDuration,
                 int totalDuration = 0);

    const QString& channelId() const { return m_channelId; }
    const QString& channelName() const { return m_channelName; }
    const std::optional<QString>& channelLogo() const { return m_channelLogo; }
    const std::optional<QString>& channelGroup() const { return m_channelGroup; }
    const QDateTime& lastWatched() const { return m_lastWatched; }
    // Position reached, in whole seconds.
    int watchDuration() const { return m_watchDuration; }
    // Length of the item in whole seconds; 0 when unknown.
    int totalDuration() const { return m_totalDuration; }

    // watchDuration / totalDuration clamped to 0..1; 0 when the length is unknown.
    double progress() const;

    friend bool operator==(const WatchHistory& a, const WatchHistory& b);

private:
    QString m_channelId;
    QString m_channelName;
    std::optional<QString> m_channelLogo;
    std::optional<QString> m_channelGroup;
    QDateTime m_lastWatched;
    int m_watchDuration;
    int m_totalDuration;
};

std::size_t qHash(const WatchHistory& entry, std::size_t seed = 0);

// Where an item's entry was kept before the item had its present id (an episode saved under
// its own id, which differs from road to road). A former id can be shared ("ep_1_2" names that
// episode of every series), so only an entry saved under the item's name is the item's.
struct FormerWatchKey {
    QString id;
    QString name;

    bool matches(const WatchHistory& entry) const;
};

}  // namespace zuvelo
