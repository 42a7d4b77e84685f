#pragma once

#include <memory>

namespace zuvelo {

class AppRoot;
class AppRouter;
class BrowseSource;
class DetailServices;
class DetailsContext;
class ExplorePreloadManager;
class HostedBackendClient;
class LibraryServices;
class LibrarySource;
class SupabaseAuthRepository;
class TouchServices;
class TouchSession;
class TVCatalogueSource;

// The touch layout's screens and the pages both layouts open: one item's details, the library
// pages (history, favourites, countries, categories, explore) and the movies, series and search
// screens.
struct BrowseWiring {
    ~BrowseWiring();
    std::unique_ptr<TouchSession> touchSession;
    std::unique_ptr<TouchServices> touch;
    std::unique_ptr<DetailServices> detailServices;
    std::unique_ptr<DetailsContext> details;
    std::unique_ptr<LibrarySource> librarySource;
    std::unique_ptr<LibraryServices> library;
    std::unique_ptr<BrowseSource> browse;
};

// The touch screens read the catalogue through the TV screens' view of it.
std::unique_ptr<BrowseWiring> wireBrowse(AppRoot& root, HostedBackendClient& backend,
                                         SupabaseAuthRepository& accounts, TVCatalogueSource& catalogue,
                                         ExplorePreloadManager* explorePreload, AppRouter& router);

}  // namespace zuvelo
