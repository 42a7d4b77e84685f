/*
 * Builds the welcome controller over the root's providers and registers it as the shared instance.
 * The environment comes first because the controller takes it by reference. The caller has to keep
 * the returned wiring, which owns both.
 */
#include "app/welcome_wiring.h"

#include "app/app_root.h"
#include "app/router/app_router.h"
#include "core/qml/root_instance.h"
#include "data/datasources/local/local_storage.h"
#include "presentation/screens/welcome/welcome_controller.h"
#include "presentation/screens/welcome/welcome_environment.h"
#include "presentation/state/demo_channels_provider.h"
#include "presentation/state/preferences_provider.h"

namespace zuvelo {

// Defined here, where the member types are complete, so that unique_ptr can delete them.
WelcomeWiring::~WelcomeWiring() = default;

std::unique_ptr<WelcomeWiring> wireWelcome(AppRoot& root, AppRouter& router)
{
    auto wiring = std::make_unique<WelcomeWiring>();
    wiring->environment = std::make_unique<AppWelcomeEnvironment>(root.preferencesProvider(),
                                                                  root.localStorage().preferences());
    wiring->welcome =
        std::make_unique<WelcomeController>(root.demoChannelsProvider(), router, *wiring->environment);
    RootInstance<WelcomeController>::set(wiring->welcome.get());
    return wiring;
}

}  // namespace zuvelo
