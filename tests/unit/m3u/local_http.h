#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace zuvelo::m3utest {

// A QHttpServer on a free loopback port.
struct LocalHttp {
    QHttpServer server;
    quint16 port = server.listen(QHostAddress::LocalHost, 0);
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    }
};

// Answers every connection with `reply` (possibly nothing) and then keeps it open and silent, to
// run a client into its head or idle time-out, or closes it (`hangUp`).
class SilentServer {
public:
    explicit SilentServer(QByteArray reply = {}, bool hangUp = false) : m_reply(std::move(reply))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, hangUp] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->write(m_reply);
                if (hangUp)
                    socket->disconnectFromHost();
                m_sockets.emplace_back(socket);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(m_server.serverPort()); }

private:
    QByteArray m_reply;
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};

// A loopback address on which nothing listens.
inline QString refusedUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(port);
}

}  // namespace zuvelo::m3utest
