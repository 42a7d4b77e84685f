#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

class QThread;

namespace zuvelo {

class SqliteStatement;

// One SQLite connection, used only on the thread that opened it (SQLite handles are not shared
// between threads here; a worker opens its own connection to the same file). Prepared statements
// are cached per SQL text, so the hot paths never re-parse. Every failure throws StorageError.
class SqliteConnection {
public:
    explicit SqliteConnection(const QString& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    const QString& path() const { return m_path; }

    // Runs SQL without parameters or results (schema, pragmas).
    void exec(const char* sql);

    // The cached prepared statement for this SQL, reset and with its bindings cleared.
    SqliteStatement statement(const QByteArray& sql);

    // Runs body inside one transaction (BEGIN IMMEDIATE, so a writer never deadlocks upgrading a
    // read lock). A call inside an open transaction joins it. Any exception rolls back and
    // propagates; nothing of the body is kept.
    void transaction(const std::function<void()>& body);

    // Throws unless called on the thread that opened the connection.
    void checkThread() const;

    // Throws StorageError for a non-OK SQLite result code, naming the step; DatabaseDamagedError
    // when the code says the file is not a database or is corrupt.
    [[noreturn]] void fail(int code, const char* step) const;

    // Hands the file's free pages back to the file system and empties the write-ahead log, for
    // after a large write (see BoxStore::releaseFreeSpace). Not inside a transaction.
    void releaseFreeSpace();

    // Walks the whole file's structure (PRAGMA quick_check); throws DatabaseDamagedError when it is
    // broken. Reads every page, so it is for the once-per-start open, not for every connection.
    void checkIntegrity();

    sqlite3* handle() const { return m_db; }

private:
    bool incrementalVacuum();

    QString m_path;
    sqlite3* m_db = nullptr;
    QThread* m_owner = nullptr;
    QHash<QByteArray, sqlite3_stmt*> m_statements;
    int m_transactionDepth = 0;
};

// A borrowed, reset prepared statement: bind, then step; resets itself when it goes away so the
// cached statement releases its read snapshot at once.
class SqliteStatement {
public:
    SqliteStatement(const SqliteConnection& connection, sqlite3_stmt* stmt, bool oneOff)
        : m_connection(connection),
          m_stmt(stmt),
          m_oneOff(oneOff)
    {}
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, const QString& text);
    void bindUtf8(int index, const char* data, qsizetype size);
    // Like bindUtf8, without a copy: the bytes must stay as they are until this object goes (it
    // clears its bindings then). Spares a stored catalogue's texts one more copy each.
    void bindUtf8InPlace(int index, const char* data, qsizetype size);
    void bind(int index, qint64 value);
    void bind(int index, double value);

    // true while a row is available.
    bool next();
    // Runs a statement that returns no rows.
    void run();

    int columnType(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes, valid until the next step.
    const char* utf8(int column, qsizetype* size) const;
    qint64 integer(int column) const;
    double real(int column) const;

private:
    const SqliteConnection& m_connection;
    sqlite3_stmt* m_stmt;
    bool m_oneOff;
};

}  // namespace zuvelo
