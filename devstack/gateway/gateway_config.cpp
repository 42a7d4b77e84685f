/*
 * Builds the gateway's settings from environment variables laid over the defaults in the struct,
 * then reports which required ones are absent or too short. fromEnvironment() itself rejects
 * nothing, so missing() has to be asked before the settings are relied on.
 */
#include "gateway_config.h"

#include <QProcessEnvironment>

namespace zuvelo::devstack {

GatewayConfig GatewayConfig::fromEnvironment()
{
    const auto env = QProcessEnvironment::systemEnvironment();
    GatewayConfig config;
    // The whole environment is copied, so this map also holds the password and the signing secret.
    for (const auto& key : env.keys())
        config.environment.insert(key, env.value(key));
    // An unset, empty or non-numeric value such as "12x" gives the fallback. Each call passes the
    // field's present value, so the defaults are written only in the struct.
    const auto number = [&](const char* name, qint64 fallback) {
        bool ok = false;
        const qint64 value = env.value(QLatin1String(name)).toLongLong(&ok);
        return ok ? value : fallback;
    };
    config.gatewayPort = quint16(number("GATEWAY_PORT", config.gatewayPort));
    config.iptvPort = quint16(number("IPTV_PORT", config.iptvPort));
    config.pgPort = quint16(number("PG_PORT", config.pgPort));
    config.pgUser = env.value(QStringLiteral("PG_USER"), config.pgUser);
    // No default here: an unset variable leaves the password empty, which missing() reports.
    config.pgPassword = env.value(QStringLiteral("PG_PASSWORD"));
    config.pgDatabase = env.value(QStringLiteral("PG_DATABASE"), config.pgDatabase);
    config.jwtSecret = env.value(QStringLiteral("JWT_SECRET")).toUtf8();
    config.jwtExpirySeconds = number("JWT_EXPIRY", config.jwtExpirySeconds);
    config.refreshReuseSeconds = number("REFRESH_REUSE_INTERVAL", config.refreshReuseSeconds);
    config.otpExpirySeconds = number("OTP_EXPIRY", config.otpExpirySeconds);
    config.otpSendIntervalSeconds = number("OTP_SEND_INTERVAL", config.otpSendIntervalSeconds);
    config.codeAttempts = int(number("OTP_ATTEMPTS", config.codeAttempts));
    config.codeAttemptWindowSeconds = number("OTP_ATTEMPT_WINDOW", config.codeAttemptWindowSeconds);
    config.passwordAttempts = int(number("PASSWORD_ATTEMPTS", config.passwordAttempts));
    config.passwordAttemptWindowSeconds =
        number("PASSWORD_ATTEMPT_WINDOW", config.passwordAttemptWindowSeconds);
    config.pairingCodesPerMinute = int(number("TV_PAIR_CODES_PER_MINUTE", config.pairingCodesPerMinute));
    config.workers = int(number("GATEWAY_WORKERS", config.workers));
    config.requestHeadTimeoutMs = number("HTTP_HEAD_TIMEOUT_MS", config.requestHeadTimeoutMs);
    config.connectionIdleTimeoutMs = number("HTTP_IDLE_TIMEOUT_MS", config.connectionIdleTimeoutMs);
    config.devstackDir = env.value(QStringLiteral("DEVSTACK_DIR"));
    return config;
}

QString GatewayConfig::missing() const
{
    QStringList names;
    if (pgPassword.isEmpty())
        names << QStringLiteral("PG_PASSWORD");
    // The size is counted in UTF-8 bytes: 31 are reported, 32 pass.
    if (jwtSecret.size() < 32)
        names << QStringLiteral("JWT_SECRET (at least 32 characters)");
    // Joining an empty list gives an empty string, which is the sign of complete settings.
    return names.join(QStringLiteral(", "));
}

}  // namespace zuvelo::devstack
