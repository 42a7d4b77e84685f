/*
 * Drives TVPairingApi over real HTTP against a local server and checks what it makes of good, odd
 * and missing replies. A test sets status and body with answer(), makes a call through api(),
 * waits for it to end, then looks at the outcome and at the requests the route handler stored in
 * m_seen. Generating and confirming fail with an exact text, while a status query turns failures
 * into an unconfirmed result. hang() must come before the api() call it is meant for, because the
 * time limits are handed over when the object is built.
 */
#include "data/services/pairing/tv_pairing_api.h"

#include "support/local_http_server.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using zuvelo::PairingCode;
using zuvelo::PairingStatus;
using zuvelo::TVPairingApi;

namespace {

// What the route handler copies out of a request, because the request itself is only lent to the
// handler while the assertions run after the call has ended.
struct Seen {
    QString method;
    QString encodedPath;
    QString path;
    QByteArray body;
    bool authorization = false;
};

// The service's pairing endpoints, answering what the test sets and recording each request.
class TVPairingApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The QUrl argument takes the rest of the path, slashes included, so this one route serves
        // both "generate" and "status/K7Q2".
        m_http.server.route(
            QStringLiteral("/api/tv-pair/<arg>"),
            [this](const QUrl&, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                Seen seen;
                // Anything that is not a GET is recorded as "POST", so this field cannot tell a
                // PUT from a POST.
                seen.method = request.method() == QHttpServerRequest::Method::Get ? "GET" : "POST";
                // The encoded form keeps %2F apart from a real slash; the decoded path below would
                // show both as "/".
                seen.encodedPath = request.url().path(QUrl::FullyEncoded);
                seen.path = request.url().path();
                seen.body = request.body();
                // Header names are case-insensitive in HTTP, and the flag is or-ed so that a later
                // header cannot clear a match found earlier.
                for (const auto& [name, value] : request.headers())
                    seen.authorization |= name.compare("Authorization", Qt::CaseInsensitive) == 0;
                m_seen.push_back(seen);
                if (m_hang) {
                    // Keeping the responder alive leaves the request open without a reply, so the
                    // client runs into its own time limit. The move is needed because a responder
                    // cannot be copied, and the shared pointer lets the vector hold it.
                    m_parked.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                    return;
                }
                responder.write(m_answer, {{"Content-Type", "application/json"}}, m_status);
            });
        // Port 0 would mean that the server is not listening, and later failures would then look
        // like faults of the API.
        ASSERT_NE(m_http.port, 0);
    }

    // Builds a new object per call, so it picks up the m_timeouts of that moment. The temporary
    // lives until the end of the full expression, which is long enough for a wait wrapped around
    // the call.
    TVPairingApi api() { return TVPairingApi(m_network, m_http.url(QStringLiteral("/api")), m_timeouts); }
    void answer(int status, QByteArray body)
    {
        m_status = QHttpServerResponder::StatusCode(status);
        m_answer = std::move(body);
    }
    // The service stops answering; the next requests give up quickly.
    void hang()
    {
        // Affects requests that arrive from now on. A test calls this last, since nothing switches
        // the answers back on.
        m_hang = true;
        m_timeouts = {300ms, 300ms, 300ms};
    }

    LocalHttpServer m_http;
    QNetworkAccessManager m_network;
    // The app's own limits while the service answers: a loaded machine may take a while to
    // answer even on loopback (the first request of a run sets up the network stack).
    TVPairingApi::Timeouts m_timeouts;
    QHttpServerResponder::StatusCode m_status = QHttpServerResponder::StatusCode::Ok;
    QByteArray m_answer;
    bool m_hang = false;
    std::vector<Seen> m_seen;
    // Declared after m_http and so destroyed before it: parked responders are gone by the time the
    // server goes.
    std::vector<std::shared_ptr<QHttpServerResponder>> m_parked;
};

TEST_F(TVPairingApiTest, GenerateReadsTheCodeAndLifetimeOrFailsWithTheServicesText)
{
    struct Case {
        int status;
        QByteArray body;
        QString code;  // empty: a failure is expected
        int expiresIn;
        QString error;
    };
    const QString noCode = QStringLiteral("Exception: No pairing code received from backend");
    // The status is judged before the body: 500 fails even though its body holds a usable code. A
    // missing or null code counts as "not received", whereas a number is a type error with its own
    // text. For the lifetime, absent gives 600 but an explicit 0 stays 0, and "30" or 1.5 is
    // refused rather than converted.
    const std::vector<Case> cases{
        {200, R"({"code":"K7Q2","expires_in":30})", "K7Q2", 30, {}},
        {200, R"({"code":"K7Q2"})", "K7Q2", 600, {}},  // lifetime defaults to 600 s
        {200, R"({"code":"K7Q2","expires_in":0})", "K7Q2", 0, {}},
        {500, R"({"code":"K7Q2"})", {}, 0, "Exception: Failed to generate pairing code from backend"},
        {404, "", {}, 0, "Exception: Failed to generate pairing code from backend"},
        {200, "{}", {}, 0, noCode},
        {200, R"({"code":null})", {}, 0, noCode},
        {200, R"({"code":1234})", {}, 0, "Exception: The pairing code is not text"},
        {200, "<html>", {}, 0, "Exception: The pairing reply could not be read"},
        {200,
         R"({"code":"K7Q2","expires_in":"30"})",
         {},
         0,
         "Exception: The pairing lifetime is not a whole number"},
        {200,
         R"({"code":"K7Q2","expires_in":1.5})",
         {},
         0,
         "Exception: The pairing lifetime is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        answer(c.status, c.body);
        const auto outcome = outcomeOf(api().generate());
        if (c.code.isEmpty()) {
            // ASSERT rather than EXPECT, because the branches below read the error or dereference
            // the value, which exist only for the matching outcome.
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error, c.error);
        } else {
            ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
            EXPECT_EQ(outcome.value->code, c.code);
            EXPECT_EQ(outcome.value->expiresIn, c.expiresIn);
        }
    }
    // Requests pile up over the whole table, so front() is the one sent for the first case.
    ASSERT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.front().method, "POST");
    EXPECT_EQ(m_seen.front().path, "/api/tv-pair/generate");
    EXPECT_FALSE(m_seen.front().authorization);
}

TEST_F(TVPairingApiTest, StatusIsConfirmedOnlyByAConfirmingReplyAndNeverFails)
{
    struct Case {
        int status;
        QByteArray body;
        bool confirmed;
        std::optional<QString> token;
    };
    // Only status 200 together with "confirmed" confirms: the 404 row carries a fully confirming
    // body and still counts as waiting. A refresh token of the wrong type (7) does not undo the
    // confirmation, it just leaves the token empty. The "mystery" row shows that a token is
    // dropped unless the reply confirms.
    const std::vector<Case> cases{
        {200, R"({"status":"confirmed","access_token":"a","refresh_token":"r-1"})", true, "r-1"},
        {200, R"({"status":"confirmed","access_token":"a"})", true, std::nullopt},  // no token to adopt
        {200, R"({"status":"confirmed","refresh_token":7})", true, std::nullopt},
        {200, R"({"status":"pending"})", false, std::nullopt},
        {200, R"({"status":"mystery","refresh_token":"r"})", false, std::nullopt},
        {200, "not json", false, std::nullopt},
        {404, R"({"status":"confirmed","refresh_token":"r"})", false, std::nullopt},
        {500, "", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        answer(c.status, c.body);
        // A plain waitFor without a catch is enough here: an exception from status() would escape
        // and fail the test, which is how "never fails" is checked.
        const PairingStatus status = QCoro::waitFor(api().status(QStringLiteral("K7Q2")));
        EXPECT_EQ(status.confirmed, c.confirmed);
        EXPECT_EQ(status.refreshToken, c.token);
    }
    hang();  // a time-out is only "still waiting"
    EXPECT_FALSE(QCoro::waitFor(api().status(QStringLiteral("K7Q2"))).confirmed);
}

TEST_F(TVPairingApiTest, TheCodeTravelsAsOneEncodedSegmentAndStaysOutOfTheLog)
{
    // The capture has to exist before the call, or lines logged while sending would be missed.
    LogCapture log;
    answer(200, R"({"status":"pending"})");
    // Packed with characters that would change the URL if sent raw. "a/../b" could climb out of
    // the status path, "?" would start a query and "#" would cut the rest off. Encoded, "/"
    // becomes %2F, the space %20, "?" %3F, "=" %3D, "#" %23 and "%" %25, while the dots stay.
    const QString code = QStringLiteral("a/../b c?x=1#f%");
    QCoro::waitFor(api().status(code));
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].encodedPath, "/api/tv-pair/status/a%2F..%2Fb%20c%3Fx%3D1%23f%25");
    // Both spellings are looked for, since a logged URL would hold the encoded form and a logged
    // argument the raw one.
    EXPECT_FALSE(log.all().contains(QStringLiteral("a/../b")));
    EXPECT_FALSE(log.all().contains(QStringLiteral("a%2F")));
    // The link the TV shows carries the code the same way.
    EXPECT_EQ(TVPairingApi::pairingLink(QStringLiteral("api.zuvelo.example"), QStringLiteral("K7 Q&2")),
              QStringLiteral("https://api.zuvelo.example/tv-pair?code=K7%20Q%262"));
}

TEST_F(TVPairingApiTest, ConfirmSendsTheTokensInTheBodyAndReportsTheServicesError)
{
    LogCapture log;
    struct Case {
        int status;
        QByteArray body;
        QString error;  // empty: confirmed
    };
    // On 200 the body is not needed, so an empty one succeeds. On other statuses the "error" text
    // is passed on, "{}" falls back to "Unknown error", and a body that is not JSON gives the
    // reading error instead.
    const std::vector<Case> cases{
        {200, "", {}},
        {400, R"({"error":"Code expired"})", "Exception: Backend error: Code expired"},
        {409, "{}", "Exception: Backend error: Unknown error"},
        {500, "<html>", "Exception: The pairing reply could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        answer(c.status, c.body);
        const auto outcome = outcomeOf(api().confirm(QStringLiteral("K7Q2"), QStringLiteral("access-secret"),
                                                     QStringLiteral("refresh-secret")));
        // The error is expected to be empty on success, so the same two checks serve every row.
        EXPECT_EQ(outcome.ok(), c.error.isEmpty());
        EXPECT_EQ(outcome.error, c.error);
    }
    // back() is the request of the last row; the tokens were sent although the service answered it
    // with 500.
    const QJsonObject sent = QJsonDocument::fromJson(m_seen.back().body).object();
    EXPECT_EQ(sent.value("code").toString(), "K7Q2");
    EXPECT_EQ(sent.value("access_token").toString(), "access-secret");
    EXPECT_EQ(sent.value("refresh_token").toString(), "refresh-secret");
    EXPECT_FALSE(m_seen.back().authorization);
    // Both tokens contain "secret", so one search covers the two of them in all requests made so
    // far.
    EXPECT_FALSE(log.all().contains(QStringLiteral("secret")));

    hang();
    const auto late =
        outcomeOf(api().confirm(QStringLiteral("K7Q2"), QStringLiteral("a"), QStringLiteral("r")));
    EXPECT_EQ(late.error, "Exception: Request timed out - please check your internet connection");
}

// Plain http passes for loopback hosts only. The host is matched as a whole:
// 127.0.0.1.evil.example begins like a loopback address but is a remote name. Loopback does not
// excuse another scheme, as the ftp row shows.
TEST_F(TVPairingApiTest, TokensGoOnlyOverHttpsOrToThisMachine)
{
    EXPECT_TRUE(TVPairingApi::carriesTokensSafely("https://api.zuvelo.example/api"));
    EXPECT_TRUE(TVPairingApi::carriesTokensSafely("http://127.0.0.1:8080/api"));
    EXPECT_TRUE(TVPairingApi::carriesTokensSafely("http://[::1]:8080/api"));
    EXPECT_TRUE(TVPairingApi::carriesTokensSafely("http://localhost/api"));
    EXPECT_FALSE(TVPairingApi::carriesTokensSafely("http://api.zuvelo.example/api"));
    EXPECT_FALSE(TVPairingApi::carriesTokensSafely("http://127.0.0.1.evil.example/api"));
    EXPECT_FALSE(TVPairingApi::carriesTokensSafely("ftp://127.0.0.1/api"));

    // The same rule applied inside confirm(): an http address on a remote host makes the call
    // itself fail.
    const TVPairingApi plain(m_network, QStringLiteral("http://api.zuvelo.example/api"), m_timeouts);
    const auto refused =
        outcomeOf(plain.confirm(QStringLiteral("K"), QStringLiteral("a"), QStringLiteral("r")));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(m_seen.empty());
}

}  // namespace
