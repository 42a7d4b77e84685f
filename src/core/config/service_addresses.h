#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zuvelo {

// The addresses of the services around the hosted backend: the build's settings, which a
// development build may point at another stack at start.
struct ServiceAddresses {
    QString ipEchoUrl;
    QString ipGeoUrl;
    QString tmdbImageBase;
    QStringList connectivityProbes;  // asked in order
    QString telegramHost;            // the only host whose links the app opens, over https

    // A link the service handed out that may be opened: https on the Telegram host.
    bool isTelegramLink(const QString& url) const;

    static ServiceAddresses fromBuildSettings();

    // An environment variable's value; empty when unset.
    using Environment = std::function<QString(const char* name)>;
    // ZUVELO_IP_ECHO_URL, ZUVELO_IP_GEO_URL, ZUVELO_TMDB_IMAGE_BASE, ZUVELO_TELEGRAM_HOST and
    // ZUVELO_CONNECTIVITY_PROBES
    // (comma-separated) replace their address; an address without its own variable follows
    // ZUVELO_BACKEND_URL, whose gateway serves all of them, when that one is set.
    ServiceAddresses withOverrides(const Environment& environment) const;

    // The process-wide addresses: the build's until the root sets them, once, before any service
    // starts.
    static const ServiceAddresses& current();
    static void setCurrent(ServiceAddresses addresses);
};

}  // namespace zuvelo
