#pragma once

class QHttpServer;

namespace zuvelo::devstack {

class Database;
class FaultBook;
class Jwt;
struct GatewayConfig;

// The service's REST API under /api: registration, account creation and password reset,
// activity sessions and viewing records, the device list, the catalogue check and fetch, and
// content sync. The caller is the user of the bearer token; a body or query naming another
// user is refused, and the account's status is decided here, never taken from the caller.
// Outcomes carry `success` and, on failure, an `error` text.
//
// For tests, /devstack/v1/faults (service-role key only) fills the fault book: the next requests
// to a path of this API, of the table layer or of the refresh grant go wrong (see FaultBook).
void registerApiRoutes(QHttpServer& server, Database& db, const Jwt& jwt, const GatewayConfig& config,
                       FaultBook& faults);

}  // namespace zuvelo::devstack
