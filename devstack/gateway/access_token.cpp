#include "access_token.h"

#include "database.h"
#include "jwt.h"

#include <QDateTime>

namespace zuvelo::devstack {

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

}  // namespace zuvelo::devstack
