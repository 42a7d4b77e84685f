/*
 * Reads an authentication reply into a session, writes a session back to JSON, and tells when its
 * access token is about to run out. A reply is read in order: token, user, then expiry, and a
 * missing token or user ends the reading with no session. The expiry is kept as absolute Unix
 * seconds, so the later check needs just the clock. toJson writes keys that fromJson reads, so its
 * output can be read back.
 */
#include "platform/hosted/hosted_session.h"

#include <QJsonDocument>

namespace zuvelo {

namespace {

qint64 unixSeconds(const Clock& clock)
{
    return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

}  // namespace

std::optional<HostedUser> HostedUser::fromJson(const QJsonObject& json)
{
    const QString id = json.value(QLatin1String("id")).toString();
    // A missing or non-string id also reads as empty, so a numeric id is refused.
    if (id.isEmpty())
        return std::nullopt;
    return HostedUser{id, json.value(QLatin1String("email")).toString(),
                      json.value(QLatin1String("user_metadata")).toObject(), json};
}

std::optional<qint64> jwtExpiry(const QString& token)
{
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    // The claims are the middle of the three parts. The abort option turns a stray character into
    // a failure instead of skipping it.
    const auto payload = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload)
        return std::nullopt;
    // Broken JSON gives an empty object here, so the number check below covers it as well.
    const QJsonValue exp = QJsonDocument::fromJson(*payload).object().value(QLatin1String("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    return static_cast<qint64>(exp.toDouble());
}

std::optional<HostedSession> HostedSession::fromJson(const QJsonObject& json, const Clock& clock)
{
    const QString accessToken = json.value(QLatin1String("access_token")).toString();
    if (accessToken.isEmpty())
        return std::nullopt;
    auto user = HostedUser::fromJson(json.value(QLatin1String("user")).toObject());
    if (!user)
        return std::nullopt;
    HostedSession session;
    session.accessToken = accessToken;
    session.refreshToken = json.value(QLatin1String("refresh_token")).toString();
    session.user = std::move(*user);
    // Only "expires_in" is relative and needs the clock: at 1000 with 600 the session ends at
    // 1600. When it is absent, 3600 seconds are assumed.
    if (const auto exp = jwtExpiry(accessToken))
        session.expiresAt = *exp;
    else if (json.value(QLatin1String("expires_at")).isDouble())
        session.expiresAt = static_cast<qint64>(json.value(QLatin1String("expires_at")).toDouble());
    else
        session.expiresAt = unixSeconds(clock) + json.value(QLatin1String("expires_in")).toInteger(3600);
    return session;
}

QJsonObject HostedSession::toJson() const
{
    // The raw user is written, so fields that HostedUser does not single out survive a round trip.
    return QJsonObject{{QLatin1String("access_token"), accessToken},
                       {QLatin1String("refresh_token"), refreshToken},
                       {QLatin1String("expires_at"), expiresAt},
                       {QLatin1String("token_type"), QLatin1String("bearer")},
                       {QLatin1String("user"), user.raw}};
}

bool HostedSession::expiresWithin(std::chrono::seconds margin, const Clock& clock) const
{
    // The bound is inclusive: with expiresAt 1000 and a margin of 60, this turns true at 940.
    return unixSeconds(clock) + margin.count() >= expiresAt;
}

}  // namespace zuvelo
