// Sessions against the development stack: what a refresh keeps and what ends a session, and two
// devices of one account (each with its own secret store) that must not sign each other out.
#include "devstack_support.h"

#include "app/session_end_routine.h"
#include "support/recording_navigator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace zuvelo;
using namespace zuvelo::testing;
using namespace std::chrono_literals;

namespace {

// The bare path: the grant_type query that a real refresh carries is not part of what the fault
// names.
const QString kRefreshPath = QStringLiteral("/auth/v1/token");
// Compared word for word with the notice's first argument, so a change to the app's wording has to
// be made here too.
const QString kEndedMessage = QStringLiteral(
    "This device was removed from your account or signed out elsewhere. Please sign in again.");

// A fault is set for one user, so refreshes of other accounts are left alone. The status is sent
// whatever the mode; a count of 0 lifts what remains of an earlier fault.
void injectRefreshFault(const QString& userId, const QString& mode, int count, int status = 500)
{
    const QJsonObject body{
        {"path", kRefreshPath}, {"userId", userId}, {"mode", mode}, {"count", count}, {"status", status}};
    const RawReply reply =
        rawRequest("POST", QStringLiteral("/devstack/v1/faults"), QJsonDocument(body).toJson(),
                   {{"apikey", Devstack::get().serviceRoleKey.toUtf8()}});
    // Without this throw, a case that expects the session to survive could pass with no fault in
    // place.
    if (reply.status != 200)
        throw std::runtime_error("the stack refused the fault");
}

// Another holder of the same refresh token (a TV it was handed to) trades it in.
QString refreshElsewhere(const QString& refreshToken)
{
    // Sent past the device's client, which therefore goes on holding the token that is spent here.
    const RawReply reply = rawRequest("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                      QJsonDocument(QJsonObject{{"refresh_token", refreshToken}}).toJson());
    if (reply.status != 200)
        throw std::runtime_error("the refresh elsewhere was refused");
    // The answer is the token that replaces the spent one, so calls can be nested to rotate
    // several times.
    return reply.json.object().value("refresh_token").toString();
}

// Hands back the bare status instead of throwing, because the tests assert the 204 themselves.
int signOutElsewhere(const QString& accessToken, const QString& query)
{
    return rawRequest("POST", QStringLiteral("/auth/v1/logout") + query, "{}",
                      {{"Authorization", "Bearer " + accessToken.toUtf8()}})
        .status;
}

struct RecordingSteps final : SessionEndSteps {
    QCoro::Task<> endActivitySession() override
    {
        ++activityEnds;
        co_return;
    }
    void clearUserState() override { ++stateClears; }
    int activityEnds = 0;
    int stateClears = 0;
};

// One device: a client with its own secret store, and the app's road out of an ended session.
struct Device {
    // The routine is built in the body, once steps and navigator exist. Tests with a faulty server
    // pass 700 ms so that a hung attempt is given up sooner than after the default 4 s.
    explicit Device(std::chrono::milliseconds attemptTimeout = 4s)
    {
        HostedClientOptions options;
        options.url = Devstack::get().backendUrl;
        options.anonKey = Devstack::get().anonKey;
        options.timeout = 10s;
        options.refreshAttemptTimeout = attemptTimeout;
        client = std::make_unique<HostedBackendClient>(options, store);
        routine = std::make_unique<SessionEndRoutine>(client->auth(), steps, navigator);
    }
    HostedAuth& auth() { return client->auth(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // routine goes before the navigator, steps and client it was built on, and the client before
    // its store.
    MemorySecretStore store;
    std::unique_ptr<HostedBackendClient> client;
    RecordingSteps steps;
    RecordingNavigator navigator;
    std::unique_ptr<SessionEndRoutine> routine;
};

struct RefreshCase {
    const char* name;
    // Returns nothing, which ASSERT_EQ needs inside a lambda. A failed assertion there leaves only
    // the lambda; the test body still runs on.
    std::function<void(const HostedSession&)> before;  // what happens before the device refreshes
    bool kept;
    QString code;  // the server's reason, when the session ends
};

class RefreshOutcome : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshOutcome, KeepsTheSessionUnlessTheServerRefusesTheToken)
{
    const RefreshCase& outcome = GetParam();
    Device device(700ms);
    const HostedSession first = createUser(*device.client, QString::fromLatin1(outcome.name));
    outcome.before(first);
    // Both spies must stand before the refresh, since a spy records only what is emitted after it
    // was made.
    QSignalSpy ended(&device.auth(), &HostedAuth::sessionEnded);
    QSignalSpy notices(device.routine.get(), &SessionEndRoutine::notice);

    std::optional<HostedError> failure;
    try {
        await(device.auth().refreshSession());
    } catch (const HostedError& error) {
        failure = error;
    }

    if (outcome.kept) {
        ASSERT_FALSE(failure) << failure->toString().toStdString();
        ASSERT_TRUE(device.auth().isSignedIn());
        // A changed token shows that a refresh did go through despite the fault, not merely that
        // the old session was left in place.
        EXPECT_NE(device.auth().currentSession()->refreshToken, first.refreshToken);
        // The token it holds is the server's current one: the next rotation goes through.
        EXPECT_NO_THROW(await(device.auth().refreshSession()));
        EXPECT_EQ(await(device.auth().getUser()).id, first.user.id);
        EXPECT_TRUE(ended.isEmpty());
        EXPECT_TRUE(device.navigator.calls.isEmpty());
        return;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), outcome.code);
    EXPECT_FALSE(device.auth().isSignedIn());
    // The stored copy must go as well as the one in memory, or the ended session could be read
    // back from the store.
    EXPECT_FALSE(await(device.store.read("hosted_backend_session")));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.first().first().toString(), outcome.code);
    // QSignalSpy::wait() waits for a further emission, so it is called only while none has come;
    // otherwise a notice already out would cost the full 2 s and fail.
    ASSERT_TRUE(!notices.isEmpty() || notices.wait(2000));
    ASSERT_EQ(device.navigator.calls.size(), 1);
    EXPECT_EQ(device.navigator.calls.first().location, "/login");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().first().toString(), kEndedMessage);
    EXPECT_EQ(device.steps.activityEnds, 1);
    EXPECT_EQ(device.steps.stateClears, 1);
}

// In "already_used" the device holds token A; the inner call trades A for B and the outer one B
// for C, so A is two rotations old when the device presents it. Kept cases leave the code empty,
// as it is never compared. The names become test names, where GoogleTest takes only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AgainstTheStack, RefreshOutcome,
    ::testing::Values(
        RefreshCase{
            "timeout", [](const HostedSession& s) { injectRefreshFault(s.user.id, "hang", 1); }, true, {}},
        RefreshCase{"server_error",
                    [](const HostedSession& s) { injectRefreshFault(s.user.id, "status", 2, 503); },
                    true,
                    {}},
        RefreshCase{
            "reply_lost", [](const HostedSession& s) { injectRefreshFault(s.user.id, "drop", 2); }, true, {}},
        RefreshCase{"already_used",
                    [](const HostedSession& s) { refreshElsewhere(refreshElsewhere(s.refreshToken)); }, false,
                    "refresh_token_already_used"},
        RefreshCase{
            "session_not_found",
            [](const HostedSession& s) { ASSERT_EQ(signOutElsewhere(s.accessToken, "?scope=local"), 204); },
            false, "refresh_token_not_found"}),
    [](const ::testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

TEST(RefreshOutcomeWhileTheServerStaysDown, KeepsTheTokenAndReportsTheFailure)
{
    Device device(700ms);
    const HostedSession first = createUser(*device.client, "down");
    QSignalSpy ended(&device.auth(), &HostedAuth::sessionEnded);
    // Ten faults are meant to outlast the client's own attempts, so the 502 reaches the caller
    // instead of being retried away.
    injectRefreshFault(first.user.id, "status", 10, 502);
    EXPECT_EQ(errorOf(device.auth().refreshSession()).status(), 502);
    injectRefreshFault(first.user.id, "status", 0);  // the server is back
    ASSERT_TRUE(device.auth().isSignedIn());
    // No attempt got through, so the token must be the very one from sign-up; the last refresh
    // then proves it is still good.
    EXPECT_EQ(device.auth().currentSession()->refreshToken, first.refreshToken);
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_NO_THROW(await(device.auth().refreshSession()));
}

class TwoDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The laptop creates the account and the TV signs in by password, which gives two sessions
        // of one user with separate refresh tokens.
        const HostedSession session = createUser(*laptop.client, "devices", password);
        email = session.user.email;
        await(tv.auth().signInWithPassword(email, password));
    }

    const QString password = QStringLiteral("secret-pass-1");
    QString email;
    Device laptop;
    Device tv;
};

TEST_F(TwoDevices, SigningOutOnOneLeavesTheOtherRefreshing)
{
    // Copied before the sign-out, after which the client has no session to read it from.
    const QString laptopToken = laptop.auth().currentSession()->accessToken;
    await(laptop.auth().signOut());
    EXPECT_FALSE(laptop.auth().isSignedIn());
    // Asks the server with the old access token, so the test shows that the session ended there
    // and was not just forgotten on the laptop.
    EXPECT_EQ(
        rawRequest("GET", "/auth/v1/user", {}, {{"Authorization", "Bearer " + laptopToken.toUtf8()}}).status,
        403);

    // The second refresh uses the token the first one brought, so the rotation is checked as well.
    EXPECT_NO_THROW(await(tv.auth().refreshSession()));
    EXPECT_NO_THROW(await(tv.auth().refreshSession()));
    EXPECT_TRUE(tv.auth().isSignedIn());
    EXPECT_TRUE(tv.navigator.calls.isEmpty());
}

TEST_F(TwoDevices, APasswordChangeOnOneEndsTheOthersSessionWithAMessage)
{
    QSignalSpy notices(tv.routine.get(), &SessionEndRoutine::notice);
    await(laptop.auth().updateUser(QStringLiteral("another-pass-2")));

    // The TV is not told of the change; it learns of it when its next refresh is refused.
    EXPECT_EQ(errorOf(tv.auth().refreshSession()).status(), 400);
    EXPECT_FALSE(tv.auth().isSignedIn());
    ASSERT_TRUE(!notices.isEmpty() || notices.wait(2000));
    ASSERT_EQ(tv.navigator.calls.size(), 1);
    EXPECT_EQ(tv.navigator.calls.first().location, "/login");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().first().toString(), kEndedMessage);

    // The device that changed the password stays signed in.
    EXPECT_NO_THROW(await(laptop.auth().refreshSession()));
    EXPECT_TRUE(laptop.navigator.calls.isEmpty());
}

TEST_F(TwoDevices, ASignOutWithoutAScopeEndsEverySessionOfTheUser)
{
    EXPECT_EQ(signOutElsewhere(laptop.auth().currentSession()->accessToken, QString()), 204);
    EXPECT_EQ(errorOf(tv.auth().refreshSession()).code(), "refresh_token_not_found");
    // The sign-out bypassed the laptop's client too, so it still holds a session and finds out
    // only here.
    EXPECT_EQ(errorOf(laptop.auth().refreshSession()).code(), "refresh_token_not_found");
}

}  // namespace
