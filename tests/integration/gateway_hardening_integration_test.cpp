// The gateway facing requests the app never sends: oversized or deeply nested ones, the test
// endpoints asked with the app's key, guessed codes, a database that goes away. It must answer
// as the real services do, and go on answering.
#include "devstack_support.h"
#include "rest_api/api_support.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QProcess>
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
int rawStatus(const QByteArray& request, quint16 port = quint16(Devstack::get().backendUrl.port()))
{
    QTcpSocket socket;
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
int statusOf(quint16 port, const QByteArray& method, const QByteArray& path, const QByteArray& body = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromLatin1(path)));
    request.setRawHeader("apikey", Devstack::get().anonKey.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

TEST(GatewayHardening, ADatabaseThatIsDownGives503AndComingBackHeals)
{
    const QUrl database(stackValue(QStringLiteral("DATABASE_URL")));
    DatabaseLine line(quint16(database.port()));
    const quint16 linePort = line.up();
    const quint16 gatewayPort = freePort();
    QTemporaryDir dir;
    QProcess gateway;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PG_PORT"), QString::number(linePort));
    env.insert(QStringLiteral("PG_USER"), database.userName());
    env.insert(QStringLiteral("PG_PASSWORD"), database.password());
    env.insert(QStringLiteral("PG_DATABASE"), database.path().mid(1));
    env.insert(QStringLiteral("JWT_SECRET"), QString::fromUtf8(Devstack::get().jwtSecret));
    env.insert(QStringLiteral("GATEWAY_PORT"), QString::number(gatewayPort));
    env.insert(QStringLiteral("IPTV_PORT"), QString::number(freePort()));
    env.insert(QStringLiteral("DEVSTACK_DIR"), dir.path());
    gateway.setProcessEnvironment(env);
    gateway.start(QStringLiteral(ZUVELO_DEVSTACK_BIN), {});
    ASSERT_TRUE(gateway.waitForStarted());
    int health = 0;
    for (int i = 0; i < 100 && health != 200; ++i) {
        QThread::msleep(50);
        QCoreApplication::processEvents();
        health = statusOf(gatewayPort, "GET", "/health");
    }
    ASSERT_EQ(health, 200);
    const QByteArray signIn = R"({"email":"nobody@test.zuvelo.local","password":"not-this-one"})";
    EXPECT_EQ(statusOf(gatewayPort, "GET", "/rest/v1/guest_content?select=id"), 200);

    line.down();
    EXPECT_EQ(statusOf(gatewayPort, "GET", "/rest/v1/guest_content?select=id"), 503);
    EXPECT_EQ(statusOf(gatewayPort, "POST", "/auth/v1/token?grant_type=password", signIn), 503);
    EXPECT_EQ(statusOf(gatewayPort, "POST", "/api/auth/register",
                       R"({"email":"down@test.zuvelo.local","password":"long-enough"})"),
              503);
    EXPECT_EQ(gateway.state(), QProcess::Running);

    line.up();
    EXPECT_EQ(statusOf(gatewayPort, "GET", "/rest/v1/guest_content?select=id"), 200);
    EXPECT_EQ(statusOf(gatewayPort, "POST", "/auth/v1/token?grant_type=password", signIn), 400);
    gateway.terminate();
    gateway.waitForFinished(5000);
}

}  // namespace
