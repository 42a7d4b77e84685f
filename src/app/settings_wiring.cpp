/*
 * Connects the settings screens to the rest of the app. Two adapters turn controller requests into
 * calls on the root, the account repository, the tracker and short-lived services; wireSettings
 * then builds the controllers on top of them and registers each with RootInstance. The adapters
 * keep plain references, so the root, the clients, the repository and the tracker must outlive the
 * returned wiring. Work that continues after an await checks first that its adapter still exists.
 */
#include "app/settings_wiring.h"

#include "app/app_root.h"
#include "app/router/app_router.h"
#include "app/session_end_routine.h"
#include "core/config/service_addresses.h"
#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/qml/root_instance.h"
#include "data/datasources/local/local_storage.h"
#include "data/repositories/supabase_auth_repository.h"
#include "data/services/accounts/activity_tracker_service.h"
#include "data/services/accounts/device_management_service.h"
#include "data/services/accounts/feedback_service.h"
#include "data/services/hosted/content_health_check_service.h"
#include "data/services/hosted/xtream_series_importer_service.h"
#include "data/services/xtream/xtream_api_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/rest/rest_api_client.h"
#include "presentation/screens/info/contact_us_controller.h"
#include "presentation/screens/info/link_launcher.h"
#include "presentation/screens/notifications/notification_center.h"
#include "presentation/screens/settings/ai_settings_controller.h"
#include "presentation/screens/settings/feedback_controller.h"
#include "presentation/screens/settings/my_devices_controller.h"
#include "presentation/screens/settings/settings_controller.h"
#include "presentation/state/ai_provider.h"
#include "presentation/state/channel_provider.h"
#include "presentation/state/notification_provider.h"
#include "presentation/state/pending_models.h"
#include "presentation/widgets/app_drawer_controller.h"

#include <QDesktopServices>
#include <QPointer>

namespace zuvelo {
namespace {

// What the settings screens ask of the account, its devices and the local settings. A QObject so
// the health check can tell that the root, which owns it, is gone when an answer comes.
class SettingsSource final : public QObject, public SettingsServices {
public:
    // Only stores the references; no service is called until a controller asks for something.
    SettingsSource(AppRoot& root, HostedBackendClient& backend, RestApiClient& api,
                   SupabaseAuthRepository& accounts, ActivityTrackerService& tracker)
        : m_root(root),
          m_backend(backend),
          m_api(api),
          m_accounts(accounts),
          m_tracker(tracker)
    {}

    QString currentUserId() override { return m_root.currentUserId(); }
    QCoro::Task<std::optional<UserAccount>> currentAccount() override
    {
        co_return co_await m_root.currentUserAccount();
    }
    QCoro::Task<> updateProfile(QString name, QString phone, QString country) override
    {
        co_await m_accounts.updateUserProfile(name, phone, country);
    }
    std::optional<bool> autoplay() override
    {
        // The key must stay the same as in saveAutoplay, or the saved choice would no longer be
        // read back. The optional is passed on as it is, which leaves the default to the caller.
        return m_root.localStorage().getSetting<bool>(QStringLiteral("autoplay"));
    }
    QCoro::Task<> saveAutoplay(bool value) override
    {
        co_await m_root.localStorage().saveSetting(QStringLiteral("autoplay"), value);
    }
    QCoro::Task<QJsonObject> checkContent(QString userId) override
    {
        co_return co_await checkUserContent(m_api, m_backend, userId);
    }
    LoadedCatalogue loadedCatalogue() override
    {
        // Channels as the live TV grid counts them: a channel in a group named after films is
        // still a channel the account has.
        const CatalogueIndex& index = m_root.channelProvider().index();
        // Filled by position: live channels, movies, series.
        return {int(index.liveTV().liveChannels().size()), int(index.movies().size()),
                int(index.series().size())};
    }
    QCoro::Task<HealthRun> runHealthCheck() override;
    bool openLink(const QUrl& url) override
    {
        // The check comes before the desktop is asked, so a refused link opens nothing and the
        // caller gets false. For an accepted link the answer is whether the desktop took the URL.
        if (!ServiceAddresses::current().isTelegramLink(url.toString())) {
            qCWarning(lcUi) << "⚠️ Not opening a link outside the Telegram host";
            return false;
        }
        return QDesktopServices::openUrl(url);
    }
    // Goes through the root, not straight to the sign-out routine: the root also tells the user
    // when the server could not be told.
    QCoro::Task<> signOut() override { co_await m_root.signOut(); }
    // The tracker's session id serves as this device's id; it is empty while the tracker has none.
    QString thisDeviceId() override { return m_tracker.sessionId().value_or(QString()); }
    QCoro::Task<std::optional<QList<DeviceInfo>>> activeDevices(QString userId) override
    {
        // The service is a local of this coroutine, so it has to be awaited here. Returning its
        // task directly would destroy the service while the request is still running. The same
        // holds for removeDevice and submitFeedback.
        DeviceManagementService devices(m_api);
        co_return co_await devices.fetchActiveDevices(userId);
    }
    QCoro::Task<bool> removeDevice(QString userId, QString deviceId) override
    {
        DeviceManagementService devices(m_api);
        co_return co_await devices.removeDevice(userId, deviceId);
    }
    QCoro::Task<bool> submitFeedback(std::optional<QString> email, FeedbackType type, QString message,
                                     std::optional<QString> name, QString subject) override
    {
        FeedbackService feedback(m_backend);
        co_return co_await feedback.submitFeedback(email, type, message, name, subject);
    }

private:
    QCoro::Task<> importXtreamSeries();

    AppRoot& m_root;
    HostedBackendClient& m_backend;
    RestApiClient& m_api;
    SupabaseAuthRepository& m_accounts;
    ActivityTrackerService& m_tracker;
};

// The check of the hosted catalogue, then the import of the account's Xtream Codes series; the
// check's own result is what the user is told.
QCoro::Task<HealthRun> SettingsSource::runHealthCheck()
{
    // The user may leave or the app may close while the check runs, so self is tested after the
    // await before the import uses any member.
    QPointer<SettingsSource> self(this);
    // The check asks for the account through this callback, possibly after a wait of its own. It
    // holds the guarded pointer instead of this, and answers with no account once the source is
    // gone.
    ContentHealthCheckService check(m_backend, m_api, [self]() -> QCoro::Task<std::optional<UserAccount>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->m_root.currentUserAccount();
    });
    const HealthCheckResult result = co_await check.runHealthCheck();
    if (!self)
        co_return HealthRun{};
    // The import runs whatever the check found, even when it was skipped or failed, and the user's
    // answer waits for it. No member is used after this await, so self needs no second test.
    co_await importXtreamSeries();
    // The order of the tests decides the outcome: a result with ran false is Skipped even if
    // failed is also set, and isHealthy counts only for a check that ran and did not fail.
    if (!result.ran)
        co_return HealthRun{HealthRun::Outcome::Skipped, result.message};
    if (result.failed)
        co_return HealthRun{HealthRun::Outcome::Failed, result.message};
    co_return HealthRun{result.isHealthy ? HealthRun::Outcome::Healthy : HealthRun::Outcome::Issues,
                        result.message};
}

// Any failure here is only logged: the check's answer stands.
QCoro::Task<> SettingsSource::importXtreamSeries()
{
    QPointer<SettingsSource> self(this);
    try {
        qCDebug(lcUi) << "🔄 Triggering series import during health check...";
        // An empty id means nobody is signed in; the import then ends quietly, and so it does
        // below for a missing account or missing panel details.
        const QString userId = m_root.currentUserId();
        if (userId.isEmpty())
            co_return;
        const std::optional<UserAccount> account = co_await m_root.channelProvider().getCachedUserAccount();
        // self is tested first because m_backend is used further down.
        if (!self || !account)
            co_return;
        const std::optional<UserCredentials> credentials = account->credentials();
        // Missing credentials and credentials without a panel both end up as an empty optional, so
        // the one test below covers both.
        const std::optional<XtreamCodes> codes =
            credentials ? XtreamSeriesImporterService::panelOf(*credentials) : std::nullopt;
        if (!codes)
            co_return;
        qCDebug(lcUi) << "📺 Starting Xtream series import...";
        // Both objects live in the coroutine frame until the import has finished. The importer is
        // given xtream, so xtream is declared first and destroyed last.
        XtreamApiService xtream;
        XtreamSeriesImporterService importer(m_backend, xtream);
        const XtreamCodes panel = *codes;
        // From here on only locals are used, so the source may go away during the import without
        // another test of self.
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

// The side drawer's sign-out is the one routine of this device.
class DrawerSource final : public AppDrawerServices {
public:
    explicit DrawerSource(AppRoot& root) : m_root(root) {}
    void clearChannels() override { m_root.channelProvider().clearChannels(); }
    // Calls the routine directly, so the drawer receives the result itself and the root's notice
    // about an unreachable server is not raised.
    QCoro::Task<bool> signOut() override { co_return co_await m_root.sessionEnd().signOut(); }

private:
    AppRoot& m_root;
};

}  // namespace

// Defined here because the header only forward-declares the member types, and unique_ptr needs
// them complete to delete them. Members go in reverse order of declaration, so each controller is
// destroyed before the source, drawer services or link launcher it was given.
SettingsWiring::~SettingsWiring() = default;

// Builds each adapter before the controllers that use it. The caller owns the result and must keep
// it as long as the registered instances are in use.
std::unique_ptr<SettingsWiring> wireSettings(AppRoot& root, HostedBackendClient& backend, RestApiClient& api,
                                             SupabaseAuthRepository& accounts,
                                             ActivityTrackerService& tracker, AppRouter& router)
{
    auto wiring = std::make_unique<SettingsWiring>();
    // Three controllers below receive this raw pointer; the source is the first member of the
    // wiring and therefore the last to be destroyed.
    wiring->source = std::make_unique<SettingsSource>(root, backend, api, accounts, tracker);
    wiring->settings = std::make_unique<SettingsController>(wiring->source.get(), &router);
    // RootInstance gets a raw pointer while the wiring keeps ownership. This holds for each
    // registration below.
    RootInstance<SettingsController>::set(wiring->settings.get());
    wiring->devices = std::make_unique<MyDevicesController>(wiring->source.get());
    RootInstance<MyDevicesController>::set(wiring->devices.get());
    wiring->feedback = std::make_unique<FeedbackController>(wiring->source.get());
    RootInstance<FeedbackController>::set(wiring->feedback.get());
    // Looking up the providers here creates them if nothing has asked for them yet. The watch
    // history model is dereferenced, so it must not be null at this point.
    wiring->aiSettings = std::make_unique<AISettingsController>(root.aiProvider(),
                                                                *root.channelProvider().watchHistoryModel());
    RootInstance<AISettingsController>::set(wiring->aiSettings.get());
    wiring->notifications = std::make_unique<NotificationCenter>(root.notificationProvider());
    RootInstance<NotificationCenter>::set(wiring->notifications.get());

    wiring->drawerServices = std::make_unique<DrawerSource>(root);
    wiring->drawer = std::make_unique<AppDrawerController>(*wiring->drawerServices, router);
    RootInstance<AppDrawerController>::set(wiring->drawer.get());
    wiring->linkLauncher = std::make_unique<DesktopLinkLauncher>();
    wiring->contactUs = std::make_unique<ContactUsController>(
        *wiring->linkLauncher, ContactUsController::Links::fromBuildSettings());
    RootInstance<ContactUsController>::set(wiring->contactUs.get());
    // Handing over the unique_ptr leaves the controllers where they are in memory, so the
    // registered pointers stay valid.
    return wiring;
}

}  // namespace zuvelo
