// TV pairing against the development stack: a phone confirms a TV's code, the TV takes over a
// session of its own, and both devices keep refreshing without signing each other out.
#include "api_support.h"

#include "data/services/pairing/tv_pairing_api.h"
#include "platform/storage/secret_store.h"

#include "support/task_outcome.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;
using namespace std::chrono_literals;

namespace {

// Waits for the task and turns a refusal into a value, so a test can compare the error text of an
// expected failure instead of having an exception end it.
template <typename T> TaskOutcome<T> outcome(QCoro::Task<T> task)
{
    return await(captureOutcome(std::move(task)));
}

class TVPairingIntegrationTest : public ::testing::Test {
protected:
    // Every call builds a new client, so nothing carries over between requests except what the
    // server keeps for the code. In await(api().generate()) the temporary lives until the full
    // expression ends, which is after the task has finished.
    TVPairingApi api(TVPairingApi::Timeouts timeouts = {}) const
    {
        return TVPairingApi(m_network, stackValue(QStringLiteral("API_URL")), timeouts);
    }

    // Mutable because the const api() passes it on, and a network manager cannot be copied.
    mutable QNetworkAccessManager m_network;
};

TEST_F(TVPairingIntegrationTest, APhoneHandsATVASessionOfItsOwnThatBothKeep)
{
    MemorySecretStore phoneStore;
    auto phone = makeClient(phoneStore);
    const HostedSession phoneSession = createUser(*phone, "pair-phone");

    const PairingCode code = await(api().generate());
    EXPECT_EQ(code.code.size(), 26);  // 128 random bits
    EXPECT_EQ(code.expiresIn, 600);
    EXPECT_FALSE(await(api().status(code.code)).confirmed);

    ASSERT_TRUE(await(api().confirm(code.code, phoneSession.accessToken, phoneSession.refreshToken)));
    // Single use.
    EXPECT_EQ(outcome(api().confirm(code.code, phoneSession.accessToken, phoneSession.refreshToken)).error,
              "Exception: Backend error: Pairing code already used");

    // A lost status reply costs nothing: the same session is handed out until the TV uses it.
    const PairingStatus first = await(api().status(code.code));
    const PairingStatus again = await(api().status(code.code));
    // Stops the test here if either part is missing, because the lines below dereference the
    // token.
    ASSERT_TRUE(first.confirmed && first.refreshToken);
    EXPECT_EQ(again.refreshToken, first.refreshToken);
    // A token equal to the phone's would mean one shared session, where a refresh on one device
    // could invalidate the other's token.
    EXPECT_NE(*first.refreshToken, phoneSession.refreshToken);

    MemorySecretStore tvStore;
    auto tv = makeClient(tvStore);
    // Using the token is what spends the code: the two status reads before this both returned it,
    // the one after finds nothing confirmed.
    const HostedSession tvSession = await(tv->auth().setSessionFromRefreshToken(*first.refreshToken));
    EXPECT_EQ(tvSession.user.id, phoneSession.user.id);
    EXPECT_FALSE(await(api().status(code.code)).confirmed);  // spent

    // The TV refreshes, then the phone: neither signs the other out.
    await(tv->auth().refreshSession());
    // The phone refreshes between two TV refreshes, so the second one fails if the phone's refresh
    // ended the TV's session.
    await(phone->auth().refreshSession());
    await(tv->auth().refreshSession());
    EXPECT_TRUE(tv->auth().isSignedIn());
    EXPECT_TRUE(phone->auth().isSignedIn());
    EXPECT_EQ(await(tv->auth().getUser()).id, phoneSession.user.id);
    EXPECT_EQ(await(phone->auth().getUser()).id, phoneSession.user.id);
}

TEST_F(TVPairingIntegrationTest, ConfirmRefusesUnknownCodesAndTokensThatDoNotBelongTogether)
{
    MemorySecretStore storeA;
    MemorySecretStore storeB;
    auto a = makeClient(storeA);
    auto b = makeClient(storeB);
    const HostedSession sessionA = createUser(*a, "pair-a");
    // A second real user gives the mixed case a refresh token that is valid in itself and wrong
    // only beside A's access token.
    const HostedSession sessionB = createUser(*b, "pair-b");
    const PairingCode code = await(api().generate());

    struct Case {
        const char* name;
        QString code;
        QString access;
        QString refresh;
        QString error;
    };
    // Each row spoils one part of an otherwise good confirmation: the code, then the refresh
    // token, then the access token. The rows share one pending code, so a refusal that used it up
    // would change the next row's error.
    const std::vector<Case> cases{
        {"unknown code", QStringLiteral("NOPE"), sessionA.accessToken, sessionA.refreshToken,
         "Exception: Backend error: Invalid or expired pairing code"},
        {"mixed users", code.code, sessionA.accessToken, sessionB.refreshToken,
         "Exception: Backend error: The session tokens do not belong together"},
        {"forged access", code.code, QStringLiteral("a.b.c"), sessionA.refreshToken,
         "Exception: Backend error: Invalid or expired token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(api().confirm(c.code, c.access, c.refresh)).error, c.error);
    }
    EXPECT_FALSE(await(api().status(code.code)).confirmed);  // still waiting for a good confirmation
    // Neither device lost its session to the refused attempts.
    await(a->auth().refreshSession());
    await(b->auth().refreshSession());
}

TEST_F(TVPairingIntegrationTest, HeldBackRepliesTimeOut)
{
    const QJsonObject fault{{"path", "/api/tv-pair/generate"}, {"mode", "hang"}, {"count", 1}};
    // Must succeed before going on: without the fault in place the first generate would simply be
    // answered and no timeout would be seen.
    ASSERT_EQ(rawRequest("POST", QStringLiteral("/devstack/v1/faults"), QJsonDocument(fault).toJson(),
                         {{"apikey", Devstack::get().serviceRoleKey.toUtf8()}})
                  .status,
              200);
    // Short limits keep the wait for the held reply under half a second. The second generate runs
    // under the same 400 ms, so it also shows that a normal reply fits.
    const TVPairingApi quick = api({.generate = 400ms, .status = 400ms, .confirm = 400ms});
    EXPECT_EQ(outcome(quick.generate()).error,
              "Exception: Request timed out - please check your internet connection");
    EXPECT_TRUE(outcome(quick.generate()).ok());  // the fault was for one request
}

}  // namespace
