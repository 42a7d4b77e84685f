#pragma once

#include "database.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace zuvelo::devstack {

class Jwt;
struct GatewayConfig;

// The check of a user's access token shared by the authentication server and the service API:
// signed by the stack, not expired, role "authenticated", and its session still open.
struct AccessCheck {
    enum class Problem { None, Missing, Expired, Invalid, NoSession, DatabaseError };
    Problem problem = Problem::None;
    QJsonObject claims;
};

AccessCheck checkAccessToken(Database& db, const Jwt& jwt, const QByteArray& token);

// Sets the user's password and ends every session of the user but `keptSessionId` (all of them
// when it is empty): a new password, however it was set, signs the account out everywhere else.
// Run it inside a transaction. On success the outcome's value is the user's address.
Database::Outcome setPassword(Database& db, const QString& userId, const QString& password,
                              const QString& keptSessionId = {});

// 128 random bits as base64url text.
QString randomToken();

// Tokens for a session of the user, as the token endpoint answers them: a new session when
// sessionId is empty (a refresh-token family of its own), a new refresh token (a child of parent)
// unless one is given, and a fresh access token. `session` is the reply body when outcome is ok.
struct IssuedSession {
    Database::Outcome outcome;
    QJsonObject session;
};
IssuedSession issueSession(Database& db, const Jwt& jwt, const GatewayConfig& config, const QString& userId,
                           QString sessionId = {}, QString refreshToken = {}, const QString& parent = {});

}  // namespace zuvelo::devstack
