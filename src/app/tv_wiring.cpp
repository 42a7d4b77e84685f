/*
 * Builds the object graph behind the TV screens. Two adapters put the root's and the backend's
 * services behind the TVSession and TVContentFetch interfaces, and wireTV() hands them to
 * TVServices together with the catalogue and the content rotation. The links between the parts are
 * raw pointers and references: the returned TVWiring owns the parts, while the root, backend,
 * geolocation service and router are borrowed and have to outlive it.
 */
#include "app/tv_wiring.h"

#include "app/app_root.h"
#include "app/channel_provider_catalogue_source.h"
#include "app/router/app_router.h"
#include "core/qml/root_instance.h"
#include "data/datasources/local/local_storage.h"
#include "data/services/geolocation/geolocation_service.h"
#include "data/services/hosted/premium_content_service.h"
#include "data/services/xtream/xtream_api_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "presentation/screens/tv/tv_content_fetch.h"
#include "presentation/screens/tv/tv_services.h"
#include "presentation/state/catalogue_loader.h"
#include "services/content_rotation_service.h"
#include "services/navigation_state_service.h"

namespace zuvelo {
namespace {

// The TV shell's sign-out, navigation-state store and country, over the root's services.
class TVSessionSource final : public TVSession {
public:
    TVSessionSource(AppRoot& root, GeolocationService& geolocation) : m_root(root), m_geolocation(geolocation)
    {}
    QCoro::Task<> signOut() override { co_await m_root.signOut(); }
    void saveNavigationState(const QString& route, int tabIndex) override
    {
        m_root.navigationState().saveNavigationState(route, tabIndex);
    }
    QCoro::Task<std::optional<QString>> userCountryCode() override
    {
        auto code = co_await m_geolocation.getUserCountryCode();
        co_return code;
    }

private:
    AppRoot& m_root;
    GeolocationService& m_geolocation;
};

// The TV tabs' own fetches: the hosted live channels and movies and the account panel's series.
class TVContentFetchSource final : public TVContentFetch {
public:
    // The premium service shares the caller's backend, while the Xtream service is this object's
    // own.
    TVContentFetchSource(AppRoot& root, HostedBackendClient& backend)
        : m_root(root),
          m_backend(backend),
          m_premium(backend)
    {}
    std::optional<QString> signedInUserId() const override
    {
        // Signed out gives nullopt rather than an empty id, so callers can tell the two apart.
        const auto user = m_backend.auth().currentUser();
        return user ? std::optional(user->id) : std::nullopt;
    }
    QCoro::Task<std::optional<UserAccount>> currentUserAccount() override
    {
        auto account = co_await m_root.currentUserAccount();
        co_return account;
    }
    std::optional<XtreamCodes> convertM3uUrlToXtream(const QString& playlistUrl) const override
    {
        return XtreamApiService::convertM3uUrlToXtream(playlistUrl);
    }
    // The codes are taken by value, so the coroutine frame keeps its own copy while the fetch is
    // suspended.
    QCoro::Task<QList<Series>> fetchSeriesOnly(XtreamCodes codes) override
    {
        // The service answers series as Channel entries; each is converted in turn, so the list
        // keeps the service's order and length, and an empty answer gives an empty list.
        const QList<Channel> items = co_await m_xtream.fetchSeriesOnly(codes);
        QList<Series> series;
        series.reserve(items.size());
        for (const Channel& item : items)
            series.append(CatalogueLoader::seriesFromEntry(item));
        co_return series;
    }
    QCoro::Task<QList<Channel>> fetchMovies(int limit, QString userId) override
    {
        auto movies = co_await m_premium.fetchMovies(limit, userId);
        co_return movies;
    }
    QCoro::Task<QList<Channel>> fetchLiveChannels(QString userId) override
    {
        auto channels = co_await m_premium.fetchLiveChannelsByCountry(userId);
        co_return channels;
    }

private:
    AppRoot& m_root;
    HostedBackendClient& m_backend;
    XtreamApiService m_xtream;
    PremiumContentService m_premium;
};

}  // namespace

// Defined here because the header only forward-declares the member types, and unique_ptr needs the
// complete types to delete them.
TVWiring::~TVWiring() = default;

std::unique_ptr<TVWiring> wireTV(AppRoot& root, HostedBackendClient& backend, GeolocationService& geolocation,
                                 AppRouter& router)
{
    auto wiring = std::make_unique<TVWiring>();
    wiring->catalogue = std::make_unique<ChannelProviderCatalogueSource>(root.channelProvider());
    wiring->session = std::make_unique<TVSessionSource>(root, geolocation);
    // TVServices takes the session as a plain pointer, so the session has to be built first.
    wiring->tv = std::make_unique<TVServices>(&router, wiring->session.get());
    wiring->tv->setSource(wiring->catalogue.get());
    // The lambda keeps a pointer to the root's storage and asks for the preferences at each call,
    // so the storage must live as long as the rotation service.
    wiring->contentRotation = std::make_unique<ContentRotationService>(
        [storage = &root.localStorage()] { return storage->preferences(); });
    wiring->tv->setRotation(wiring->contentRotation.get());
    // Registers the instance without giving it away: the wiring still owns it, so the caller has
    // to keep the returned wiring while the TV screens are in use.
    RootInstance<TVServices>::set(wiring->tv.get());
    // The live TV, movies and series tabs fetch for themselves while the catalogue has nothing
    // for them.
    wiring->contentFetch = std::make_unique<TVContentFetchSource>(root, backend);
    wiring->tv->setContentFetch(wiring->contentFetch.get());
    return wiring;
}

}  // namespace zuvelo
