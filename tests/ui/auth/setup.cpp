// The sign-in page and the splash over their real controllers, in a stack the test hosts as the
// window does: a sign-in that answers when the test says so, and a splash without a session whose
// first destination comes after its minimum display time.
#include "app/router/app_router.h"
#include "core/qml/root_instance.h"
#include "presentation/screens/auth/login_controller.h"
#include "presentation/screens/splash/splash_controller.h"

#include "support/signed_out_device.h"
#include "support/test_accounts.h"

#include <QQmlEngine>

#include <QCoro/QCoroSignal>

namespace {

using namespace zuvelo;

class AuthTesting : public QObject {
    Q_OBJECT
    // Sign-in calls still waiting for release().
    Q_PROPERTY(int pending MEMBER pending NOTIFY changed)

public:
    Q_INVOKABLE void release() { emit released(); }

    QCoro::Task<UserAccount> signIn(QString, QString)
    {
        ++pending;
        emit changed();
        co_await qCoro(this, &AuthTesting::released);
        --pending;
        emit changed();
        co_return testAccount("active", QDateTime::currentDateTimeUtc().addDays(-30));  // goes home
    }

    int pending = 0;

signals:
    void released();
    void changed();
};

}  // namespace

void setUpUiTest()
{
    static AuthTesting testing;
    static test::SignedOutDevice device;  // has seen the welcome pager: the splash leads to the guest home
    static AppRouter router(nullptr);
    static LoginController login(
        [](QString email, QString password) { return testing.signIn(email, password); }, router);
    SplashTimings timings;
    timings.minimumDisplay = std::chrono::milliseconds(1200);
    static SplashController splash(device, router, timings);
    RootInstance<AppRouter>::set(&router);
    RootInstance<LoginController>::set(&login);
    RootInstance<SplashController>::set(&splash);
    qmlRegisterSingletonInstance("Zuvelo.Testing.Auth", 1, 0, "AuthTesting", &testing);
}

#include "setup.moc"
