/*
 * Sends requests from a RestApiClient over real HTTP to a local server and checks both directions:
 * what arrived, and what the caller gets back. SetUp installs one route whose handler stores the
 * request in m_seen, then either answers from m_answer, m_contentType and m_status or, with m_hang
 * set, leaves the request open. A test therefore sets those members before a call and reads m_seen
 * after it. run() blocks until the call's coroutine has finished, so calls are recorded in the
 * order the test makes them.
 */
#include "platform/rest/rest_api_client.h"

#include "support/local_http_server.h"
#include "support/log_capture.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zuvelo::RestApiClient;
using zuvelo::RestReply;

namespace {

struct Seen {
    QByteArray method;
    QString path;
    QString query;
    QByteArray contentType;
    QByteArray authorization;
    // Separates a missing header from one sent with an empty value; authorization is empty in both
    // cases.
    bool hasAuthorization = false;
    QByteArray body;
};

// A stand-in API under "/api" that records each request and answers what the test set.
class RestApiClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The QUrl parameter lets <arg> match the rest of the path, slashes included, so
        // "/api/devices/remove" and "/api/api/playlists/..." both land in this one handler.
        m_http.server.route(
            QStringLiteral("/api/<arg>"),
            [this](const QUrl&, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                record(request);
                if (m_hang) {
                    // Keeping the responder alive holds the request open without an answer, so the
                    // client's own time limit has to end the call. The request was already
                    // recorded above.
                    m_parked.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                    return;
                }
                responder.write(m_answer, {{"Content-Type", m_contentType}}, m_status);
            });
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // port to talk to.
        ASSERT_NE(m_http.port, 0);
    }

    void record(const QHttpServerRequest& request)
    {
        Seen seen;
        // The order follows the bit positions of QHttpServerRequest::Method, so entries must not
        // be rearranged. Post is 8, which is 1 << 3, and picks kMethods[3]; Patch is 1 << 6. A
        // method outside the seven leaves seen.method empty.
        static const char* kMethods[] = {"GET", "PUT", "DELETE", "POST", "HEAD", "OPTIONS", "PATCH"};
        for (int i = 0; i < 7; ++i)
            if (request.method() == QHttpServerRequest::Method(1 << i))
                seen.method = kMethods[i];
        seen.path = request.url().path();
        seen.query = request.url().query();
        seen.body = request.body();
        for (const auto& [name, value] : request.headers()) {
            // HTTP header names ignore case, so the comparison must not depend on the spelling
            // that arrives.
            if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
                seen.contentType = value;
            if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
                seen.authorization = value;
                seen.hasAuthorization = true;
            }
        }
        m_seen.push_back(seen);
    }

    // An empty base selects the local server. The token is handed over as a callable, and the
    // default empty one stands for having no session.
    RestApiClient client(QString token = {}, QString base = {})
    {
        return RestApiClient(
            m_network, [token] { return token; }, base.isEmpty() ? m_http.url(QStringLiteral("/api")) : base);
    }

    // Waits in an event loop, which lets the network manager work meanwhile. Tests call this on a
    // temporary client: the temporary lives to the end of the full expression, so it outlasts the
    // coroutine that uses it.
    template <typename T> static T run(QCoro::Task<T>&& task) { return QCoro::waitFor(std::move(task)); }

    // Members are destroyed in reverse order, so the parked responders and the network manager are
    // gone before the server.
    LocalHttpServer m_http;
    QNetworkAccessManager m_network;
    std::vector<Seen> m_seen;
    QByteArray m_answer = R"({"success":true,"message":"done"})";
    QByteArray m_contentType = "application/json";
    QHttpServerResponder::StatusCode m_status = QHttpServerResponder::StatusCode::Ok;
    bool m_hang = false;
    std::vector<std::shared_ptr<QHttpServerResponder>> m_parked;
};

TEST_F(RestApiClientTest, PostSendsJsonWithTheSessionTokenAndReadsTheOutcome)
{
    const auto result = run(client(QStringLiteral("tok-123"))
                                .post(QStringLiteral("/devices/remove"),
                                      QJsonObject{{"userId", "u1"}, {"sessionId", "s9"}}, 10s));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, 200);
    EXPECT_TRUE(result->success());
    EXPECT_EQ(result->message(), QStringLiteral("done"));
    // A null and an empty QString compare equal, so either one passes here.
    EXPECT_EQ(result->error(), QString());

    ASSERT_EQ(m_seen.size(), 1u);
    const Seen& seen = m_seen[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, QStringLiteral("/api/devices/remove"));
    EXPECT_EQ(seen.contentType, "application/json");
    EXPECT_EQ(seen.authorization, "Bearer tok-123");
    // Comparing parsed objects leaves key order and white space out of the check.
    EXPECT_EQ(QJsonDocument::fromJson(seen.body).object(),
              (QJsonObject{{"userId", "u1"}, {"sessionId", "s9"}}));
}

TEST_F(RestApiClientTest, MethodsPathsAndTheBearerOnlyWithASession)
{
    // The base's own trailing "/" is not doubled; a path with "/api" in it is appended as written.
    auto withSlash = client({}, m_http.url(QStringLiteral("/api/")));
    // The query travels inside the path argument. The checks below expect it split off on arrival,
    // which would fail if the "?" had been escaped into the path.
    ASSERT_TRUE(run(withSlash.get(QStringLiteral("/premium/check-content?user_id=ab-12"), 10s)));
    ASSERT_TRUE(
        run(client(QStringLiteral("t"))
                .patch(QStringLiteral("/activity/session/heartbeat"), QJsonObject{{"sessionId", "s"}}, 10s)));
    // std::nullopt means no body at all, unlike an empty QJsonObject, which would arrive as "{}".
    ASSERT_TRUE(run(client(QStringLiteral("t"))
                        .post(QStringLiteral("/api/playlists/background-sync/42"), std::nullopt, 10s)));
    ASSERT_EQ(m_seen.size(), 3u);

    EXPECT_EQ(m_seen[0].method, "GET");
    EXPECT_EQ(m_seen[0].path, QStringLiteral("/api/premium/check-content"));
    EXPECT_EQ(m_seen[0].query, QStringLiteral("user_id=ab-12"));
    EXPECT_FALSE(m_seen[0].hasAuthorization);  // no session, no header at all
    EXPECT_EQ(m_seen[0].contentType, "application/json");

    EXPECT_EQ(m_seen[1].method, "PATCH");
    EXPECT_EQ(QJsonDocument::fromJson(m_seen[1].body).object().value("sessionId").toString(),
              QStringLiteral("s"));

    EXPECT_EQ(m_seen[2].method, "POST");
    EXPECT_EQ(m_seen[2].path, QStringLiteral("/api/api/playlists/background-sync/42"));
    EXPECT_TRUE(m_seen[2].body.isEmpty());
    EXPECT_EQ(m_seen[2].authorization, "Bearer t");
}

TEST_F(RestApiClientTest, EveryHttpAnswerIsAReplyForTheCallerToJudge)
{
    using Status = QHttpServerResponder::StatusCode;
    struct Case {
        Status status;
        QByteArray body;
        // Whether the reply should carry a parsed object; the HTTP status has no part in this
        // column.
        bool json;
        bool success;
        QString error;
    };
    // Only a JSON object counts as json: [1,2] parses, but it is an array and is expected to leave
    // json empty. m_contentType stays "application/json" for every row, even the HTML one, so the
    // body alone makes the difference.
    const Case cases[] = {
        {Status::Ok, R"({"success":true})", true, true, {}},
        {Status::BadRequest, R"({"success":false,"error":"Email already registered"})", true, false,
         QStringLiteral("Email already registered")},
        {Status::Forbidden, R"({"error":"userId does not match the session"})", true, false,
         QStringLiteral("userId does not match the session")},
        {Status::Ok, R"({"success":"yes","error":42})", true, false, {}},  // wrong types read as absent
        {Status::InternalServerError, "<html>boom</html>", false, false, {}},
        {Status::Ok, R"([1,2])", false, false, {}},
        {Status::NotFound, "", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        m_status = c.status;
        m_answer = c.body;
        const auto result =
            run(client().post(QStringLiteral("/devices/list"), QJsonObject{{"userId", "u"}}, 10s));
        // Even the 404 and 500 rows must hold a value, because the error side is for calls that
        // got no HTTP answer.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->status, int(c.status));
        EXPECT_EQ(result->json.has_value(), c.json);
        EXPECT_EQ(result->success(), c.success);
        EXPECT_EQ(result->error(), c.error);
        // The raw bytes stay available when they could not be parsed, as with the HTML page.
        EXPECT_EQ(result->body, c.body);
    }
}

TEST_F(RestApiClientTest, TimeOutAndRefusedConnectionAreNetworkFailures)
{
    m_hang = true;
    QElapsedTimer clock;
    clock.start();
    const auto late = run(client().post(QStringLiteral("/activity/session/end"), QJsonObject{}, 150ms));
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().kind(), zuvelo::Failure::Kind::Network);
    // The callers look for the word "timeout".
    EXPECT_TRUE(late.error().message().contains(QLatin1String("timeout")))
        << late.error().message().toStdString();
    // The bound is far above the 150 ms limit to tolerate a slow machine, yet still shows that the
    // call ended by itself.
    EXPECT_LT(clock.elapsed(), 5000);

    // This base replaces the local server, so m_hang has no effect on the call.
    const auto refused =
        run(client({}, refusedBase() + QStringLiteral("/api")).get(QStringLiteral("/x"), 5s));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), zuvelo::Failure::Kind::Network);
}

TEST_F(RestApiClientTest, TokenAndBodyNeverReachTheLog)
{
    // Capturing has to start before the calls, or their lines would be missed. One call then ends
    // with a 401 answer and the other with a timeout, so both ways of failing are searched for the
    // secrets.
    LogCapture log;
    m_status = QHttpServerResponder::StatusCode::Unauthorized;
    run(client(QStringLiteral("sekrit-access-token"))
            .post(QStringLiteral("/auth/register"),
                  QJsonObject{{"email", "a@b.c"}, {"password", "Hunter2-pass"}}, 10s));
    m_hang = true;
    run(client(QStringLiteral("sekrit-access-token"))
            .post(QStringLiteral("/auth/register"), QJsonObject{{"password", "Hunter2-pass"}}, 100ms));
    // Without this check an empty log would pass the two below and prove nothing.
    ASSERT_FALSE(log.lines().isEmpty());                                // the calls were logged...
    EXPECT_FALSE(log.contains(QStringLiteral("sekrit-access-token")));  // ...without the secrets
    EXPECT_FALSE(log.contains(QStringLiteral("Hunter2-pass")));
}

TEST(RestApiClientBase, DefaultsToTheBuildSetting)
{
    QNetworkAccessManager network;
    const RestApiClient client(network);
    EXPECT_EQ(client.baseUrl(), RestApiClient::defaultBaseUrl());
    // Checked apart from the equality above, which would also hold if both sides were wrong in the
    // same way.
    EXPECT_TRUE(client.baseUrl().endsWith(QLatin1String("/api")));
}

}  // namespace
