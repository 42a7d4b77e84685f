#pragma once

#include "app/app_root.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace zuvelo {

class AppRouter;
class ExplorePreloadManager;
class GuestContentSource;
class HostedBackendClient;
class Localization;
class PlayerManager;
class PlaylistProvider;
class PreloadProvider;
class ProfileRepository;
class RestApiClient;
class SupabaseAuthRepository;
class VideoCacheManager;

// The root's tree of shared state, in its fixed order: every entry but the local storage is made
// the first time it is looked up and then lives as long as the root. It also answers the roads
// every subsystem shares: the signed-in user, their account row and the one sign-out of this
// device. The account repository, the router and the sign-out routine are made by later wiring
// steps; the root hands them over as they are made, before anything can sign out.
class SharedState final : public QObject, public AppRoot {
    Q_OBJECT

public:
    SharedState(LocalStorage& storage, HostedBackendClient& backend, RestApiClient& api,
                Localization& localization);
    ~SharedState() override;

    void setAccounts(SupabaseAuthRepository& accounts) { m_accounts = &accounts; }
    void setRouter(AppRouter& router) { m_router = &router; }
    void setSessionEnd(SessionEndRoutine& routine) { m_sessionEnd = &routine; }

    LocalStorage& localStorage() override { return m_storage; }
    ProfileRepository& profileRepository();
    VideoCacheManager& videoCacheManager();
    PlayerManager& playerManager();
    PreferencesProvider& preferencesProvider() override;
    DemoChannelsProvider& demoChannelsProvider() override;
    AIProvider& aiProvider() override;
    ProfileProvider& profileProvider() override;
    ChannelProvider& channelProvider() override;
    PlaylistProvider& playlistProvider();
    PreloadProvider& preloadProvider();
    ExplorePreloadManager& explorePreloadManager();
    NotificationProvider& notificationProvider() override;
    NavigationStateService& navigationState() override;
    PlayerStateService& playerState() override;

    QString currentUserId() const override;
    QCoro::Task<std::optional<UserAccount>> currentUserAccount() override;
    QCoro::Task<> signOut() override;
    SessionEndRoutine& sessionEnd() override { return *m_sessionEnd; }
    void offerUpdate(const QVariantMap& result) override { emit updateAvailable(result); }

signals:
    void updateAvailable(const QVariantMap& result);

private:
    std::optional<QString> optionalUserId() const;

    LocalStorage& m_storage;
    HostedBackendClient& m_backend;
    RestApiClient& m_api;
    Localization& m_localization;
    SupabaseAuthRepository* m_accounts = nullptr;
    AppRouter* m_router = nullptr;
    SessionEndRoutine* m_sessionEnd = nullptr;

    std::unique_ptr<ProfileRepository> m_profileRepository;
    std::unique_ptr<VideoCacheManager> m_videoCacheManager;
    std::unique_ptr<PlayerManager> m_playerManager;
    std::unique_ptr<PreferencesProvider> m_preferencesProvider;
    std::unique_ptr<GuestContentSource> m_guestContentSource;
    std::unique_ptr<DemoChannelsProvider> m_demoChannelsProvider;
    std::unique_ptr<AIProvider> m_aiProvider;
    std::unique_ptr<ProfileProvider> m_profileProvider;
    std::unique_ptr<ChannelProvider> m_channelProvider;
    std::unique_ptr<PlaylistProvider> m_playlistProvider;
    std::unique_ptr<PreloadProvider> m_preloadProvider;
    std::unique_ptr<ExplorePreloadManager> m_explorePreloadManager;
    std::unique_ptr<NotificationProvider> m_notificationProvider;
    std::unique_ptr<NavigationStateService> m_navigationState;
    std::unique_ptr<PlayerStateService> m_playerState;
};

}  // namespace zuvelo
