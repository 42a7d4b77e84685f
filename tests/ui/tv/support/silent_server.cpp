#include "silent_server.h"

#include <QTcpSocket>

namespace zuvelo {

SilentServer::SilentServer(QObject* parent) : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost);
    // The connections stay open, owned by the server, until it goes.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    });
}

QUrl SilentServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

}  // namespace zuvelo
