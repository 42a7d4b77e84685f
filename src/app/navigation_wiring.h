#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace zuvelo {

class ActivityTrackerService;
class AppRoot;
class AppRouter;
class GuardAuthSource;
class HostedBackendClient;
class SignInGuard;
class SplashController;
class SplashEnvironment;
class SupabaseAuthRepository;

// The router with its sign-in guard, and the splash screen that picks the first destination.
struct NavigationWiring {
    ~NavigationWiring();
    std::unique_ptr<GuardAuthSource> guardSource;
    std::unique_ptr<SignInGuard> guard;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<SplashEnvironment> splashSource;
    std::unique_ptr<SplashController> splash;
};

std::unique_ptr<NavigationWiring> wireNavigation(AppRoot& root, HostedBackendClient& backend,
                                                 SupabaseAuthRepository& accounts,
                                                 ActivityTrackerService& tracker,
                                                 // The splash decides once the stored session is confirmed.
                                                 std::function<QCoro::Task<bool>()> storedSessionConfirmed = {});

}  // namespace zuvelo
