#pragma once

#include <QString>

class QHttpServer;

namespace zuvelo::devstack {

class Database;
class Jwt;
struct GatewayConfig;

// The authentication server under /auth/v1: password sign-in, refresh with rotating tokens,
// sign-up with e-mail confirmation, e-mail one-time codes, the current user, password change
// and sign-out. One-time codes go to the gateway's log and to the test mailbox
// (/devstack/v1/mailbox?email=..., for the service-role key only), since no mail leaves the machine.
void registerAuthRoutes(QHttpServer& server, Database& db, const Jwt& jwt, const GatewayConfig& config);

}  // namespace zuvelo::devstack
