#pragma once

#include <QString>

class QHttpServer;

namespace zuvelo::devstack {

struct IptvProviderOptions {
    QString mediaDir;       // the clips made by ffmpeg at setup (one per kind)
    QString publicBaseUrl;  // scheme://host:port the provider is reached at, for URLs in replies
};

// The IPTV provider: M3U playlists (/get.php and plain files), the Xtream Codes
// player_api.php, and the stream paths /live/, /movie/, /series/ with credentials checked.
// It is served on a port of its own, since panels live at the root of their address.
void registerIptvProvider(QHttpServer& server, const IptvProviderOptions& options);

struct MediaServicesOptions {
    QString publicIp;     // what the IP echo answers
    QString countryCode;  // what the IP geolocation answers
};

// The TMDB image paths (/tmdb/t/p/<size>/<file>) and the IP echo (/ip/echo) and geolocation
// (/ip/geo...) services, on the gateway's main port.
void registerMediaServices(QHttpServer& server, const MediaServicesOptions& options);

}  // namespace zuvelo::devstack
