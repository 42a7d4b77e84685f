#pragma once

#include <QObject>
#include <QString>

#include <chrono>

namespace zuvelo {

class ActivityTrackerInterface;
class ChannelProviderInterface;
class Navigator;
class NavigationStateService;
class PendingWork;
class PlayerStateService;
class WakeLock;

// Whose last-watched record the player keeps.
class CurrentUser {
public:
    virtual ~CurrentUser() = default;
    virtual QString currentUserId() const = 0;  // empty when nobody is signed in
};

// What a player screen works with; a service left empty is skipped (the player still plays).
// Tests hand their own to the screen state.
struct PlayerServices {
    ChannelProviderInterface* channelProvider = nullptr;
    ActivityTrackerInterface* activityTracker = nullptr;
    PlayerStateService* playerState = nullptr;
    const CurrentUser* currentUser = nullptr;
    WakeLock* wakeLock = nullptr;
    // Replaces the top page for the next and previous episode. Left empty, the screen asks its
    // page stack directly.
    Navigator* navigator = nullptr;
    // The tab the home reopens on when the player leaves with no page beneath it.
    NavigationStateService* navigationState = nullptr;
    // Each save holds it while it runs: the app waits a little for those under way at quit.
    PendingWork* pendingWork = nullptr;
    std::chrono::milliseconds progressInterval{10'000};
    std::chrono::milliseconds countdownTick{1'000};
};

// The root's player services, which the player screens that QML creates take.
class PlayerContext : public QObject {
    Q_OBJECT

public:
    explicit PlayerContext(PlayerServices services, QObject* parent = nullptr);

    const PlayerServices& services() const { return m_services; }
    // The root's services, or none when no root made them (the player then plays alone).
    static PlayerServices rootServices();

private:
    PlayerServices m_services;
};

}  // namespace zuvelo
