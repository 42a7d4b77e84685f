/*
 * Sends JSON requests to the REST API and hands back whatever HTTP answer arrives, leaving
 * failures for calls that got none in time. The public methods shape the body and pass through
 * send, which gathers address, token and time-out into one Call. That Call then goes through
 * performRenewingRefusedToken, which runs perform once, or twice when a 401 leads to a different
 * token. From there on nothing reads the client object, so its lifetime does not bind the running
 * call.
 */
#include "platform/rest/rest_api_client.h"

#include "core/config/build_settings.h"
#include "core/logging/log.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace zuvelo {
namespace {

struct ReplyDeleter {
    // The coroutine can resume from inside the reply's own finished signal, where deleting it at
    // once would pull the object out from under its caller.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Everything a call needs, copied before the first suspension, so a client destroyed while a
// call is under way leaves the call intact.
struct Call {
    // Becomes null when the manager is destroyed, which perform checks before it sends.
    QPointer<QNetworkAccessManager> network;
    QUrl url;
    QByteArray method;
    QString path;  // for the log: the base address adds nothing worth a line
    QString token;
    std::optional<QByteArray> body;
    std::chrono::milliseconds timeout;
    RestApiClient::RenewToken renewToken;
};

QCoro::Task<Result<RestReply>> perform(Call call)
{
    // Checked on each attempt, since the manager can disappear while a token renewal is awaited
    // between the two.
    if (!call.network)
        co_return std::unexpected(NetworkFailure(QStringLiteral("No network access")));
    QNetworkRequest request(call.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    if (!call.token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + call.token.toUtf8());

    QElapsedTimer elapsed;
    elapsed.start();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        call.body ? call.network->sendCustomRequest(request, call.method, *call.body)
                  : call.network->sendCustomRequest(request, call.method));
    // One deadline for the whole call (head and body), not an idle limit.
    auto timedOut = std::make_shared<bool>(false);
    QTimer deadline;
    deadline.setSingleShot(true);
    // The reply is the connection's context, so the handler cannot run once the reply is gone and
    // the raw pointer stays valid inside it.
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [timedOut, r = reply.get()] {
        *timedOut = true;
        // Aborting finishes the reply and so resumes the co_await below. The flag has to be set
        // before that, or the time-out would be taken for an ordinary network error.
        r->abort();
    });
    deadline.start(call.timeout);
    co_await reply.get();
    deadline.stop();

    const QString line = QStringLiteral("%1 %2").arg(QString::fromLatin1(call.method), call.path);
    // Tested before the status, because a reply that stalled in its body may already carry a 200
    // from its head.
    if (*timedOut) {
        qCWarning(lcNetwork).noquote()
            << "⚠️ REST" << line << "timed out after" << call.timeout.count() << "ms";
        co_return std::unexpected(
            NetworkFailure(QStringLiteral("Request timeout after %1 ms").arg(call.timeout.count())));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer came, as with a refused connection. A 404 or 500 has one
    // and goes on as a normal reply.
    if (!status.isValid()) {
        qCWarning(lcNetwork).noquote() << "❌ REST" << line << "failed:" << reply->errorString();
        co_return std::unexpected(NetworkFailure(reply->errorString()));
    }

    RestReply out;
    out.status = status.toInt();
    out.body = reply->readAll();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(out.body, &error);
    // An array, an empty body or malformed JSON leaves json unset, while the raw bytes stay in
    // body for the caller.
    if (error.error == QJsonParseError::NoError && document.isObject())
        out.json = document.object();
    qCDebug(lcNetwork).noquote() << "🌐 REST" << line << "→" << out.status << "in" << elapsed.elapsed()
                                 << "ms";
    co_return out;
}

// A refused token earns one renewal and one more try; a second refusal is the answer.
QCoro::Task<Result<RestReply>> performRenewingRefusedToken(Call call)
{
    Result<RestReply> reply = co_await perform(call);
    // Transport failures, other statuses and calls sent without a token go back unchanged, as
    // there is nothing a renewal could improve.
    if (!reply || reply->status != 401 || call.token.isEmpty() || !call.renewToken)
        co_return reply;
    const QString renewed = co_await call.renewToken(call.token);
    // Without a different token a repeat would meet the same refusal, so the first 401 is
    // returned.
    if (renewed.isEmpty() || renewed == call.token)
        co_return reply;
    // perform worked on its own copy, so method and body are still here to be sent again. The
    // second try starts a fresh deadline: with a 10-second time-out the two tries may take 20
    // seconds, plus the renewal.
    call.token = renewed;
    co_return co_await perform(call);
}

QString textOf(const std::optional<QJsonObject>& json, QLatin1String key)
{
    if (!json)
        return {};
    const QJsonValue value = json->value(key);
    // A number or object under the key counts as no text, so callers get an empty string for it.
    return value.isString() ? value.toString() : QString();
}

}  // namespace

bool RestReply::success() const
{
    // Only a JSON true counts; the text "true", the number 1 or a missing key give false. The HTTP
    // status plays no part.
    return json && json->value(QLatin1String("success")).toBool(false);
}

QString RestReply::error() const
{
    return textOf(json, QLatin1String("error"));
}

QString RestReply::message() const
{
    return textOf(json, QLatin1String("message"));
}

// The manager is borrowed, not owned, and either callback may be left empty: no token is then
// sent, or no renewal tried.
RestApiClient::RestApiClient(QNetworkAccessManager& network, AccessToken accessToken, QString baseUrl,
                             RenewToken renewToken)
    : m_network(&network),
      m_accessToken(std::move(accessToken)),
      m_baseUrl(std::move(baseUrl)),
      m_renewToken(std::move(renewToken))
{
    if (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);  // paths bring their own leading "/"
}

QString RestApiClient::defaultBaseUrl()
{
    return QString::fromUtf8(settings::kApiBaseUrl);
}

QCoro::Task<Result<RestReply>> RestApiClient::get(QString path, std::chrono::milliseconds timeout,
                                                  QString logPath) const
{
    return send(QByteArrayLiteral("GET"), std::move(path), std::nullopt, timeout, std::move(logPath));
}

QCoro::Task<Result<RestReply>> RestApiClient::post(QString path, std::optional<QJsonObject> body,
                                                   std::chrono::milliseconds timeout) const
{
    std::optional<QByteArray> bytes;
    // An empty object is still a body and goes out as "{}"; only nullopt sends none.
    if (body)
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    return send(QByteArrayLiteral("POST"), std::move(path), std::move(bytes), timeout);
}

QCoro::Task<Result<RestReply>> RestApiClient::patch(QString path, QJsonObject body,
                                                    std::chrono::milliseconds timeout) const
{
    return send(QByteArrayLiteral("PATCH"), std::move(path),
                QJsonDocument(body).toJson(QJsonDocument::Compact), timeout);
}

QCoro::Task<Result<RestReply>> RestApiClient::postJsonText(QString path, QByteArray json,
                                                           std::chrono::milliseconds timeout) const
{
    return send(QByteArrayLiteral("POST"), std::move(path), std::move(json), timeout);
}

// A plain function, not a coroutine: the token is asked for and the members are copied before it
// returns, while the client surely exists. Unless logPath is given, the log shows the path up to
// its "?", so "/items?user_id=7" appears as "/items".
QCoro::Task<Result<RestReply>> RestApiClient::send(QByteArray method, QString path,
                                                   std::optional<QByteArray> body,
                                                   std::chrono::milliseconds timeout, QString logPath) const
{
    // The path is appended as text: QUrl::resolved would drop the base's "/api".
    Call call{m_network,
              QUrl(m_baseUrl + path, QUrl::TolerantMode),
              std::move(method),
              logPath.isEmpty() ? path.section(u'?', 0, 0) : logPath,
              m_accessToken ? m_accessToken() : QString(),
              std::move(body),
              timeout,
              m_renewToken};
    return performRenewingRefusedToken(std::move(call));
}

}  // namespace zuvelo
