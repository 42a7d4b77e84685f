#pragma once

#include <QHash>
#include <QString>

namespace zuvelo::devstack {

// The gateway's settings, read from the process environment (scripts/devstack exports
// devstack/settings.env, with its own overrides for private stacks).
struct GatewayConfig {
    QString host = QStringLiteral("127.0.0.1");
    quint16 gatewayPort = 54321;
    quint16 iptvPort = 54322;
    quint16 pgPort = 54320;
    QString pgUser = QStringLiteral("zuvelo");
    QString pgPassword;
    QString pgDatabase = QStringLiteral("zuvelo");
    QByteArray jwtSecret;
    qint64 jwtExpirySeconds = 3600;
    qint64 refreshReuseSeconds = 10;
    qint64 otpExpirySeconds = 3600;
    qint64 otpSendIntervalSeconds = 60;  // one code e-mail per address in this time
    QString devstackDir;                 // .devstack of the repository, or a private folder of a test run
    QHash<QString, QString> environment;

    static GatewayConfig fromEnvironment();
    // Empty when complete; otherwise what is missing.
    QString missing() const;
};

}  // namespace zuvelo::devstack
