/*
 * Sends the pairing requests to the REST API and turns the replies into codes, states or
 * exceptions. generate obtains a code, pairingLink wraps it for display, status is asked with that
 * same code, and confirm sends the session from the signed-in side. generate and confirm raise
 * PairingException on failure, while status turns failures into a waiting answer, so a poll can
 * simply go on. The requests are coroutines that use m_api and m_timeouts, so the object must
 * outlive a task that is still running.
 */
#include "data/services/pairing/tv_pairing_api.h"

#include "core/logging/log.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QUrl>
#include <cmath>

namespace zuvelo {
namespace {

QString timedOutMessage()
{
    return TVPairingApi::tr("Request timed out - please check your internet connection");
}

// Recognises a time-out by the start of the failure's text alone, so a change of that wording in
// the REST client would let the raw message through to the user.
bool timedOut(const Failure& failure)
{
    return failure.message().startsWith(QLatin1StringView("Request timeout"));
}

}  // namespace

TVPairingApi::TVPairingApi(QNetworkAccessManager& network, QString baseUrl, Timeouts timeouts)
    // No access token: the requests carry no authorization header.
    : m_api(network, {}, std::move(baseUrl)),
      m_timeouts(timeouts)
{}

TVPairingApi::TVPairingApi(QNetworkAccessManager& network, QString baseUrl)
    : TVPairingApi(network, std::move(baseUrl), Timeouts{})
{}

QString TVPairingApi::apiHost() const
{
    return QUrl(m_api.baseUrl()).host();
}

QString TVPairingApi::pairingLink(const QString& apiHost, const QString& code)
{
    return QStringLiteral("https://%1/tv-pair?code=%2")
        .arg(apiHost, QString::fromLatin1(QUrl::toPercentEncoding(code)));
}

QString TVPairingApi::statusPath(const QString& code)
{
    return QStringLiteral("/tv-pair/status/") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

bool TVPairingApi::carriesTokensSafely(const QString& baseUrl)
{
    const QUrl url(baseUrl);
    if (url.scheme() == QLatin1StringView("https"))
        return true;
    if (url.scheme() != QLatin1StringView("http"))
        return false;
    if (url.host() == QLatin1StringView("localhost"))
        return true;
    // QHostAddress parses only literal addresses and is null for names, which is why localhost is
    // matched by name above.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QCoro::Task<PairingCode> TVPairingApi::generate() const
{
    const Result<RestReply> reply =
        co_await m_api.post(QStringLiteral("/tv-pair/generate"), std::nullopt, m_timeouts.generate);
    if (!reply)
        throw PairingException(timedOut(reply.error()) ? timedOutMessage() : reply.error().message());
    if (reply->status != 200)
        throw PairingException(QStringLiteral("Failed to generate pairing code from backend"));
    if (!reply->json)
        throw PairingException(QStringLiteral("The pairing reply could not be read"));
    const QJsonValue code = reply->json->value(QLatin1StringView("code"));
    if (code.isUndefined() || code.isNull())
        throw PairingException(QStringLiteral("No pairing code received from backend"));
    if (!code.isString())
        throw PairingException(QStringLiteral("The pairing code is not text"));
    PairingCode issued{code.toString(), 600};
    const QJsonValue expiresIn = reply->json->value(QLatin1StringView("expires_in"));
    if (!expiresIn.isUndefined() && !expiresIn.isNull()) {
        // A value that is not a number becomes 0.5 and fails the whole-number test too; 3.5 fails,
        // 300.0 passes. The 1e9 bound keeps accepted values inside the range of int.
        const double seconds = expiresIn.toDouble(0.5);
        if (!expiresIn.isDouble() || seconds != double(qint64(seconds)) || std::abs(seconds) > 1e9)
            throw PairingException(QStringLiteral("The pairing lifetime is not a whole number"));
        issued.expiresIn = int(seconds);
    }
    qCDebug(lcAuth) << "📺 Pairing code issued, valid for" << issued.expiresIn << "s";
    co_return issued;
}

QCoro::Task<PairingStatus> TVPairingApi::status(QString code) const
{
    // The last argument is the path with the code left out, because the code must not be logged.
    const Result<RestReply> reply =
        co_await m_api.get(statusPath(code), m_timeouts.status, QStringLiteral("/tv-pair/status/…"));
    PairingStatus answer;
    if (!reply || reply->status != 200 || !reply->json)
        co_return answer;
    if (reply->json->value(QLatin1StringView("status")).toString() != QLatin1StringView("confirmed"))
        co_return answer;
    // Confirmation counts even without a usable token: refreshToken then stays empty, and the
    // caller has to check it apart from confirmed.
    answer.confirmed = true;
    const QJsonValue token = reply->json->value(QLatin1StringView("refresh_token"));
    if (token.isString() && !token.toString().isEmpty())
        answer.refreshToken = token.toString();
    co_return answer;
}

QCoro::Task<bool> TVPairingApi::confirm(QString code, QString accessToken, QString refreshToken) const
{
    // Checked before the body is built and sent, so no token leaves over plain http to another
    // machine.
    if (!carriesTokensSafely(m_api.baseUrl()))
        throw PairingException(QStringLiteral("The pairing service is not reached over a secure connection"));
    const QJsonObject body{{QStringLiteral("code"), code},
                           {QStringLiteral("access_token"), accessToken},
                           {QStringLiteral("refresh_token"), refreshToken}};
    const Result<RestReply> reply =
        co_await m_api.post(QStringLiteral("/tv-pair/confirm"), body, m_timeouts.confirm);
    if (!reply)
        throw PairingException(timedOut(reply.error()) ? timedOutMessage() : reply.error().message());
    // A 200 is enough and its body is not read; only for other statuses is the error text looked
    // up.
    if (reply->status == 200)
        co_return true;
    if (!reply->json)
        throw PairingException(QStringLiteral("The pairing reply could not be read"));
    const QJsonValue error = reply->json->value(QLatin1StringView("error"));
    throw PairingException(QStringLiteral("Backend error: ") +
                           (error.isString() ? error.toString() : QStringLiteral("Unknown error")));
}

}  // namespace zuvelo
