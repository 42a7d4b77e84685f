/*
 * Creates the app's shared providers and services on first request and keeps them until the root
 * is destroyed. Each accessor tests its pointer, builds the object if it is missing and returns a
 * reference, with what it depends on made first. The tests take no lock, so the accessors must not
 * be called from several threads at once. The account repository, router and sign-out routine are
 * set from outside and used without a null check, so they have to be in place before an account
 * read or a sign-out.
 */
#include "app/shared_state.h"

#include "app/router/app_router.h"
#include "app/session_end_routine.h"
#include "core/l10n/localization.h"
#include "core/services/connectivity_service.h"
#include "data/datasources/local/local_storage.h"
#include "data/repositories/channel_repository_impl.h"
#include "data/repositories/supabase_auth_repository.h"
#include "data/repositories/supabase_content_repository.h"
#include "data/services/hosted/content_health_check_service.h"
#include "data/services/hosted/content_sync_service.h"
#include "data/services/hosted/premium_content_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/rest/rest_api_client.h"
#include "presentation/state/catalogue_services.h"
#include "presentation/state/channel_provider.h"
#include "presentation/state/channel_provider_chunked_loading.h"
#include "presentation/state/demo_channels_provider.h"
#include "presentation/state/hosted_series_source.h"
#include "presentation/state/notification_provider.h"
#include "presentation/state/pending_models.h"
#include "presentation/state/preferences_provider.h"
#include "presentation/state/profile_provider.h"
#include "services/navigation_state_service.h"
#include "services/player_state_service.h"

#include <QPointer>

namespace zuvelo {
namespace {

// A coroutine of its own so that the sync service stays in the frame until the answer is there.
// The arrays and the URL are taken by value for the same reason, while both clients are references
// and must outlive the call.
QCoro::Task<QJsonObject> syncParsedContent(HostedBackendClient& client, const RestApiClient& api,
                                           QJsonArray movies, QJsonArray series, QString playlistUrl)
{
    ContentSyncService sync(client, api);
    QJsonObject answer =
        co_await sync.syncParsedContent(std::move(movies), std::move(series), std::move(playlistUrl));
    co_return answer;
}

}  // namespace

// Stores the four references and creates no provider; they must outlive this object, since the
// accessors use them later.
SharedState::SharedState(LocalStorage& storage, HostedBackendClient& backend, RestApiClient& api,
                         Localization& localization)
    : m_storage(storage),
      m_backend(backend),
      m_api(api),
      m_localization(localization)
{}

// Defined where the member types are complete. Destruction runs against the order of declaration,
// so the profile provider goes before its repository and the demo provider before its content
// source.
SharedState::~SharedState() = default;

std::optional<QString> SharedState::optionalUserId() const
{
    // Asks the auth client on each call and keeps no copy, so a change of user shows at once.
    const auto user = m_backend.auth().currentUser();
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

QString SharedState::currentUserId() const
{
    // Callers of this form get an empty string when nobody is signed in; optionalUserId keeps that
    // case apart as an empty optional.
    return optionalUserId().value_or(QString());
}

QCoro::Task<std::optional<UserAccount>> SharedState::currentUserAccount()
{
    // Needs setAccounts to have been called.
    auto account = co_await m_accounts->getCurrentUserAccount();
    co_return account;
}

QCoro::Task<> SharedState::signOut()
{
    // The root may be destroyed while the sign-out waits for the server; self is tested before the
    // router and the translations are used.
    QPointer<SharedState> self(this);
    // False means that the server was not told. The user is still signed out on this device, so
    // the result leads only to a notice.
    const bool told = co_await m_sessionEnd->signOut();
    if (self && !told)
        emit m_router->notice(m_localization.text(QStringLiteral("signout.server_unreachable")));
}

ProfileRepository& SharedState::profileRepository()
{
    if (!m_profileRepository)
        m_profileRepository = std::make_unique<ProfileRepositoryImpl>();
    return *m_profileRepository;
}

VideoCacheManager& SharedState::videoCacheManager()
{
    if (!m_videoCacheManager)
        m_videoCacheManager = std::make_unique<VideoCacheManager>();
    return *m_videoCacheManager;
}

PlayerManager& SharedState::playerManager()
{
    if (!m_playerManager)
        m_playerManager = std::make_unique<PlayerManager>();
    return *m_playerManager;
}

PreferencesProvider& SharedState::preferencesProvider()
{
    if (!m_preferencesProvider)
        m_preferencesProvider = std::make_unique<PreferencesProvider>(m_storage.preferences());
    return *m_preferencesProvider;
}

DemoChannelsProvider& SharedState::demoChannelsProvider()
{
    if (!m_demoChannelsProvider) {
        // The provider keeps a raw pointer to this source, so the source is made first and held in
        // a member of its own.
        m_guestContentSource = std::make_unique<HostedGuestContentSource>(m_backend);
        m_demoChannelsProvider = std::make_unique<DemoChannelsProvider>(m_guestContentSource.get());
    }
    return *m_demoChannelsProvider;
}

AIProvider& SharedState::aiProvider()
{
    if (!m_aiProvider)
        m_aiProvider = std::make_unique<AIProvider>();
    return *m_aiProvider;
}

ProfileProvider& SharedState::profileProvider()
{
    // The profile repository is created on the way if needed. The user id is passed as a callback,
    // so the provider asks for the current user instead of keeping the one from its creation.
    if (!m_profileProvider)
        m_profileProvider =
            std::make_unique<ProfileProvider>(profileRepository(), [this] { return currentUserId(); });
    return *m_profileProvider;
}

ChannelProvider& SharedState::channelProvider()
{
    // The whole block runs once, including the connection to reachableAgain at its end; connecting
    // again on later lookups would call catchUp several times for one signal. The provider is the
    // context of that connection, so Qt drops it when the provider is destroyed.
    if (!m_channelProvider) {
        ChannelProviderServices services;
        // Both callbacks look up the user and the account when called, so the provider follows a
        // later sign-in or sign-out. They capture this, which must still exist when they run.
        services.accounts = std::make_shared<CallbackAccountSource>([this] { return optionalUserId(); },
                                                                    [this] { return currentUserAccount(); });
        // Favourites and watch positions follow the account to its other devices.
        const auto userRows = std::make_shared<SupabaseContentRepository>(m_backend);
        // The same object serves as hosted history here and as the row store behind the repository
        // below.
        services.hostedHistory = userRows;
        // The repository gets only a raw pointer to userRows. The custom deleter holds a shared
        // copy, which keeps userRows alive until the repository has been deleted, whichever of the
        // two is released first elsewhere.
        services.repository = std::shared_ptr<ChannelRepository>(
            new ChannelRepositoryImpl(M3UParserService{}, m_storage, nullptr, userRows.get()),
            [userRows](ChannelRepository* repository) { delete repository; });
        services.checkUserContent = [this](QString userId) {
            return checkUserContent(m_api, m_backend, std::move(userId));
        };
        // One premium service is shared by the hosted series source and the chunked loading
        // options, and lives as long as either holds it.
        const auto premium = std::make_shared<PremiumContentService>(m_backend, &m_api);
        services.hostedSeries = std::make_shared<HostedSeriesSource>(premium, m_backend);
        // Accounts without a catalogue of their own browse the guest catalogue.
        services.fetchPublicContent = [source = std::make_shared<HostedGuestContentSource>(m_backend)] {
            // The lambda owns its guest source, separate from the one behind the demo provider,
            // and passes it by reference, so the source lasts as long as the stored callback.
            return readPublicContent(*source);
        };
        ChunkedLoadingOptions chunked;
        chunked.hosted = premium;  // the hosted copy of M3U catalogues
        // A parse's movies and episodes go to the service's content notifications.
        chunked.syncParsedContent = [this](QJsonArray movies, QJsonArray series, QString playlistUrl) {
            return syncParsedContent(m_backend, m_api, std::move(movies), std::move(series),
                                     std::move(playlistUrl));
        };
        // services and chunked are moved into the provider and must not be read after this.
        m_channelProvider =
            std::make_unique<ChannelProvider>(m_storage, std::move(services), std::move(chunked));
        // What waited on this device while the server could not be reached goes out when it can.
        QObject::connect(&ConnectivityService::instance(), &ConnectivityService::reachableAgain,
                         m_channelProvider.get(), [provider = m_channelProvider.get()] { provider->catchUp(); });
    }
    return *m_channelProvider;
}

PlaylistProvider& SharedState::playlistProvider()
{
    if (!m_playlistProvider)
        m_playlistProvider = std::make_unique<PlaylistProvider>();
    return *m_playlistProvider;
}

PreloadProvider& SharedState::preloadProvider()
{
    if (!m_preloadProvider) {
        // Called only for its effect: the video cache manager exists before the preload provider
        // is made.
        videoCacheManager();
        m_preloadProvider = std::make_unique<PreloadProvider>();
    }
    return *m_preloadProvider;
}

ExplorePreloadManager& SharedState::explorePreloadManager()
{
    if (!m_explorePreloadManager)
        m_explorePreloadManager = std::make_unique<ExplorePreloadManager>();
    return *m_explorePreloadManager;
}

NotificationProvider& SharedState::notificationProvider()
{
    if (!m_notificationProvider)
        m_notificationProvider = std::make_unique<NotificationProvider>();
    return *m_notificationProvider;
}

NavigationStateService& SharedState::navigationState()
{
    // Works on the same preferences object as the preferences provider and the player state.
    if (!m_navigationState)
        m_navigationState = std::make_unique<NavigationStateService>(m_storage.preferences());
    return *m_navigationState;
}

PlayerStateService& SharedState::playerState()
{
    // Takes the storage's cipher as well as its preferences; both come from the storage, which
    // must outlive this service.
    if (!m_playerState)
        m_playerState = std::make_unique<PlayerStateService>(m_storage.preferences(), m_storage.cipher());
    return *m_playerState;
}

}  // namespace zuvelo
