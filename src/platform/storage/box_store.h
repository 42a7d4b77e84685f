#pragma once

#include "platform/storage/box.h"
#include "platform/storage/preferences_store.h"

#include <QString>

#include <functional>
#include <memory>

namespace zuvelo {

class SqliteConnection;

// The on-device database: one SQLite file holding every key-value box (one table each) and the
// preferences table, in write-ahead-log mode.
//
// Threading rule: a BoxStore and every Box and PreferencesStore it hands out belong to the thread
// that constructed it; using them from another thread throws. Work off the main thread (bulk
// cache writes and reads) constructs its own BoxStore over the same directory on its worker
// thread: WAL lets readers go on while that worker commits, and a writer waits up to a few
// seconds for another connection's commit instead of failing. A bulk writer commits in batches
// (putAll of a few thousand entries at a time) so a write from the UI thread never waits long.
class BoxStore {
public:
    static constexpr auto kFileName = "zuvelo.sqlite3";

    // Opens, creating when needed, the database in directory; an empty directory means the
    // application's data folder. Throws StorageError.
    explicit BoxStore(const QString& directory = {});

    QString databasePath() const;

    // Opens a box, creating its table on first use. Names are fixed by the code and must match
    // [a-z_]+; anything else throws.
    Box box(const QString& name);

    // The typed preferences kept beside the boxes.
    PreferencesStore preferences() const;

    // Runs several writes (on any boxes and preferences of this store) as one commit.
    void transaction(const std::function<void()>& body);

    // After a large write (a catalogue replaced or removed): gives the pages it freed back to the
    // file system and empties the write-ahead log, which otherwise keep the size of the largest
    // write on disk. Costs about what it moves; not for small writes. Not inside a transaction.
    void releaseFreeSpace();

    static bool isValidBoxName(const QString& name);

    // Checks the whole file once (see SqliteConnection::checkIntegrity); throws
    // DatabaseDamagedError when it is broken, StorageError when it cannot be read just now.
    void checkIntegrity();

    // The database file in directory (the application's data folder when empty).
    static QString databasePathIn(const QString& directory);

    // Renames a damaged database, with its -wal and -shm files, to "<name>.damaged-YYYYMMDD-HHMMSS"
    // beside it, so a fresh one can start while the old one stays for inspection. Returns the new
    // path of the database file, empty when there was none; throws StorageError when it cannot be
    // moved. No connection to it may be open.
    static QString setAsideDamaged(const QString& directory);

private:
    std::shared_ptr<SqliteConnection> m_connection;
};

}  // namespace zuvelo
