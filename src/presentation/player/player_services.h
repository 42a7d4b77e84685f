#pragma once

#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>

namespace zuvelo {

class ActivityTrackerInterface;
class ChannelProviderInterface;
class PlayerStateService;
class WakeLock;

// What a player screen works with. The app fills current() at start-up; a service left empty is
// skipped (the player still plays). Tests hand their own to the screen state.
struct PlayerServices {
    ChannelProviderInterface* channelProvider = nullptr;
    ActivityTrackerInterface* activityTracker = nullptr;
    PlayerStateService* playerState = nullptr;
    std::function<QString()> currentUserId;  // whose last-watched record the player keeps
    WakeLock* wakeLock = nullptr;
    // The router's replace of the top page, for the next and previous episode. Left empty, the
    // screen asks its page stack directly.
    std::function<void(const QString& path, const QVariant& extra)> replaceRoute;
    std::chrono::milliseconds progressInterval{10'000};
    std::chrono::milliseconds countdownTick{1'000};

    static PlayerServices& current();
};

}  // namespace zuvelo
