/*
 * Assembles the player's context from services of the root, helpers made here and objects passed
 * in by the caller. One helper fits the activity tracker to the interface the player uses, another
 * answers whose records the player keeps, and the third is the wake lock. Viewing data goes
 * through the first helper to the tracker, and the id of the opened record comes back for the
 * later stop.
 */
#include "app/playback_wiring.h"

#include "app/app_root.h"
#include "app/router/app_router.h"
#include "core/qml/root_instance.h"
#include "data/services/accounts/activity_tracker_service.h"
#include "presentation/player/activity_tracker_interface.h"
#include "presentation/player/player_services.h"
#include "presentation/player/wake_lock.h"
#include "presentation/state/channel_provider.h"
#include "services/player_state_service.h"

namespace zuvelo {
namespace {

// The player's viewing records go to the activity tracker.
class ViewingTracker final : public ActivityTrackerInterface {
public:
    explicit ViewingTracker(ActivityTrackerService& tracker) : m_tracker(tracker) {}
    // The id returned names the opened record and is what stopWatching() takes later; an empty
    // result means the tracker did not start one.
    QCoro::Task<std::optional<QString>> startWatching(std::optional<QString> category, QString contentId,
                                                      QString contentTitle, QString contentType) override
    {
        const bool started = co_await m_tracker.startWatching(
            std::move(category), std::move(contentId), std::move(contentTitle), std::move(contentType));
        // Read as the start returns, before anything else can open another record.
        co_return started ? m_tracker.viewingActivityId() : std::nullopt;
    }
    QCoro::Task<void> stopWatching(QString activityId) override
    {
        co_await m_tracker.stopViewing(std::move(activityId));
    }

private:
    ActivityTrackerService& m_tracker;
};

// Whose last-watched record the player keeps: the signed-in user's.
class PlayerUser final : public CurrentUser {
public:
    explicit PlayerUser(const AppRoot& root) : m_root(root) {}
    // Asked of the root on each call rather than stored, so a change of user shows without
    // rebuilding the player.
    QString currentUserId() const override { return m_root.currentUserId(); }

private:
    const AppRoot& m_root;
};

}  // namespace

PlaybackWiring::~PlaybackWiring() = default;

std::unique_ptr<PlaybackWiring> wirePlayback(AppRoot& root, ActivityTrackerService& tracker,
                                             AppRouter& router, PendingWork& pendingWork)
{
    auto wiring = std::make_unique<PlaybackWiring>();
    wiring->viewingTracker = std::make_unique<ViewingTracker>(tracker);
    wiring->wakeLock = std::make_unique<ScreenSaverWakeLock>();
    wiring->playerUser = std::make_unique<PlayerUser>(root);
    // The services go in as raw pointers. The three helpers stay owned by the wiring, so they have
    // to exist before this call, and the wiring must be kept for as long as the player is in use.
    wiring->player =
        std::make_unique<PlayerContext>(PlayerServices{.channelProvider = &root.channelProvider(),
                                                       .activityTracker = wiring->viewingTracker.get(),
                                                       .playerState = &root.playerState(),
                                                       .currentUser = wiring->playerUser.get(),
                                                       .wakeLock = wiring->wakeLock.get(),
                                                       .navigator = &router,
                                                       .navigationState = &root.navigationState(),
                                                       .pendingWork = &pendingWork});
    RootInstance<PlayerContext>::set(wiring->player.get());
    return wiring;
}

}  // namespace zuvelo
