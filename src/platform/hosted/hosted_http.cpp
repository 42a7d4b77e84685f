/*
 * Sends one HTTP request per send() call and sorts the outcome into a HostedResponse or a
 * transport error. Path and query are joined to the base address, the key and bearer headers are
 * added, and the coroutine waits for Qt's reply. A reply with an HTTP status goes back even at 400
 * or above, so judging it is the caller's task.
 */
#include "platform/hosted/hosted_http.h"

#include "core/config/build_settings.h"
#include "core/logging/log.h"
#include "platform/hosted/hosted_error.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace zuvelo {

HostedHttp::HostedHttp(QNetworkAccessManager* network, QUrl baseUrl, QString anonKey,
                       std::chrono::milliseconds timeout)
    : m_network(network),
      m_baseUrl(std::move(baseUrl)),
      m_anonKey(std::move(anonKey)),
      m_timeout(timeout)
{}

QString HostedHttp::encodeQuery(const QList<QPair<QString, QString>>& items)
{
    // Filter syntax characters stay readable; everything that could end or split a value
    // (& = + # % and spaces) is encoded.
    static const QByteArray keep = "(),.*:!-_~";
    QStringList parts;
    for (const auto& [name, value] : items) {
        // For example "in.(1,2)" stays as it is, while "eq.a&b" becomes "eq.a%26b".
        parts << QString::fromLatin1(QUrl::toPercentEncoding(name, keep) + '=' +
                                     QUrl::toPercentEncoding(value, keep));
    }
    return parts.join(u'&');
}

QCoro::Task<HostedResponse> HostedHttp::send(HostedRequest request)
{
    // The QPointer turns null when the manager is destroyed, so a late call fails here with an
    // error.
    if (!m_network)
        throw HostedError(HostedError::Kind::Network, QStringLiteral("The network is not available"));
    QUrl url = m_baseUrl;
    url.setPath(m_baseUrl.path() + request.path);
    if (!request.query.isEmpty())
        url.setQuery(encodeQuery(request.query), QUrl::StrictMode);

    QNetworkRequest http(url);
    const auto timeout = request.timeout.value_or(m_timeout);
    // Qt's transfer time-out counts time without traffic, so a slow but moving reply can outlast
    // it. The wait below limits the whole exchange to 5 seconds more: 35 s for a 30 s time-out.
    http.setTransferTimeout(static_cast<int>(timeout.count()));
    http.setRawHeader("apikey", m_anonKey.toUtf8());
    http.setRawHeader("Authorization",
                      "Bearer " + (request.bearer.isEmpty() ? m_anonKey : request.bearer).toUtf8());
    http.setRawHeader("X-Client-Info", QByteArray("zuvelo/") + settings::kAppVersion);
    if (request.method != "GET" && request.method != "HEAD")
        http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto& [name, value] : request.headers)
        http.setRawHeader(name, value);

    // One step line per call: method and path, never the query, headers or body.
    const QString what = QString::fromLatin1(request.method) + u' ' + request.path;
    qCDebug(lcNetwork).noquote() << "🌐" << what;

    // The deleter uses deleteLater() because the coroutine may resume inside one of the reply's
    // own signals, where Qt forbids deleting it directly.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        request.body.isEmpty() && (request.method == "GET" || request.method == "DELETE")
            ? m_network->sendCustomRequest(http, request.method)
            : m_network->sendCustomRequest(http, request.method, request.body),
        [](QNetworkReply* r) { r->deleteLater(); });
    co_await qCoro(reply.get()).waitForFinished(timeout + std::chrono::seconds(5));

    // Qt also reports an error for statuses such as 404, so the presence of a status, not error(),
    // tells an answer from a transport failure.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    if (!status.isValid() || !reply->isFinished()) {
        // Worked out before abort(), which finishes the reply. Qt ends a transfer time-out with
        // OperationCanceledError, so that code counts as one.
        const bool timedOut = !reply->isFinished() || error == QNetworkReply::OperationCanceledError ||
                              error == QNetworkReply::TimeoutError;
        if (!reply->isFinished())
            reply->abort();
        if (timedOut) {
            qCWarning(lcNetwork).noquote() << "⏱️" << what << "timed out";
            throw HostedError(
                HostedError::Kind::Timeout,
                QStringLiteral("Request timeout after %1 ms (%2)").arg(timeout.count()).arg(what));
        }
        qCWarning(lcNetwork).noquote() << "❌" << what << reply->errorString();
        throw HostedError(HostedError::Kind::Network, reply->errorString());
    }
    HostedResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    // Lower-case names let callers look up "content-range" however the server spelled it; for a
    // repeated name the last value stays.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.insert(name.toLower(), value);
    qCDebug(lcNetwork).noquote() << (response.status < 400 ? "✅" : "⚠️") << what << response.status;
    co_return response;
}

}  // namespace zuvelo
