#include "core/services/connectivity_service.h"

#include "support/log_capture.h"
#include "support/refused_base.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;
using zuvelo::ConnectivityService;

namespace {

class FakeTypes final : public zuvelo::NetworkTypesSource {
public:
    explicit FakeTypes(QStringList types, bool fails = false) : m_types(std::move(types)), m_fails(fails) {}
    QStringList currentTypes() override
    {
        if (m_fails)
            throw std::runtime_error("platform says no");
        return m_types;
    }
    void change(QStringList types)
    {
        m_types = types;
        emit typesChanged(types);
    }

private:
    QStringList m_types;
    bool m_fails;
};

// A loopback peer that answers every request with one status, or never answers at all.
class LoopbackPeer {
public:
    explicit LoopbackPeer(int status, quint16 port = 0) : m_status(status)
    {
        m_server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                if (m_status == 0)
                    continue;  // accept and stay silent
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, this] {
                    socket->readAll();
                    socket->write(
                        QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                            .arg(m_status)
                            .toLatin1());
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    int m_status;
};

QUrl refusedUrl()
{
    return QUrl(refusedBase() + QStringLiteral("/"));
}

struct Outcome {
    bool hasInternet;
    bool connected;
    QList<bool> published;
};

Outcome check(QStringList types, QList<QUrl> endpoints, bool platformFails = false,
              std::chrono::milliseconds requestTimeout = 2s, std::chrono::milliseconds probeTimeout = 4s)
{
    ConnectivityService service(std::make_unique<FakeTypes>(types, platformFails),
                                {endpoints, requestTimeout, probeTimeout});
    QSignalSpy spy(&service, &ConnectivityService::connectionResult);
    QCoro::waitFor(service.checkConnectivity());
    Outcome outcome{service.hasInternetAccess(), service.isConnected(), {}};
    for (const auto& args : spy)
        outcome.published << args.at(0).toBool();
    return outcome;
}

TEST(ConnectivityService, NoNetworkAndNoEndpointMeansOffline)
{
    const auto outcome = check({QStringLiteral("none")}, {refusedUrl(), refusedUrl()});
    EXPECT_FALSE(outcome.hasInternet);
    EXPECT_FALSE(outcome.connected);
    EXPECT_EQ(outcome.published, QList<bool>{false});
}

TEST(ConnectivityService, NetworkUpButNoEndpointKeepsConnectedWithoutInternet)
{
    const auto outcome = check({QStringLiteral("wifi")}, {refusedUrl()});
    EXPECT_FALSE(outcome.hasInternet);
    EXPECT_TRUE(outcome.connected);
    EXPECT_EQ(outcome.published, QList<bool>{false});
}

TEST(ConnectivityService, AnyHttpStatusCountsAsReachable)
{
    LoopbackPeer notFound(404);
    LogCapture log;
    const auto outcome = check({QStringLiteral("none")}, {notFound.url()});
    EXPECT_TRUE(outcome.hasInternet);
    EXPECT_TRUE(outcome.connected);  // the probe wins over the reported types
    EXPECT_EQ(outcome.published, QList<bool>{true});
    EXPECT_TRUE(log.contains(QStringLiteral("✅ Internet access verified via")));
}

TEST(ConnectivityService, SilentEndpointTimesOutAndTheNextOneAnswers)
{
    LoopbackPeer silent(0);
    LoopbackPeer ok(200);
    LogCapture log;
    const auto outcome = check({QStringLiteral("ethernet")}, {silent.url(), ok.url()}, false, 300ms, 4s);
    EXPECT_TRUE(outcome.hasInternet);
    EXPECT_EQ(log.lines().filter(QStringLiteral("⚠️ Failed to reach")).size(), 1);
}

TEST(ConnectivityService, OverallLimitCountsAsNoInternet)
{
    LoopbackPeer silent(0);
    LogCapture log;
    const auto outcome = check({QStringLiteral("wifi")}, {silent.url()}, false, 3s, 200ms);
    EXPECT_FALSE(outcome.hasInternet);
    EXPECT_TRUE(outcome.connected);
    EXPECT_EQ(outcome.published, QList<bool>{false});
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Internet access check timed out")));
}

// A platform that cannot report leaves the answer to the probe.
TEST(ConnectivityService, PlatformFailureLeavesItToTheProbe)
{
    const auto away = check({}, {refusedUrl()}, true);
    EXPECT_FALSE(away.hasInternet);
    EXPECT_EQ(away.published, QList<bool>{false});
    LoopbackPeer ok(200);
    const auto reachable = check({}, {ok.url()}, true);
    EXPECT_TRUE(reachable.hasInternet);
    EXPECT_TRUE(reachable.connected);
    EXPECT_EQ(reachable.published, QList<bool>{true});
}

// While offline the service looks again by itself: a server coming back announces nothing.
TEST(ConnectivityService, OfflineIsCheckedAgainUntilTheProbeAnswers)
{
    auto peer = std::make_unique<QTcpServer>();
    ASSERT_TRUE(peer->listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(peer->serverPort()));
    peer.reset();  // nothing listens there for now
    ConnectivityService service(std::make_unique<FakeTypes>(QStringList{QStringLiteral("ethernet")}),
                                {{url}, 1s, 2s, 100ms});
    QSignalSpy spy(&service, &ConnectivityService::connectionResult);
    QSignalSpy again(&service, &ConnectivityService::reachableAgain);
    QCoro::waitFor(service.checkConnectivity());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_FALSE(spy.first().first().toBool());
    ASSERT_TRUE(spy.wait(2000));  // checked again, still offline
    EXPECT_FALSE(spy.last().first().toBool());

    LoopbackPeer back(200, quint16(url.port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.hasInternetAccess(); }, 3000));
    const qsizetype checks = spy.size();
    QTest::qWait(400);  // online: no more checks of its own
    EXPECT_EQ(spy.size(), checks);
    EXPECT_EQ(again.size(), 1);  // once, on the way back; not for each offline reading
}

// A server lost mid-session changes no network type: the app's own requests tell. One that
// cannot connect while online starts a check, and one answered while offline starts another.
TEST(ConnectivityService, FollowedRequestsThatContradictTheReadingStartACheck)
{
    const QUrl url(refusedBase() + QStringLiteral("/"));
    ConnectivityService::Options options{{url}, 1s, 2s};
    options.offlineRecheck = 0ms;  // only the followed requests may start a check here
    options.contradictionSpacing = 300ms;
    ConnectivityService service(std::make_unique<FakeTypes>(QStringList{QStringLiteral("ethernet")}),
                                options);
    QNetworkAccessManager network;
    service.followRequests(network);
    QSignalSpy spy(&service, &ConnectivityService::connectionResult);
    const auto fetch = [&network](const QUrl& at) {
        QNetworkReply* reply = network.get(QNetworkRequest(at));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    };

    // Refused, five times at once: one check, which finds the server gone.
    for (int i = 0; i < 5; ++i)
        fetch(url);
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_FALSE(service.hasInternetAccess());
    QTest::qWait(500);
    EXPECT_EQ(spy.size(), 1);

    // Failures while offline agree with the reading: no check.
    fetch(url);
    QTest::qWait(500);
    EXPECT_EQ(spy.size(), 1);

    // The server is back and answers one of the app's requests: checked at once.
    LoopbackPeer back(200, quint16(url.port()));
    fetch(url);
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_TRUE(service.hasInternetAccess());
    EXPECT_EQ(spy.size(), 2);

    // Answers while online agree: no check.
    fetch(url);
    QTest::qWait(500);
    EXPECT_EQ(spy.size(), 2);
}

TEST(ConnectivityService, InitializeChecksThenFollowsNetworkChanges)
{
    LoopbackPeer ok(200);
    auto types = std::make_unique<FakeTypes>(QStringList{QStringLiteral("wifi")});
    FakeTypes* source = types.get();
    ConnectivityService service(std::move(types), {{ok.url()}, 2s, 4s});
    QSignalSpy spy(&service, &ConnectivityService::connectionResult);
    QCoro::waitFor(service.initialize());
    ASSERT_EQ(spy.size(), 1);
    source->change({QStringLiteral("ethernet")});
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(spy.size(), 2);
}

}  // namespace
