// The account repository's handling of an unreadable account row, against a scripted backend:
// an unreachable table keeps the user signed in and reports the network failure (the row read
// last stands in for it); a missing row signs out with the fixed message.
#include "data/repositories/supabase_auth_repository.h"

#include "data/datasources/local/last_account_row.h"

#include "data/services/accounts/activity_tracker_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/storage/box_store.h"
#include "platform/storage/secret_store.h"
#include "platform/storage/value_cipher.h"
#include "support/task_outcome.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace std::chrono_literals;

namespace {

// Drives the account repository against one local server that plays the sign-in service, the users
// table and the REST API. The token route accepts whatever credentials it gets and names user u-1,
// so what differs between tests comes after it: flags in the fixture pick the table's behaviour,
// and answers scripts the REST paths. Tests set these, await a repository call and then look at
// the outcome, the signed-in state and the count of sign-outs. Claims and reply both give the
// token an hour, so it does not expire during a test.
QByteArray fakeAccessToken()
{
    constexpr auto base64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    const QJsonObject claims{{"sub", "u-1"}, {"exp", QDateTime::currentSecsSinceEpoch() + 3600}};
    return QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(base64) + '.' +
           QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(base64) + ".c2ln";
}

class AccountRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.route(QStringLiteral("/auth/v1/token"), [] {
            return QHttpServerResponse(QJsonObject{{"access_token", QString::fromLatin1(fakeAccessToken())},
                                                   {"token_type", "bearer"},
                                                   {"expires_in", 3600},
                                                   {"refresh_token", "refresh-1"},
                                                   {"user", QJsonObject{{"id", "u-1"}, {"email", "a@b.c"}}}});
        });
        server.route(QStringLiteral("/auth/v1/logout"), [this] {
            // Counting logout requests shows whether the server was told, not only whether the
            // local session went.
            ++signOuts;
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
        });
        server.route(QStringLiteral("/rest/v1/users"), [this](const QHttpServerRequest& request,
                                                              QHttpServerResponder&& responder) {
            // The checks run in this order, and the first that applies decides: hanging, foreign
            // page, failure status, then row or no row.
            if (hangTable) {
                parked.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                return;
            }
            if (portalPage) {  // what a captive portal sends for any address, with 200
                responder.write("<html><body>Sign in to the hotel's Wi-Fi</body></html>", "text/html",
                                QHttpServerResponder::StatusCode::Ok);
                return;
            }
            if (tableStatus != 0) {
                responder.write(QJsonDocument(QJsonObject{{"code", "XX000"}, {"message", "failing"}}),
                                QHttpServerResponder::StatusCode(tableStatus));
                return;
            }
            // One object when asked for one, else a list.
            const bool oneObject = request.value("Accept").contains("vnd.pgrst.object");
            // The same row goes out bare or inside an array, depending on the Accept header, as
            // PostgREST does it.
            if (rowExists) {
                const QJsonObject row{{"id", "u-1"}, {"email", "a@b.c"}, {"name", "a"}, {"status", "active"}};
                responder.write(oneObject ? QJsonDocument(row) : QJsonDocument(QJsonArray{row}),
                                QHttpServerResponder::StatusCode::Ok);
                return;
            }
            // In list form a missing row is no error, just an empty array with 200.
            if (!oneObject) {
                responder.write(QJsonDocument(QJsonArray()), QHttpServerResponder::StatusCode::Ok);
                return;
            }
            // In single-object form a missing row is a 406 with this code, which must be told
            // apart from a failing table.
            responder.write(QJsonDocument(QJsonObject{{"code", "PGRST116"},
                                                      {"message", "JSON object requested, multiple "
                                                                  "(or no) rows returned"}}),
                            QHttpServerResponder::StatusCode::NotAcceptable);
        });
        server.route(QStringLiteral("/api/<arg>"), [this](const QUrl&, const QHttpServerRequest& request,
                                                          QHttpServerResponder&& responder) {
            // find() adds no entry, so a path without a scripted answer gets 404. That includes
            // the tracker's activity calls, which no test here scripts.
            const auto it = answers.find(request.url().path().mid(4));
            if (it == answers.end()) {
                responder.write(QHttpServerResponder::StatusCode::NotFound);
                return;
            }
            if (it->second.status == 0) {
                parked.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                return;
            }
            responder.write(it->second.body, "application/json",
                            QHttpServerResponder::StatusCode(it->second.status));
        });
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        HostedClientOptions options;
        options.url = QUrl(base);
        options.anonKey = QStringLiteral("anon");
        // A hanging table is given up after this time, which keeps those tests short.
        options.timeout = 300ms;
        hosted = std::make_unique<HostedBackendClient>(options, secrets);
        api = std::make_unique<RestApiClient>(network, RestApiClient::AccessToken(), base + "/api");
        ActivityTrackerSettings settings;
        // There is no /ip route, so the look-up fails here, but it stays on the local server.
        settings.ipEchoUrl = base + "/ip";
        tracker = std::make_unique<ActivityTrackerService>(
            *api, network, [this] { return boxes.preferences(); }, Clock::system(), settings);
        // The repository works with references to the three objects above and is declared after
        // them, so it is destroyed first.
        repository = std::make_unique<SupabaseAuthRepository>(*hosted, *api, *tracker);
    }

    QHttpServer server;
    bool hangTable = false;
    bool portalPage = false;
    bool rowExists = false;
    int tableStatus = 0;  // the table's failure, when not 0
    struct Answer {
        int status = 200;  // 0: never answers
        QByteArray body;
    };
    // Keyed by the path without "/api", for example "/auth/register".
    std::map<QString, Answer> answers;
    int signOuts = 0;
    std::vector<std::shared_ptr<QHttpServerResponder>> parked;

    MemorySecretStore secrets;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    BoxStore boxes{dir.path()};
    std::unique_ptr<HostedBackendClient> hosted;
    std::unique_ptr<RestApiClient> api;
    std::unique_ptr<ActivityTrackerService> tracker;
    std::unique_ptr<SupabaseAuthRepository> repository;
};

TEST_F(AccountRowTest, UnreachableRowIsANetworkErrorAndKeepsTheSession)
{
    // The token request succeeds and only the row read hangs, so sign-in fails after a session
    // already exists.
    hangTable = true;
    const auto outcome = outcomeOf(repository->signIn("a@b.c", "pass-1"));
    ASSERT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.error.contains("Account not found")) << outcome.error.toStdString();
    // The session must survive: a table that does not answer says nothing about whether the
    // account exists.
    EXPECT_TRUE(repository->isAuthenticated());
    EXPECT_EQ(signOuts, 0);

    // The two readers differ: this one hands back the kind of failure, while getCurrentUserAccount
    // below just yields no account.
    const auto read = QCoro::waitFor(repository->fetchCurrentUserAccount());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind(), Failure::Kind::Network);
    EXPECT_FALSE(QCoro::waitFor(repository->getCurrentUserAccount()));
}

// The row read last stands in while the table cannot be reached or the server fails; a refusal
// and another user get nothing from it, and a row that is gone takes it along.
TEST_F(AccountRowTest, TheRowReadLastAnswersWhileTheServerFails)
{
    LastAccountRow kept(boxes.preferences(),
                        std::make_shared<const ValueCipher>(QByteArray(ValueCipher::kKeyBytes, 'k')));
    // Replaces the fixture's repository, which has no kept row to fall back on.
    repository = std::make_unique<SupabaseAuthRepository>(*hosted, *api, *tracker, Clock::system(), &kept);
    rowExists = true;
    ASSERT_TRUE(outcomeOf(repository->signIn("a@b.c", "pass-1")).ok());
    // The successful sign-in stored the row, and it is handed out only for the user it belongs to.
    EXPECT_TRUE(kept.forUser("u-1"));
    EXPECT_FALSE(kept.forUser("u-2"));
    EXPECT_FALSE(boxes.preferences().get<QString>(LastAccountRow::kKey)->contains("a@b.c"));  // encrypted

    // Not noticed during the loop, because each case answers before the row check; it takes effect
    // once the flags are cleared afterwards.
    rowExists = false;
    const struct {
        int status;  // 0: no answer at all; 200: a page that is not the table's reply
        bool standsIn;
    } cases[] = {{503, true}, {500, true}, {0, true}, {200, true}, {403, false}, {400, false}};
    for (const auto& c : cases) {
        // Each case turns on one behaviour: 0 hangs with tableStatus 0, 200 sends the page with
        // tableStatus 0, and 403 only sets tableStatus.
        hangTable = c.status == 0;
        portalPage = c.status == 200;
        tableStatus = c.status == 200 ? 0 : c.status;
        const auto read = QCoro::waitFor(repository->fetchCurrentUserAccount());
        // 403 and 400 are deliberate replies from the server, so the kept row must not cover them
        // up. The foreign page arrives with 200 but cannot be read as a row, so it counts like an
        // outage.
        ASSERT_EQ(read.has_value(), c.standsIn) << c.status;
        if (c.standsIn) {
            // A successful read may still hold no account, hence the check of the inner value
            // before it is used.
            EXPECT_TRUE(*read && (*read)->isActive()) << c.status;
        }
        // Even a refusal leaves the stored row alone; only the answer that the row is gone removes
        // it.
        EXPECT_TRUE(kept.forUser("u-1")) << c.status;
    }
    hangTable = false;
    portalPage = false;
    tableStatus = 0;
    // With all flags cleared the table answers properly that there is no row, so nothing may stand
    // in and the kept copy goes as well.
    EXPECT_FALSE(QCoro::waitFor(repository->getCurrentUserAccount()));
    EXPECT_FALSE(kept.forUser("u-1"));
}

TEST_F(AccountRowTest, MissingRowSignsOutWithTheFixedMessage)
{
    // With the fixture's defaults the table works but has no row for u-1. Unlike an outage, this
    // is a definite answer, so the session just made is ended on the server too.
    const auto outcome = outcomeOf(repository->signIn("a@b.c", "pass-1"));
    EXPECT_EQ(outcome.error, "Exception: Account not found. Please register first or contact support if you "
                             "believe this is an error.");
    EXPECT_FALSE(repository->isAuthenticated());
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(tracker->sessionId());
}

// Registration and reset replies of the REST API, as the screens receive them.
TEST_F(AccountRowTest, ServiceRepliesBecomeTheSpecifiedOutcomes)
{
    // Lets the account be found when a registration goes on to sign the user in.
    rowExists = true;
    struct Case {
        const char* name;
        QString path;
        Answer answer;
        // Compared as a prefix, because the text after "ParseException: " is the parser's own.
        QString error;  // empty: success
    };
    // The pairs mark the limits: a 400 with a text passes it on, a 500 with "{}" gets the fixed
    // text, and "[]" is valid JSON but no object, so it is a parse error. An accepted reset may
    // have an empty body, since success does not depend on it.
    const QList<Case> cases{
        {"link asked for without a link", "/auth/register", {201, R"({"requiresTelegramLink":true})"}, {}},
        {"plain success", "/auth/register", {200, "{}"}, {}},
        {"refusal with a text",
         "/auth/register",
         {400, R"({"error":"Invalid email address"})"},
         "Exception: Invalid email address"},
        {"refusal without one", "/auth/register", {500, "{}"}, "Exception: Registration failed"},
        {"reply that is no JSON", "/auth/register", {502, "<html>"}, "ParseException: "},
        {"unknown address",
         "/auth/reset-password",
         {404, R"({"error":"User not found"})"},
         "Exception: User not found"},
        {"reset refused without a text", "/auth/reset-password", {500, "[]"}, "ParseException: "},
        {"reset accepted", "/auth/reset-password", {200, ""}, {}},
    };
    for (const Case& c : cases) {
        // Replaces the previous answer for this path, so each case sees only its own.
        answers[c.path] = c.answer;
        const QString error = c.path == "/auth/register"
                                  ? outcomeOf(repository->registerViaBackend("a@b.c", "pass-1", "")).error
                                  : outcomeOf(repository->requestPasswordResetViaBackend("a@b.c")).error;
        if (c.error.isEmpty())
            EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        else
            EXPECT_TRUE(error.startsWith(c.error)) << c.name << ": " << error.toStdString();
    }
    // No case calls signIn directly; the session comes from the registrations above.
    EXPECT_TRUE(repository->isAuthenticated());
}

// The screens tell a time-out from a broken connection by the word "timeout".
TEST(AccountUnreachable, TimeOutsKeepTheirKeyword)
{
    // Both spellings, "timeout" and "timed out", must lead to the prefix with the keyword; other
    // messages get the connection prefix.
    const struct {
        const char* message;
        const char* prefix;
    } cases[] = {
        {"Request timeout after 150 ms", "timeout: "},
        {"Operation timed out", "timeout: "},
        {"Connection refused", "network connection failed: "},
    };
    for (const auto& c : cases) {
        const ServiceUnreachableException e = unreachableFrom(NetworkFailure(c.message));
        EXPECT_TRUE(e.message().startsWith(c.prefix)) << c.message << " -> " << e.message().toStdString();
    }
}

TEST(AccountNames, NameIsThePartBeforeTheFirstAt)
{
    // With two at signs, cutting at the last one would give "jo@x". Text without any is returned
    // whole.
    EXPECT_EQ(SupabaseAuthRepository::nameFromEmail("jo@x@y.z"), "jo");
    EXPECT_EQ(SupabaseAuthRepository::nameFromEmail("no-at-sign"), "no-at-sign");
}

}  // namespace

namespace {

// Setting the first password: only "same password" counts as already set; any other refusal
// (a weak password is a 422 too) fails before an account row is made.
TEST_F(AccountRowTest, PasswordSetupGoesOnOnlyForTheSamePassword)
{
    // The sign-in below needs a row, or it would end the session before a password can be set.
    rowExists = true;
    QByteArray refusal;
    int creates = 0;
    // Both refusals go out with status 422, so only the code in the body can tell them apart. The
    // lambda reads refusal at each request, so the loop can change it.
    server.route(QStringLiteral("/auth/v1/user"), [&](const QHttpServerRequest&) {
        return QHttpServerResponse("application/json", refusal,
                                   QHttpServerResponse::StatusCode::UnprocessableEntity);
    });
    answers["/users/create"] = {201, R"({"id":"u-1","email":"a@b.c","name":"a","status":"active"})"};
    ASSERT_TRUE(outcomeOf(repository->signIn("a@b.c", "pass-1")).error.isEmpty());
    const struct {
        QByteArray body;
        const char* error;
    } cases[] = {
        {R"({"code":"same_password","message":"New password should be different from the old password."})",
         ""},
        {R"({"code":"weak_password","message":"Password should be at least 8 characters."})",
         "Exception: Failed to set password. Please try again."},
    };
    for (const auto& c : cases) {
        refusal = c.body;
        const QString error = outcomeOf(repository->setPasswordAndCreateAccount("a@b.c", "Passw0rd!")).error;
        // The whole text is compared, and an empty one means the call succeeded.
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.body.constData();
        // Adds 1 when the call ended without an error: the same password gives 1, the weak one
        // adds 0, so the total is 1.
        creates += error.isEmpty();
    }
    EXPECT_EQ(creates, 1);
}

}  // namespace
