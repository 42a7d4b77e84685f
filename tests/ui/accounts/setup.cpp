// The root objects the profile pages reach: the profile store of this run, its controller
// and a router without a guard, whose page requests the tests watch.
#include "app/router/app_router.h"
#include "core/qml/root_instance.h"
#include "presentation/screens/auth/profile_controller.h"
#include "presentation/state/profile_provider.h"

void setUpUiTest()
{
    using namespace zuvelo;
    static ProfileRepositoryImpl repository;
    static ProfileProvider provider(repository, [] { return QStringLiteral("viewer-1"); });
    static ProfileController controller(provider);
    static AppRouter router(nullptr);
    RootInstance<ProfileController>::set(&controller);
    RootInstance<AppRouter>::set(&router);
}
