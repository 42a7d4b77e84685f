#pragma once

#include <QString>

class QHttpServer;

namespace zuvelo::devstack {

class Database;
class FaultBook;
class Jwt;
struct GatewayConfig;

// The authentication server under /auth/v1: password sign-in, refresh with rotating tokens,
// sign-up with e-mail confirmation, e-mail one-time codes, the current user, password change
// and sign-out. One-time codes go to the gateway's log and to the test mailbox
// (/devstack/v1/mailbox?email=..., for the service-role key only), since no mail leaves the machine.
// A password change ends the user's other sessions. The refresh grant takes faults from the
// fault book for the token's user: a status, no answer at all, or a rotation whose reply is lost.
void registerAuthRoutes(QHttpServer& server, Database& db, const Jwt& jwt, const GatewayConfig& config,
                        FaultBook& faults);

}  // namespace zuvelo::devstack
