#pragma once

class QHttpServer;

namespace zuvelo::devstack {

class Database;
class Jwt;
class SchemaCatalogue;

// The table layer under /rest/v1: reads, inserts, upserts, updates and deletes of the exposed
// tables, and remote procedures under /rest/v1/rpc. Each request runs in one transaction with
// the caller's role and claims set, so the row-level policies decide what it may touch.
void registerRestRoutes(QHttpServer& server, Database& db, const SchemaCatalogue& catalogue, const Jwt& jwt);

}  // namespace zuvelo::devstack
