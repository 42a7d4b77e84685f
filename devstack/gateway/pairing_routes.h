#pragma once

class QHttpServer;

namespace zuvelo::devstack {

class Database;
class FaultBook;
class Jwt;
struct GatewayConfig;

// The service's TV pairing under /api/tv-pair: generate (a code of 128 random bits, kept as a
// digest, single use, expiring after TV_PAIR_CODE_SECONDS, 600 by default), status and confirm.
// Confirm checks that the access token is valid and that the refresh token belongs to the same
// open session, never redeems the phone's refresh token, and makes a new session of that user
// for the TV. Status hands that session out, the same tokens each time, until the TV has used
// its refresh token or the code has expired; after that the code is gone. Faults of the fault
// book (status, drop, hang) apply to all three paths.
void registerPairingRoutes(QHttpServer& server, Database& db, const Jwt& jwt, const GatewayConfig& config,
                           FaultBook& faults);

}  // namespace zuvelo::devstack
