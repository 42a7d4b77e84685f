#pragma once

#include <memory>

namespace zuvelo {

class AppRoot;
class AppRouter;
class WelcomeController;
class WelcomeEnvironment;

// The screens before or instead of signing in: the welcome pager, the guest home, the TV welcome
// and the onboarding questionnaire.
struct WelcomeWiring {
    ~WelcomeWiring();
    std::unique_ptr<WelcomeEnvironment> environment;
    std::unique_ptr<WelcomeController> welcome;
};

std::unique_ptr<WelcomeWiring> wireWelcome(AppRoot& root, AppRouter& router);

}  // namespace zuvelo
