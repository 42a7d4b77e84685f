// zuvelo-devstack: the local stand-in of the hosted backend (authentication, tables, remote
// procedures) and of the service REST API (/api), with the IPTV provider and the media stand-ins
// when they are built in.
// scripts/devstack starts it with the stack's settings in the environment.

#include "api_routes.h"
#include "auth_routes.h"
#include "database.h"
#include "fault_book.h"
#include "gateway_config.h"
#include "http_reply.h"
#include "jwt.h"
#include "pairing_routes.h"
#include "request_limits.h"
#include "rest_routes.h"
#include "schema_catalogue.h"
#include "worker_pool.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QLoggingCategory>

#include <csignal>
#include <cstdio>
#include <memory>

#ifdef ZUVELO_DEVSTACK_WITH_IPTV
#include "iptv/iptv_routes.h"
#endif

using namespace zuvelo::devstack;

namespace {

Q_LOGGING_CATEGORY(lcGateway, "devstack.gateway")

void quitOnSignal(int)
{
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuvelo-devstack"));
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{category}: %{message}"));
    std::signal(SIGTERM, quitOnSignal);
    std::signal(SIGINT, quitOnSignal);

    const GatewayConfig config = GatewayConfig::fromEnvironment();
    if (const QString missing = config.missing(); !missing.isEmpty()) {
        std::fprintf(stderr, "zuvelo-devstack: missing settings: %s\n", qPrintable(missing));
        return 2;
    }

    Database db(config);
    QString error;
    if (!db.open(&error)) {
        std::fprintf(stderr, "zuvelo-devstack: cannot reach PostgreSQL: %s\n", qPrintable(error));
        return 1;
    }
    SchemaCatalogue catalogue;
    if (!catalogue.load(db, &error)) {
        std::fprintf(stderr, "zuvelo-devstack: cannot read the schema: %s\n", qPrintable(error));
        return 1;
    }
    const Jwt jwt(config.jwtSecret);
    FaultBook faults;

    RequestLimits limits;
    limits.headTimeout = std::chrono::milliseconds(config.requestHeadTimeoutMs);
    limits.idleTimeout = std::chrono::milliseconds(config.connectionIdleTimeoutMs);

#ifdef ZUVELO_DEVSTACK_WITH_IPTV
    MediaServicesOptions mediaOptions;
    mediaOptions.publicIp =
        config.environment.value(QStringLiteral("PUBLIC_IP"), QStringLiteral("203.0.113.7"));
    mediaOptions.countryCode = config.environment.value(QStringLiteral("COUNTRY_CODE"), QStringLiteral("DE"));
#endif
    // Every worker serves the same routes over a database connection of its own; the schema, the
    // key and the test faults are shared.
    const auto setup = [&](QHttpServer& server) -> std::shared_ptr<void> {
        auto workerDb = std::make_shared<Database>(config);
        server.route("/health", [] { return jsonReply(200, QJsonObject{{"status", "ok"}}); });
        server.route("/", [] { return jsonReply(200, QJsonObject{{"name", "zuvelo-devstack"}}); });
        // One line per request: method, path and status; never the query, headers or body.
        server.afterRequest([](QHttpServerResponse&& response, const QHttpServerRequest& request) {
            // A pairing code or a reset key in a path is a credential.
            QString path = request.url().path();
            for (const char* secret :
                 {"/api/tv-pair/status/", "/api/auth/reset-password/", "/api/telegram/link/"}) {
                if (path.startsWith(QLatin1String(secret)))
                    path = QLatin1String(secret) + QStringLiteral("…");
            }
            qCDebug(lcGateway).noquote() << QVariant::fromValue(request.method()).toString().toUpper() << path
                                         << int(response.statusCode());
            return std::move(response);
        });
        registerAuthRoutes(server, *workerDb, jwt, config, faults);
        registerRestRoutes(server, *workerDb, catalogue, jwt, faults);
        registerApiRoutes(server, *workerDb, jwt, config, faults);
        registerPairingRoutes(server, *workerDb, jwt, config, faults);
#ifdef ZUVELO_DEVSTACK_WITH_IPTV
        registerMediaServices(server, mediaOptions);
#endif
        return workerDb;
    };
    // Ends its workers before what they use (declared above) goes.
    const auto gateway = std::make_unique<WorkerPool>(config.workers, limits, setup);
    if (!gateway->listen(QHostAddress(config.host), config.gatewayPort)) {
        std::fprintf(stderr, "zuvelo-devstack: port %u is taken\n", unsigned(config.gatewayPort));
        return 1;
    }

#ifdef ZUVELO_DEVSTACK_WITH_IPTV
    IptvProviderOptions iptvOptions;
    iptvOptions.mediaDir = QDir(config.devstackDir).filePath(QStringLiteral("media"));
    iptvOptions.publicBaseUrl = QStringLiteral("http://%1:%2").arg(config.host).arg(config.iptvPort);
    // Logos and posters point at this stack's image stand-in, also when it runs on other ports.
    iptvOptions.imageBaseUrl = QStringLiteral("http://%1:%2/tmdb").arg(config.host).arg(config.gatewayPort);
    // Served by workers as the gateway is, its requests weighed the same way before they are
    // buffered: a list written whole (a resumed download of the large playlist) holds up its own
    // worker only, never the films, channels and calls that others serve meanwhile.
    const auto iptv = std::make_unique<WorkerPool>(
        config.workers, limits,
        [routes = iptvProviderRoutes(iptvOptions)](QHttpServer& server) -> std::shared_ptr<void> {
            routes(server);
            return nullptr;
        });
    if (!iptv->listen(QHostAddress(config.host), config.iptvPort)) {
        std::fprintf(stderr, "zuvelo-devstack: port %u is taken\n", unsigned(config.iptvPort));
        return 1;
    }
#endif
    qCInfo(lcGateway, "✅ listening on %s:%u", qPrintable(config.host), unsigned(config.gatewayPort));
    return app.exec();
}
