#pragma once

#include <memory>

namespace zuvelo {

class AppRoot;
class AppRouter;
class ChannelProviderCatalogueSource;
class ContentRotationService;
class GeolocationService;
class HostedBackendClient;
class TVContentFetch;
class TVServices;
class TVSession;

// The TV layout, which a desktop always takes: its view of the catalogue, its session, the
// home's content rotation and the tabs' own fetches.
struct TVWiring {
    ~TVWiring();
    std::unique_ptr<ChannelProviderCatalogueSource> catalogue;
    std::unique_ptr<TVSession> session;
    std::unique_ptr<TVServices> tv;
    std::unique_ptr<ContentRotationService> contentRotation;
    std::unique_ptr<TVContentFetch> contentFetch;
};

std::unique_ptr<TVWiring> wireTV(AppRoot& root, HostedBackendClient& backend, GeolocationService& geolocation,
                                 AppRouter& router);

}  // namespace zuvelo
