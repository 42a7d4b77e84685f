/*
 * Builds the account services and the account page controllers, and adapts the repository and the
 * app root to the AccountActions interface. wireAccountServices comes first, because the
 * repository it creates is then passed to wireAccountScreens. The otp, signup, password and
 * activation controllers share one adapter, whose coroutines forward to the repository or the
 * root; login calls the repository through its own lambda, and profiles works on the profile
 * provider. The returned structs own what is built here, while the root, router, backend and
 * storage are borrowed and must outlive them.
 */
#include "app/accounts_wiring.h"

#include "app/app_root.h"
#include "app/router/app_router.h"
#include "core/config/service_addresses.h"
#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "core/utils/clock.h"
#include "data/datasources/local/last_account_row.h"
#include "data/datasources/local/local_storage.h"
#include "data/repositories/supabase_auth_repository.h"
#include "data/services/geolocation/geolocation_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "presentation/screens/auth/account_actions.h"
#include "presentation/screens/auth/activation_controller.h"
#include "presentation/screens/auth/login_controller.h"
#include "presentation/screens/auth/otp_verification_controller.h"
#include "presentation/screens/auth/password_controller.h"
#include "presentation/screens/auth/profile_controller.h"
#include "presentation/screens/auth/signup_controller.h"
#include "presentation/state/channel_provider.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QUrl>

namespace zuvelo {
namespace {

// What the account screens ask of the account repository and the catalogue state.
class AccountScreenActions final : public AccountActions {
public:
    AccountScreenActions(AppRoot& root, SupabaseAuthRepository& accounts) : m_root(root), m_accounts(accounts)
    {}
    // The strings are taken by value in these coroutines so that the coroutine frame holds its own
    // copies; a reference to a caller's temporary could dangle after the first suspension.
    QCoro::Task<> sendEmailOTP(QString email) override { co_await m_accounts.sendEmailOTP(email); }
    QCoro::Task<> sendPasswordResetOTP(QString email) override
    {
        co_await m_accounts.sendPasswordResetOTP(email);
    }
    QCoro::Task<> verifyOTP(QString email, QString code) override
    {
        co_await m_accounts.verifyOTP(email, code);
    }
    // An empty result means the account row was missing, not that the call failed. Other
    // exceptions leave through the task to the caller.
    QCoro::Task<std::optional<QString>> setPasswordAndCreateAccount(QString email, QString password) override
    {
        std::optional<QString> id;
        try {
            const UserAccount account = co_await m_accounts.setPasswordAndCreateAccount(email, password);
            id = account.id();
        } catch (const AccountRowMissingException&) {
            // The password is set; the activation page asks for the row again.
        }
        co_return id;
    }
    // AccountRowMissingException is not caught here, unlike in setPasswordAndCreateAccount, so a
    // caller has to handle it.
    QCoro::Task<QString> createAccountRow() override
    {
        const UserAccount account = co_await m_accounts.createAccountRow();
        QString email = account.email();
        co_return email;
    }
    QCoro::Task<> registerViaBackend(QString email, QString password, QString telegramHandle) override
    {
        co_await m_accounts.registerViaBackend(email, password, telegramHandle);
    }
    QCoro::Task<> requestPasswordResetViaBackend(QString email) override
    {
        co_await m_accounts.requestPasswordResetViaBackend(email);
    }
    QCoro::Task<> updatePassword(QString newPassword) override
    {
        co_await m_accounts.updatePassword(newPassword);
    }
    // Goes through the root rather than the repository, the same shared sign-out that
    // MyApp::signOut awaits.
    QCoro::Task<> signOut() override { co_await m_root.signOut(); }
    QCoro::Task<> loadUserContent() override { co_await m_root.channelProvider().smartLoadUserContent(); }
    // False covers both a refused address and a desktop that could not open the link. The log line
    // leaves the address out.
    bool openLink(QString url) override
    {
        if (!ServiceAddresses::current().isTelegramLink(url)) {
            qCWarning(lcAuth) << "⚠️ Not opening a link outside the Telegram host";
            return false;
        }
        return QDesktopServices::openUrl(QUrl(url));
    }

private:
    AppRoot& m_root;
    SupabaseAuthRepository& m_accounts;
};

}  // namespace

// Both destructors are defined here because the header only forward-declares the member types, and
// unique_ptr needs the complete type to delete its object.
AccountServicesWiring::~AccountServicesWiring() = default;
AccountScreensWiring::~AccountScreensWiring() = default;

// Preferences and cipher are fetched during this call, so the local storage must be opened first,
// as bringUp does.
std::unique_ptr<AccountServicesWiring> wireAccountServices(HostedBackendClient& backend, RestApiClient& api,
                                                           ActivityTrackerService& tracker,
                                                           LocalStorage& storage)
{
    auto wiring = std::make_unique<AccountServicesWiring>();
    wiring->lastAccountRow = std::make_unique<LastAccountRow>(storage.preferences(), storage.cipher());
    // The repository keeps only a bare pointer to the row. The struct declares the row first, so
    // it is destroyed after the repository.
    wiring->accounts = std::make_unique<SupabaseAuthRepository>(backend, api, tracker, Clock::system(),
                                                                wiring->lastAccountRow.get());
    wiring->network = std::make_unique<QNetworkAccessManager>();
    // The preferences are looked up when the service asks for them, through a pointer to the
    // storage.
    wiring->geolocation = std::make_unique<GeolocationService>(
        *wiring->network, [storage = &storage] { return storage->preferences(); });
    return wiring;
}

std::unique_ptr<AccountScreensWiring> wireAccountScreens(AppRoot& root, SupabaseAuthRepository& accounts,
                                                         AppRouter& router)
{
    auto wiring = std::make_unique<AccountScreensWiring>();
    // A coroutine lambda reaches its captures through the closure, not its own frame, so the
    // closure must stay alive while a sign-in is suspended.
    wiring->login = std::make_unique<LoginController>(
        [&accounts](QString email, QString password) -> QCoro::Task<UserAccount> {
            UserAccount account = co_await accounts.signIn(email, password);
            co_return account;
        },
        router);
    RootInstance<LoginController>::set(wiring->login.get());

    // Created before the controllers that take it by reference, and declared before them in the
    // struct so that it is destroyed after them.
    wiring->actions = std::make_unique<AccountScreenActions>(root, accounts);
    wiring->otp = std::make_unique<OTPVerificationController>(*wiring->actions, router);
    RootInstance<OTPVerificationController>::set(wiring->otp.get());
    wiring->signup = std::make_unique<SignupController>(*wiring->actions, router);
    RootInstance<SignupController>::set(wiring->signup.get());
    wiring->password = std::make_unique<PasswordController>(*wiring->actions, router);
    RootInstance<PasswordController>::set(wiring->password.get());
    wiring->profiles = std::make_unique<ProfileController>(root.profileProvider());
    RootInstance<ProfileController>::set(wiring->profiles.get());
    wiring->activation = std::make_unique<ActivationController>(*wiring->actions, router);
    RootInstance<ActivationController>::set(wiring->activation.get());
    return wiring;
}

}  // namespace zuvelo
