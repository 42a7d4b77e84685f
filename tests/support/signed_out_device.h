#pragma once

#include "presentation/screens/splash/splash_controller.h"

namespace zuvelo::test {

// The splash's view of a device without a session, on the desktop, without QR login: its first
// page is the guest home once the welcome pager was seen, the pager before.
class SignedOutDevice : public SplashEnvironment {
public:
    bool welcomeSeen = true;

    QCoro::Task<> cleanupOrphanedSession() override { co_return; }
    bool preferencesLoading() override { return false; }
    bool hasSeenWelcome() override { return welcomeSeen; }
    bool requiresQRLogin() override { return false; }
    bool isDesktopPlatform() override { return true; }
    bool hasSession() override { return false; }
    QCoro::Task<std::optional<UserAccount>> getCurrentUserAccount() override { co_return std::nullopt; }
    QCoro::Task<> signOut() override { co_return; }
    bool wasRecentlyWatching() override { return false; }
    std::optional<LastPlayback> lastPlayback() override { return std::nullopt; }
    std::optional<SavedTab> lastTab() override { return std::nullopt; }
    QCoro::Task<bool> loadFromCacheOnly(UserCredentials, QString) override { co_return false; }
    QCoro::Task<> smartLoadUserContent() override { co_return; }
    void refreshPlaylistLater() override {}
    int loadedItemCount() override { return 0; }
    std::optional<QString> loadError() override { return std::nullopt; }
    void checkVersionInBackground() override {}
};

}  // namespace zuvelo::test
