#pragma once

#include "support/local_http_server.h"

#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace zuvelo::m3utest {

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

// A playlist address on which nothing listens.
inline QString refusedUrl()
{
    return refusedBase() + QStringLiteral("/list.m3u");
}

}  // namespace zuvelo::m3utest
