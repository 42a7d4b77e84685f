/*
 * Joins transport and authentication into one client and gives table and procedure calls a shared
 * way out. rpc() builds a POST and passes it to sendRest(), which takes a bearer from HostedAuth,
 * sends through HostedHttp and turns a status of 400 or above into a HostedError. HostedAuth works
 * on the same HostedHttp object, so the constructor creates the transport first.
 */
#include "platform/hosted/hosted_backend_client.h"

#include "core/config/build_settings.h"
#include "core/logging/log.h"
#include "platform/hosted/hosted_error.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>

namespace zuvelo {

namespace {

// Turns an error reply into a HostedError of kind Database. A JSON object supplies message, code,
// details and hint; another body becomes the message itself, cut to 500 bytes, and an empty one
// with status 502 reads "HTTP 502".
[[noreturn]] void throwDatabaseError(const HostedResponse& response)
{
    const QJsonDocument json = response.json();
    if (!json.isObject()) {
        const QString text = QString::fromUtf8(response.body.left(500)).trimmed();
        throw HostedError(HostedError::Kind::Database,
                          text.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : text,
                          response.status);
    }
    const QJsonObject body = json.object();
    // A field that is missing or not a string, such as a null hint, reads as empty.
    const auto text = [&](const char* key) {
        const QJsonValue value = body.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    QString message = text("message");
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(response.status);
    throw HostedError(HostedError::Kind::Database, message, response.status, text("code"), text("details"),
                      text("hint"));
}

}  // namespace

HostedClientOptions HostedClientOptions::fromBuildSettings()
{
    HostedClientOptions options;
    options.url = QUrl(QString::fromUtf8(settings::kBackendUrl));
    options.anonKey = QString::fromUtf8(settings::kBackendAnonKey);
    return options;
}

HostedBackendClient::HostedBackendClient(HostedClientOptions options, SecretStore& secrets,
                                         const Clock& clock, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_network(network ? network : new QNetworkAccessManager(this))
{
    // Request paths begin with a slash, so one at the end of the base is dropped: "/api/" plus
    // "/rest/v1/users" would otherwise hold a double slash.
    QUrl base = m_options.url;
    if (base.path().endsWith(u'/'))
        base.setPath(base.path().chopped(1));
    m_http = std::make_unique<HostedHttp>(m_network, base, m_options.anonKey, m_options.timeout);
    m_auth = new HostedAuth(*m_http, secrets, clock, m_options.sessionKey,
                            HostedAuth::RefreshPolicy{m_options.refreshMargin, m_options.refreshAttempts,
                                                      m_options.refreshAttemptTimeout},
                            this);
}

HostedBackendClient::~HostedBackendClient() = default;

QCoro::Task<HostedResponse> HostedBackendClient::sendRest(HostedRequest request)
{
    HostedRequest outgoing = request;
    outgoing.bearer = co_await m_auth->bearerToken();
    HostedResponse response = co_await m_http->send(outgoing);
    // A refused user token (run out by the server's clock, or its sign-in ended elsewhere) earns
    // one refresh and retry; a refused refresh ends the session.
    if (response.status == 401 && m_auth->isSignedIn() && outgoing.bearer != m_options.anonKey) {
        const QString renewed = co_await m_auth->renewRefusedToken(outgoing.bearer);
        // Without a new token the 401 stays in response and is thrown below. A second 401 after
        // the retry is thrown too, which keeps this to one retry.
        if (!renewed.isEmpty()) {
            outgoing.bearer = renewed;
            response = co_await m_http->send(outgoing);
        }
    }
    if (response.status >= 400)
        throwDatabaseError(response);
    co_return response;
}

QCoro::Task<QJsonValue> HostedBackendClient::rpc(QString function, QJsonObject params)
{
    HostedRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/rest/v1/rpc/") + function;
    request.body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    const HostedResponse response = co_await sendRest(std::move(request));
    if (response.body.trimmed().isEmpty())
        co_return QJsonValue(QJsonValue::Null);
    // Any JSON value, scalars included: wrap it so one parser reads them all.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + response.body + "]");
    // A bare 42 was parsed as [42] and comes back as 42; text that is not JSON leaves a null
    // document, which is no array.
    if (!wrapped.isArray()) {
        throw HostedError(HostedError::Kind::Database, QStringLiteral("The procedure answered no JSON"),
                          response.status);
    }
    co_return wrapped.array().first();
}

}  // namespace zuvelo
