#include "app/app.h"

#include "app/channel_provider_catalogue_source.h"
#include "app/qml/screen_registry.h"
#include "core/config/build_settings.h"
#include "core/config/service_addresses.h"
#include "core/error/exceptions.h"
#include "core/l10n/localization.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/qml/root_instance.h"
#include "core/services/cast_service.h"
#include "core/services/deep_link_service.h"
#include "core/services/single_instance.h"
#include "core/utils/tv_focus_helper.h"
#include "data/datasources/local/last_account_row.h"
#include "data/datasources/local/local_storage.h"
#include "data/repositories/channel_repository_impl.h"
#include "data/repositories/supabase_auth_repository.h"
#include "data/repositories/supabase_content_repository.h"
#include "data/services/accounts/activity_tracker_service.h"
#include "data/services/accounts/device_management_service.h"
#include "data/services/accounts/feedback_service.h"
#include "data/services/geolocation/geolocation_service.h"
#include "data/services/hosted/content_health_check_service.h"
#include "data/services/hosted/premium_content_service.h"
#include "data/services/hosted/series_importer_service.h"
#include "data/services/hosted/xtream_series_importer_service.h"
#include "data/services/pairing/tv_pairing_api.h"
#include "data/services/xtream/xtream_api_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/rest/rest_api_client.h"
#include "platform/storage/secret_store.h"
#include "presentation/player/activity_tracker_interface.h"
#include "presentation/player/player_services.h"
#include "presentation/player/wake_lock.h"
#include "presentation/screens/auth/account_actions.h"
#include "presentation/screens/auth/activation_controller.h"
#include "presentation/screens/auth/login_controller.h"
#include "presentation/screens/auth/otp_verification_controller.h"
#include "presentation/screens/auth/password_controller.h"
#include "presentation/screens/auth/profile_controller.h"
#include "presentation/screens/auth/signup_controller.h"
#include "presentation/screens/browse/app_browse_source.h"
#include "presentation/screens/details/detail_services.h"
#include "presentation/screens/info/contact_us_controller.h"
#include "presentation/screens/info/link_launcher.h"
#include "presentation/screens/library/channel_provider_library_source.h"
#include "presentation/screens/library/library_services.h"
#include "presentation/screens/notifications/notification_center.h"
#include "presentation/screens/pairing/qr_scanner_controller.h"
#include "presentation/screens/pairing/tv_pairing_controller.h"
#include "presentation/screens/settings/ai_settings_controller.h"
#include "presentation/screens/settings/feedback_controller.h"
#include "presentation/screens/settings/my_devices_controller.h"
#include "presentation/screens/settings/settings_controller.h"
#include "presentation/screens/touch/channel_provider_touch_session.h"
#include "presentation/screens/tv/tv_services.h"
#include "presentation/screens/welcome/welcome_controller.h"
#include "presentation/screens/welcome/welcome_environment.h"
#include "presentation/state/catalogue_loader.h"
#include "presentation/state/catalogue_services.h"
#include "presentation/state/channel_provider.h"
#include "presentation/state/channel_provider_chunked_loading.h"
#include "presentation/state/demo_channels_provider.h"
#include "presentation/state/notification_provider.h"
#include "presentation/state/pending_models.h"
#include "presentation/state/preferences_provider.h"
#include "presentation/state/profile_provider.h"
#include "presentation/widgets/app_drawer_controller.h"
#include "services/app_version_service.h"
#include "services/content_rotation_service.h"
#include "services/navigation_state_service.h"
#include "services/player_state_service.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <utility>

namespace zuvelo {
namespace {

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

// The user's hosted series, through the hosted catalogue service.
class PremiumSeriesSource final : public HostedSeries {
public:
    PremiumSeriesSource(std::shared_ptr<PremiumContentService> service, HostedBackendClient& client)
        : m_service(std::move(service)),
          m_client(client)
    {}
    QCoro::Task<QJsonArray> fetchSeriesHierarchical(QString userId) override
    {
        return m_service->fetchSeriesHierarchical(std::move(userId));
    }
    QCoro::Task<QJsonArray> cachedSeriesCounts(QString userId) override
    {
        return m_service->cachedSeriesCounts(std::move(userId));
    }
    QCoro::Task<std::optional<QJsonObject>> loadCachedSeries(QString userId, QString xtreamSeriesId) override
    {
        return m_service->loadCachedSeries(std::move(userId), std::move(xtreamSeriesId));
    }
    QCoro::Task<void> saveSeries(QString userId, QJsonObject series) override
    {
        return m_service->saveSeries(std::move(userId), std::move(series));
    }

    QCoro::Task<void> importSeriesFromChannels(QList<Channel> items, QString userId,
                                               ImportProgress onProgress) override
    {
        SeriesImporterService importer(m_client);
        co_await importer.importSeriesFromChannels(std::move(items), std::move(userId),
                                                   std::move(onProgress));
    }

private:
    std::shared_ptr<PremiumContentService> m_service;
    HostedBackendClient& m_client;
};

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

// The guard reads the session and the account row through the hosted backend.
class MyApp::GuardSource final : public GuardAuthSource {
public:
    explicit GuardSource(MyApp& app) : m_app(app) {}
    std::optional<User> currentUser() override
    {
        const auto user = m_app.m_backend->auth().currentUser();
        if (!user)
            return std::nullopt;
        return User{user->id, user->email};
    }
    QCoro::Task<std::optional<GuardAccount>> fetchAccount() override
    {
        // A failed read is not "no account", which would send the sign-in pages home.
        auto result = co_await m_app.accounts().fetchCurrentUserAccount();
        if (!result)
            throw std::runtime_error(result.error().message().toStdString());
        const std::optional<UserAccount> account = *result;
        if (!account)
            co_return std::nullopt;
        GuardAccount summary{account->status(), account->credentials().has_value()};
        co_return summary;
    }
    QCoro::Task<> signOut() override { co_await m_app.signOut(); }

private:
    MyApp& m_app;
};

// The player's viewing records go to the activity tracker.
class MyApp::ViewingTracker final : public ActivityTrackerInterface {
public:
    explicit ViewingTracker(ActivityTrackerService& tracker) : m_tracker(tracker) {}
    QCoro::Task<bool> startWatching(std::optional<QString> category, QString contentId, QString contentTitle,
                                    QString contentType) override
    {
        const bool started = co_await m_tracker.startWatching(
            std::move(category), std::move(contentId), std::move(contentTitle), std::move(contentType));
        co_return started;
    }
    QCoro::Task<void> stopWatching() override { co_await m_tracker.stopWatching(); }

private:
    ActivityTrackerService& m_tracker;
};

// The TV shell's sign-out, navigation-state store and country, over the root's services.
class MyApp::TVSessionSource final : public TVSession {
public:
    explicit TVSessionSource(MyApp& app) : m_app(app) {}
    QCoro::Task<> signOut() override { co_await m_app.signOut(); }
    void saveNavigationState(const QString& route, int tabIndex) override
    {
        m_app.navigationState().saveNavigationState(route, tabIndex);
    }
    QCoro::Task<std::optional<QString>> userCountryCode() override
    {
        auto code = co_await m_app.geolocation().getUserCountryCode();
        co_return code;
    }

private:
    MyApp& m_app;
};

// The TV movies and series tabs' own fetches: the hosted movies and the account panel's series.
class TVContentFetchSource final : public TVContentFetch {
public:
    explicit TVContentFetchSource(MyApp& app) : m_app(app), m_premium(app.backend()) {}
    std::optional<QString> signedInUserId() const override
    {
        const auto user = m_app.backend().auth().currentUser();
        return user ? std::optional(user->id) : std::nullopt;
    }
    QCoro::Task<std::optional<UserAccount>> currentUserAccount() override
    {
        auto account = co_await m_app.currentUserAccount();
        co_return account;
    }
    std::optional<XtreamCodes> convertM3uUrlToXtream(const QString& playlistUrl) const override
    {
        return XtreamApiService::convertM3uUrlToXtream(playlistUrl);
    }
    QCoro::Task<QList<Series>> fetchSeriesOnly(XtreamCodes codes) override
    {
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

private:
    MyApp& m_app;
    XtreamApiService m_xtream;
    PremiumContentService m_premium;
};

// Whose last-watched record the player keeps: the signed-in user's.
class MyApp::PlayerUser final : public CurrentUser {
public:
    explicit PlayerUser(const MyApp& app) : m_app(app) {}
    QString currentUserId() const override { return m_app.currentUserId(); }

private:
    const MyApp& m_app;
};

// What leaves with a user whose session the server ended.
class MyApp::SessionSteps final : public SessionEndSteps {
public:
    explicit SessionSteps(MyApp& app) : m_app(app) {}
    QCoro::Task<> endActivitySession() override { co_await m_app.activityTracker().endSession(); }
    void clearUserState() override { m_app.clearUserState(); }

private:
    MyApp& m_app;
};

// What the account screens ask of the account repository and the catalogue state.
class MyApp::AccountScreenActions final : public AccountActions {
public:
    explicit AccountScreenActions(MyApp& app) : m_app(app) {}
    QCoro::Task<> sendEmailOTP(QString email) override { co_await m_app.accounts().sendEmailOTP(email); }
    QCoro::Task<> sendPasswordResetOTP(QString email) override
    {
        co_await m_app.accounts().sendPasswordResetOTP(email);
    }
    QCoro::Task<> verifyOTP(QString email, QString code) override
    {
        co_await m_app.accounts().verifyOTP(email, code);
    }
    QCoro::Task<std::optional<QString>> setPasswordAndCreateAccount(QString email, QString password) override
    {
        std::optional<QString> id;
        try {
            const UserAccount account =
                co_await m_app.accounts().setPasswordAndCreateAccount(email, password);
            id = account.id();
        } catch (const AccountRowMissingException&) {
            // The password is set; the activation page asks for the row again.
        }
        co_return id;
    }
    QCoro::Task<QString> createAccountRow() override
    {
        const UserAccount account = co_await m_app.accounts().createAccountRow();
        QString email = account.email();
        co_return email;
    }
    QCoro::Task<> registerViaBackend(QString email, QString password, QString telegramHandle) override
    {
        co_await m_app.accounts().registerViaBackend(email, password, telegramHandle);
    }
    QCoro::Task<> requestPasswordResetViaBackend(QString email) override
    {
        co_await m_app.accounts().requestPasswordResetViaBackend(email);
    }
    QCoro::Task<> updatePassword(QString newPassword) override
    {
        co_await m_app.accounts().updatePassword(newPassword);
    }
    QCoro::Task<> signOut() override { co_await m_app.signOut(); }
    QCoro::Task<> loadUserContent() override { co_await m_app.channelProvider().smartLoadUserContent(); }
    bool openLink(QString url) override
    {
        if (!ServiceAddresses::current().isTelegramLink(url)) {
            qCWarning(lcAuth) << "⚠️ Not opening a link outside the Telegram host";
            return false;
        }
        return QDesktopServices::openUrl(QUrl(url));
    }

private:
    MyApp& m_app;
};

// What the settings screens ask of the account, its devices and the local settings.
class MyApp::SettingsSource final : public SettingsServices {
public:
    explicit SettingsSource(MyApp& app) : m_app(app) {}

    QString currentUserId() override { return m_app.currentUserId(); }
    QCoro::Task<std::optional<UserAccount>> currentAccount() override
    {
        co_return co_await m_app.currentUserAccount();
    }
    QCoro::Task<> updateProfile(QString name, QString phone, QString country) override
    {
        co_await m_app.accounts().updateUserProfile(name, phone, country);
    }
    std::optional<bool> autoplay() override
    {
        return m_app.localStorage().getSetting<bool>(QStringLiteral("autoplay"));
    }
    QCoro::Task<> saveAutoplay(bool value) override
    {
        co_await m_app.localStorage().saveSetting(QStringLiteral("autoplay"), value);
    }
    QCoro::Task<QJsonObject> checkContent(QString userId) override
    {
        co_return co_await checkUserContent(*m_app.m_api, m_app.backend(), userId);
    }
    LoadedCatalogue loadedCatalogue() override
    {
        // Channels as the live TV grid counts them: a channel in a group named after films is
        // still a channel the account has.
        const CatalogueIndex& index = m_app.channelProvider().index();
        return {int(index.liveTV().liveChannels().size()), int(index.movies().size()),
                int(index.series().size())};
    }
    QCoro::Task<HealthRun> runHealthCheck() override;

private:
    QCoro::Task<> importXtreamSeries();

public:
    bool openLink(const QUrl& url) override
    {
        if (!ServiceAddresses::current().isTelegramLink(url.toString())) {
            qCWarning(lcUi) << "⚠️ Not opening a link outside the Telegram host";
            return false;
        }
        return QDesktopServices::openUrl(url);
    }
    QCoro::Task<> signOut() override { co_await m_app.signOut(); }
    QString thisDeviceId() override { return m_app.activityTracker().sessionId().value_or(QString()); }
    QCoro::Task<std::optional<QList<DeviceInfo>>> activeDevices(QString userId) override
    {
        DeviceManagementService devices(*m_app.m_api);
        co_return co_await devices.fetchActiveDevices(userId);
    }
    QCoro::Task<bool> removeDevice(QString userId, QString deviceId) override
    {
        DeviceManagementService devices(*m_app.m_api);
        co_return co_await devices.removeDevice(userId, deviceId);
    }
    QCoro::Task<bool> submitFeedback(std::optional<QString> email, FeedbackType type, QString message,
                                     std::optional<QString> name, QString subject) override
    {
        FeedbackService feedback(m_app.backend());
        co_return co_await feedback.submitFeedback(email, type, message, name, subject);
    }

private:
    MyApp& m_app;
};

// The TV side of pairing over the pairing requests, the account repository and the catalogue.
class MyApp::TVPairingSource final : public TVPairingEnvironment {
public:
    explicit TVPairingSource(MyApp& app) : m_app(app) {}
    QCoro::Task<PairingCode> generate() override { return m_app.m_pairingApi->generate(); }
    QCoro::Task<PairingStatus> status(QString code) override { return m_app.m_pairingApi->status(code); }
    QCoro::Task<QString> signInWithHandedOverSession(QString refreshToken) override
    {
        const UserAccount account = co_await m_app.accounts().signInWithHandedOverSession(refreshToken);
        QString email = account.email();
        co_return email;
    }
    void loadUserContent() override { m_app.channelProvider().loadChannelsFromUserCredentials(); }
    int loadedItemCount() override { return m_app.channelProvider().channelCount(); }
    bool contentLoading() override { return m_app.channelProvider().isLoading(); }
    QString apiHost() override { return m_app.m_pairingApi->apiHost(); }
    QObject* catalogue() override { return &m_app.channelProvider(); }

private:
    MyApp& m_app;
};

// The signed-in side of pairing: this device's session tokens (refreshed first when they run out
// soon) go to the confirmation request.
class MyApp::PairingConfirmer final : public TVPairingConfirmer {
public:
    explicit PairingConfirmer(MyApp& app) : m_app(app) {}
    QCoro::Task<std::optional<Tokens>> currentSessionTokens() override
    {
        HostedAuth& auth = m_app.backend().auth();
        if (!auth.isSignedIn())
            co_return std::nullopt;
        co_await auth.bearerToken();
        std::optional<Tokens> tokens;
        if (const auto& session = auth.currentSession())
            tokens = Tokens{session->accessToken, session->refreshToken};
        co_return tokens;
    }
    QCoro::Task<bool> confirm(QString code, Tokens tokens) override
    {
        const bool confirmed =
            co_await m_app.m_pairingApi->confirm(code, tokens.accessToken, tokens.refreshToken);
        co_return confirmed;
    }

private:
    MyApp& m_app;
};

// The check of the hosted catalogue, then the import of the account's Xtream Codes series; the
// check's own result is what the user is told.
QCoro::Task<HealthRun> MyApp::SettingsSource::runHealthCheck()
{
    QPointer<MyApp> app(&m_app);
    ContentHealthCheckService check(m_app.backend(), *m_app.m_api,
                                    [app]() -> QCoro::Task<std::optional<UserAccount>> {
                                        if (!app)
                                            co_return std::nullopt;
                                        co_return co_await app->currentUserAccount();
                                    });
    const HealthCheckResult result = co_await check.runHealthCheck();
    if (!app)
        co_return HealthRun{};
    co_await importXtreamSeries();
    if (!result.ran)
        co_return HealthRun{HealthRun::Outcome::Skipped, result.message};
    if (result.failed)
        co_return HealthRun{HealthRun::Outcome::Failed, result.message};
    co_return HealthRun{result.isHealthy ? HealthRun::Outcome::Healthy : HealthRun::Outcome::Issues,
                        result.message};
}

// Any failure here is only logged: the check's answer stands.
QCoro::Task<> MyApp::SettingsSource::importXtreamSeries()
{
    QPointer<MyApp> app(&m_app);
    try {
        qCDebug(lcUi) << "🔄 Triggering series import during health check...";
        const QString userId = m_app.currentUserId();
        if (userId.isEmpty())
            co_return;
        const std::optional<UserAccount> account = co_await m_app.channelProvider().getCachedUserAccount();
        if (!app || !account)
            co_return;
        const std::optional<UserCredentials> credentials = account->credentials();
        std::optional<XtreamCodes> codes;
        // The playlist address gives the panel; when it does not, the stored panel account does.
        if (credentials && credentials->m3uUrl())
            codes = XtreamApiService::convertM3uUrlToXtream(*credentials->m3uUrl());
        if (!codes && credentials)
            codes = credentials->xtreamCodes();
        if (!codes)
            co_return;
        qCDebug(lcUi) << "📺 Starting Xtream series import...";
        XtreamApiService xtream;
        XtreamSeriesImporterService importer(m_app.backend(), xtream);
        const XtreamCodes panel = *codes;
        co_await importer.importSeriesFromXtream(
            panel,
            [](int imported, int total) {
                qCDebug(lcUi).noquote() << "   Series import:" << imported << "/" << total;
            },
            userId);
        qCDebug(lcUi) << "✅ Series import complete!";
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Series import failed:" << redact(errorText(e));
    }
}

// What the splash decision needs, over the root's services.
class MyApp::SplashSource final : public SplashEnvironment {
public:
    explicit SplashSource(MyApp& app) : m_app(app) {}

    QCoro::Task<> cleanupOrphanedSession() override
    {
        co_await m_app.activityTracker().cleanupOrphanedSession();
    }
    bool preferencesLoading() override { return m_app.preferencesProvider().isLoading(); }
    bool hasSeenWelcome() override { return m_app.preferencesProvider().hasSeenWelcome(); }
    bool requiresQRLogin() override
    {
        qCDebug(lcUi) << "📱 Device Detection: Desktop platform - using email/password login";
        return false;
    }
    bool isDesktopPlatform() override { return true; }
    bool hasSession() override { return m_app.m_backend->auth().isSignedIn(); }
    QCoro::Task<std::optional<UserAccount>> getCurrentUserAccount() override
    {
        co_return co_await m_app.currentUserAccount();
    }
    QCoro::Task<> signOut() override { co_await m_app.signOut(); }
    bool wasRecentlyWatching() override { return m_app.playerState().wasRecentlyWatching(userId()); }
    std::optional<LastPlayback> lastPlayback() override
    {
        const auto state = m_app.playerState().getLastPlayerState(userId());
        if (!state)
            return std::nullopt;
        return LastPlayback{state->channel, state->positionSeconds};
    }
    std::optional<int> lastTab() override
    {
        const auto state = m_app.navigationState().getLastNavigationState();
        return state ? std::optional(state->tabIndex) : std::nullopt;
    }
    QCoro::Task<bool> loadFromCacheOnly(std::optional<QString> url, QString userId) override
    {
        co_return co_await m_app.channelProvider().loadFromCacheOnly(std::move(url), std::move(userId));
    }
    QCoro::Task<> smartLoadUserContent() override { co_await m_app.channelProvider().smartLoadUserContent(); }
    void refreshPlaylistLater() override { m_app.channelProvider().refreshPlaylist(); }
    int loadedItemCount() override { return m_app.channelProvider().channelCount(); }
    std::optional<QString> loadError() override { return m_app.channelProvider().error(); }
    void checkVersionInBackground() override { check(); }

private:
    QString userId() const { return m_app.currentUserId(); }

    QCoro::Task<> check()
    {
        QPointer<MyApp> app(&m_app);
        AppVersionService service(
            [client = m_app.m_backend.get()](QString platform) -> QCoro::Task<std::optional<QJsonObject>> {
                auto row = co_await client->from(QStringLiteral("app_versions"))
                               .select()
                               .eq(QStringLiteral("platform"), platform)
                               .order(QStringLiteral("created_at"))
                               .limit(1)
                               .maybeSingle();
                co_return row;
            },
            AppVersionService::installedFromSettings(), AppVersionService::platformFromSettings());
        const auto result = co_await service.checkVersion();
        if (!app || !result)
            co_return;
        const auto address =
            AppVersionService::updateAddress(*result, QString::fromUtf8(settings::kStoreListingUrl));
        emit app->updateAvailable({{"isRequired", result->isRequired},
                                   {"currentVersion", result->currentVersion},
                                   {"latestVersion", result->latestVersion},
                                   {"updateMessage", result->updateMessage},
                                   {"downloadUrl", address.value_or(QString())}});
    }

    MyApp& m_app;
};

MyApp* MyApp::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<MyApp>::forQml();
}

MyApp::MyApp(QGuiApplication& application, QObject* parent) : QObject(parent), m_application(application)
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

    // The server may refuse the stored session before the routine that ends a session is wired
    // (its refresh at restore, or the activity session's start for a device removed elsewhere):
    // the refusal waits for the first page, which then runs that routine.
    const auto endedAtRestore = connect(&m_backend->auth(), &HostedAuth::sessionEnded, this,
                                        [this](const QString& code) { m_sessionEndedAtStart = code; });
    bool restored = false;
    if (const auto failure = QCoro::waitFor(
            failureOf([&]() -> QCoro::Task<> { restored = co_await m_backend->auth().restoreSession(); }())))
        qCWarning(lcAuth).noquote() << "⚠️ Session restore failed:" << *failure;
    if (restored) {
        if (const auto user = m_backend->auth().currentUser()) {
            qCDebug(lcAuth).noquote() << "Supabase session restored for user:" << user->email;
            if (const auto failure = QCoro::waitFor(
                    failureOf(m_activityTracker->startSession(user->id, user->email, displayName(*user)))))
                qCWarning(lcApp).noquote() << "Failed to start activity tracking:" << *failure;
        }
    }
    disconnect(endedAtRestore);

    wireModelsAndScreens();
    return std::nullopt;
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
    m_lastAccountRow =
        std::make_unique<LastAccountRow>(m_localStorage->preferences(), m_localStorage->cipher());
    m_accounts = std::make_unique<SupabaseAuthRepository>(*m_backend, *m_api, *m_activityTracker,
                                                          Clock::system(), m_lastAccountRow.get());
    m_viewingTracker = std::make_unique<ViewingTracker>(*m_activityTracker);
    m_wakeLock = std::make_unique<ScreenSaverWakeLock>();
    m_network = std::make_unique<QNetworkAccessManager>();
    m_geolocation = std::make_unique<GeolocationService>(
        *m_network, [storage = m_localStorage.get()] { return storage->preferences(); });

    m_guardSource = std::make_unique<GuardSource>(*this);
    m_guard = std::make_unique<SignInGuard>(*m_guardSource);
    m_router = std::make_unique<AppRouter>(m_guard.get());
    RootInstance<AppRouter>::set(m_router.get());
    connect(&m_backend->auth(), &HostedAuth::authStateChanged, this, [this](HostedAuth::Event event) {
        if (event == HostedAuth::Event::SignedOut)
            clearUserState();  // whichever road signed out
    });

    m_splashSource = std::make_unique<SplashSource>(*this);
    m_splash = std::make_unique<SplashController>(*m_splashSource, *m_router);
    RootInstance<SplashController>::set(m_splash.get());

    m_login = std::make_unique<LoginController>(
        [this](QString email, QString password) -> QCoro::Task<UserAccount> {
            UserAccount account = co_await m_accounts->signIn(email, password);
            co_return account;
        },
        *m_router);
    RootInstance<LoginController>::set(m_login.get());

    m_accountActions = std::make_unique<AccountScreenActions>(*this);
    m_otp = std::make_unique<OTPVerificationController>(*m_accountActions, *m_router);
    RootInstance<OTPVerificationController>::set(m_otp.get());
    m_signup = std::make_unique<SignupController>(*m_accountActions, *m_router);
    RootInstance<SignupController>::set(m_signup.get());
    m_password = std::make_unique<PasswordController>(*m_accountActions, *m_router);
    RootInstance<PasswordController>::set(m_password.get());
    m_profiles = std::make_unique<ProfileController>(profileProvider());
    RootInstance<ProfileController>::set(m_profiles.get());
    m_notifications = std::make_unique<NotificationCenter>(notificationProvider());
    RootInstance<NotificationCenter>::set(m_notifications.get());
    m_activation = std::make_unique<ActivationController>(*m_accountActions, *m_router);
    RootInstance<ActivationController>::set(m_activation.get());

    m_playerUser = std::make_unique<PlayerUser>(*this);
    m_player = std::make_unique<PlayerContext>(PlayerServices{.channelProvider = &channelProvider(),
                                                              .activityTracker = m_viewingTracker.get(),
                                                              .playerState = &playerState(),
                                                              .currentUser = m_playerUser.get(),
                                                              .wakeLock = m_wakeLock.get(),
                                                              .navigator = m_router.get()});
    RootInstance<PlayerContext>::set(m_player.get());

    // The TV layout, which a desktop always takes, over the root's catalogue and router.
    m_tvCatalogue = std::make_unique<ChannelProviderCatalogueSource>(channelProvider());
    m_tvSession = std::make_unique<TVSessionSource>(*this);
    m_tv = std::make_unique<TVServices>(m_router.get(), m_tvSession.get());
    m_tv->setSource(m_tvCatalogue.get());
    m_contentRotation = std::make_unique<ContentRotationService>(
        [storage = m_localStorage.get()] { return storage->preferences(); });
    m_tv->setRotation(m_contentRotation.get());
    RootInstance<TVServices>::set(m_tv.get());

    // TV pairing: this device as the TV (the pairing screen) and as the signed-in side (the
    // scanner and the confirmation of a pairing link).
    m_pairingApi = std::make_unique<TVPairingApi>(*m_apiNetwork, m_api->baseUrl());
    m_tvPairingSource = std::make_unique<TVPairingSource>(*this);
    m_tvPairing = std::make_unique<TVPairingController>(*m_tvPairingSource, *m_router);
    RootInstance<TVPairingController>::set(m_tvPairing.get());
    m_pairingConfirmer = std::make_unique<PairingConfirmer>(*this);
    DeepLinkService::instance().setApiHost(m_pairingApi->apiHost());
    DeepLinkService::instance().setConfirmer(m_pairingConfirmer.get());
    m_qrScanner = std::make_unique<QRScannerController>(DeepLinkService::instance());
    RootInstance<QRScannerController>::set(m_qrScanner.get());

    m_screens = std::make_unique<ScreenRegistry>(screenTable());
    RootInstance<ScreenRegistry>::set(m_screens.get());

    // The settings list, the device list and the feedback form.
    m_settingsSource = std::make_unique<SettingsSource>(*this);
    m_settings = std::make_unique<SettingsController>(m_settingsSource.get(), m_router.get());
    RootInstance<SettingsController>::set(m_settings.get());
    m_devices = std::make_unique<MyDevicesController>(m_settingsSource.get());
    RootInstance<MyDevicesController>::set(m_devices.get());
    m_feedback = std::make_unique<FeedbackController>(m_settingsSource.get());
    RootInstance<FeedbackController>::set(m_feedback.get());
    m_aiSettings =
        std::make_unique<AISettingsController>(aiProvider(), *channelProvider().watchHistoryModel());
    RootInstance<AISettingsController>::set(m_aiSettings.get());

    // The TV movies and series tabs fetch for themselves while the catalogue has nothing for them.
    m_tvContentFetch = std::make_unique<TVContentFetchSource>(*this);
    m_tv->setContentFetch(m_tvContentFetch.get());
    // The touch layout's screens, over the TV screens' catalogue view and the root's router.
    m_touchSession = std::make_unique<ChannelProviderTouchSession>(channelProvider(), navigationState(),
                                                                   *m_accounts, m_backend->auth());
    m_touch = std::make_unique<TouchServices>(m_router.get(), m_touchSession.get());
    m_touch->setSource(m_tvCatalogue.get());
    RootInstance<TouchServices>::set(m_touch.get());
    // The detail pages of one item, over the catalogue model and the router.
    m_detailServices = std::make_unique<ChannelProviderDetailServices>(channelProvider());
    m_details = std::make_unique<DetailsContext>(*m_detailServices, *m_router);
    RootInstance<DetailsContext>::set(m_details.get());
    // The library pages over the catalogue model and the router.
    m_librarySource = std::make_unique<ChannelProviderLibrarySource>(channelProvider());
    m_library = std::make_unique<LibraryServices>(*m_librarySource, *m_router, m_explorePreloadManager.get());
    RootInstance<LibraryServices>::set(m_library.get());
    // The side drawer, whose sign-out is the one routine of this device, and the contact page's
    // links.
    {
        class DrawerSource final : public AppDrawerServices {
        public:
            explicit DrawerSource(MyApp& app) : m_app(app) {}
            void clearChannels() override { m_app.channelProvider().clearChannels(); }
            QCoro::Task<bool> signOut() override { co_return co_await m_app.m_sessionEnd->signOut(); }

        private:
            MyApp& m_app;
        };
        m_drawerServices = std::make_unique<DrawerSource>(*this);
    }
    m_drawer = std::make_unique<AppDrawerController>(*m_drawerServices, *m_router);
    RootInstance<AppDrawerController>::set(m_drawer.get());
    m_linkLauncher = std::make_unique<DesktopLinkLauncher>();
    m_contactUs = std::make_unique<ContactUsController>(*m_linkLauncher,
                                                        ContactUsController::Links::fromBuildSettings());
    RootInstance<ContactUsController>::set(m_contactUs.get());
    // The welcome pager, the guest home, the TV welcome and the onboarding questionnaire.
    m_welcomeEnvironment =
        std::make_unique<AppWelcomeEnvironment>(preferencesProvider(), m_localStorage->preferences());
    m_welcome = std::make_unique<WelcomeController>(demoChannelsProvider(), *m_router, *m_welcomeEnvironment);
    RootInstance<WelcomeController>::set(m_welcome.get());
    // The touch layout's movies, series and search screens over the catalogue and the hosted search.
    m_browse = std::make_unique<AppBrowseSource>(channelProvider(), backend(), localStorage(), router());
    RootInstance<BrowseSource>::set(m_browse.get());

    // A session the server ended takes the user to the sign-in screen, with the reason.
    m_sessionSteps = std::make_unique<SessionSteps>(*this);
    m_sessionEnd = std::make_unique<SessionEndRoutine>(m_backend->auth(), *m_sessionSteps, *m_router);
    connect(m_sessionEnd.get(), &SessionEndRoutine::notice, m_router.get(), &AppRouter::notice);

    connect(&m_application, &QGuiApplication::applicationStateChanged, this,
            &MyApp::onApplicationStateChanged);
}

void MyApp::showFirstPage()
{
    if (m_sessionEndedAtStart) {
        const QString code = *std::exchange(m_sessionEndedAtStart, std::nullopt);
        m_sessionEnd->run(code);
        return;
    }
#ifdef ZUVELO_DEV_OVERRIDES
    // Development builds: ZUVELO_FIRST_PAGE opens a page of the route table first, through the
    // sign-in guard like any other navigation (the app tests reach public pages this way).
    if (const QString page = qEnvironmentVariable("ZUVELO_FIRST_PAGE"); page.startsWith(u'/')) {
        m_router->go(page);
        return;
    }
#endif
    m_router->go(QStringLiteral("/"));
}

void MyApp::start(const QString& startLink, SingleInstance& instance)
{
    auto& links = DeepLinkService::instance();
    // The callback is in place before the start link is handled, so that link is not dropped.
    links.onTVPairRequest = [self = QPointer<MyApp>(this)](const QString& code) {
        qCDebug(lcApp) << "🔗 TV pairing link received";  // the code itself is a credential
        // After the next turn of the loop, so the window and its router exist.
        QTimer::singleShot(0, self.data(), [self, code] {
            if (self)
                emit self->tvPairRequested(code);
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

void MyApp::endActivitySession()
{
    if (!m_activityTracker)
        return;
    qCDebug(lcApp) << "🛑 App detached - ending activity tracking session";
    QEventLoop loop;
    bool done = false;
    auto ending = [](ActivityTrackerService& tracker, bool& finished, QEventLoop& waiting) -> QCoro::Task<> {
        co_await tracker.endSession();
        finished = true;
        waiting.quit();
    };
    auto task = ending(*m_activityTracker, done, loop);
    if (!done) {
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        qCWarning(lcApp) << "⚠️ Activity session end did not finish before exit";
}

MyApp::~MyApp()
{
    DeepLinkService::instance().dispose();
    DeepLinkService::instance().setConfirmer(nullptr);
}

void MyApp::clearUserState()
{
    m_lastAccountRow->forget();  // it carries the playlist credentials of the user who left
    channelProvider().clearChannels();
    channelProvider().forgetUserAccount();
    m_guard->onSignedOut();
    playerState().clearPlayerState();  // the remembered item belongs to the user who left
}

QString MyApp::currentUserId() const
{
    const auto user = m_backend->auth().currentUser();
    return user ? user->id : QString();
}

QCoro::Task<std::optional<UserAccount>> MyApp::currentUserAccount()
{
    auto account = co_await m_accounts->getCurrentUserAccount();
    co_return account;
}

QCoro::Task<> MyApp::signOut()
{
    QPointer<MyApp> self(this);
    const bool told = co_await m_sessionEnd->signOut();
    if (self && !told)
        emit m_router->notice(m_localization->text(QStringLiteral("signout.server_unreachable")));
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

ProfileRepository& MyApp::profileRepository()
{
    if (!m_profileRepository)
        m_profileRepository = std::make_unique<ProfileRepositoryImpl>();
    return *m_profileRepository;
}

VideoCacheManager& MyApp::videoCacheManager()
{
    if (!m_videoCacheManager)
        m_videoCacheManager = std::make_unique<VideoCacheManager>();
    return *m_videoCacheManager;
}

PlayerManager& MyApp::playerManager()
{
    if (!m_playerManager)
        m_playerManager = std::make_unique<PlayerManager>();
    return *m_playerManager;
}

PreferencesProvider& MyApp::preferencesProvider()
{
    if (!m_preferencesProvider)
        m_preferencesProvider = std::make_unique<PreferencesProvider>(m_localStorage->preferences());
    return *m_preferencesProvider;
}

DemoChannelsProvider& MyApp::demoChannelsProvider()
{
    if (!m_demoChannelsProvider) {
        m_guestContentSource = std::make_unique<HostedGuestContentSource>(*m_backend);
        m_demoChannelsProvider = std::make_unique<DemoChannelsProvider>(m_guestContentSource.get());
    }
    return *m_demoChannelsProvider;
}

AIProvider& MyApp::aiProvider()
{
    if (!m_aiProvider)
        m_aiProvider = std::make_unique<AIProvider>();
    return *m_aiProvider;
}

ProfileProvider& MyApp::profileProvider()
{
    if (!m_profileProvider)
        m_profileProvider =
            std::make_unique<ProfileProvider>(profileRepository(), [this] { return currentUserId(); });
    return *m_profileProvider;
}

ChannelProvider& MyApp::channelProvider()
{
    if (!m_channelProvider) {
        ChannelProviderServices services;
        services.accounts = std::make_shared<CallbackAccountSource>(
            [this]() -> std::optional<QString> {
                const auto user = m_backend->auth().currentUser();
                return user ? std::optional<QString>(user->id) : std::nullopt;
            },
            [this] { return currentUserAccount(); });
        // Favourites and watch positions follow the account to its other devices.
        const auto userRows = std::make_shared<SupabaseContentRepository>(*m_backend);
        services.hostedHistory = userRows;
        services.repository = std::shared_ptr<ChannelRepository>(
            new ChannelRepositoryImpl(M3UParserService{}, *m_localStorage, nullptr, userRows.get()),
            [userRows](ChannelRepository* repository) { delete repository; });
        services.checkUserContent = [this](QString userId) {
            return checkUserContent(*m_api, *m_backend, std::move(userId));
        };
        const auto premium = std::make_shared<PremiumContentService>(*m_backend);
        services.hostedSeries = std::make_shared<PremiumSeriesSource>(premium, *m_backend);
        // Accounts without a catalogue of their own browse the guest catalogue.
        services.fetchPublicContent = [source = std::make_shared<HostedGuestContentSource>(*m_backend)] {
            return readPublicContent(*source);
        };
        ChunkedLoadingOptions chunked;
        chunked.hosted = premium;  // the hosted copy of M3U catalogues
        m_channelProvider =
            std::make_unique<ChannelProvider>(*m_localStorage, std::move(services), std::move(chunked));
    }
    return *m_channelProvider;
}

PlaylistProvider& MyApp::playlistProvider()
{
    if (!m_playlistProvider)
        m_playlistProvider = std::make_unique<PlaylistProvider>();
    return *m_playlistProvider;
}

PreloadProvider& MyApp::preloadProvider()
{
    if (!m_preloadProvider) {
        videoCacheManager();
        m_preloadProvider = std::make_unique<PreloadProvider>();
    }
    return *m_preloadProvider;
}

ExplorePreloadManager& MyApp::explorePreloadManager()
{
    if (!m_explorePreloadManager)
        m_explorePreloadManager = std::make_unique<ExplorePreloadManager>();
    return *m_explorePreloadManager;
}

NotificationProvider& MyApp::notificationProvider()
{
    if (!m_notificationProvider)
        m_notificationProvider = std::make_unique<NotificationProvider>();
    return *m_notificationProvider;
}

NavigationStateService& MyApp::navigationState()
{
    if (!m_navigationState)
        m_navigationState = std::make_unique<NavigationStateService>(m_localStorage->preferences());
    return *m_navigationState;
}

PlayerStateService& MyApp::playerState()
{
    if (!m_playerState)
        m_playerState =
            std::make_unique<PlayerStateService>(m_localStorage->preferences(), m_localStorage->cipher());
    return *m_playerState;
}

}  // namespace zuvelo
