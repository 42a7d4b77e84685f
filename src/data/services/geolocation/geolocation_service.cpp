/*
 * Finds a country code for the user and remembers a looked-up one, so that later calls can answer
 * without the network. getUserCountryCode reads two preference keys in order of rank and turns to
 * lookUp when both are missing or empty; lookUp makes one HTTP request and takes the code from the
 * JSON answer. Both report an unknown country as nullopt. The service must live until a pending
 * call ends, because the coroutine uses the preferences again after the wait.
 */
#include "data/services/geolocation/geolocation_service.h"

#include "core/config/service_addresses.h"
#include "core/logging/log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace zuvelo {
namespace {
const QString kOverride = QStringLiteral("manual_country_override");
const QString kDetected = QStringLiteral("user_country_code");
}  // namespace

QString GeolocationService::defaultBaseUrl()
{
    return ServiceAddresses::current().ipGeoUrl;
}

GeolocationService::GeolocationService(QNetworkAccessManager& network, Preferences preferences,
                                       QString geoBaseUrl, std::chrono::milliseconds timeout)
    : m_network(network),
      m_preferences(std::move(preferences)),
      m_baseUrl(std::move(geoBaseUrl)),
      m_timeout(timeout)
{}

QCoro::Task<std::optional<QString>> GeolocationService::getUserCountryCode()
{
    try {
        PreferencesStore prefs = m_preferences();
        if (const auto chosen = prefs.get<QString>(kOverride); chosen && !chosen->isEmpty()) {
            qCDebug(lcNetwork).noquote() << "🌍 Using manual country override:" << *chosen;
            std::optional<QString> answer = *chosen;
            co_return answer;
        }
        // Filled by an earlier lookup below. Nothing here lets it expire, so the stored code is
        // returned until the key is emptied or an override is set.
        if (const auto cached = prefs.get<QString>(kDetected); cached && !cached->isEmpty()) {
            qCDebug(lcNetwork).noquote() << "🌍 Using cached country:" << *cached;
            std::optional<QString> answer = *cached;
            co_return answer;
        }
        const std::optional<QString> detected = co_await lookUp();
        if (!detected)
            co_return std::nullopt;
        // Goes under the detected key, so an override set later still wins. A failed lookup
        // returned above and stored nothing, so the next call asks again.
        m_preferences().set(kDetected, *detected);
        qCDebug(lcNetwork).noquote() << "🌍 Detected country:" << *detected;
        std::optional<QString> answer = detected;
        co_return answer;
    } catch (const std::exception& e) {
        qCWarning(lcNetwork).noquote() << "❌ Error getting country code:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> GeolocationService::lookUp()
{
    QString base = m_baseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    QNetworkRequest request(QUrl(base + QStringLiteral("/json/")));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Zuvelo-IPTV"));
    request.setTransferTimeout(int(m_timeout.count()));
    std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came at all. A reply such as 404 also sets an error but
    // has a status, and goes on to the check below, which logs the start of its body.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        qCWarning(lcNetwork).noquote()
            << "❌ Failed to fetch country from API:" << reply->errorString() << reply->error();
        co_return std::nullopt;
    }
    const QByteArray body = reply->readAll();
    if (status != 200) {
        qCWarning(lcNetwork).noquote()
            << "❌ Geolocation API error:" << status << QString::fromUtf8(body.left(200));
        co_return std::nullopt;
    }
    // A body that is not a JSON object parses to an empty object, so the code is then undefined
    // and the result is nullopt.
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    const QJsonValue code = json.value(QStringLiteral("country_code"));
    if (!code.isString() || code.toString().isEmpty())
        co_return std::nullopt;
    qCDebug(lcNetwork).noquote() << "🌍 Geolocation:" << json.value(QStringLiteral("country_name")).toString()
                                 << json.value(QStringLiteral("city")).toString();
    std::optional<QString> answer = code.toString();
    co_return answer;
}

}  // namespace zuvelo
