// The root objects the account pages reach: the profile store of this run and its controller;
// the sign-in, sign-up, code and password controllers over account actions that answer at once
// (a sign-up refused when a test says so); the splash's choice of a signed-out user's first page,
// with a welcome pager the tests mark as seen or not; and a router without a guard, whose page
// requests the tests watch.
#include "app/router/app_router.h"
#include "core/qml/root_instance.h"
#include "data/repositories/supabase_auth_repository.h"
#include "presentation/screens/auth/account_actions.h"
#include "presentation/screens/auth/login_controller.h"
#include "presentation/screens/auth/otp_verification_controller.h"
#include "presentation/screens/auth/password_controller.h"
#include "presentation/screens/auth/profile_controller.h"
#include "presentation/screens/auth/signup_controller.h"
#include "presentation/screens/splash/splash_controller.h"
#include "presentation/state/profile_provider.h"

#include "support/signed_out_device.h"

#include <QQmlEngine>
#include <QQuickStyle>

#include <stdexcept>

namespace {

class AccountTesting : public QObject, public zuvelo::AccountActions, public zuvelo::test::SignedOutDevice {
    Q_OBJECT
    // Whether the welcome pager has been seen: a signed-out user then starts on the guest home.
    Q_PROPERTY(bool welcomeSeen MEMBER welcomeSeen)
    // The service's refusal of a sign-up, as the account repository raises it; none by default.
    Q_PROPERTY(QString registerRefusal MEMBER registerRefusal)
    // A sign-up accepted but waiting for the Telegram link, as the account repository raises it:
    // the link to open; none by default.
    Q_PROPERTY(QString telegramLink MEMBER telegramLink)

public:
    AccountTesting() { welcomeSeen = false; }

    // The account side: a new account is made at once.
    QCoro::Task<> sendEmailOTP(QString) override { co_return; }
    QCoro::Task<> sendPasswordResetOTP(QString) override { co_return; }
    QCoro::Task<> verifyOTP(QString, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> setPasswordAndCreateAccount(QString, QString) override
    {
        co_return QStringLiteral("u-1");
    }
    QCoro::Task<QString> createAccountRow() override { co_return QStringLiteral("new@example.com"); }
    QCoro::Task<> registerViaBackend(QString email, QString password, QString) override
    {
        if (!registerRefusal.isEmpty())
            throw zuvelo::AccountException(registerRefusal);
        if (!telegramLink.isEmpty())
            throw zuvelo::TelegramLinkRequiredException(telegramLink, email, password);
        co_return;
    }
    QCoro::Task<> requestPasswordResetViaBackend(QString) override { co_return; }
    QCoro::Task<> updatePassword(QString) override { co_return; }
    QCoro::Task<> signOut() override { co_return; }
    QCoro::Task<> loadUserContent() override { co_return; }
    bool openLink(QString) override { return false; }

    QString registerRefusal;
    QString telegramLink;
};

}  // namespace

void setUpUiTest()
{
    using namespace zuvelo;
    // The app's style: the pages' and dialogs' sizes depend on its paddings and fonts.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    static ProfileRepositoryImpl repository;
    static ProfileProvider provider(repository, [] { return QStringLiteral("viewer-1"); });
    static ProfileController controller(provider);
    static AppRouter router(nullptr);
    static AccountTesting testing;
    static LoginController login(
        [](QString, QString) -> QCoro::Task<UserAccount> {
            throw std::runtime_error("Invalid login credentials");
            co_return UserAccount(UserAccount::Fields{});
        },
        router);
    static PasswordController passwords(testing, router);
    static SplashController splash(testing, router);
    static SignupController signup(testing, router);
    static OTPVerificationController otp(testing, router);
    RootInstance<ProfileController>::set(&controller);
    RootInstance<AppRouter>::set(&router);
    RootInstance<LoginController>::set(&login);
    RootInstance<PasswordController>::set(&passwords);
    RootInstance<SplashController>::set(&splash);
    RootInstance<SignupController>::set(&signup);
    RootInstance<OTPVerificationController>::set(&otp);
    qmlRegisterSingletonInstance("Zuvelo.Testing.Accounts", 1, 0, "AccountTesting", &testing);
}

#include "setup.moc"
