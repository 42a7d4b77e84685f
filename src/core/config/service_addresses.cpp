/*
 * Resolves service addresses in three layers: build settings, then the shared backend override,
 * then each address's own variable, with the later layer winning. withOverrides() returns a
 * changed copy, and setCurrent() is what makes such a copy process-wide.
 */
#include "core/config/service_addresses.h"

#include "core/config/build_settings.h"

#include <QUrl>

namespace zuvelo {
namespace {

QStringList probesFrom(const QString& list)
{
    QStringList probes;
    for (const QString& address : list.split(u',', Qt::SkipEmptyParts))
        probes << address.trimmed();
    return probes;
}

ServiceAddresses& processAddresses()
{
    // Built from the build settings on first use; later calls share this object, so references
    // from current() see what setCurrent() assigns.
    static ServiceAddresses addresses = ServiceAddresses::fromBuildSettings();
    return addresses;
}

}  // namespace

ServiceAddresses ServiceAddresses::fromBuildSettings()
{
    return {QString::fromUtf8(settings::kIpEchoUrl), QString::fromUtf8(settings::kIpGeoUrl),
            QString::fromUtf8(settings::kTmdbImageBase),
            probesFrom(QString::fromUtf8(settings::kConnectivityProbes)),
            QString::fromUtf8(settings::kTelegramHost)};
}

ServiceAddresses ServiceAddresses::withOverrides(const Environment& environment) const
{
    ServiceAddresses out = *this;
    QString backend = environment("ZUVELO_BACKEND_URL");
    // Strips all trailing slashes, so "x//" becomes "x" and the paths added below start with a
    // single slash.
    while (backend.endsWith(u'/'))
        backend.chop(1);
    if (!backend.isEmpty()) {
        out.ipEchoUrl = backend + QStringLiteral("/ip/echo");
        out.ipGeoUrl = backend + QStringLiteral("/ip/geo");
        out.tmdbImageBase = backend + QStringLiteral("/tmdb");
        out.connectivityProbes = {backend + u'/', backend + QStringLiteral("/health")};
    }
    if (const QString url = environment("ZUVELO_IP_ECHO_URL"); !url.isEmpty())
        out.ipEchoUrl = url;
    if (const QString url = environment("ZUVELO_IP_GEO_URL"); !url.isEmpty())
        out.ipGeoUrl = url;
    if (const QString url = environment("ZUVELO_TMDB_IMAGE_BASE"); !url.isEmpty())
        out.tmdbImageBase = url;
    // A value holding only commas yields no probes and leaves the earlier list in place.
    if (const QStringList probes = probesFrom(environment("ZUVELO_CONNECTIVITY_PROBES")); !probes.isEmpty())
        out.connectivityProbes = probes;
    if (const QString host = environment("ZUVELO_TELEGRAM_HOST"); !host.isEmpty())
        out.telegramHost = host;
    return out;
}

bool ServiceAddresses::isTelegramLink(const QString& url) const
{
    const QUrl link(url, QUrl::StrictMode);
    // The whole host has to match, so a subdomain is refused, as is a link with a user name before
    // the host. An empty telegramHost accepts no link.
    return link.isValid() && link.scheme() == QLatin1StringView("https") && !telegramHost.isEmpty() &&
           link.host().compare(telegramHost, Qt::CaseInsensitive) == 0 && link.userInfo().isEmpty();
}

const ServiceAddresses& ServiceAddresses::current()
{
    return processAddresses();
}

void ServiceAddresses::setCurrent(ServiceAddresses addresses)
{
    processAddresses() = std::move(addresses);
}

}  // namespace zuvelo
