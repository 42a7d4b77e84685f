#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace zuvelo::devstack {

class Database;
class Jwt;

// The check of a user's access token shared by the authentication server and the service API:
// signed by the stack, not expired, role "authenticated", and its session still open.
struct AccessCheck {
    enum class Problem { None, Missing, Expired, Invalid, NoSession, DatabaseError };
    Problem problem = Problem::None;
    QJsonObject claims;
};

AccessCheck checkAccessToken(Database& db, const Jwt& jwt, const QByteArray& token);

}  // namespace zuvelo::devstack
