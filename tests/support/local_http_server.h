#pragma once

#include "support/refused_base.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QString>

// A QHttpServer on a free loopback port, for routes a test serves itself.
struct LocalHttpServer {
    QHttpServer server;
    quint16 port = server.listen(QHostAddress::LocalHost, 0);

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    QString url(const QString& path) const { return base() + path; }
};
