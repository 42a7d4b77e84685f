#pragma once

#include <memory>

namespace zuvelo {

class ActivityTrackerInterface;
class ActivityTrackerService;
class AppRoot;
class AppRouter;
class CurrentUser;
class PendingWork;
class PlayerContext;
class ScreenSaverWakeLock;

// The player's services: its viewing records, the screen wake lock and whose playback it keeps.
struct PlaybackWiring {
    ~PlaybackWiring();
    std::unique_ptr<ActivityTrackerInterface> viewingTracker;
    std::unique_ptr<ScreenSaverWakeLock> wakeLock;
    std::unique_ptr<CurrentUser> playerUser;
    std::unique_ptr<PlayerContext> player;
};

// The player's saves hold pendingWork while they run, so a save under way at quit can finish.
std::unique_ptr<PlaybackWiring> wirePlayback(AppRoot& root, ActivityTrackerService& tracker,
                                             AppRouter& router, PendingWork& pendingWork);

}  // namespace zuvelo
