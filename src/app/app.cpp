#include "app/app.h"

#include "app/accounts_wiring.h"
#include "app/browse_wiring.h"
#include "app/channel_provider_catalogue_source.h"
#include "app/navigation_wiring.h"
#include "app/pairing_link_gate.h"
#include "app/pairing_wiring.h"
#include "app/playback_wiring.h"
#include "app/qml/screen_registry.h"
#include "app/router/sign_in_guard.h"
#include "app/settings_wiring.h"
#include "app/shared_state.h"
#include "app/tv_wiring.h"
#include "app/welcome_wiring.h"
#include "core/config/service_addresses.h"
#include "core/error/exceptions.h"
#include "core/l10n/localization.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/qml/root_instance.h"
#include "core/services/cast_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/deep_link_service.h"
#include "core/services/pending_work.h"
#include "core/services/single_instance.h"
#include "core/utils/tv_focus_helper.h"
#include "data/datasources/local/last_account_row.h"
#include "data/datasources/local/local_storage.h"
#include "data/repositories/supabase_auth_repository.h"
#include "data/services/accounts/activity_tracker_service.h"
#include "data/services/geolocation/geolocation_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/rest/rest_api_client.h"
#include "platform/storage/secret_store.h"
#include "presentation/state/channel_provider.h"
#include "presentation/state/demo_channels_provider.h"
#include "presentation/state/notification_provider.h"
#include "presentation/state/pending_models.h"
#include "presentation/state/preferences_provider.h"
#include "presentation/state/profile_provider.h"
#include "services/navigation_state_service.h"
#include "services/player_state_service.h"

#include <QGuiApplication>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <utility>

namespace zuvelo {
namespace {

// How long the exit waits for the work still under way: enough for a request to a server that
// answers, not long enough for a user to think the closed app hangs.
constexpr std::chrono::milliseconds kExitWait{2000};

// Runs one start-up step to its end; QCoro::waitFor cannot carry an exception out of a task.
template <typename T> QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<T> step)
{
    try {
        co_await std::move(step);
    } catch (const std::exception& e) {
        co_return redact(errorText(e));
    }
    co_return std::nullopt;
}

// A development build may point at another local stack (tests start private ones on free
// ports), the services around the backend included; a production build is configured with CMake
// options only.
void applyDevelopmentOverrides([[maybe_unused]] HostedClientOptions& backend,
                               [[maybe_unused]] QString& apiBase)
{
#ifdef ZUVELO_DEV_OVERRIDES
    ServiceAddresses::setCurrent(ServiceAddresses::fromBuildSettings().withOverrides(
        [](const char* name) { return qEnvironmentVariable(name); }));
    if (const QString url = qEnvironmentVariable("ZUVELO_BACKEND_URL"); !url.isEmpty())
        backend.url = QUrl(url);
    if (const QString key = qEnvironmentVariable("ZUVELO_ANON_KEY"); !key.isEmpty())
        backend.anonKey = key;
    if (const QString api = qEnvironmentVariable("ZUVELO_API_URL"); !api.isEmpty())
        apiBase = api;
    // The touch layout on a desktop, for tests, screenshots and touch-screen laptops.
    if (QCoreApplication::arguments().contains(QStringLiteral("--touch-layout")) ||
        qEnvironmentVariable("ZUVELO_TOUCH_LAYOUT") == QStringLiteral("1"))
        TVFocusHelper::setTouchLayoutForced(true);
#endif
}

}  // namespace

void MyApp::applyDevelopmentInstance()
{
#ifdef ZUVELO_DEV_OVERRIDES
    const QString name = qEnvironmentVariable("ZUVELO_INSTANCE");
    if (name.isEmpty())
        return;
    // The name becomes part of folder, file and socket names: nothing that could leave them.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    if (!allowed.match(name).hasMatch()) {
        qCWarning(lcApp) << "⚠️ ZUVELO_INSTANCE ignored: use letters, digits, '-' and '_' only";
        return;
    }
    // The data folder, the settings file, the secret-store entry and the single-instance socket
    // all follow the application name.
    QCoreApplication::setApplicationName(QCoreApplication::applicationName() + u'-' + name);
    qCDebug(lcApp).noquote() << "🧪 Development instance" << name;
#endif
}

// What leaves with a user whose session the server ended.
class MyApp::SessionSteps final : public SessionEndSteps {
public:
    explicit SessionSteps(MyApp& app) : m_app(app) {}
    QCoro::Task<> endActivitySession() override { co_await m_app.activityTracker().endSession(); }
    void clearUserState() override { m_app.clearUserState(); }

private:
    MyApp& m_app;
};

MyApp* MyApp::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<MyApp>::forQml();
}

MyApp::MyApp(QGuiApplication& application, QObject* parent)
    : QObject(parent),
      m_application(application),
      m_pendingWork(std::make_unique<PendingWork>())
{
    RootInstance<MyApp>::set(this);
    // The logo on every window, for desktops that do not take the icon from the installed
    // desktop entry (X11, or a build that is not installed).
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/logo/app_icon.png")));
}

std::optional<QString> MyApp::bringUp()
{
    // Localisation first: every later text may need it. The choice is kept in the app's
    // settings file, since the preferences store opens later in the sequence.
    m_localization = std::make_unique<Localization>(
        QStringLiteral(":/translations"),
        Localization::Persistence{
            [] { return QSettings().value(QStringLiteral("language")).toString(); },
            [](const QString& code) { QSettings().setValue(QStringLiteral("language"), code); }});
    if (!m_localization->initialize())
        return QStringLiteral("The translations could not be loaded.");
    RootInstance<Localization>::set(m_localization.get());

    // The hosted backend, with the session a previous run left.
    HostedClientOptions backendOptions = HostedClientOptions::fromBuildSettings();
    QString apiBase = RestApiClient::defaultBaseUrl();
    applyDevelopmentOverrides(backendOptions, apiBase);
    m_backend = std::make_unique<HostedBackendClient>(backendOptions, SecretStore::platform());
    m_localStorage = std::make_unique<LocalStorage>();

    // The service's REST API and the activity tracker.
    m_apiNetwork = std::make_unique<QNetworkAccessManager>();
    m_api = std::make_unique<RestApiClient>(
        *m_apiNetwork,
        [this] {
            const auto& session = m_backend->auth().currentSession();
            return session ? session->accessToken : QString();
        },
        apiBase,
        // A refused token earns one refresh; a refused refresh ends the session.
        [this](QString refused) { return m_backend->auth().renewRefusedToken(std::move(refused)); });
    // A server lost mid-session announces itself only through these requests failing.
    ConnectivityService::instance().followRequests(m_backend->network());
    ConnectivityService::instance().followRequests(*m_apiNetwork);
    ActivityTrackerSettings trackerSettings;
#ifdef ZUVELO_DEV_OVERRIDES
    // Tests shorten the heartbeat, for example to see a device removed elsewhere signed out at
    // its next beat.
    if (const int seconds = qEnvironmentVariableIntValue("ZUVELO_HEARTBEAT_SECONDS"); seconds > 0)
        trackerSettings.heartbeatInterval = std::chrono::seconds(seconds);
#endif
    m_activityTracker = std::make_unique<ActivityTrackerService>(
        *m_api, *m_apiNetwork, [this] { return m_localStorage->preferences(); }, Clock::system(),
        trackerSettings);

    // The preferences store lives in the local storage, and the activity session keeps its
    // device fingerprint and session id there: open it before the session step.
    if (const auto failure = QCoro::waitFor(failureOf(m_localStorage->init())))
        return failure;
    // The account and the downloaded channels went with the damaged store: the user is told once.
    if (m_localStorage->recoveredFromDamage())
        m_startNotice = m_localization->text(QStringLiteral("storage_reset_notice"));

    // The session a previous run left, as it was stored: the user counts as signed in without a
    // call to the server, so the window never waits on the network. Confirming it with the server
    // follows behind the splash (confirmStoredSession).
    if (const auto failure = QCoro::waitFor(failureOf(m_backend->auth().loadStoredSession())))
        qCWarning(lcAuth).noquote() << "⚠️ Session restore failed:" << *failure;
    if (const auto user = m_backend->auth().currentUser())
        qCDebug(lcAuth).noquote() << "Supabase session restored for user:" << user->email;

    wireModelsAndScreens();
    confirmStoredSession();
    return std::nullopt;
}

// The stored session's refresh when its token runs out, then its activity session. A refusal of
// either (a device removed elsewhere refuses the activity session's token and then its refresh)
// ends the session through the routine every ended session takes, which opens the sign-in page;
// the splash waits for the refresh only, so it never routes a session that is already gone.
QCoro::Task<> MyApp::confirmStoredSession()
{
    QPointer<MyApp> self(this);
    bool refused = false;
    const auto ended =
        connect(&m_backend->auth(), &HostedAuth::sessionEnded, this, [&refused] { refused = true; });
    const bool usable = co_await failureOf(m_backend->auth().refreshStoredSessionIfDue()) == std::nullopt &&
                        m_backend->auth().isSignedIn();
    if (!self)
        co_return;
    disconnect(ended);
    m_storedSession = refused ? StoredSession::Refused : StoredSession::Settled;
    emit storedSessionSettled();
    if (!usable)
        co_return;
    co_await startActivitySession();
}

// The signed-in user's activity session. Without an answer, it is tried again once the
// connectivity check finds the server reachable: until then the device is missing from the
// account's device list, and the heartbeat that would notice its removal elsewhere never beats.
QCoro::Task<> MyApp::startActivitySession()
{
    QPointer<MyApp> self(this);
    const auto user = m_backend->auth().currentUser();
    if (!user || m_activityTracker->sessionId())
        co_return;
    const bool started = co_await m_activityTracker->startSession(user->id, user->email, displayName(*user));
    if (started || !self)
        co_return;
    qCWarning(lcApp) << "Failed to start activity tracking; trying again once the server is reachable";
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = connect(&ConnectivityService::instance(), &ConnectivityService::connectionResult, this,
                       [this, waiting](bool reachable) {
                           if (!reachable)
                               return;
                           disconnect(*waiting);
                           startActivitySession();
                       });
}

QCoro::Task<bool> MyApp::storedSessionConfirmed()
{
    QPointer<MyApp> self(this);
    if (m_storedSession == StoredSession::Pending)
        co_await qCoro(this, &MyApp::storedSessionSettled);
    co_return self&& m_storedSession != StoredSession::Refused;
}

// Which QML page shows each screen the router and the pages name.
QHash<QString, QUrl> MyApp::screenTable()
{
    QHash<QString, QUrl> screens;
    for (const char* name : {"TVPairingScreen", "QRScannerScreen"})
        screens.insert(
            QString::fromLatin1(name),
            QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Pairing/%1.qml").arg(QString::fromLatin1(name))));
    screens.insert(QStringLiteral("ModernTVNavigationScreen"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/TV/ModernTVNavigationScreen.qml")));
    screens.insert(QStringLiteral("SplashScreen"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Splash/SplashScreen.qml")));
    screens.insert(
        QStringLiteral("NotificationCenterScreen"),
        QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Notifications/NotificationCenterScreen.qml")));
    screens.insert(QStringLiteral("UnifiedPlayerScreen"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Player/UnifiedPlayerScreen.qml")));
    for (const char* name :
         {"LoginScreen", "ModernAuthScreen", "RegisterScreen", "EmailSignupScreen", "UnifiedSignupScreen",
          "OTPVerificationScreen", "PasswordSetupScreen", "ForgotPasswordScreen",
          "PasswordResetConfirmationScreen", "ResetPasswordScreen", "AccountSetupScreen",
          "WelcomeSuccessScreen", "ProfileSelectionScreen", "ProfileManagementScreen", "ProfileCreateScreen"})
        screens.insert(
            QString::fromLatin1(name),
            QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Auth/%1.qml").arg(QString::fromLatin1(name))));
    screens.insert(QStringLiteral("SettingsScreen"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Settings/SettingsScreen.qml")));
    screens.insert(QStringLiteral("MyDevicesScreen"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Settings/MyDevicesScreen.qml")));
    screens.insert(QStringLiteral("FeedbackScreen"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Settings/FeedbackScreen.qml")));
    screens.insert(QStringLiteral("AISettingsScreen"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Settings/AISettingsScreen.qml")));
    // The older TV tabs, registered by name. The touch tabs would show them under the TV layout,
    // but the desktop never combines the touch layout with the TV layout: no page of the app opens
    // them, only their own tests do.
    for (const char* name : {"LiveTVTabTV", "MoviesTabTV"})
        screens.insert(
            QString::fromLatin1(name),
            QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/TV/%1.qml").arg(QString::fromLatin1(name))));
    // The home path chooses between the TV shell and the touch shell.
    screens.insert(QStringLiteral("AdaptiveNavigationScreen"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Touch/AdaptiveNavigationScreen.qml")));
    // The pages of one item; the live channel and movie pages have no path of their own.
    for (const char* name :
         {"LiveTVChannelDetailScreen", "MovieDetailScreen", "SeriesDetailScreen", "ContentDetailsScreen"})
        screens.insert(
            QString::fromLatin1(name),
            QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Details/%1.qml").arg(QString::fromLatin1(name))));
    // The library pages: history, favourites, countries, one category, the explore feed.
    for (const char* name : {"WatchHistoryScreen", "FavoritesScreen", "CountrySelectionScreen",
                             "CountryDetailScreen", "CategoryScreen", "SwipeableExploreScreen"})
        screens.insert(
            QString::fromLatin1(name),
            QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Library/%1.qml").arg(QString::fromLatin1(name))));
    // The contact, privacy and terms pages.
    for (const char* name : {"ContactUsScreen", "PrivacyPolicyScreen", "TermsOfServiceScreen"})
        screens.insert(
            QString::fromLatin1(name),
            QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Info/%1.qml").arg(QString::fromLatin1(name))));
    // The screens before or instead of signing in.
    for (const char* name :
         {"TVWelcomeScreen", "WelcomingGuestScreen", "ImmersiveWelcomeScreen", "OnboardingScreen"})
        screens.insert(
            QString::fromLatin1(name),
            QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Welcome/%1.qml").arg(QString::fromLatin1(name))));
    // The touch layout's search page (its movies and series tabs are loaded by the touch shell).
    screens.insert(QStringLiteral("SearchScreen"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Browse/SearchScreen.qml")));
    return screens;
}

void MyApp::wireModelsAndScreens()
{
    m_state = std::make_unique<SharedState>(*m_localStorage, *m_backend, *m_api, *m_localization);
    connect(m_state.get(), &SharedState::updateAvailable, this, &MyApp::updateAvailable);
    SharedState& state = *m_state;

    m_accountServices = wireAccountServices(*m_backend, *m_api, *m_activityTracker, *m_localStorage);
    SupabaseAuthRepository& accounts = *m_accountServices->accounts;
    state.setAccounts(accounts);

    m_navigation = wireNavigation(state, *m_backend, accounts, *m_activityTracker,
                                  [this] { return storedSessionConfirmed(); });
    AppRouter& router = *m_navigation->router;
    state.setRouter(router);
    connect(&m_backend->auth(), &HostedAuth::authStateChanged, this, [this](HostedAuth::Event event) {
        if (event == HostedAuth::Event::SignedOut)
            clearUserState();  // whichever road signed out
    });

    m_accountScreens = wireAccountScreens(state, accounts, router);
    m_playback = wirePlayback(state, *m_activityTracker, router, *m_pendingWork);
    m_tv = wireTV(state, *m_backend, *m_accountServices->geolocation, router);
    m_pairing = wirePairing(state, *m_backend, accounts, *m_apiNetwork, *m_api, router);
    connect(m_pairing->linkGate.get(), &PairingLinkGate::confirmationRequested, this,
            &MyApp::tvPairRequested);
    connect(m_pairing->linkGate.get(), &PairingLinkGate::notice, this, &MyApp::pairingNotice);

    m_screens = std::make_unique<ScreenRegistry>(screenTable());
    RootInstance<ScreenRegistry>::set(m_screens.get());

    m_settings = wireSettings(state, *m_backend, *m_api, accounts, *m_activityTracker, router);
    m_browse =
        wireBrowse(state, *m_backend, accounts, *m_tv->catalogue, &state.explorePreloadManager(), router);
    m_welcome = wireWelcome(state, router);

    // A session the server ended takes the user to the sign-in screen, with the reason.
    m_sessionSteps = std::make_unique<SessionSteps>(*this);
    m_sessionEnd = std::make_unique<SessionEndRoutine>(m_backend->auth(), *m_sessionSteps, router);
    state.setSessionEnd(*m_sessionEnd);
    connect(m_sessionEnd.get(), &SessionEndRoutine::notice, &router, &AppRouter::notice);
    connect(&state.channelProvider(), &ChannelProvider::notice, &router, &AppRouter::notice);

    connect(&m_application, &QGuiApplication::applicationStateChanged, this,
            &MyApp::onApplicationStateChanged);
}

void MyApp::showFirstPage()
{
#ifdef ZUVELO_DEV_OVERRIDES
    // Development builds: ZUVELO_FIRST_PAGE opens a page of the route table first, through the
    // sign-in guard like any other navigation (the app tests reach public pages this way).
    if (const QString page = qEnvironmentVariable("ZUVELO_FIRST_PAGE"); page.startsWith(u'/')) {
        router().go(page);
        return;
    }
#endif
    router().go(QStringLiteral("/"));
}

void MyApp::start(const QString& startLink, SingleInstance& instance)
{
    auto& links = DeepLinkService::instance();
    // The callback is in place before the start link is handled, so that link is not dropped.
    links.onTVPairRequest = [self = QPointer<MyApp>(this)](const QString& code) {
        qCDebug(lcApp) << "🔗 TV pairing link received";  // the code itself is a credential
        // After the next turn of the loop, so the window and its router exist.
        QTimer::singleShot(0, self.data(), [self, code] {
            if (self && self->m_pairing)
                self->m_pairing->linkGate->take(code);
        });
    };
    links.initialize(startLink, false);
    // Later starts hand their arguments over here; a link among them is handled as if this start
    // had received it.
    const auto takeArguments = [this, &instance] {
        for (const QString& argument : instance.takeReceived())
            DeepLinkService::instance().handleDeepLink(argument);
        emit activationRequested();
    };
    connect(&instance, &SingleInstance::received, this, takeArguments);
    QTimer::singleShot(0, this, [takeArguments, &instance] {
        if (instance.hasReceived())  // starts that came while this one was coming up
            takeArguments();
    });
    // After the first frame: the start's notice, the cast service, then an early country detection.
    QTimer::singleShot(0, this, [this] {
        if (!m_startNotice.isEmpty())
            emit noticeReady(m_startNotice);
        [](QPointer<MyApp> app) -> QCoro::Task<> {
            try {
                co_await CastService::instance().initialize();
                qCDebug(lcApp) << "✅ Cast service initialized at app startup";
            } catch (const std::exception& e) {
                qCWarning(lcApp).noquote() << "⚠️ Cast service initialization failed:" << e.what();
            }
            if (!app)
                co_return;
            qCDebug(lcApp) << "🌍 Starting early country detection...";
            const std::optional<QString> code = co_await app->geolocation().getUserCountryCode();
            if (code)
                qCDebug(lcApp).noquote() << "✅ Country detected early:" << *code;
            else
                qCWarning(lcApp) << "⚠️ Early country detection found no country";
        }(this);
    });
}

void MyApp::finishBeforeExit()
{
    if (m_activityTracker) {
        qCDebug(lcApp) << "🛑 App detached - ending activity tracking session";
        auto ending = [](ActivityTrackerService& tracker, PendingWork& work) -> QCoro::Task<> {
            const PendingWork::Hold hold = work.hold();
            co_await tracker.endSession();
        };
        ending(*m_activityTracker, *m_pendingWork);
    }
    if (!m_pendingWork->finish(kExitWait))
        qCWarning(lcApp) << "⚠️ Work still under way at exit:" << m_pendingWork->count();
}

MyApp::~MyApp()
{
    DeepLinkService::instance().dispose();
    DeepLinkService::instance().setConfirmer(nullptr);
}

void MyApp::clearUserState()
{
    m_accountServices->lastAccountRow->forget();  // it carries the playlist credentials of the user who left
    m_state->channelProvider().clearChannels();
    m_state->channelProvider().forgetUserAccount();
    m_state->channelProvider().forgetUserLists();
    m_navigation->guard->onSignedOut();
    m_state->playerState().clearPlayerState();  // the remembered item belongs to the user who left
}

QCoro::Task<> MyApp::signOut()
{
    co_await m_state->signOut();
}

QString MyApp::displayName(const HostedUser& user)
{
    const QString fullName = user.userMetadata.value(QStringLiteral("full_name")).toString();
    if (!fullName.isEmpty())
        return fullName;
    return user.email.section(u'@', 0, 0);
}

void MyApp::onApplicationStateChanged(Qt::ApplicationState state)
{
    qCDebug(lcApp) << "📱 App lifecycle state changed:" << state;
    const LifecycleReaction reaction = m_lifecycle.onStateChanged(state);
    if (reaction == LifecycleReaction::Resume) {
        qCDebug(lcApp) << "✅ App resumed - restarting activity tracking session";
        if (const auto user = m_backend->auth().currentUser()) {
            qCDebug(lcApp) << "✅ User session active";
            [](QPointer<ActivityTrackerService> tracker, HostedUser user) -> QCoro::Task<> {
                const bool started = co_await tracker->startSession(user.id, user.email, displayName(user));
                if (started)
                    qCDebug(lcApp) << "✅ Activity tracking session restarted on app resume";
                else
                    qCWarning(lcApp) << "⚠️ Failed to restart activity tracking";
            }(m_activityTracker.get(), *user);
        } else {
            qCDebug(lcApp) << "⚠️ No active user session found after resume";
        }
    } else if (reaction == LifecycleReaction::Pause) {
        qCDebug(lcApp) << "⏸️ App paused - session will be kept alive by heartbeat";
    }
}

AppRouter& MyApp::router()
{
    return *m_navigation->router;
}

SupabaseAuthRepository& MyApp::accounts()
{
    return *m_accountServices->accounts;
}

GeolocationService& MyApp::geolocation()
{
    return *m_accountServices->geolocation;
}

}  // namespace zuvelo
