#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback HTTP server with the misbehaviours real IPTV panels show: every request is answered
// with `status`; with 200 the body is `body`, cut after `stallAfter` bytes when that is set, the
// connection then staying open without another byte.
class StreamServer : public QObject {
public:
    int status = 200;
    QByteArray body;
    qsizetype stallAfter = -1;

    StreamServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void answer(QTcpSocket* socket)
    {
        if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        if (status != 200) {
            socket->write("HTTP/1.1 " + QByteArray::number(status) +
                          " Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            socket->disconnectFromHost();
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n");
        socket->write(stallAfter >= 0 ? body.left(stallAfter) : body);
        if (stallAfter < 0)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
};
