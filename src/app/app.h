#pragma once

#include "app/lifecycle_watch.h"
#include "app/router/app_router.h"
#include "app/router/sign_in_guard.h"
#include "app/session_end_routine.h"
#include "platform/hosted/hosted_session.h"
#include "presentation/screens/splash/splash_controller.h"

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QGuiApplication;
class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;

namespace zuvelo {

class AIProvider;
class BrowseSource;
class ActivityTrackerService;
class ChannelProviderCatalogueSource;
class ContentRotationService;
class Localization;
class LoginController;
class OTPVerificationController;
class SignupController;
class PasswordController;
class ProfileController;
class ActivationController;
class PlayerContext;
class ScreenRegistry;
class TVServices;
class TVContentFetch;
class TouchServices;
class ChannelProviderTouchSession;
class SettingsController;
class MyDevicesController;
class AISettingsController;
class FeedbackController;
class ChannelProvider;
class DemoChannelsProvider;
class ExplorePreloadManager;
class HostedBackendClient;
class LastAccountRow;
class LocalStorage;
class NotificationCenter;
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
class SingleInstance;
class TVPairingApi;
class TVPairingController;
class QRScannerController;
class ChannelProviderDetailServices;
class DetailsContext;
class ChannelProviderLibrarySource;
class LibraryServices;
class AppDrawerServices;
class AppDrawerController;
class LinkLauncher;
class ContactUsController;
class GuestContentSource;
class WelcomeEnvironment;
class WelcomeController;

// The application root and its one composition root: it builds and wires every service and
// model, in the start-up order, and hands them to QML as singletons (the router, the screen
// registry, the screens' controllers and services) and to C++ by constructor injection. The
// shared state is created on first lookup in a fixed order and kept for the whole run. It also
// reacts to the application's lifecycle.
class MyApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MyApp* create(QQmlEngine*, QJSEngine*);
    // Which QML page shows each screen the router and the pages name.
    static QHash<QString, QUrl> screenTable();

    // Not default-constructible on purpose: QML would then make its own instance instead of
    // asking create() for this one.
    explicit MyApp(QGuiApplication& application, QObject* parent = nullptr);
    ~MyApp() override;

    // The start-up sequence before the first window: localisation, the local storage, the
    // session a previous run left and its activity session; then the models, the router and the
    // screens' services. Answers why start-up cannot go on, if it cannot.
    std::optional<QString> bringUp();
    // Development builds: ZUVELO_INSTANCE=<name> gives this process its own data folder,
    // settings, secret-store entry and single-instance name, so two signed-in instances run side
    // by side. Must run before anything reads those; a name other than [A-Za-z0-9_-]{1,32} is
    // ignored.
    static void applyDevelopmentInstance();
    // The steps the root starts once its window exists: the deep-link listener now (links of
    // later starts arrive through the single instance), the cast service after the first frame.
    void start(const QString& startLink, SingleInstance& instance);
    // What this start must tell the user once its window is up: that a damaged store was set
    // aside (translated); empty on a clean start.
    const QString& startNotice() const { return m_startNotice; }
    // The window's first page: the splash, which decides where the app starts; or, when the server
    // refused the session restored at start, the sign-in screen with the reason (through the same
    // routine as a session ended later).
    Q_INVOKABLE void showFirstPage();
    // Ends the activity session at quit, waiting a little so the request can leave, but never
    // holding the exit up for long.
    void endActivitySession();

    LocalStorage& localStorage() { return *m_localStorage; }
    HostedBackendClient& backend() { return *m_backend; }
    ActivityTrackerService& activityTracker() { return *m_activityTracker; }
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

signals:
    // The version check found an update: the window shows the dialog.
    void updateAvailable(const QVariantMap& result);
    // A pairing link arrived; the pairing confirmation asks the user.
    void tvPairRequested(const QString& code);
    // After the first frame, when the start has a notice: the window shows it.
    void noticeReady(const QString& message);
    // The app was started again: the window comes to the front.
    void activationRequested();

private:
    void onApplicationStateChanged(Qt::ApplicationState state);
    // What bringUp builds once the session steps are done.
    void wireModelsAndScreens();
    QString currentUserId() const;
    // What a signed-in user leaves behind: the catalogue, the account rows the guard, the
    // catalogue model and the offline start keep, the remembered playback. Every sign-out road
    // ends here.
    void clearUserState();

    class GuardSource;
    class SplashSource;
    class ViewingTracker;
    class TVSessionSource;
    class PlayerUser;
    class SessionSteps;
    class AccountScreenActions;
    class SettingsSource;
    class TVPairingSource;
    class PairingConfirmer;

    QGuiApplication& m_application;
    // In start-up order; destroyed in reverse, so the tracker outlives everything that reports to it.
    std::unique_ptr<Localization> m_localization;
    std::unique_ptr<HostedBackendClient> m_backend;
    std::unique_ptr<LocalStorage> m_localStorage;
    std::unique_ptr<QNetworkAccessManager> m_apiNetwork;
    std::unique_ptr<RestApiClient> m_api;
    std::unique_ptr<ActivityTrackerService> m_activityTracker;
    std::unique_ptr<LastAccountRow> m_lastAccountRow;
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
    std::unique_ptr<SplashController> m_splash;
    std::unique_ptr<LoginController> m_login;
    std::unique_ptr<AccountScreenActions> m_accountActions;
    std::unique_ptr<OTPVerificationController> m_otp;
    std::unique_ptr<SignupController> m_signup;
    std::unique_ptr<PasswordController> m_password;
    std::unique_ptr<ProfileController> m_profiles;
    std::unique_ptr<NotificationCenter> m_notifications;
    std::unique_ptr<ActivationController> m_activation;
    std::unique_ptr<PlayerUser> m_playerUser;
    std::unique_ptr<PlayerContext> m_player;
    std::unique_ptr<ChannelProviderCatalogueSource> m_tvCatalogue;
    std::unique_ptr<ContentRotationService> m_contentRotation;
    std::unique_ptr<TVSessionSource> m_tvSession;
    std::unique_ptr<TVServices> m_tv;
    std::unique_ptr<SettingsSource> m_settingsSource;
    std::unique_ptr<SettingsController> m_settings;
    std::unique_ptr<MyDevicesController> m_devices;
    std::unique_ptr<FeedbackController> m_feedback;
    std::unique_ptr<TVPairingApi> m_pairingApi;
    std::unique_ptr<TVPairingSource> m_tvPairingSource;
    std::unique_ptr<TVPairingController> m_tvPairing;
    std::unique_ptr<PairingConfirmer> m_pairingConfirmer;
    std::unique_ptr<QRScannerController> m_qrScanner;
    std::unique_ptr<AISettingsController> m_aiSettings;
    std::unique_ptr<ScreenRegistry> m_screens;
    std::unique_ptr<SessionSteps> m_sessionSteps;
    std::unique_ptr<SessionEndRoutine> m_sessionEnd;
    LifecycleWatch m_lifecycle;
    QString m_startNotice;
    std::optional<QString> m_sessionEndedAtStart;  // the server's reason
    std::unique_ptr<TVContentFetch> m_tvContentFetch;
    std::unique_ptr<ChannelProviderTouchSession> m_touchSession;
    std::unique_ptr<TouchServices> m_touch;
    std::unique_ptr<ChannelProviderDetailServices> m_detailServices;
    std::unique_ptr<DetailsContext> m_details;
    std::unique_ptr<ChannelProviderLibrarySource> m_librarySource;
    std::unique_ptr<LibraryServices> m_library;
    std::unique_ptr<AppDrawerServices> m_drawerServices;
    std::unique_ptr<AppDrawerController> m_drawer;
    std::unique_ptr<LinkLauncher> m_linkLauncher;
    std::unique_ptr<ContactUsController> m_contactUs;
    std::unique_ptr<GuestContentSource> m_guestContentSource;
    std::unique_ptr<WelcomeEnvironment> m_welcomeEnvironment;
    std::unique_ptr<WelcomeController> m_welcome;
    std::unique_ptr<BrowseSource> m_browse;
};

}  // namespace zuvelo
