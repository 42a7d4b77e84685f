#pragma once

#include "app/router/app_router.h"
#include "app/router/sign_in_guard.h"
#include "platform/hosted/hosted_session.h"
#include "presentation/screens/splash/splash_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;

namespace zuvelo {

class AIProvider;
class ChannelProvider;
class DemoChannelsProvider;
class ExplorePreloadManager;
class HostedBackendClient;
class LocalStorage;
class NotificationProvider;
class PlayerManager;
class PlaylistProvider;
class PreferencesProvider;
class PreloadProvider;
class ProfileProvider;
class ProfileRepository;
class VideoCacheManager;
class NavigationStateService;
class PlayerStateService;
class RestApiClient;
class SupabaseAuthRepository;
class GeolocationService;
class ScreenSaverWakeLock;

// The application root: owns the shared state, created on first lookup in a fixed order and
// kept for the whole run; the router with its sign-in guard; and the reactions to the
// application's lifecycle.
class MyApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static void setInstance(MyApp* app);
    static MyApp* create(QQmlEngine*, QJSEngine*);

    MyApp(LocalStorage& localStorage, HostedBackendClient& backend, RestApiClient& api,
          QObject* parent = nullptr);
    ~MyApp() override;

    LocalStorage& localStorage() { return m_localStorage; }
    HostedBackendClient& backend() { return m_backend; }
    ProfileRepository& profileRepository();
    VideoCacheManager& videoCacheManager();
    PlayerManager& playerManager();
    PreferencesProvider& preferencesProvider();
    DemoChannelsProvider& demoChannelsProvider();
    AIProvider& aiProvider();
    ProfileProvider& profileProvider();
    ChannelProvider& channelProvider();
    PlaylistProvider& playlistProvider();
    PreloadProvider& preloadProvider();
    ExplorePreloadManager& explorePreloadManager();
    NotificationProvider& notificationProvider();
    NavigationStateService& navigationState();
    PlayerStateService& playerState();

    AppRouter& router() { return *m_router; }
    SupabaseAuthRepository& accounts() { return *m_accounts; }
    GeolocationService& geolocation() { return *m_geolocation; }

    // Where the account row, sign-out and the signed-in user come from, for the guard and splash.
    QCoro::Task<std::optional<UserAccount>> currentUserAccount();
    QCoro::Task<> signOut();
    // The name an activity session carries: the user's "full_name", else the e-mail's local part.
    static QString displayName(const HostedUser& user);

    // The steps the root starts once its window exists: the deep-link listener now, the cast
    // service after the first frame.
    void start(const QString& startLink);

signals:
    // The version check found an update: the window shows the dialog.
    void updateAvailable(const QVariantMap& result);
    // A pairing link arrived; the pairing confirmation asks the user.
    void tvPairRequested(const QString& code);

private:
    void onApplicationStateChanged(Qt::ApplicationState state);

    class GuardSource;
    class SplashSource;
    class ViewingTracker;

    LocalStorage& m_localStorage;
    HostedBackendClient& m_backend;
    RestApiClient& m_api;
    std::unique_ptr<SupabaseAuthRepository> m_accounts;
    std::unique_ptr<ViewingTracker> m_viewingTracker;
    std::unique_ptr<ScreenSaverWakeLock> m_wakeLock;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<GeolocationService> m_geolocation;
    std::unique_ptr<ProfileRepository> m_profileRepository;
    std::unique_ptr<VideoCacheManager> m_videoCacheManager;
    std::unique_ptr<PlayerManager> m_playerManager;
    std::unique_ptr<PreferencesProvider> m_preferencesProvider;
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
    std::unique_ptr<GuardSource> m_guardSource;
    std::unique_ptr<SignInGuard> m_guard;
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<SplashSource> m_splashSource;
    Qt::ApplicationState m_lastState = Qt::ApplicationActive;
};

}  // namespace zuvelo
