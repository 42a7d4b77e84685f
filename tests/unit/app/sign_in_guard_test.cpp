#include "app/router/sign_in_guard.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;
using namespace zuvelo;

namespace {

class FakeAuth final : public GuardAuthSource {
public:
    std::optional<User> user;
    std::optional<GuardAccount> account;
    bool failRead = false;
    bool failSignOut = false;
    int reads = 0;
    int signOuts = 0;
    std::chrono::milliseconds readDelay{0};

    std::optional<User> currentUser() override { return user; }
    QCoro::Task<std::optional<GuardAccount>> fetchAccount() override
    {
        ++reads;
        if (readDelay.count() > 0) {
            QTimer timer;
            timer.start(readDelay);
            co_await timer;
        }
        if (failRead)
            throw std::runtime_error("network down");
        co_return account;
    }
    QCoro::Task<> signOut() override
    {
        ++signOuts;
        if (failSignOut)
            throw std::runtime_error("offline");
        user.reset();
        co_return;
    }
};

std::optional<QString> target(SignInGuard& guard, const char* location)
{
    const auto redirect = QCoro::waitFor(guard.redirectFor(QString::fromLatin1(location)));
    return redirect ? std::optional(redirect->location) : std::nullopt;
}

struct Case {
    const char* status;  // nullptr: signed out; "": signed in without an account row
    const char* location;
    const char* expected;  // nullptr: shown
};

class GuardTable : public ::testing::TestWithParam<Case> {};

TEST_P(GuardTable, DecidesWhereEachLocationLeads)
{
    const Case c = GetParam();
    FakeAuth auth;
    if (c.status) {
        auth.user = GuardAuthSource::User{"u1", "a@b.c"};
        if (*c.status)
            auth.account = GuardAccount{QString::fromLatin1(c.status), true};
    }
    SignInGuard guard(auth);
    const auto result = target(guard, c.location);
    if (c.expected)
        EXPECT_EQ(result, QString::fromLatin1(c.expected));
    else
        EXPECT_EQ(result, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, GuardTable,
    ::testing::Values(
        // Signed out: public paths and the sign-in flow are open, the rest leads to the guest home.
        Case{nullptr, "/home", "/guest"}, Case{nullptr, "/settings", "/guest"},
        Case{nullptr, "/player", nullptr}, Case{nullptr, "/explore", nullptr},
        Case{nullptr, "/auth/verify-otp", nullptr}, Case{nullptr, "/auth/no-such-page", nullptr},
        Case{nullptr, "/guest", nullptr},
        // Pending accounts wait for activation.
        Case{"pending", "/home", "/waiting-activation"}, Case{"pending", "/waiting-activation", nullptr},
        Case{"pending", "/auth/setup-password", nullptr},
        // Active accounts leave the sign-in pages for the home.
        Case{"active", "/login", "/home"}, Case{"active", "/register", "/home"},
        Case{"active", "/guest", "/home"}, Case{"active", "/waiting-activation", "/home"},
        Case{"active", "/home", nullptr},
        // A session without an account row keeps its session.
        Case{"", "/register", "/home"}, Case{"", "/home", nullptr}));

// The sign-in flow, and the splash, which reads the account and routes by it itself: a silent
// server must not keep the window empty while the guard waits for its own read.
TEST(SignInGuard, AuthFlowAndSplashAreOpenToSignedInUsersWithoutReadingTheAccount)
{
    FakeAuth auth;
    auth.user = GuardAuthSource::User{"u1", "a@b.c"};
    auth.account = GuardAccount{"banned", false};
    SignInGuard guard(auth);
    EXPECT_EQ(target(guard, "/auth/setup-password"), std::nullopt);
    EXPECT_EQ(target(guard, "/"), std::nullopt);
    EXPECT_EQ(auth.reads, 0);
}

// The account the splash has just read answers the navigation it leads to, for that user only.
TEST(SignInGuard, RememberedAccountAnswersWithoutARead)
{
    FakeAuth auth;
    auth.user = GuardAuthSource::User{"u1", "a@b.c"};
    auth.account = GuardAccount{"active", true};
    SignInGuard guard(auth);
    guard.remember("u1", GuardAccount{"pending", true});
    EXPECT_EQ(target(guard, "/home"), QStringLiteral("/waiting-activation"));
    EXPECT_EQ(auth.reads, 0);
    guard.remember("someone-else", GuardAccount{"pending", true});
    EXPECT_EQ(target(guard, "/home"), std::nullopt);  // read afresh: active
    EXPECT_EQ(auth.reads, 1);
}

TEST(SignInGuard, OtherStatusSignsOutAndLeadsToGuestEvenWhenSignOutFails)
{
    for (const bool failSignOut : {false, true}) {
        FakeAuth auth;
        auth.user = GuardAuthSource::User{"u1", "a@b.c"};
        auth.account = GuardAccount{"suspended", true};
        auth.failSignOut = failSignOut;
        SignInGuard guard(auth);
        EXPECT_EQ(target(guard, "/home"), QStringLiteral("/guest")) << failSignOut;
        EXPECT_EQ(auth.signOuts, 1);
    }
}

// A read that failed says nothing against the account: every page is shown, nothing is cached.
TEST(SignInGuard, FailedReadBlocksNoPageAndCachesNothing)
{
    FakeAuth auth;
    auth.user = GuardAuthSource::User{"u1", "a@b.c"};
    auth.failRead = true;
    SignInGuard guard(auth);
    for (const char* location : {"/home", "/settings", "/login", "/privacy-policy"})
        EXPECT_EQ(target(guard, location), std::nullopt) << location;
    auth.failRead = false;
    auth.account = GuardAccount{"pending", true};
    EXPECT_EQ(target(guard, "/home"), QStringLiteral("/waiting-activation"));
    EXPECT_EQ(auth.reads, 5);
    EXPECT_EQ(auth.signOuts, 0);
}

TEST(AuthCache, ReadsOncePerThirtySecondsAndPerUser)
{
    ManualClock clock;
    FakeAuth auth;
    auth.user = GuardAuthSource::User{"u1", "a@b.c"};
    auth.account = GuardAccount{"active", true};
    SignInGuard guard(auth, clock);
    target(guard, "/home");
    clock.advance(30s);  // exactly 30 s is still fresh
    target(guard, "/settings");
    EXPECT_EQ(auth.reads, 1);
    clock.advance(1s);
    target(guard, "/home");
    EXPECT_EQ(auth.reads, 2);

    // Another user never gets the first user's account.
    auth.user = GuardAuthSource::User{"u2", "d@e.f"};
    auth.account = GuardAccount{"pending", false};
    EXPECT_EQ(target(guard, "/home"), QStringLiteral("/waiting-activation"));
    EXPECT_EQ(auth.reads, 3);
}

TEST(AuthCache, ConcurrentGuardsShareOneRead)
{
    FakeAuth auth;
    auth.user = GuardAuthSource::User{"u1", "a@b.c"};
    auth.account = GuardAccount{"active", true};
    auth.readDelay = 50ms;
    SignInGuard guard(auth);
    auto first = guard.redirectFor(QStringLiteral("/home"));
    auto second = guard.redirectFor(QStringLiteral("/login"));
    EXPECT_EQ(QCoro::waitFor(std::move(first)), std::nullopt);
    const auto redirect = QCoro::waitFor(std::move(second));
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->location, QStringLiteral("/home"));
    EXPECT_EQ(auth.reads, 1);
}

TEST(AuthCache, StoredNoneIsAMiss)
{
    FakeAuth auth;
    auth.user = GuardAuthSource::User{"u1", "a@b.c"};
    SignInGuard guard(auth);
    target(guard, "/home");
    target(guard, "/home");
    EXPECT_EQ(auth.reads, 2);
}

}  // namespace
