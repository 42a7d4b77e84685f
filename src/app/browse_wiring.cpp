/*
 * Builds the services behind the touch, details, library and browse screens in one pass and
 * returns them under a single owner. Three of them are adapters over the shared state, each made
 * just before the object that is handed it. The four objects the screens work with are then
 * registered through RootInstance as raw pointers, so the returned wiring has to be kept for as
 * long as they are looked up there.
 */
#include "app/browse_wiring.h"

#include "app/app_root.h"
#include "app/router/app_router.h"
#include "core/qml/root_instance.h"
#include "data/datasources/local/local_storage.h"
#include "data/repositories/supabase_auth_repository.h"
#include "platform/hosted/hosted_backend_client.h"
#include "presentation/screens/browse/app_browse_source.h"
#include "presentation/screens/details/detail_services.h"
#include "presentation/screens/library/channel_provider_library_source.h"
#include "presentation/screens/library/library_services.h"
#include "presentation/screens/touch/channel_provider_touch_session.h"
#include "presentation/screens/touch/touch_services.h"
#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/state/channel_provider.h"
#include "services/navigation_state_service.h"

namespace zuvelo {

// Defined here, where the members' types are complete; the header only declares them, which is not
// enough for unique_ptr to delete them. Members go in reverse order of declaration, so each
// context is destroyed before the adapter it was given.
BrowseWiring::~BrowseWiring() = default;

std::unique_ptr<BrowseWiring> wireBrowse(AppRoot& root, HostedBackendClient& backend,
                                         SupabaseAuthRepository& accounts, TVCatalogueSource& catalogue,
                                         ExplorePreloadManager* explorePreload, AppRouter& router)
{
    auto wiring = std::make_unique<BrowseWiring>();
    wiring->touchSession = std::make_unique<ChannelProviderTouchSession>(
        root.channelProvider(), root.navigationState(), accounts, backend.auth());
    wiring->touch = std::make_unique<TouchServices>(&router, wiring->touchSession.get());
    // The catalogue is set before the registration below, so a lookup through RootInstance finds
    // it in place.
    wiring->touch->setSource(&catalogue);
    RootInstance<TouchServices>::set(wiring->touch.get());

    wiring->detailServices = std::make_unique<ChannelProviderDetailServices>(root.channelProvider());
    wiring->details = std::make_unique<DetailsContext>(*wiring->detailServices, router);
    RootInstance<DetailsContext>::set(wiring->details.get());

    wiring->librarySource = std::make_unique<ChannelProviderLibrarySource>(root.channelProvider());
    wiring->library = std::make_unique<LibraryServices>(*wiring->librarySource, router, explorePreload);
    RootInstance<LibraryServices>::set(wiring->library.get());

    wiring->browse =
        std::make_unique<AppBrowseSource>(root.channelProvider(), backend, root.localStorage(), router);
    // Registered under the base type: a lookup must name BrowseSource, not AppBrowseSource.
    RootInstance<BrowseSource>::set(wiring->browse.get());
    return wiring;
}

}  // namespace zuvelo
