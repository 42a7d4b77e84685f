/*
 * Checks the login controller from field checks to the failure signal, with the account lookup
 * replaced by a coroutine lambda that counts its calls. Validation and navigation are seen through
 * the controller's error texts and a recording navigator. The destination and failure-text rules
 * are static functions, so they are tested without a controller. The last test needs a running
 * event loop, since the lookup finishes later than the submit call.
 */
#include "presentation/screens/auth/login_controller.h"

#include "support/recording_navigator.h"
#include "support/test_accounts.h"

#include <QSignalSpy>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;
using namespace zuvelo;

namespace {

TEST(LoginController, ValidatesOnlyWhatItMustAndBothAtOnce)
{
    struct Case {
        const char* email;
        const char* password;
        const char* emailError;
        const char* passwordError;
    };
    // An email of blanks counts as missing, so it gets the first message and not the one about
    // "@". A password is tested for being empty without trimming: " " passes. Both errors are set
    // in one pass, as the third case shows.
    const Case cases[] = {
        {"   ", "x", "Please enter your email", ""},
        {"ab.c", "x", "Please enter a valid email", ""},
        {"", "", "Please enter your email", "Please enter your password"},
        {"a@", " ", "", ""},  // any text with "@" will do here; a blank password is a password
    };
    int calls = 0;
    RecordingNavigator navigator;
    LoginController controller(
        [&](QString, QString) -> QCoro::Task<UserAccount> {
            ++calls;
            co_return testAccount("active", QDateTime::currentDateTimeUtc());
        },
        navigator);
    for (const Case& c : cases) {
        controller.validate(QString::fromLatin1(c.email), QString::fromLatin1(c.password));
        EXPECT_EQ(controller.emailError(), QString::fromLatin1(c.emailError)) << c.email;
        EXPECT_EQ(controller.passwordError(), QString::fromLatin1(c.passwordError)) << c.email;
    }
    // Goes through the full login path with empty fields; the count stays 0 because validation
    // ends the attempt before the lookup runs.
    QCoro::waitFor(controller.handleLogin(QString(), QString()));
    EXPECT_EQ(calls, 0);
}

TEST(LoginController, AccountStateDecidesTheDestination)
{
    ManualClock clock;
    // Creation times are derived from the manual clock that destinationFor also reads, so ages are
    // exact and the limit can be tested to the second.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count(),
        Qt::UTC);
    struct Case {
        const char* status;
        QDateTime created;
        const char* location;
    };
    // The welcome limit falls between 359 and 360 seconds of age. A pending account goes to the
    // waiting page even at 100 days. Status matching is case-sensitive: "Active" gets no location,
    // just the message checked below.
    const Case cases[] = {
        {"active", now.addSecs(-(5 * 60 + 59)), "/auth/welcome"}, {"active", now.addSecs(-6 * 60), "/home"},
        {"active", now.addSecs(3600), "/auth/welcome"},  // a clock ahead of ours: a new account
        {"pending", now.addDays(-100), "/waiting-activation"},    {"Active", now.addDays(-100), ""},
    };
    for (const Case& c : cases) {
        const auto destination = LoginController::destinationFor(testAccount(c.status, c.created), clock);
        EXPECT_EQ(destination.location, QString::fromLatin1(c.location)) << c.status;
        if (destination.location == QLatin1StringView("/auth/welcome")) {
            EXPECT_EQ(destination.extra.toMap().value("email"), QStringLiteral("a@b.c"));
        }
    }
    EXPECT_EQ(LoginController::destinationFor(testAccount("Active", now), clock).message,
              QStringLiteral("Account status: Active. Please contact support."));
}

TEST(LoginController, FailureTextsAndOneAttemptAtATime)
{
    EXPECT_EQ(LoginController::failureText(QStringLiteral("HostedError: Invalid login credentials")),
              QStringLiteral("Login failed: Invalid email or password"));
    EXPECT_EQ(LoginController::failureText(QStringLiteral("timeout after 30000 ms")),
              QStringLiteral("Login failed: timeout after 30000 ms"));

    int calls = 0;
    RecordingNavigator navigator;
    LoginController controller(
        [&](QString, QString) -> QCoro::Task<UserAccount> {
            ++calls;
            // The pause suspends the lookup, so submit returns while loading is still true.
            // Without it the throw would come before the second submit could meet a running
            // attempt.
            QTimer timer;
            timer.start(30ms);
            co_await timer;
            throw std::runtime_error("Invalid login credentials");
        },
        navigator);
    QSignalSpy failed(&controller, &LoginController::failed);
    controller.submit(QStringLiteral("a@b.c"), QStringLiteral("pw"));
    EXPECT_TRUE(controller.loading());
    controller.submit(QStringLiteral("a@b.c"), QStringLiteral("pw"));  // ignored while loading
    ASSERT_TRUE(failed.wait(1000));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(navigator.calls.isEmpty());  // no navigation on failure
    EXPECT_EQ(failed.first().at(0).toString(), QStringLiteral("Login failed: Invalid email or password"));
    EXPECT_FALSE(controller.loading());
}

}  // namespace
