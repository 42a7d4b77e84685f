// The account repository and the activity tracker against the development stack: sign-in,
// account rows, account creation, registration and resets, and activity sessions and viewing
// records as they land in the stand-in's tables.
#include "api_support.h"
#include "stack_sql.h"

#include "data/repositories/supabase_auth_repository.h"
#include "data/services/accounts/activity_tracker_service.h"
#include "data/services/accounts/feedback_service.h"
#include "platform/storage/box_store.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;
using namespace std::chrono_literals;

namespace {

class AccountsTest : public ::testing::Test {
protected:
    AccountsTest()
    {
        ActivityTrackerSettings settings;
        settings.heartbeatInterval = 100ms;
        settings.endRetryDelays = {10ms, 20ms};
        settings.ipEchoUrl = stackValue(QStringLiteral("IP_ECHO_URL"));
        tracker = std::make_unique<ActivityTrackerService>(
            *api, network, [this] { return boxes.preferences(); }, Clock::system(), settings);
        repository = std::make_unique<SupabaseAuthRepository>(*hosted, *api, *tracker);
    }

    QString openSessionsOf(const QString& userId)
    {
        return stackScalar(
                   "select count(*) from service.activity_sessions where user_id = ? and ended_at is null",
                   {userId})
            .toString();
    }

    MemorySecretStore store;
    std::unique_ptr<HostedBackendClient> hosted = makeClient(store);
    QNetworkAccessManager network;
    std::unique_ptr<RestApiClient> api = makeApiClient(network, *hosted);
    QTemporaryDir dir;
    BoxStore boxes{dir.path()};
    std::unique_ptr<ActivityTrackerService> tracker;
    std::unique_ptr<SupabaseAuthRepository> repository;
};

TEST_F(AccountsTest, DemoAccountSignsInWithAnActivitySessionAndSignsOut)
{
    const auto& stack = Devstack::get();
    LogCapture log;
    const UserAccount account = await(repository->signIn(stack.demoEmail, stack.demoPassword));
    EXPECT_TRUE(account.isActive());
    EXPECT_EQ(account.email(), stack.demoEmail);
    ASSERT_TRUE(account.credentials());
    EXPECT_TRUE(repository->isAuthenticated());

    // The session was opened for the account, with this device and the stack's public address.
    ASSERT_TRUE(tracker->sessionId());
    const QString session = *tracker->sessionId();
    EXPECT_EQ(
        stackScalar("select user_id from service.activity_sessions where id = ?::uuid", {session}).toString(),
        account.id());
    EXPECT_EQ(stackScalar("select ip_address from service.activity_sessions where id = ?::uuid", {session})
                  .toString(),
              "203.0.113.7");
    EXPECT_EQ(boxes.preferences().get<QString>("last_session_id"), session);

    const std::optional<UserAccount> row = await(repository->getCurrentUserAccount());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id(), account.id());

    // The same account on another device, which this device's sign-out must leave signed in.
    MemorySecretStore otherStore;
    auto otherDevice = makeClient(otherStore);
    await(otherDevice->auth().signInWithPassword(stack.demoEmail, stack.demoPassword));

    await(repository->signOut());
    EXPECT_NO_THROW(await(otherDevice->auth().refreshSession()));
    EXPECT_FALSE(repository->isAuthenticated());
    EXPECT_FALSE(tracker->sessionId());
    EXPECT_TRUE(stackScalar("select ended_at is not null from service.activity_sessions where id = ?::uuid",
                            {session})
                    .toBool());
    EXPECT_FALSE(await(repository->getCurrentUserAccount()));

    // Neither the password, the token nor the e-mail address was logged.
    EXPECT_FALSE(log.contains(stack.demoPassword));
    EXPECT_FALSE(log.contains(stack.demoEmail));
}

TEST_F(AccountsTest, WrongPasswordAndMissingRowAreRefused)
{
    const auto wrong = outcomeOf(repository->signIn(Devstack::get().demoEmail, "not-the-password"));
    ASSERT_FALSE(wrong.ok());
    EXPECT_TRUE(wrong.error.contains("Invalid")) << wrong.error.toStdString();  // mapped to the known message
    EXPECT_FALSE(repository->isAuthenticated());

    // An auth user without a users row is signed out again.
    const HostedSession norow = createUser(*hosted, "norow");
    await(hosted->auth().signOut());
    const QString email = norow.user.email;
    const auto missing = outcomeOf(repository->signIn(email, "secret-pass-1"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.startsWith("Exception: Account not found.")) << missing.error.toStdString();
    EXPECT_FALSE(repository->isAuthenticated());
    EXPECT_FALSE(tracker->sessionId());
}

TEST_F(AccountsTest, CodeSignUpCreatesTheRowThroughTheService)
{
    const QString email = uniqueEmail("otp");
    await(repository->sendEmailOTP(email));
    const QString wrongCode = latestCode(email) == "000000" ? "111111" : "000000";
    EXPECT_TRUE(outcomeOf(repository->verifyOTP(email, wrongCode)).error.contains("invalid"));
    await(repository->verifyOTP(email, latestCode(email)));
    ASSERT_TRUE(repository->isAuthenticated());

    const UserAccount account = await(repository->setPasswordAndCreateAccount(email, "chosen-pass-1"));
    EXPECT_EQ(account.id(), repository->currentUser()->id);
    EXPECT_EQ(account.name(), email.section('@', 0, 0));
    EXPECT_TRUE(account.isActive());  // decided by the service: the address was confirmed
    EXPECT_TRUE(tracker->sessionId());

    // Running it again finds the row (the service refuses a second one) and keeps the password.
    const UserAccount again = await(repository->setPasswordAndCreateAccount(email, "chosen-pass-1"));
    EXPECT_EQ(again.id(), account.id());
    await(repository->signOut());
    EXPECT_NO_THROW(await(repository->signIn(email, "chosen-pass-1")));
}

// Only the service creates the row (and decides its status): a failure is asked again, a
// refusal is not, and a row it never created is not reported as created.
TEST_F(AccountsTest, TheServiceCreatesTheRowAndIsAskedAgainWhileItFails)
{
    repository->setCreateRetryPause(10ms);
    const HostedSession session = createUser(*hosted, "retry");
    injectFault("/api/users/create", 503, 1, session.user.id);
    LogCapture log;
    const UserAccount account =
        await(repository->setPasswordAndCreateAccount(session.user.email, "new-pass-77"));
    EXPECT_TRUE(log.contains("API endpoint not available (503)"));
    EXPECT_EQ(account.id(), session.user.id);
    EXPECT_TRUE(account.isActive());  // the address was confirmed by its code

    const HostedSession refused = createUser(*hosted, "refused");
    injectFault("/api/users/create", 404, 1, refused.user.id);
    const auto missing =
        outcomeOf(repository->setPasswordAndCreateAccount(refused.user.email, "new-pass-77"));
    EXPECT_EQ(missing.error, "Exception: Could not create the account. Please try again.");
    EXPECT_EQ(stackScalar("select count(*) from public.users where id = ?::uuid", {refused.user.id}).toInt(),
              0);
    // Asked again later (the activation page's Retry), the service creates it.
    EXPECT_TRUE(await(repository->createAccountRow()).isActive());

    // Without a signed-in user nothing is attempted.
    await(hosted->auth().signOut());
    const auto signedOut = outcomeOf(repository->setPasswordAndCreateAccount("a@b.c", "x-pass-1"));
    EXPECT_EQ(signedOut.error, "Exception: No authenticated user found. Please verify OTP first.");
}

TEST_F(AccountsTest, RegistrationThroughTheService)
{
    // With a Telegram handle: the link comes back with the credentials, the password once only.
    const QString linked = uniqueEmail("tg");
    LogCapture log;
    try {
        await(repository->registerViaBackend(linked, "reg-pass-1", "@tester"));
        FAIL() << "no Telegram link was asked for";
    } catch (const TelegramLinkRequiredException& e) {
        EXPECT_TRUE(e.telegramLinkUrl().contains("/api/telegram/link/"));
        // The link activates the account: it is handed to the screen, never written to the log.
        EXPECT_FALSE(e.toString().contains("/telegram/link/"));
        EXPECT_FALSE(log.contains("/telegram/link/"));
        EXPECT_FALSE(e.toString().contains("reg-pass-1"));
        EXPECT_EQ(e.email(), linked);
        EXPECT_EQ(e.takePassword(), "reg-pass-1");
        EXPECT_TRUE(e.takePassword().isEmpty());
    }
    EXPECT_FALSE(repository->isAuthenticated());

    // Without one the new account signs in at once.
    const QString plain = uniqueEmail("reg");
    const UserAccount account = await(repository->registerViaBackend(plain, "reg-pass-1", ""));
    EXPECT_EQ(account.email(), plain);
    EXPECT_TRUE(account.isActive());
    EXPECT_TRUE(repository->isAuthenticated());

    const auto taken = outcomeOf(repository->registerViaBackend(plain, "reg-pass-1", ""));
    EXPECT_TRUE(taken.error.contains("already exists")) << taken.error.toStdString();
    const auto reset = outcomeOf(repository->requestPasswordResetViaBackend(uniqueEmail("nobody")));
    EXPECT_TRUE(reset.error.contains("not found")) << reset.error.toStdString();
}

TEST_F(AccountsTest, ProfileUpdateWritesNullForAnAbsentPhone)
{
    const HostedSession session = createUser(*hosted, "profile");
    await(api->post("/users/create", QJsonObject{{"id", session.user.id}}, 10s));
    await(repository->updateUserProfile(QStringLiteral("New Name"), std::nullopt, QStringLiteral("DE")));
    const QJsonObject row = await(hosted->from("users").select("*").eq("id", session.user.id).single());
    EXPECT_EQ(row.value("name").toString(), "New Name");
    EXPECT_TRUE(row.value("phone").isNull());
    EXPECT_EQ(row.value("country").toString(), "DE");

    await(hosted->auth().signOut());
    EXPECT_EQ(outcomeOf(repository->updateUserProfile("x", {}, {})).error, "Exception: No user logged in");
}

// A feedback row takes only what its sender wrote: the service numbers it, files it as new and
// stamps its time. A sender naming the numbers the next rows would draw blocks nobody.
TEST_F(AccountsTest, FeedbackRowsTakeOnlyTheSendersFields)
{
    const QString forger = uniqueEmail(QStringLiteral("forger"));
    const qint64 drawn =
        stackScalar(QStringLiteral("select nextval('public.user_feedback_id_seq')")).toLongLong();
    for (qint64 id = drawn + 1; id <= drawn + 3; ++id) {
        const QJsonObject forged{{"id", id},
                                 {"status", "resolved"},
                                 {"created_at", "2000-01-01T00:00:00Z"},
                                 {"email", forger},
                                 {"subject", "Forged"},
                                 {"message", "Taken numbers"},
                                 {"feedback_type", "other"}};
        EXPECT_EQ(rawRequest("POST", QStringLiteral("/rest/v1/user_feedback"), QJsonDocument(forged).toJson(),
                             {{"Prefer", "return=minimal"}})
                      .status,
                  201);
    }
    EXPECT_EQ(stackScalar(QStringLiteral("select count(*) from public.user_feedback where email = ? and "
                                         "status = 'new' and created_at > now() - interval '1 hour'"),
                          {forger})
                  .toInt(),
              3);

    // Others' feedback, sent through the app's own service, signed out and signed in, is stored.
    FeedbackService feedback(*hosted);
    const QString sender = uniqueEmail(QStringLiteral("sender"));
    EXPECT_TRUE(await(feedback.submitFeedback(sender, FeedbackType::bug, QStringLiteral("Signed out"),
                                              std::nullopt, QStringLiteral("One"))));
    createUser(*hosted, QStringLiteral("feedback"));
    EXPECT_TRUE(await(feedback.submitFeedback(sender, FeedbackType::feature, QStringLiteral("Signed in"),
                                              std::nullopt, QStringLiteral("Two"))));
    EXPECT_EQ(stackScalar(QStringLiteral("select count(*) from public.user_feedback where email = ? and "
                                         "status = 'new'"),
                          {sender})
                  .toInt(),
              2);
}

TEST_F(AccountsTest, SessionBeatsRecordsViewingAndEndsWithARetry)
{
    const HostedSession session = createUser(*hosted, "tracker");
    const QString userId = session.user.id;
    ASSERT_TRUE(await(tracker->startSession(userId, session.user.email, QStringLiteral("Tracker"))));
    const QString id = *tracker->sessionId();
    EXPECT_TRUE(
        stackScalar("select first_install_date like '%Z' from service.activity_sessions where id = ?::uuid",
                    {id})
            .toBool());

    // The shortened heartbeat moves the session's last activity on.
    const QDateTime started =
        stackScalar("select last_activity from service.activity_sessions where id = ?::uuid", {id})
            .toDateTime();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return stackScalar("select last_activity from service.activity_sessions where id = ?::uuid", {id})
                       .toDateTime() > started;
        },
        3000));

    ASSERT_TRUE(await(tracker->startWatching(QStringLiteral("Movies"), "m-7", "Colour Bars Returns", "vod")));
    const QString viewing = *tracker->viewingActivityId();
    EXPECT_EQ(stackScalar("select content_title from service.viewing_activity where id = ?::uuid", {viewing})
                  .toString(),
              "Colour Bars Returns");
    await(tracker->stopWatching());
    EXPECT_TRUE(stackScalar("select stopped_at is not null from service.viewing_activity where id = ?::uuid",
                            {viewing})
                    .toBool());

    // A second start from this device replaces the first: still one open session.
    ASSERT_TRUE(await(tracker->startSession(userId, std::nullopt, std::nullopt)));
    EXPECT_EQ(openSessionsOf(userId), "1");

    injectFault("/api/activity/session/end", 500, 1, userId);
    LogCapture log;
    await(tracker->endSession());
    EXPECT_TRUE(log.contains("Session end failed with status 500"));
    EXPECT_TRUE(log.contains("attempt 2/3"));
    EXPECT_EQ(openSessionsOf(userId), "0");
    EXPECT_FALSE(tracker->heartbeatRunning());
    EXPECT_FALSE(boxes.preferences().get<QString>("last_session_id"));
}

TEST_F(AccountsTest, SilentSessionIsClosedByTheService)
{
    const HostedSession session = createUser(*hosted, "silent");
    ASSERT_TRUE(await(tracker->startSession(session.user.id)));
    const QString id = *tracker->sessionId();
    stackScalar(
        "update service.activity_sessions set last_activity = now() - interval '1 hour' where id = ?::uuid "
        "returning 1",
        {id});
    const auto listed = await(api->post("/devices/list", QJsonObject{{"userId", session.user.id}}, 10s));
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->json->value("devices").toArray().isEmpty());
    EXPECT_EQ(
        stackScalar("select end_reason from service.activity_sessions where id = ?::uuid", {id}).toString(),
        "timeout");
}

TEST_F(AccountsTest, GuestViewingAndOrphanCleanup)
{
    // Playing something without a session opens a guest session first.
    ASSERT_TRUE(await(tracker->startWatching(std::nullopt, "1", "Zuvelo News", "live")));
    const QString guest = *tracker->userId();
    EXPECT_TRUE(guest.startsWith("guest_"));
    EXPECT_EQ(boxes.preferences().get<QString>("anonymous_user_id"), guest);
    EXPECT_EQ(stackScalar("select user_id from service.viewing_activity where id = ?::uuid",
                          {*tracker->viewingActivityId()})
                  .toString(),
              guest);

    // The next run finds the stored session and ends it, but never its own.
    const QString left = *tracker->sessionId();
    ActivityTrackerSettings settings;
    settings.ipEchoUrl = stackValue(QStringLiteral("IP_ECHO_URL"));
    ActivityTrackerService nextRun(
        *api, network, [this] { return boxes.preferences(); }, Clock::system(), settings);
    await(nextRun.cleanupOrphanedSession());
    EXPECT_TRUE(
        stackScalar("select ended_at is not null from service.activity_sessions where id = ?::uuid", {left})
            .toBool());
    EXPECT_FALSE(boxes.preferences().get<QString>("last_session_id"));

    ASSERT_TRUE(await(nextRun.startGuestSession()));
    const QString own = *nextRun.sessionId();
    await(nextRun.cleanupOrphanedSession());
    EXPECT_EQ(boxes.preferences().get<QString>("last_session_id"), own);
    EXPECT_TRUE(
        stackScalar("select ended_at is null from service.activity_sessions where id = ?::uuid", {own})
            .toBool());
    await(nextRun.endSession());
}

}  // namespace
