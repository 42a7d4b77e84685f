/*
 * Decides whether the internet is reachable by sending HEAD requests to the endpoints in turn; the
 * platform's network types only affect isConnected. The first run, network changes, the offline
 * timer and requests that contradict the current reading all lead to checkConnectivity(), which
 * updates both flags, sets or stops the timer and then emits the result. The checks are
 * coroutines, so the service can be deleted while one waits; a QPointer taken beforehand tells.
 */
#include "core/services/connectivity_service.h"

#include <QQmlEngine>

#include "core/config/service_addresses.h"
#include "core/logging/log.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace zuvelo {
namespace {

// QNetworkInformation as a NetworkTypesSource. Without a backend (a bare container) it cannot
// report, which the service treats as online.
class PlatformNetworkTypes final : public NetworkTypesSource {
public:
    PlatformNetworkTypes()
    {
        // Without a backend nothing is connected here and currentTypes() throws, so no network
        // change is announced and later checks need another trigger.
        if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
            auto* info = QNetworkInformation::instance();
            connect(info, &QNetworkInformation::reachabilityChanged, this,
                    [this] { emit typesChanged(currentTypes()); });
            connect(info, &QNetworkInformation::transportMediumChanged, this,
                    [this] { emit typesChanged(currentTypes()); });
        }
    }

    QStringList currentTypes() override
    {
        auto* info = QNetworkInformation::instance();
        if (!info)
            throw std::runtime_error("no network information backend");
        using R = QNetworkInformation::Reachability;
        using T = QNetworkInformation::TransportMedium;
        // Asked before the medium, because "none" is the one type checkConnectivity() takes as
        // network down; limited or unknown reachability still reports its medium.
        if (info->reachability() == R::Disconnected)
            return {QStringLiteral("none")};
        switch (info->transportMedium()) {
        case T::Ethernet:
            return {QStringLiteral("ethernet")};
        case T::WiFi:
            return {QStringLiteral("wifi")};
        case T::Cellular:
            return {QStringLiteral("mobile")};
        case T::Bluetooth:
            return {QStringLiteral("bluetooth")};
        default:
            return {QStringLiteral("other")};
        }
    }
};

}  // namespace

ConnectivityService::Options ConnectivityService::defaultOptions()
{
    Options options;
    for (const QString& address : ServiceAddresses::current().connectivityProbes)
        options.endpoints << QUrl(address);
    return options;
}

ConnectivityService* ConnectivityService::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

ConnectivityService& ConnectivityService::instance()
{
    static auto* service =
        new ConnectivityService(std::make_unique<PlatformNetworkTypes>(), defaultOptions());
    return *service;
}

ConnectivityService::ConnectivityService(std::unique_ptr<NetworkTypesSource> source, Options options,
                                         QObject* parent)
    : QObject(parent),
      m_source(std::move(source)),
      m_options(std::move(options)),
      m_network(new QNetworkAccessManager(this)),
      m_offlineRecheck(new QTimer(this))
{
    // Single shot: each failed check arms it again, so the interval runs from the end of the last
    // check.
    m_offlineRecheck->setSingleShot(true);
    connect(m_offlineRecheck, &QTimer::timeout, this, [this] { checkConnectivity(); });
}

ConnectivityService::~ConnectivityService() = default;

QCoro::Task<> ConnectivityService::initialize()
{
    co_await checkConnectivity();
    // Connected only after the first check has ended. Call initialize() once: a second connection
    // would run two checks per change.
    connect(m_source.get(), &NetworkTypesSource::typesChanged, this, [this](const QStringList& types) {
        qCDebug(lcNetwork).noquote() << "📡 Connectivity changed:" << types.join(QStringLiteral(", "));
        checkConnectivity();  // nobody waits for it; its result arrives on connectionResult
    });
    qCDebug(lcNetwork) << "✅ ConnectivityService initialized";
}

QCoro::Task<> ConnectivityService::checkConnectivity()
{
    QPointer<ConnectivityService> self(this);
    bool networkUp = true;
    try {
        const QStringList types = m_source->currentTypes();
        qCDebug(lcNetwork).noquote() << "📡 Connectivity results:" << types.join(QStringLiteral(", "));
        networkUp = !types.contains(QStringLiteral("none"));
    } catch (const std::exception& e) {
        // A platform that cannot report (a desktop without a network-information backend) leaves
        // the answer to the probe; counting it as online would never show a server out of reach.
        qCDebug(lcNetwork).noquote() << "❌ Error checking connectivity:" << e.what();
    }

    // The probe races an overall limit. A probe that loses is not stopped: it keeps the shared
    // state alive and its late result is simply never read. Whichever ends first fires the timer.
    struct Race {
        QTimer timer;
        std::optional<bool> result;
    };
    // With the default limits, two silent endpoints would need 3000 + 3000 ms; the timer fires at
    // 5000 ms, result is still empty and the check counts as not reachable.
    auto race = std::make_shared<Race>();
    race->timer.setSingleShot(true);
    race->timer.start(m_options.probeTimeout);
    // The lambda captures nothing: its arguments are copied into the coroutine frame, whereas
    // captures would die with the temporary lambda while the probe still waits.
    [](ConnectivityService* service, std::shared_ptr<Race> state) -> QCoro::Task<> {
        const bool result = co_await service->_checkInternetAccess();
        // An inactive timer means the limit has passed. Otherwise start(0) fires from the event
        // loop, so the wait below is in place even if the probe ended without suspending, as it
        // does with no endpoints.
        if (state->timer.isActive()) {
            state->result = result;
            state->timer.start(0);
        }
    }(this, race);
    co_await qCoro(&race->timer, &QTimer::timeout);
    race->timer.stop();
    if (!self)
        co_return;

    bool reachable = false;
    if (race->result) {
        reachable = *race->result;
    } else {
        qCDebug(lcNetwork) << "⚠️ Internet access check timed out";
    }
    // Read before the flag is overwritten; reachableAgain() depends on the old value.
    const bool wasOffline = !m_hasInternetAccess;
    m_hasInternetAccess = reachable;
    // An answered probe overrules a platform that says "none". With wifi up and a failed probe,
    // isConnected is true and hasInternetAccess false.
    m_isConnected = reachable || networkUp;
    // Starting a running timer restarts it, so overlapping checks leave one recheck pending; an
    // interval of 0 turns rechecks off.
    if (reachable)
        m_offlineRecheck->stop();
    else if (m_options.offlineRecheck.count() > 0)
        m_offlineRecheck->start(m_options.offlineRecheck);
    // Flags and timer are settled first, so a slot reads the new state. A slot may also delete the
    // service, hence the tests of self that follow.
    emit connectionResult(reachable);
    if (self && wasOffline && reachable)
        emit reachableAgain();
    if (!self)
        co_return;
    if (reachable)
        qCDebug(lcNetwork) << "✅ Internet connection available";
    else
        qCDebug(lcNetwork).noquote() << "❌ No internet connection (network:" << (networkUp ? "true" : "false")
                                     << ")";
}

void ConnectivityService::followRequests(QNetworkAccessManager& network)
{
    connect(&network, &QNetworkAccessManager::finished, this, &ConnectivityService::requestFinished);
}

void ConnectivityService::requestFinished(QNetworkReply* reply)
{
    // An HTTP status, whatever it says, means the server was reached; no status with an error
    // means it was not (refused, unresolved, silent until a time-out).
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const bool unreachable = !answered && reply->error() != QNetworkReply::NoError;
    // A 404 while online returns here; the same 404 while offline starts a check.
    if (!(unreachable && m_hasInternetAccess) && !(answered && !m_hasInternetAccess))
        return;
    checkContradiction(unreachable ? "📡 A request could not reach its server: checking"
                                   : "📡 A request was answered: checking");
}

void ConnectivityService::requestUnanswered()
{
    if (m_hasInternetAccess)
        checkContradiction("📡 A request waits for its server: checking");
}

// The spacing runs from the start of the last such check: with 5000 ms, one begun at 0 and done at
// 1000 blocks a failure at 4000 but not one at 5000. Before the first check the clock is invalid
// and blocks nothing.
void ConnectivityService::checkContradiction(const char* reason)
{
    // The probe decides; a burst of failed requests makes one check, not one each.
    if (m_contradictionCheck ||
        (m_sinceContradictionCheck.isValid() &&
         m_sinceContradictionCheck.elapsed() < m_options.contradictionSpacing.count()))
        return;
    qCDebug(lcNetwork).noquote() << reason;
    m_contradictionCheck = true;
    m_sinceContradictionCheck.start();
    [](QPointer<ConnectivityService> self) -> QCoro::Task<> {
        co_await self->checkConnectivity();
        if (self)
            self->m_contradictionCheck = false;
    }(this);
}

QCoro::Task<bool> ConnectivityService::_checkInternetAccess()
{
    QPointer<ConnectivityService> self(this);
    for (const QUrl& endpoint : m_options.endpoints) {
        QNetworkRequest request(endpoint);
        request.setTransferTimeout(static_cast<int>(m_options.requestTimeout.count()));
        QNetworkReply* reply = m_network->head(request);
        co_await reply;
        reply->deleteLater();
        // Must come before the next round, which reads m_options of a service that may be gone.
        if (!self)
            co_return false;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A 404 or 500 also proves that the server was reached, so the first status in this range
        // ends the loop.
        if (status.isValid() && status.toInt() >= 200 && status.toInt() <= 599) {
            qCDebug(lcNetwork).noquote() << "✅ Internet access verified via" << endpoint.toString();
            co_return true;
        }
        qCDebug(lcNetwork).noquote() << "⚠️ Failed to reach" << endpoint.toString() + QStringLiteral(":")
                                     << reply->errorString();
    }
    qCDebug(lcNetwork) << "❌ All internet access checks failed";
    co_return false;
}

}  // namespace zuvelo
