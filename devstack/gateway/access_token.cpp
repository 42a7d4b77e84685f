/*
 * Checks access tokens against both their signature and the database, and issues the token sets
 * that can pass that check. issueSession writes the session and refresh token rows and signs
 * claims that carry the session's id; checkAccessToken looks that id up again, so deleting the
 * row, as setPassword does, cuts off tokens that have not expired yet. Nothing here opens a
 * transaction: callers whose statements must hold together supply one.
 */
#include "access_token.h"

#include "database.h"
#include "gateway_config.h"
#include "jwt.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace zuvelo::devstack {

// The database is asked last, so a token that fails verification costs no query. Claims are handed
// back with Problem::None and left empty otherwise.
AccessCheck checkAccessToken(Database& db, const Jwt& jwt, const QByteArray& token)
{
    using Problem = AccessCheck::Problem;
    if (token.isEmpty())
        return {Problem::Missing, {}};
    const auto verified = jwt.verify(token, QDateTime::currentSecsSinceEpoch());
    if (verified.problem == Jwt::Problem::Expired)
        return {Problem::Expired, {}};
    if (verified.problem != Jwt::Problem::None || verified.claims.value("role").toString() != "authenticated")
        return {Problem::Invalid, {}};
    const auto session = db.run(QStringLiteral("select 1 from auth.sessions where id = ?::uuid"),
                                {verified.claims.value("session_id").toString()});
    if (!session.ok)
        return {Problem::DatabaseError, {}};
    if (session.rows.isEmpty())
        return {Problem::NoSession, {}};
    return {Problem::None, verified.claims};
}

Database::Outcome setPassword(Database& db, const QString& userId, const QString& password,
                              const QString& keptSessionId)
{
    // The database does the hashing, bcrypt with cost 8 and a new salt each time. An unknown user
    // id changes no row, so the outcome is ok but has no address.
    const auto changed =
        db.run(QStringLiteral("update auth.users set encrypted_password = crypt(?, gen_salt('bf', 8)), "
                              "updated_at = now() where id = ?::uuid returning email"),
               {password, userId});
    if (!changed.ok)
        return changed;
    // An empty keptSessionId is bound as NULL, and each id is distinct from NULL, so all sessions
    // go. A plain <> would compare to NULL and delete none.
    const auto ended = db.run(
        QStringLiteral("delete from auth.sessions where user_id = ?::uuid and id is distinct from ?::uuid"),
        {userId, Database::text(keptSessionId.isEmpty() ? QString() : keptSessionId)});
    return ended.ok ? changed : ended;
}

QString randomToken()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // Four 32-bit words fill the 16 bytes exactly; the text comes to 22 characters without
    // padding.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

IssuedSession issueSession(Database& db, const Jwt& jwt, const GatewayConfig& config, const QString& userId,
                           QString sessionId, QString refreshToken, const QString& parent)
{
    if (sessionId.isEmpty()) {
        const auto session =
            db.run(QStringLiteral("insert into auth.sessions (user_id) values (?::uuid) returning id::text"),
                   {userId});
        if (!session.ok)
            return {session, {}};
        sessionId = session.value().toString();
    }
    // A token handed in is taken as already stored and goes back in the reply unchanged.
    if (refreshToken.isEmpty()) {
        refreshToken = randomToken();
        const auto stored =
            db.run(QStringLiteral(
                       "insert into auth.refresh_tokens (token, session_id, parent) values (?, ?::uuid, ?)"),
                   {refreshToken, sessionId, Database::text(parent.isEmpty() ? QString() : parent)});
        if (!stored.ok)
            return {stored, {}};
    }
    const auto user = db.run(QStringLiteral("select auth.user_json(?::uuid)::text"), {userId});
    if (!user.ok)
        return {user, {}};
    const QJsonObject userJson = QJsonDocument::fromJson(user.value().toString().toUtf8()).object();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 expiresAt = now + config.jwtExpirySeconds;
    // checkAccessToken depends on role and session_id: without either claim as written here the
    // token would be refused.
    const QJsonObject claims{
        {"iss", QStringLiteral("http://%1:%2/auth/v1").arg(config.host).arg(config.gatewayPort)},
        {"sub", userId},
        {"aud", "authenticated"},
        {"exp", expiresAt},
        {"iat", now},
        {"email", userJson.value("email")},
        {"phone", ""},
        {"app_metadata", userJson.value("app_metadata")},
        {"user_metadata", userJson.value("user_metadata")},
        {"role", "authenticated"},
        {"aal", "aal1"},
        {"session_id", sessionId},
        {"is_anonymous", false}};
    return {user, QJsonObject{{"access_token", QString::fromLatin1(jwt.sign(claims))},
                              {"token_type", "bearer"},
                              {"expires_in", config.jwtExpirySeconds},
                              {"expires_at", expiresAt},
                              {"refresh_token", refreshToken},
                              {"user", userJson}}};
}

}  // namespace zuvelo::devstack
