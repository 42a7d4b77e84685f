// The hosted backend client's authentication against the development stack.
#include "devstack_support.h"

#include "core/logging/log.h"
#include "platform/hosted/hosted_error.h"
#include "support/log_capture.h"

#include <QLoggingCategory>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;
using namespace std::chrono_literals;

namespace {

// Runs the client's sign-in, sign-up, one-time code, refresh, restore and sign-out paths against
// the development stack, and checks both the server's answers and what the client keeps
// afterwards. A session lives in the client and, under one key, in its secret store, and the tests
// watch that the two change together. Expiry is tested by moving a manual clock instead of
// waiting, and raw requests replay old or altered tokens that the client itself would no longer
// send. The last test searches the captured log for the secrets used along the way.
class HostedAuthTest : public ::testing::Test {
protected:
    // Declared before the client so that it outlives it. Tests read it directly to see what was
    // saved, or build a second client on it.
    MemorySecretStore store;
    std::unique_ptr<HostedBackendClient> client = makeClient(store);
};

TEST_F(HostedAuthTest, DemoAccountSignsInAndReadsItsOwnAccountRow)
{
    const auto& stack = Devstack::get();
    const HostedSession session =
        await(client->auth().signInWithPassword(stack.demoEmail, stack.demoPassword));
    EXPECT_EQ(session.user.email, stack.demoEmail);
    // The client's expiry has to match the one inside the token, since refreshing is timed by it.
    EXPECT_EQ(session.expiresAt, jwtExpiry(session.accessToken).value());
    EXPECT_GT(session.expiresAt, QDateTime::currentSecsSinceEpoch());
    ASSERT_TRUE(client->auth().currentUser());

    const QJsonObject row = await(client->from("users").select("*").eq("id", session.user.id).single());
    EXPECT_EQ(row.value("status").toString(), "active");
    // A missing level turns into an empty object, so a wrong shape fails the comparisons below and
    // does not crash.
    const QJsonObject xtream = row.value("credentials").toObject().value("xtream_codes").toObject();
    EXPECT_EQ(xtream.value("username").toString(), stack.xtreamUser);
    EXPECT_TRUE(
        row.value("credentials").toObject().value("m3u_url").toString().contains("/get.php?username="));
}

// Besides the error's fields, this checks that a failed sign-in leaves no session, neither in the
// client nor in the store.
TEST_F(HostedAuthTest, WrongPasswordIsRefusedWithTheServersMessage)
{
    const HostedError error = errorOf(client->auth().signInWithPassword(Devstack::get().demoEmail, "not-it"));
    EXPECT_EQ(error.kind(), HostedError::Kind::Auth);
    EXPECT_EQ(error.status(), 400);
    EXPECT_EQ(error.code(), "invalid_credentials");
    EXPECT_EQ(error.message(), "Invalid login credentials");
    EXPECT_TRUE(error.toString().contains("Invalid"));
    EXPECT_FALSE(client->auth().isSignedIn());
    EXPECT_FALSE(await(store.read("hosted_backend_session")));
}

TEST_F(HostedAuthTest, SignUpIsConfirmedWithAOneTimeCode)
{
    const QString email = uniqueEmail("signup");
    const HostedAuthResponse signedUp = await(client->auth().signUp(email, "first-pass-1"));
    // Until the address is confirmed the answer holds a user but no session.
    EXPECT_FALSE(signedUp.session);
    ASSERT_TRUE(signedUp.user);
    EXPECT_EQ(signedUp.user->email, email);

    // The password is right, so the refusal is due to the missing confirmation alone.
    const HostedError unconfirmed = errorOf(client->auth().signInWithPassword(email, "first-pass-1"));
    EXPECT_EQ(unconfirmed.code(), "email_not_confirmed");

    const QString code = latestCode(email);
    // Stops the test here if no code was found, as the later steps depend on it.
    ASSERT_EQ(code.size(), 6);
    // The wrong code must differ from the real one: "000000" is sent unless that is the real code,
    // and then "111111". The failed try does not use up the real code, which is accepted next.
    const HostedError wrongCode = errorOf(
        client->auth().verifyOtp(email, code == "000000" ? "111111" : "000000", HostedAuth::OtpType::Signup));
    EXPECT_EQ(wrongCode.status(), 403);
    EXPECT_EQ(wrongCode.message(), "Token has expired or is invalid");

    const HostedAuthResponse verified =
        await(client->auth().verifyOtp(email, code, HostedAuth::OtpType::Signup));
    ASSERT_TRUE(verified.session);
    EXPECT_EQ(client->auth().currentUser()->email, email);
    // A code works once.
    EXPECT_EQ(errorOf(client->auth().verifyOtp(email, code)).code(), "otp_expired");

    // Signing up a taken address answers a user without identities, not an error.
    MemorySecretStore otherStore;
    // A separate store keeps this sign-up away from the session just confirmed.
    auto other = makeClient(otherStore);
    const HostedAuthResponse again = await(other->auth().signUp(email, "another-pass-1"));
    ASSERT_TRUE(again.user);
    EXPECT_TRUE(again.user->raw.value("identities").toArray().isEmpty());
    // The id is not the existing account's, so the answer does not give that id away.
    EXPECT_NE(again.user->id, verified.session->user.id);
}

TEST_F(HostedAuthTest, OneTimeCodeSignInCreatesUsersOnlyWhenAllowed)
{
    const QString unknown = uniqueEmail("otp");
    // The false argument forbids creating an account, so an unknown address is an error. With
    // true, the same call below sends a code.
    const HostedError refused = errorOf(client->auth().signInWithOtp(unknown, false));
    EXPECT_EQ(refused.status(), 422);
    EXPECT_EQ(refused.code(), "otp_disabled");

    await(client->auth().signInWithOtp(unknown, true));
    await(client->auth().verifyOtp(unknown, latestCode(unknown)));
    EXPECT_EQ(client->auth().currentUser()->email, unknown);
    // The account made by a code has no password yet: setting one works, repeating it does not.
    await(client->auth().updateUser("chosen-pass-1"));
    const HostedError same = errorOf(client->auth().updateUser("chosen-pass-1"));
    EXPECT_EQ(same.status(), 422);
    EXPECT_EQ(same.code(), "same_password");
    EXPECT_TRUE(same.toString().contains("same_password") && same.toString().contains("422"));
    // Signing in from a fresh client shows that the password was stored by the server and is not
    // just accepted within the existing session.
    MemorySecretStore otherStore;
    auto other = makeClient(otherStore);
    EXPECT_NO_THROW(await(other->auth().signInWithPassword(unknown, "chosen-pass-1")));
}

TEST_F(HostedAuthTest, ExpiredAccessTokenIsRefreshedBeforeTheNextCall)
{
    // Starts at the real time because the server issues tokens by its own clock. Advancing it
    // later moves only the client's idea of now; for the server the tokens are still fresh.
    ManualClock clock(std::chrono::system_clock::now());
    MemorySecretStore clockStore;
    auto timed = makeClient(clockStore, clock);
    const HostedSession first = createUser(*timed, "refresh");

    clock.advance(2h);  // the access token has run out by the client's clock
    // Which query is sent does not matter; the refresh it sets off first is seen in the changed
    // refresh token.
    await(timed->from("user_playlists").select("channel_id").limit(1).execute());
    // Copied, because the client's current session is replaced by the next refresh while this one
    // is still compared.
    const HostedSession second = *timed->auth().currentSession();
    EXPECT_NE(second.refreshToken, first.refreshToken);
    EXPECT_EQ(second.user.id, first.user.id);
    // The stored session follows the rotation.
    const auto stored = await(clockStore.read("hosted_backend_session"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains(second.refreshToken.toUtf8()));

    // The rotated-out token is refused once the reuse window has passed; within it, the server
    // hands the current one back (a lost reply). Here: the same child comes back.
    const RawReply reused =
        rawRequest("POST", "/auth/v1/token?grant_type=refresh_token",
                   QJsonDocument(QJsonObject{{"refresh_token", first.refreshToken}}).toJson());
    // Only one rotation has happened, so the first token is the direct parent of the current one
    // and the server answers with that child, not a new token.
    EXPECT_EQ(reused.status, 200);
    EXPECT_EQ(reused.json.object().value("refresh_token").toString(), second.refreshToken);

    // One more rotation; the first token is now two generations old. Presenting it revokes
    // the whole family, and the client, refused on its next refresh, is signed out.
    await(timed->auth().refreshSession());
    // The version header selects the error shape with a text in "code"; without it that field
    // holds the numeric status.
    const RawReply stale =
        rawRequest("POST", "/auth/v1/token?grant_type=refresh_token",
                   QJsonDocument(QJsonObject{{"refresh_token", first.refreshToken}}).toJson(),
                   {{"X-Supabase-Api-Version", "2024-01-01"}});
    EXPECT_EQ(stale.status, 400);
    EXPECT_EQ(stale.json.object().value("code").toString(), "refresh_token_already_used");
    // The client's own token was never used before, yet it is refused because it belongs to the
    // revoked family.
    EXPECT_EQ(errorOf(timed->auth().refreshSession()).code(), "refresh_token_not_found");
    EXPECT_FALSE(timed->auth().isSignedIn());
    // A refused refresh clears the stored session as well, so a restart would not bring back a
    // dead one.
    EXPECT_FALSE(await(clockStore.read("hosted_backend_session")));
}

TEST_F(HostedAuthTest, ARunningOutTokenIsRefreshedInTheBackground)
{
    ManualClock clock(std::chrono::system_clock::now());
    MemorySecretStore clockStore;
    auto timed = makeClient(clockStore, clock);
    // The interval runs in real time, so the check comes round quickly although the session's age
    // is set by the manual clock.
    timed->auth().setAutoRefreshInterval(std::chrono::milliseconds(20));
    const HostedSession first = createUser(*timed, "background");

    // Attached after sign-up, so that the first recorded event is the refresh and not the sign-in.
    QSignalSpy events(&timed->auth(), &HostedAuth::authStateChanged);
    // If a token lasts one hour, 15 s remain after 59 min 45 s: less than the margin of 30 s, but
    // not yet expired. No call is made, so only the background check can refresh it.
    clock.advance(std::chrono::minutes(59) + std::chrono::seconds(45));  // inside the 30 s margin
    // Runs the event loop, which the background refresh needs, and returns as soon as the signal
    // arrives or after 5 s.
    ASSERT_TRUE(events.wait(5000));
    EXPECT_EQ(events.first().first().value<HostedAuth::Event>(), HostedAuth::Event::TokenRefreshed);
    EXPECT_NE(timed->auth().currentSession()->refreshToken, first.refreshToken);
}

TEST_F(HostedAuthTest, SessionIsRestoredFromTheSecretStoreAndForgottenOnSignOut)
{
    const HostedSession session = createUser(*client, "restore");
    // A second client on the same store stands for a restart of the application: it has nothing in
    // memory and must load the session.
    auto restored = makeClient(store);
    EXPECT_TRUE(await(restored->auth().restoreSession()));
    EXPECT_EQ(restored->auth().currentUser()->id, session.user.id);
    EXPECT_EQ(await(restored->auth().getUser()).id, session.user.id);

    await(restored->auth().signOut());
    EXPECT_FALSE(restored->auth().isSignedIn());
    EXPECT_FALSE(await(store.read("hosted_backend_session")));
    // Another new client finds nothing to restore, which confirms that sign-out removed the saved
    // session.
    EXPECT_FALSE(await(makeClient(store)->auth().restoreSession()));

    // The server ended the session: its refresh token and access token are refused.
    const RawReply refresh =
        rawRequest("POST", "/auth/v1/token?grant_type=refresh_token",
                   QJsonDocument(QJsonObject{{"refresh_token", session.refreshToken}}).toJson(),
                   {{"X-Supabase-Api-Version", "2024-01-01"}});
    EXPECT_EQ(refresh.status, 400);
    EXPECT_EQ(refresh.json.object().value("code").toString(), "refresh_token_not_found");
    // This token was issued moments ago and has not run out; it is refused because its session has
    // ended.
    const RawReply user =
        rawRequest("GET", "/auth/v1/user", {}, {{"Authorization", "Bearer " + session.accessToken.toUtf8()}});
    EXPECT_EQ(user.status, 403);
}

// Works with raw requests alone, so it needs no fixture or client.
TEST(HostedAuthProtocol, GatewayRefusesMissingKeysAndExpiredTokens)
{
    // The last argument, false, leaves out the API key that the other raw requests rely on.
    const RawReply noKey = rawRequest("GET", "/rest/v1/guest_content", {}, {}, false);
    EXPECT_EQ(noKey.status, 401);
    EXPECT_EQ(noKey.json.object().value("message").toString(), "No API key found in request");
    const RawReply badKey = rawRequest("POST", "/auth/v1/token?grant_type=password", "{}", {}, false);
    EXPECT_EQ(badKey.status, 401);
    // The default key is left out here too, so the wrong one is the only key sent.
    const RawReply wrongKey =
        rawRequest("GET", "/rest/v1/guest_content", {}, {{"apikey", "not-a-key"}}, false);
    EXPECT_EQ(wrongKey.json.object().value("message").toString(), "Invalid API key");

    // The token is properly signed and ran out 60 s ago. The two services answer it differently:
    // the table layer with 401, the authentication service with 403.
    const qint64 past = QDateTime::currentSecsSinceEpoch() - 60;
    const QByteArray expired = signToken(QJsonObject{{"sub", "6f1c7a52-3c1e-4d4b-9a55-0d3f6e2b9a01"},
                                                     {"role", "authenticated"},
                                                     {"exp", past},
                                                     {"session_id", "00000000-0000-4000-8000-000000000000"}});
    const RawReply rest = rawRequest("GET", "/rest/v1/users", {}, {{"Authorization", "Bearer " + expired}});
    EXPECT_EQ(rest.status, 401);
    EXPECT_EQ(rest.json.object().value("code").toString(), "PGRST303");
    const RawReply user = rawRequest("GET", "/auth/v1/user", {}, {{"Authorization", "Bearer " + expired}});
    EXPECT_EQ(user.status, 403);
    EXPECT_EQ(user.headers.value("x-sb-error-code"), "bad_jwt");
    // Without the API version header the error takes the older shape.
    EXPECT_EQ(user.json.object().value("error_code").toString(), "bad_jwt");
    // In this shape "code" is the number and "error_code" the text.
    EXPECT_EQ(user.json.object().value("code").toInt(), 403);

    // Header and claims stay as they were signed; replacing the last two characters spoils the
    // signature alone.
    const QByteArray forged = signToken(QJsonObject{{"role", "authenticated"}}).chopped(2) + "xx";
    EXPECT_EQ(rawRequest("GET", "/rest/v1/users", {}, {{"Authorization", "Bearer " + forged}}).status, 401);
}

TEST_F(HostedAuthTest, NoTokenOrPasswordReachesTheLog)
{
    // Every step line on, whatever the environment's logging rules say.
    for (const QLoggingCategory* category : {&lcAuth(), &lcNetwork()})
        const_cast<QLoggingCategory*>(category)->setEnabled(QtDebugMsg, true);
    // Capturing starts before the sign-up, so the lines written while the first tokens are issued
    // are searched as well.
    LogCapture log;
    const QString password = "log-secret-pass-1";
    const HostedSession session = createUser(*client, "logcheck", password);
    await(client->from("users").select("*").limit(1).execute());
    await(client->auth().refreshSession());
    // Refreshing replaces the tokens, so both generations are kept for the search.
    const HostedSession refreshed = *client->auth().currentSession();
    await(client->auth().signInWithPassword(session.user.email, password));
    // The wrong password begins with the right one, so logging the failed attempt would also be
    // caught by the search below.
    EXPECT_THROW(await(client->auth().signInWithPassword(session.user.email, password + "x")), HostedError);
    await(client->auth().signOut());

    const QString all = log.all();
    // With an empty log the search below would pass without proving anything.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString& secret : {session.accessToken, session.refreshToken, refreshed.accessToken,
                                  refreshed.refreshToken, password}) {
        // The failure text is fixed and leaves the secret out, so that the test's own output does
        // not reveal it.
        EXPECT_FALSE(all.contains(secret)) << "a secret reached the log";
    }
}

}  // namespace
