#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

// "http://127.0.0.1:<port>" with a loopback port on which nothing listens, so a connection is
// refused at once.
inline QString refusedBase()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}
