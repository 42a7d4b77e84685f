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
    // Wrong answers an address may give in a window before it is refused for the rest of it:
    // one-time codes (all of its codes together), and passwords.
    int codeAttempts = 5;
    qint64 codeAttemptWindowSeconds = 3600;
    int passwordAttempts = 10;
    qint64 passwordAttemptWindowSeconds = 900;
    // Pairing codes one client address may ask for in a minute.
    int pairingCodesPerMinute = 20;
    // Threads that serve the gateway's requests, each with its own database connection.
    int workers = 4;
    // How long a request may take to arrive, and a connection may sit idle (milliseconds).
    qint64 requestHeadTimeoutMs = 10'000;
    qint64 connectionIdleTimeoutMs = 30'000;
    QString devstackDir;  // .devstack of the repository, or a private folder of a test run
    QHash<QString, QString> environment;

    static GatewayConfig fromEnvironment();
    // Empty when complete; otherwise what is missing.
    QString missing() const;
};

}  // namespace zuvelo::devstack
