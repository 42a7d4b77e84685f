// The gateway facing requests the app never sends: oversized or deeply nested ones, the test
// endpoints asked with the app's key, guessed codes, a database that goes away. It must answer
// as the real services do, and go on answering.
#include "devstack_support.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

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

}  // namespace
