#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QHttpServer;

namespace zuvelo::devstack {

// What an account of the provider stand-in serves; each scenario is one way real panels behave.
enum class IptvScenario {
    Small,    // a tidy catalogue of a few hundred items
    Large,    // 200k items, streamed
    M3uOnly,  // playlists and streams, but no player_api.php (a 404, as panels without the API)
    Slow,     // the small catalogue, every body trickling out
    Broken,   // garbage JSON, truncated bodies, an HTML error page with status 200
    // The small catalogue, but the first get_vod_streams of the account is cut mid-body (the
    // connection drops); later requests are served whole, so a client can resume.
    Interrupted,
};

struct IptvAccount {
    QString user;
    QString password;
    IptvScenario scenario = IptvScenario::Small;
};

// The accounts named in the development stack's settings (devstack/settings.env): XTREAM_USER /
// XTREAM_PASSWORD (small), XTREAM_LARGE_*, XTREAM_M3U_*, XTREAM_SLOW_*, XTREAM_BROKEN_* and
// XTREAM_INTERRUPTED_*. Pairs that are missing or empty are left out.
QList<IptvAccount> iptvAccountsFromSettings(const QHash<QString, QString>& settings);

struct IptvProviderOptions {
    QString mediaDir;       // the clips made by ffmpeg at setup (one per kind)
    QString publicBaseUrl;  // scheme://host:port the provider is reached at, for URLs in replies
    // Empty: taken from the process environment with iptvAccountsFromSettings.
    QList<IptvAccount> accounts;
    QString imageBaseUrl;  // logos and posters in the catalogue; empty: the build's TMDB image base
    quint64 seed = 42;
    qint64 smallItems = 600;
    qint64 largeItems = 200'000;
    // The slow scenario: this many bytes per tick.
    int trickleBytes = 2048;
    int trickleIntervalMs = 50;
    // Seconds of a live channel that go out per second of wall time; tests raise it to see a
    // channel outlast its clip quickly.
    double liveSpeed = 1.0;
};

// The IPTV provider: M3U playlists (/get.php, and plain files /playlists/<scenario>.m3u), the
// Xtream Codes player_api.php, and the stream paths /live/, /movie/, /series/ with credentials
// checked. Live channels never end: <id>.ts is the clip looped in real time, <id>.m3u8 a live HLS
// playlist whose window of segments (<id>/<sequence>.ts) moves on with the wall clock; films and
// episodes are the clip once. It is served on a port of its own, since panels live at the root of their
// address.
void registerIptvProvider(QHttpServer& server, const IptvProviderOptions& options);

// The same provider's routes for several servers (the threads of a worker pool), which share its
// state: the clips it read and the accounts whose first list it already cut.
using IptvRoutes = std::function<void(QHttpServer& server)>;
IptvRoutes iptvProviderRoutes(const IptvProviderOptions& options);

struct MediaServicesOptions {
    QString publicIp = QStringLiteral("203.0.113.10");  // what the IP echo answers
    QString countryCode = QStringLiteral("GB");         // what the IP geolocation answers
};

// The TMDB image paths (/tmdb/t/p/<size>/<file>) and the IP echo (/ip/echo) and geolocation
// (/ip/geo...) services, on the gateway's main port.
void registerMediaServices(QHttpServer& server, const MediaServicesOptions& options);

}  // namespace zuvelo::devstack
