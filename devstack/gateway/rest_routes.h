#pragma once

class QHttpServer;

namespace zuvelo::devstack {

class Database;
class Jwt;
class SchemaCatalogue;
class FaultBook;

// The table layer under /rest/v1: reads, inserts, upserts, updates and deletes of the exposed
// tables, and remote procedures under /rest/v1/rpc. Each request runs in one transaction with
// the caller's role and claims set, so the row-level policies decide what it may touch. A fault
// that a test set for a table's path answers in place of the request (as the database's own
// failure would: nothing of the request is done).
void registerRestRoutes(QHttpServer& server, Database& db, const SchemaCatalogue& catalogue, const Jwt& jwt,
                        FaultBook& faults);

}  // namespace zuvelo::devstack
