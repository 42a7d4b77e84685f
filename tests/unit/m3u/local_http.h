#pragma once

#include "support/local_http_server.h"

#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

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

// Answers every connection with a head without a length and `start`, and a moment later (so a
// client reads `start` on its own) `repeat` over and over for as long as the client reads: a
// playlist that never ends.
class EndlessServer {
public:
    EndlessServer(QByteArray start, QByteArray repeat)
        : m_start(std::move(start)),
          m_repeat(std::move(repeat))
    {
        while (m_repeat.size() < 64 * 1024)
            m_repeat += m_repeat;
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\nConnection: close\r\n\r\n" +
                    m_start);
                QTimer::singleShot(200, socket, [this, socket] {
                    // More only as the client takes it, so the server never buffers ahead.
                    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                        if (socket->bytesToWrite() < qint64(m_repeat.size()))
                            socket->write(m_repeat);
                    });
                    socket->write(m_repeat);
                });
                m_sockets.emplace_back(socket);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(m_server.serverPort()); }

private:
    QByteArray m_start;
    QByteArray m_repeat;
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};

// A playlist address on which nothing listens.
inline QString refusedUrl()
{
    return refusedBase() + QStringLiteral("/list.m3u");
}

}  // namespace zuvelo::m3utest
