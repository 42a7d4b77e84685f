#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A loopback port that passes connections on to a real server, and can go away: close() stops
// listening and drops every open connection, so the server is refused as if it had stopped;
// open() listens again on the same port. silence() keeps taking connections but passes nothing
// on either way, open ones included, as a server that hangs; speak() ends that. Clients pointed
// at url() see the server come and go.
class TcpRelay {
public:
    explicit TcpRelay(QUrl target) : m_target(std::move(target))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { relayPending(); });
        m_server.listen(QHostAddress::LocalHost, 0);
        m_port = m_server.serverPort();
    }
    ~TcpRelay() { close(); }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

    void close()
    {
        m_server.close();
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_sockets, {})) {
            if (socket)
                socket->abort();
        }
    }
    bool open() { return m_server.listen(QHostAddress::LocalHost, m_port); }
    void silence() { m_silent = true; }
    void speak() { m_silent = false; }

private:
    void relayPending()
    {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            m_sockets << client;
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            if (m_silent) {  // taken, read, never answered
                QObject::connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
                continue;
            }
            auto* upstream = new QTcpSocket(client);
            m_sockets << upstream;
            QObject::connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream] {
                const QByteArray data = client->readAll();
                if (!m_silent)
                    upstream->write(data);
            });
            QObject::connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
                const QByteArray data = upstream->readAll();
                if (!m_silent)
                    client->write(data);
            });
            QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            upstream->connectToHost(m_target.host(), quint16(m_target.port()));
        }
    }

    QUrl m_target;
    QTcpServer m_server;
    quint16 m_port = 0;
    bool m_silent = false;
    QList<QPointer<QTcpSocket>> m_sockets;
};
