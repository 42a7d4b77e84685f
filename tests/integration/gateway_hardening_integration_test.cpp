// The gateway facing requests the app never sends: oversized or deeply nested ones, the test
// endpoints asked with the app's key, guessed codes, a database that goes away. It must answer
// as the real services do, and go on answering.
#include "devstack_support.h"
#include "rest_api/api_support.h"

#include "stack_sql.h"

#include "platform/storage/secret_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;

namespace {

// One request written as raw bytes, for what an HTTP client library would not send; answers the
// status of the reply (0 when the connection closed without one).
int rawStatus(const QByteArray& request, quint16 port = quint16(Devstack::get().backendUrl.port()),
              const QHostAddress& from = {})
{
    QTcpSocket socket;
    if (!from.isNull())
        socket.bind(from);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return 0;
    socket.write(request);
    QByteArray reply;
    while (!reply.contains("\r\n") && socket.waitForReadyRead(5000))
        reply += socket.readAll();
    const QList<QByteArray> words = reply.split(' ');
    return words.size() > 1 ? words[1].toInt() : 0;
}

QByteArray nestedAnd(int depth)
{
    return "/rest/v1/guest_content?select=id&and=(" + QByteArray("and(").repeated(depth - 1) +
           "id.eq.guest-live-1" + QByteArray(")").repeated(depth);
}

bool gatewayAnswers()
{
    return rawRequest("GET", QStringLiteral("/rest/v1/guest_content?select=id")).status == 200;
}

TEST(GatewayHardening, NestingUrlHeaderAndBodyAreCappedAndTheGatewayStaysUp)
{
    EXPECT_EQ(rawRequest("GET", QString::fromLatin1(nestedAnd(32))).status, 200);
    const RawReply deep = rawRequest("GET", QString::fromLatin1(nestedAnd(33)));
    EXPECT_EQ(deep.status, 400);
    EXPECT_EQ(deep.json.object().value("code").toString(), QStringLiteral("PGRST100"));
    EXPECT_TRUE(gatewayAnswers());

    const QByteArray key = "apikey: " + Devstack::get().anonKey.toUtf8() + "\r\n";
    // 15,000 nested groups: a URL far over the limit.
    EXPECT_EQ(rawStatus("GET " + nestedAnd(15000) + " HTTP/1.1\r\nHost: x\r\n" + key + "\r\n"), 414);
    EXPECT_EQ(rawStatus("GET /rest/v1/guest_content HTTP/1.1\r\nHost: x\r\n" + key +
                        "X-Padding: " + QByteArray(40 * 1024, 'a') + "\r\n\r\n"),
              431);
    EXPECT_EQ(rawStatus("POST /rest/v1/user_feedback HTTP/1.1\r\nHost: x\r\n" + key +
                        "Content-Type: application/json\r\nContent-Length: 100000000\r\n\r\n{"),
              413);
    // A head trickling in past the limit without ever ending.
    EXPECT_EQ(rawStatus("GET /" + QByteArray(20 * 1024, 'a')), 414);
    EXPECT_TRUE(gatewayAnswers());
}

TEST(GatewayHardening, TestEndpointsRefuseTheAppsKey)
{
    const QByteArray service = Devstack::get().serviceRoleKey.toUtf8();
    const QString mailbox = QStringLiteral("/devstack/v1/mailbox?email=someone@test.zuvelo.local");
    const QByteArray fault = R"({"path":"/api/hardening/probe","status":500,"count":0})";
    EXPECT_EQ(rawRequest("GET", mailbox).status, 403);
    EXPECT_EQ(rawRequest("POST", QStringLiteral("/devstack/v1/faults"), fault).status, 403);
    EXPECT_EQ(rawRequest("GET", mailbox, {}, {}, false).status, 401);
    EXPECT_EQ(rawRequest("GET", mailbox, {}, {{"apikey", service}}).status, 200);
    EXPECT_EQ(rawRequest("POST", QStringLiteral("/devstack/v1/faults"), fault, {{"apikey", service}}).status,
              200);
}

// One code e-mail per address and minute, as the real mailer: asking again sooner is refused
// with the real status and code, and sends nothing.
TEST(GatewayHardening, CodeMailsToOneAddressAreRateLimited)
{
    const QString email = uniqueEmail(QStringLiteral("limit"));
    const QByteArray body = QJsonDocument(QJsonObject{{"email", email}}).toJson();
    ASSERT_EQ(rawRequest("POST", QStringLiteral("/auth/v1/otp"), body).status, 200);
    const QString first = latestCode(email);
    for (const char* path : {"/auth/v1/otp", "/auth/v1/recover"}) {
        const RawReply again = rawRequest("POST", QString::fromLatin1(path), body);
        EXPECT_EQ(again.status, 429) << path;
        EXPECT_EQ(again.json.object().value("error_code").toString(), "over_email_send_rate_limit") << path;
    }
    EXPECT_EQ(latestCode(email), first);
    // Another address is not held up.
    EXPECT_EQ(rawRequest("POST", QStringLiteral("/auth/v1/otp"),
                         QJsonDocument(QJsonObject{{"email", uniqueEmail(QStringLiteral("limit"))}}).toJson())
                  .status,
              200);
}

TEST(GatewayHardening, AOneTimeCodeIsVoidAfterFiveWrongGuesses)
{
    const auto verify = [](const QString& email, const QString& code) {
        const QJsonObject body{{"email", email}, {"token", code}, {"type", "email"}};
        return rawRequest("POST", QStringLiteral("/auth/v1/verify"), QJsonDocument(body).toJson()).status;
    };
    for (const int wrong : {4, 5}) {
        SCOPED_TRACE(wrong);
        const QString email = uniqueEmail(QStringLiteral("guess"));
        ASSERT_EQ(rawRequest("POST", QStringLiteral("/auth/v1/otp"),
                             QJsonDocument(QJsonObject{{"email", email}}).toJson())
                      .status,
                  200);
        const QString code = latestCode(email);
        const QString other = QStringLiteral("%1").arg((code.toInt() + 1) % 1000000, 6, 10, QChar(u'0'));
        for (int i = 0; i < wrong; ++i)
            EXPECT_EQ(verify(email, other), 403);
        EXPECT_EQ(verify(email, code), wrong < 5 ? 200 : 403);
    }
}

TEST(GatewayHardening, MinimalInsertNeedsNoReadAccess)
{
    const QByteArray feedback =
        R"({"subject":"Signed out","message":"Too many ads","feedback_type":"sign_out","platform":"linux"})";
    const RawReply anonymous = rawRequest("POST", QStringLiteral("/rest/v1/user_feedback"), feedback,
                                          {{"Prefer", "return=minimal"}});
    EXPECT_EQ(anonymous.status, 201);
    EXPECT_EQ(anonymous.headers.value("content-range"), QByteArray("*/1"));

    MemorySecretStore store;
    auto client = makeClient(store);
    const HostedSession session = createUser(*client, QStringLiteral("feedback"));
    const RawReply signedIn = rawRequest(
        "POST", QStringLiteral("/rest/v1/user_feedback"), feedback,
        {{"Prefer", "return=minimal"}, {"Authorization", "Bearer " + session.accessToken.toUtf8()}});
    EXPECT_EQ(signedIn.status, 201);
    // Reading it back is still refused.
    EXPECT_EQ(rawRequest("POST", QStringLiteral("/rest/v1/user_feedback"), feedback,
                         {{"Prefer", "return=representation"}})
                  .status,
              401);
}

TEST(GatewayHardening, PlusIsASpaceAndHeadCountsRows)
{
    const RawReply plus =
        rawRequest("GET", QStringLiteral("/rest/v1/guest_content?select=id&title=eq.Zuvelo+News"));
    EXPECT_EQ(plus.status, 200);
    EXPECT_EQ(plus.json.array().size(), 1);
    const RawReply encodedPlus =
        rawRequest("GET", QStringLiteral("/rest/v1/guest_content?select=id&title=eq.Zuvelo%2BNews"));
    EXPECT_EQ(encodedPlus.json.array().size(), 0);

    const RawReply all = rawRequest("GET", QStringLiteral("/rest/v1/guest_content?select=id"));
    const RawReply head = rawRequest("HEAD", QStringLiteral("/rest/v1/guest_content?select=id"), {},
                                     {{"Prefer", "count=exact"}});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(
        head.headers.value("content-range"),
        QStringLiteral("0-%1/%2").arg(all.json.array().size() - 1).arg(all.json.array().size()).toUtf8());
}

// Stands between a private gateway and the stack's database, and can cut the line.
class DatabaseLine : public QObject {
public:
    DatabaseLine(quint16 databasePort) : m_databasePort(databasePort)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                auto* upstream = new QTcpSocket(client);
                upstream->connectToHost(QHostAddress::LocalHost, m_databasePort);
                connect(client, &QTcpSocket::readyRead, upstream,
                        [=] { upstream->write(client->readAll()); });
                connect(upstream, &QTcpSocket::readyRead, client,
                        [=] { client->write(upstream->readAll()); });
                connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                m_clients << client;
            }
        });
    }
    quint16 up()
    {
        m_server.listen(QHostAddress::LocalHost, m_port);
        m_port = m_server.serverPort();
        return m_port;
    }
    void down()
    {
        m_server.close();
        for (const QPointer<QTcpSocket>& client : std::as_const(m_clients))
            if (client)
                client->abort();
        m_clients.clear();
    }

private:
    quint16 m_databasePort;
    quint16 m_port = 0;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_clients;
};

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A request to the private gateway while the event loop serves the line meanwhile.
int statusOf(quint16 port, const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
             int waitMs = 15000)
{
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromLatin1(path)));
    request.setRawHeader("apikey", Devstack::get().anonKey.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A gateway of its own, with settings of its own, in front of the stack's database (or of a line
// to it); it ends with the test.
class PrivateGateway {
public:
    explicit PrivateGateway(const QHash<QString, QString>& settings = {},
                            std::optional<quint16> databasePort = {})
    {
        const QUrl database(stackValue(QStringLiteral("DATABASE_URL")));
        port = freePort();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PG_PORT"),
                   QString::number(databasePort.value_or(quint16(database.port()))));
        env.insert(QStringLiteral("PG_USER"), database.userName());
        env.insert(QStringLiteral("PG_PASSWORD"), database.password());
        env.insert(QStringLiteral("PG_DATABASE"), database.path().mid(1));
        env.insert(QStringLiteral("JWT_SECRET"), QString::fromUtf8(Devstack::get().jwtSecret));
        env.insert(QStringLiteral("GATEWAY_PORT"), QString::number(port));
        env.insert(QStringLiteral("IPTV_PORT"), QString::number(freePort()));
        env.insert(QStringLiteral("DEVSTACK_DIR"), m_dir.path());
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            env.insert(it.key(), it.value());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(ZUVELO_DEVSTACK_BIN), {});
        m_process.waitForStarted();
        for (int i = 0; i < 100 && !answers(); ++i) {
            QThread::msleep(50);
            QCoreApplication::processEvents();
        }
    }
    ~PrivateGateway()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    bool answers() const { return statusOf(port, "GET", "/health") == 200; }
    bool running() const { return m_process.state() == QProcess::Running; }
    // What the gateway has logged since the last call.
    QByteArray log() { return m_process.readAll(); }

    quint16 port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

TEST(GatewayHardening, ADatabaseThatIsDownGives503AndComingBackHeals)
{
    const QUrl database(stackValue(QStringLiteral("DATABASE_URL")));
    DatabaseLine line(quint16(database.port()));
    const PrivateGateway gateway({}, line.up());
    ASSERT_TRUE(gateway.answers());
    const quint16 gatewayPort = gateway.port;
    const QByteArray signIn = R"({"email":"nobody@test.zuvelo.local","password":"not-this-one"})";
    EXPECT_EQ(statusOf(gatewayPort, "GET", "/rest/v1/guest_content?select=id"), 200);

    line.down();
    EXPECT_EQ(statusOf(gatewayPort, "GET", "/rest/v1/guest_content?select=id"), 503);
    EXPECT_EQ(statusOf(gatewayPort, "POST", "/auth/v1/token?grant_type=password", signIn), 503);
    EXPECT_EQ(statusOf(gatewayPort, "POST", "/api/auth/register",
                       R"({"email":"down@test.zuvelo.local","password":"long-enough"})"),
              503);
    EXPECT_TRUE(gateway.running());

    line.up();
    EXPECT_EQ(statusOf(gatewayPort, "GET", "/rest/v1/guest_content?select=id"), 200);
    EXPECT_EQ(statusOf(gatewayPort, "POST", "/auth/v1/token?grant_type=password", signIn), 400);
}

// A statement held up by the database holds up its own worker only: the health check and other
// reads answer meanwhile.
TEST(GatewayHardening, ASlowStatementDoesNotHoldUpOtherRequests)
{
    const PrivateGateway gateway;
    ASSERT_TRUE(gateway.answers());
    MemorySecretStore store;
    auto client = makeClient(store);
    const HostedSession session = createUser(*client, QStringLiteral("worker"));
    stackScalar(QStringLiteral("insert into public.favorites (user_id, channel_id, channel_name) "
                               "values (?::uuid, 'held', 'Held')"),
                {session.user.id});

    QSqlDatabase db = stackDatabase();
    ASSERT_TRUE(db.transaction());
    QSqlQuery lock(db);
    ASSERT_TRUE(lock.exec(QStringLiteral("select 1 from public.favorites where user_id = '%1' for update")
                              .arg(session.user.id)));
    QNetworkAccessManager network;
    QNetworkRequest patch(
        QUrl(QStringLiteral("http://127.0.0.1:%1/rest/v1/favorites?channel_id=eq.held").arg(gateway.port)));
    patch.setRawHeader("apikey", Devstack::get().anonKey.toUtf8());
    patch.setRawHeader("Authorization", "Bearer " + session.accessToken.toUtf8());
    patch.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> held(
        network.sendCustomRequest(patch, "PATCH", R"({"channel_name":"Moved"})"));
    // The update reaches the database and waits for the lock.
    QElapsedTimer sent;
    sent.start();
    while (sent.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    EXPECT_EQ(statusOf(gateway.port, "GET", "/health", {}, 5000), 200);
    EXPECT_EQ(statusOf(gateway.port, "GET", "/rest/v1/guest_content?select=id", {}, 5000), 200);
    EXPECT_FALSE(held->isFinished());

    db.rollback();
    QEventLoop loop;
    QObject::connect(held.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!held->isFinished())
        loop.exec();
    EXPECT_EQ(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
}

// A request that never finishes arriving is answered 408, and a connection that says nothing is
// closed: neither holds a place for long.
TEST(GatewayHardening, SlowAndIdleConnectionsAreClosed)
{
    const PrivateGateway gateway({{"HTTP_HEAD_TIMEOUT_MS", "300"}, {"HTTP_IDLE_TIMEOUT_MS", "300"}});
    ASSERT_TRUE(gateway.answers());
    EXPECT_EQ(rawStatus("GET /health HTTP/1.1\r\nHost: x\r\n", gateway.port), 408);

    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, gateway.port);
    ASSERT_TRUE(idle.waitForConnected(5000));
    EXPECT_TRUE(idle.state() == QAbstractSocket::UnconnectedState || idle.waitForDisconnected(5000));

    // After an answer the connection may wait for the next request that long, no longer.
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, gateway.port);
    ASSERT_TRUE(kept.waitForConnected(5000));
    kept.write("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(kept.waitForReadyRead(5000));
    EXPECT_TRUE(kept.readAll().startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(kept.state() == QAbstractSocket::UnconnectedState || kept.waitForDisconnected(5000));
    EXPECT_TRUE(gateway.answers());
}

// Wrong one-time codes count against the address across all its codes: a new code does not start
// the count again. And a code verifies only as what it was sent for.
TEST(GatewayHardening, WrongCodesCountPerAddressAndACodeVerifiesOnlyAsItsKind)
{
    const PrivateGateway gateway({{"OTP_SEND_INTERVAL", "0"}});
    ASSERT_TRUE(gateway.answers());
    const auto send = [&](const QString& path, const QString& email) {
        return statusOf(gateway.port, "POST", path.toLatin1(),
                        QJsonDocument(QJsonObject{{"email", email}}).toJson());
    };
    const auto verify = [&](const QString& email, const QString& code, const char* type) {
        const QJsonObject body{{"email", email}, {"token", code}, {"type", type}};
        return statusOf(gateway.port, "POST", "/auth/v1/verify", QJsonDocument(body).toJson());
    };
    const auto wrong = [](const QString& code) {
        return QStringLiteral("%1").arg((code.toInt() + 1) % 1000000, 6, 10, QChar(u'0'));
    };

    const QString guessed = uniqueEmail(QStringLiteral("guesses"));
    ASSERT_EQ(send("/auth/v1/otp", guessed), 200);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(verify(guessed, wrong(latestCode(guessed)), "email"), 403);
    ASSERT_EQ(send("/auth/v1/otp", guessed), 200);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(verify(guessed, wrong(latestCode(guessed)), "email"), 403);
    EXPECT_EQ(verify(guessed, latestCode(guessed), "email"), 403);

    // Re-signing up an unconfirmed address sends a new code, which joins the same count.
    const QString resigned = uniqueEmail(QStringLiteral("resign"));
    const QByteArray signUp =
        QJsonDocument(QJsonObject{{"email", resigned}, {"password", "long-enough"}}).toJson();
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(statusOf(gateway.port, "POST", "/auth/v1/signup", signUp), 200);
        EXPECT_EQ(verify(resigned, wrong(latestCode(resigned)), "signup"), 403);
    }
    ASSERT_EQ(statusOf(gateway.port, "POST", "/auth/v1/signup", signUp), 200);
    EXPECT_EQ(verify(resigned, latestCode(resigned), "signup"), 403);

    const QString kinds = uniqueEmail(QStringLiteral("kinds"));
    ASSERT_EQ(send("/auth/v1/otp", kinds), 200);
    EXPECT_EQ(verify(kinds, latestCode(kinds), "invite"), 403);
    EXPECT_EQ(verify(kinds, latestCode(kinds), "recovery"), 403);
    EXPECT_EQ(verify(kinds, latestCode(kinds), "email"), 200);
    ASSERT_EQ(send("/auth/v1/recover", kinds), 200);
    EXPECT_EQ(verify(kinds, latestCode(kinds), "email"), 403);
    EXPECT_EQ(verify(kinds, latestCode(kinds), "recovery"), 200);
}

// Requests to one path, each on a connection of its own, all sent at once.
class RequestsAtOnce {
public:
    RequestsAtOnce(quint16 port, const QByteArray& path, const QList<QByteArray>& bodies)
    {
        for (const QByteArray& body : bodies) {
            QNetworkRequest request(
                QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromLatin1(path)));
            request.setRawHeader("apikey", Devstack::get().anonKey.toUtf8());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            // A manager of its own for each: one manager keeps only six connections to a host.
            m_networks.push_back(std::make_unique<QNetworkAccessManager>());
            m_replies.emplace_back(m_networks.back()->post(request, body));
        }
    }
    // The statuses, in the order sent, once every request has its answer (0 for none).
    QList<int> statuses(qint64 waitMs = 30'000)
    {
        QElapsedTimer waited;
        waited.start();
        const auto allAnswered = [&] {
            return std::all_of(m_replies.cbegin(), m_replies.cend(),
                               [](const auto& reply) { return reply->isFinished(); });
        };
        while (!allAnswered() && waited.elapsed() < waitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QList<int> result;
        for (const auto& reply : m_replies)
            result.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        return result;
    }

private:
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_networks;
    std::vector<std::unique_ptr<QNetworkReply>> m_replies;  // go before their managers
};

// The address's count of wrong guesses of one kind, held by a transaction of the test: guesses
// that reach it wait, so guesses sent at once reach the gateway before any is counted.
class HeldGuessCount {
public:
    HeldGuessCount(const QString& email, const char* kind)
        : m_email(email),
          m_db(QSqlDatabase::cloneDatabase(stackDatabase(), QStringLiteral("held-guess-count-") + kind))
    {
        EXPECT_TRUE(m_db.open());
        EXPECT_TRUE(m_db.transaction());
        QSqlQuery lock(m_db);
        lock.prepare(
            QStringLiteral("select failures from auth.guess_counts where email = ? and kind = ? for update"));
        lock.addBindValue(email);
        lock.addBindValue(QString::fromLatin1(kind));
        EXPECT_TRUE(lock.exec() && lock.next()) << "no count to hold";
    }
    ~HeldGuessCount() { release(); }
    // How many statements for the address wait (for the held count: nothing else of the address
    // is locked meanwhile), once `count` do or after a while.
    int waiting(int count) const
    {
        QElapsedTimer waited;
        waited.start();
        int now = 0;
        while (now < count && waited.elapsed() < 20'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            now = stackScalar(
                      QStringLiteral("select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                     "and strpos(query, ?) > 0 and pid <> pg_backend_pid()"),
                      {m_email})
                      .toInt();
        }
        return now;
    }
    void release()
    {
        if (!m_db.isOpen())
            return;
        m_db.rollback();
        m_db.close();
    }

private:
    QString m_email;
    QSqlDatabase m_db;
};

// Guesses sent at once get no more checks than guesses sent one after another: each is counted in
// the statement that checks the limit. Passwords answer 400 when checked, 429 when refused; wrong
// codes answer 403 either way, and the gateway logs each refusal.
TEST(GatewayHardening, GuessesSentAtOnceStayWithinTheLimits)
{
    constexpr int kAtOnce = 16;
    // Of 2 guesses, one made before: two guesses held at once are enough to show a limit
    // checked apart from the count, and on a loaded machine not many more are held in time.
    constexpr int kLetThrough = 1;
    PrivateGateway gateway({{"GATEWAY_WORKERS", QString::number(kAtOnce)},
                            {"PASSWORD_ATTEMPTS", "2"},
                            {"OTP_ATTEMPTS", "2"},
                            {"OTP_SEND_INTERVAL", "0"}});
    ASSERT_TRUE(gateway.answers());
    const auto atOnce = [&](const QByteArray& path, const QString& held, const char* kind,
                            const QByteArray& body) {
        HeldGuessCount count(held, kind);
        RequestsAtOnce requests(gateway.port, path, QList<QByteArray>(kAtOnce, body));
        // Not all of them wait at once (connections that share a worker queue behind the one
        // waiting there): more than the limit lets through is enough.
        EXPECT_GE(count.waiting(kLetThrough + 1), kLetThrough + 1) << kind;
        count.release();
        return requests.statuses();
    };

    MemorySecretStore store;
    auto client = makeClient(store);
    const QString email =
        createUser(*client, QStringLiteral("atonce"), QStringLiteral("right-pass-1")).user.email;
    const auto password = [&](const char* text) {
        return QJsonDocument(QJsonObject{{"email", email}, {"password", text}}).toJson();
    };
    const QByteArray signIn = "/auth/v1/token?grant_type=password";
    ASSERT_EQ(statusOf(gateway.port, "POST", signIn, password("wrong-pass-1")), 400);
    const QList<int> signIns = atOnce(signIn, email, "password", password("wrong-pass-1"));
    ASSERT_EQ(signIns.count(400) + signIns.count(429), kAtOnce);
    EXPECT_EQ(signIns.count(400), kLetThrough) << "checked";
    EXPECT_EQ(signIns.count(429), kAtOnce - kLetThrough) << "refused";
    EXPECT_EQ(statusOf(gateway.port, "POST", signIn, password("right-pass-1")), 429);

    const QString coded = uniqueEmail(QStringLiteral("atonce-code"));
    ASSERT_EQ(
        statusOf(gateway.port, "POST", "/auth/v1/otp", QJsonDocument(QJsonObject{{"email", coded}}).toJson()),
        200);
    const QString code = latestCode(coded);
    const auto guess = [&](const QString& text) {
        return QJsonDocument(QJsonObject{{"email", coded}, {"token", text}, {"type", "email"}}).toJson();
    };
    const QString wrong = QStringLiteral("%1").arg((code.toInt() + 1) % 1000000, 6, 10, QChar(u'0'));
    ASSERT_EQ(statusOf(gateway.port, "POST", "/auth/v1/verify", guess(wrong)), 403);
    gateway.log();
    const QList<int> verifies = atOnce("/auth/v1/verify", coded, "code", guess(wrong));
    EXPECT_EQ(verifies.count(403), kAtOnce);
    const QByteArray refusal = "one-time codes refused after too many wrong ones";
    QByteArray logged = gateway.log();
    QElapsedTimer waited;  // for the last lines on their way through the pipe
    waited.start();
    while (logged.count(refusal) < kAtOnce - kLetThrough && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        logged += gateway.log();
    }
    EXPECT_EQ(logged.count(refusal), kAtOnce - kLetThrough);
    EXPECT_EQ(statusOf(gateway.port, "POST", "/auth/v1/verify", guess(code)), 403);
}

// Signing up again an address that is still unconfirmed is a code e-mail like any other: the
// mailer's limit holds for it too.
TEST(GatewayHardening, SigningUpAgainIsRateLimitedLikeTheOtherCodeMails)
{
    const QString email = uniqueEmail(QStringLiteral("resend"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{"email", email}, {"password", "long-enough"}}).toJson();
    ASSERT_EQ(rawRequest("POST", QStringLiteral("/auth/v1/signup"), body).status, 200);
    const QString first = latestCode(email);
    const RawReply again = rawRequest("POST", QStringLiteral("/auth/v1/signup"), body);
    EXPECT_EQ(again.status, 429);
    EXPECT_EQ(again.json.object().value("error_code").toString(), "over_email_send_rate_limit");
    EXPECT_EQ(latestCode(email), first);
}

TEST(GatewayHardening, PasswordGuessesPerAddressAreLimited)
{
    MemorySecretStore store;
    auto client = makeClient(store);
    const HostedSession session =
        createUser(*client, QStringLiteral("passwords"), QStringLiteral("right-pass-1"));
    const auto signIn = [&](const char* password) {
        const QJsonObject body{{"email", session.user.email}, {"password", password}};
        return rawRequest("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                          QJsonDocument(body).toJson());
    };
    EXPECT_EQ(signIn("right-pass-1").status, 200);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(signIn("wrong-pass-1").status, 400);
    const RawReply refused = signIn("right-pass-1");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.json.object().value("error_code").toString(), "over_request_rate_limit");
}

// One client address may ask for a few pairing codes a minute; another address is not held up.
TEST(GatewayHardening, PairingCodesPerClientAreLimited)
{
    const auto generate = [](const char* from) {
        return rawStatus("POST /api/tv-pair/generate HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
                         quint16(Devstack::get().backendUrl.port()), QHostAddress(QString::fromLatin1(from)));
    };
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(generate("127.0.0.7"), 200) << i;
    EXPECT_EQ(generate("127.0.0.7"), 429);
    EXPECT_EQ(generate("127.0.0.8"), 200);
}

TEST(GatewayHardening, ARangeHeaderIsBounded)
{
    for (const QByteArray& range :
         {QByteArray("0-9223372036854775807"), QByteArray("9223372036854775806-9223372036854775807"),
          QByteArray("-5-3"), QByteArray("3-1")}) {
        const RawReply reply =
            rawRequest("GET", QStringLiteral("/rest/v1/guest_content?select=id"), {}, {{"Range", range}});
        EXPECT_EQ(reply.status, 200) << range.toStdString();
        EXPECT_LE(reply.json.array().size(), 1000) << range.toStdString();
    }
}

// The gateway's log is for its user alone and holds no one-time code.
TEST(GatewayHardening, TheLogIsPrivateAndHoldsNoCodes)
{
    const QString email = uniqueEmail(QStringLiteral("logged"));
    ASSERT_EQ(rawRequest("POST", QStringLiteral("/auth/v1/otp"),
                         QJsonDocument(QJsonObject{{"email", email}}).toJson())
                  .status,
              200);
    const QString code = latestCode(email);
    QFile log(stackValue(QStringLiteral("GATEWAY_LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("one-time code sent to")) << "no line for the code at all";
    EXPECT_FALSE(text.contains(code.toUtf8()));
}

}  // namespace
