#include "app/navigation_wiring.h"

#include "app/app_root.h"
#include "app/router/app_router.h"
#include "app/router/sign_in_guard.h"
#include "core/config/build_settings.h"
#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "core/services/connectivity_service.h"
#include "core/utils/wake_latch.h"
#include "data/repositories/supabase_auth_repository.h"
#include "data/services/accounts/activity_tracker_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "presentation/screens/splash/splash_controller.h"
#include "presentation/state/channel_provider.h"
#include "presentation/state/preferences_provider.h"
#include "services/app_version_service.h"
#include "services/navigation_state_service.h"
#include "services/player_state_service.h"

#include <QPointer>
#include <QTimer>

#include <functional>

#include <stdexcept>

namespace zuvelo {
namespace {

// Where a read of the account row stands: its answer, or the news that the server cannot be
// reached. The news can come more than once, and together with the answer, before the waiter
// runs again: the latch resumes it once for them all, where an awaited signal would queue a
// resume for each, the later ones into a wait already over.
struct AccountRead {
    std::optional<Result<std::optional<UserAccount>>> answer;
    bool unreachable = false;
    WakeLatch changed;
};

// A healthy server answers the account read well within this; one that has not makes the
// connectivity service check, since a server gone silent mid-session fails no request until
// its time-out and changes nothing the network reports.
constexpr std::chrono::seconds kUnansweredAfter{1};

// The signed-in user's account row, as the server answers it. While the server is silent, the
// read waits out its time-out before the row read last answers for it. Nobody need wait that
// long: once the connectivity check finds the server unreachable, that row answers at once (or,
// with no row kept, the read fails) and the read goes on behind it.
QCoro::Task<Result<std::optional<UserAccount>>> readAccountOrKept(SupabaseAuthRepository& accounts,
                                                                  std::optional<HostedUser> user)
{
    auto read = std::make_shared<AccountRead>();
    [](std::shared_ptr<AccountRead> read, SupabaseAuthRepository& accounts) -> QCoro::Task<> {
        auto answer = co_await accounts.fetchCurrentUserAccount();
        read->answer = std::move(answer);
        read->changed.wake();
    }(read, accounts);
    if (!read->answer) {
        ConnectivityService& connectivity = ConnectivityService::instance();
        read->unreachable = !connectivity.hasInternetAccess();
        QObject::connect(&connectivity, &ConnectivityService::connectionResult, &read->changed,
                         [target = read.get()](bool reachable) {
                             if (reachable)
                                 return;
                             target->unreachable = true;
                             target->changed.wake();
                         });
        QTimer::singleShot(kUnansweredAfter, &read->changed, [target = read.get(), &connectivity] {
            if (!target->answer)
                connectivity.requestUnanswered();
        });
        while (!read->answer && !read->unreachable)
            co_await read->changed.wait();
    }
    if (read->answer)
        co_return *read->answer;
    const std::optional<UserAccount> kept = user ? accounts.keptAccount(user->id) : std::nullopt;
    if (!kept) {
        qCWarning(lcAuth) << "📴 The server cannot be reached, and no account row is kept";
        co_return std::unexpected(NetworkFailure(QStringLiteral("The server cannot be reached")));
    }
    qCWarning(lcAuth) << "📴 The server cannot be reached; using the account read last";
    co_return kept;
}

// The guard reads the session and the account row through the hosted backend.
class GuardSource final : public GuardAuthSource {
public:
    GuardSource(AppRoot& root, HostedBackendClient& backend, SupabaseAuthRepository& accounts)
        : m_root(root),
          m_backend(backend),
          m_accounts(accounts)
    {}
    std::optional<User> currentUser() override
    {
        const auto user = m_backend.auth().currentUser();
        if (!user)
            return std::nullopt;
        return User{user->id, user->email};
    }
    QCoro::Task<std::optional<GuardAccount>> fetchAccount() override
    {
        // A failed read is not "no account", which would send the sign-in pages home.
        auto result = co_await readAccountOrKept(m_accounts, m_backend.auth().currentUser());
        if (!result)
            throw std::runtime_error(result.error().message().toStdString());
        const std::optional<UserAccount> account = *result;
        if (!account)
            co_return std::nullopt;
        GuardAccount summary{account->status(), account->credentials().has_value()};
        co_return summary;
    }
    QCoro::Task<> signOut() override { co_await m_root.signOut(); }

private:
    AppRoot& m_root;
    HostedBackendClient& m_backend;
    SupabaseAuthRepository& m_accounts;
};

// What the splash decision needs, over the root's services. A QObject so the version check can
// tell that the root, which owns it, is gone when the answer comes.
class SplashSource final : public QObject, public SplashEnvironment {
public:
    SplashSource(AppRoot& root, HostedBackendClient& backend, ActivityTrackerService& tracker,
                 SupabaseAuthRepository& accounts, SignInGuard& guard,
                 std::function<QCoro::Task<bool>()> storedSessionConfirmed)
        : m_root(root),
          m_backend(backend),
          m_tracker(tracker),
          m_accounts(accounts),
          m_guard(guard),
          m_storedSessionConfirmed(std::move(storedSessionConfirmed))
    {}

    QCoro::Task<bool> storedSessionConfirmed() override
    {
        if (!m_storedSessionConfirmed)
            co_return true;
        co_return co_await m_storedSessionConfirmed();
    }

    QCoro::Task<> cleanupOrphanedSession() override { co_await m_tracker.cleanupOrphanedSession(); }
    bool preferencesLoading() override { return m_root.preferencesProvider().isLoading(); }
    bool hasSeenWelcome() override { return m_root.preferencesProvider().hasSeenWelcome(); }
    bool requiresQRLogin() override
    {
        qCDebug(lcUi) << "📱 Device Detection: Desktop platform - using email/password login";
        return false;
    }
    bool isDesktopPlatform() override { return true; }
    bool hasSession() override { return m_backend.auth().isSignedIn(); }
    // The race of the read against reachability (readAccountOrKept). The guard is handed the
    // row, so the page the splash opens next is not held up by a read of its own.
    QCoro::Task<std::optional<UserAccount>> getCurrentUserAccount() override
    {
        const auto user = m_backend.auth().currentUser();
        const Result<std::optional<UserAccount>> result = co_await readAccountOrKept(m_accounts, user);
        if (!result) {
            qCWarning(lcAuth).noquote() << "❌ Failed to get user account:" << result.error().message();
            co_return std::nullopt;
        }
        const std::optional<UserAccount> account = *result;
        if (user && m_backend.auth().currentUser() && m_backend.auth().currentUser()->id == user->id) {
            std::optional<GuardAccount> summary;
            if (account)
                summary = GuardAccount{account->status(), account->credentials().has_value()};
            m_guard.remember(user->id, summary);
        }
        co_return account;
    }
    QCoro::Task<> signOut() override { co_await m_root.signOut(); }
    bool wasRecentlyWatching() override { return m_root.playerState().wasRecentlyWatching(userId()); }
    std::optional<LastPlayback> lastPlayback() override
    {
        const auto state = m_root.playerState().getLastPlayerState(userId());
        if (!state)
            return std::nullopt;
        return LastPlayback{state->channel, state->positionSeconds};
    }
    std::optional<SavedTab> lastTab() override
    {
        const auto state = m_root.navigationState().getLastNavigationState();
        return state ? std::optional(SavedTab{state->tabIndex, state->route}) : std::nullopt;
    }
    QCoro::Task<bool> loadFromCacheOnly(UserCredentials credentials, QString userId) override
    {
        co_return co_await m_root.channelProvider().loadFromCacheOnly(credentials, std::move(userId));
    }
    QCoro::Task<> smartLoadUserContent() override
    {
        co_await m_root.channelProvider().smartLoadUserContent();
    }
    void refreshPlaylistLater() override { m_root.channelProvider().refreshPlaylist(); }
    int loadedItemCount() override { return m_root.channelProvider().channelCount(); }
    std::optional<QString> loadError() override { return m_root.channelProvider().error(); }
    void checkVersionInBackground() override { check(); }

private:
    QString userId() const { return m_root.currentUserId(); }

    QCoro::Task<> check()
    {
        QPointer<SplashSource> self(this);
        AppVersionService service(
            [client = &m_backend](QString platform) -> QCoro::Task<std::optional<QJsonObject>> {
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
        if (!self || !result)
            co_return;
        const auto address =
            AppVersionService::updateAddress(*result, QString::fromUtf8(settings::kStoreListingUrl));
        self->m_root.offerUpdate({{"isRequired", result->isRequired},
                                  {"currentVersion", result->currentVersion},
                                  {"latestVersion", result->latestVersion},
                                  {"updateMessage", result->updateMessage},
                                  {"downloadUrl", address.value_or(QString())}});
    }

    AppRoot& m_root;
    HostedBackendClient& m_backend;
    ActivityTrackerService& m_tracker;
    SupabaseAuthRepository& m_accounts;
    SignInGuard& m_guard;
    std::function<QCoro::Task<bool>()> m_storedSessionConfirmed;
};

}  // namespace

NavigationWiring::~NavigationWiring() = default;

std::unique_ptr<NavigationWiring> wireNavigation(AppRoot& root, HostedBackendClient& backend,
                                                 SupabaseAuthRepository& accounts,
                                                 ActivityTrackerService& tracker,
                                                 std::function<QCoro::Task<bool>()> storedSessionConfirmed)
{
    auto wiring = std::make_unique<NavigationWiring>();
    wiring->guardSource = std::make_unique<GuardSource>(root, backend, accounts);
    wiring->guard = std::make_unique<SignInGuard>(*wiring->guardSource);
    wiring->router = std::make_unique<AppRouter>(wiring->guard.get());
    RootInstance<AppRouter>::set(wiring->router.get());

    wiring->splashSource = std::make_unique<SplashSource>(root, backend, tracker, accounts, *wiring->guard,
                                                          std::move(storedSessionConfirmed));
    wiring->splash = std::make_unique<SplashController>(*wiring->splashSource, *wiring->router);
    RootInstance<SplashController>::set(wiring->splash.get());
    return wiring;
}

}  // namespace zuvelo
