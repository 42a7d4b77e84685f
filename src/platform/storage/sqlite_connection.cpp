#include "platform/storage/sqlite_connection.h"

#include "platform/storage/owner_only.h"
#include "platform/storage/storage_error.h"

#include <QThread>

#include <algorithm>

#include <sqlite3.h>

namespace zuvelo {

namespace {

// How long a statement waits for another connection's write to finish before giving up.
constexpr int kBusyTimeoutMs = 5000;

// Only NOTADB and CORRUPT say the file itself is broken; everything else (busy, locked, full, I/O)
// is about the moment, and the file must be left as it is.
[[noreturn]] void throwFor(int code, const QString& message)
{
    const int primary = code & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        throw DatabaseDamagedError(message);
    throw StorageError(message);
}

}  // namespace

SqliteConnection::SqliteConnection(const QString& path) : m_path(path), m_owner(QThread::currentThread())
{
    // SQLite gives its -wal and -shm files the main file's mode, so that mode is set first; files
    // left wider by an older version are tightened here.
    bool restricted = createOwnerOnlyFile(path);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        restricted = restrictToOwner(path + QLatin1StringView(suffix)) && restricted;
    if (!restricted)
        throw StorageError(QStringLiteral("Could not restrict the database files to this user"));
    // NOMUTEX: each connection stays on one thread, so SQLite's own per-call locking is wasted.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString cause =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throwFor(rc, QStringLiteral("Could not open the database: ") + cause);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    try {
        // Large pages for a new file: a cached catalogue is read as long chains of overflow pages,
        // one read call per page. An existing file keeps its page size (write-ahead logging does
        // not let it change). First, as it must come before anything else fixes the page size.
        exec("PRAGMA page_size=65536");
        // Lets releaseFreeSpace() shrink the file without rebuilding it. Takes effect on a new
        // file; an older one takes it up when first rebuilt. Set only when not on yet: setting it
        // again writes the file's header on every open.
        if (!incrementalVacuum())
            exec("PRAGMA auto_vacuum=INCREMENTAL");
        // WAL: readers never block the writer, and a killed writer leaves the last commit intact.
        // synchronous=NORMAL keeps every commit across a crash of the process; only a power cut
        // may lose the newest commits, never consistency.
        {
            auto mode = statement("PRAGMA journal_mode=WAL");
            if (!mode.next() || mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                throw StorageError(QStringLiteral("Could not switch the database to write-ahead logging"));
        }
        exec("PRAGMA synchronous=NORMAL");
        // The log is checkpointed at about 4 MiB, whatever the page size (the default counts
        // 1000 pages, 64 MB with large pages).
        {
            auto size = statement("PRAGMA page_size");
            const qint64 pageSize = size.next() ? std::max<qint64>(size.integer(0), 512) : 4096;
            exec(("PRAGMA wal_autocheckpoint=" + QByteArray::number(4 * 1024 * 1024 / pageSize)).constData());
        }
    } catch (...) {
        for (sqlite3_stmt* stmt : std::as_const(m_statements))
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
        throw;
    }
}

SqliteConnection::~SqliteConnection()
{
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

void SqliteConnection::exec(const char* sql)
{
    checkThread();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString cause = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throwFor(rc, QStringLiteral("Database statement failed: ") + cause);
    }
}

SqliteStatement SqliteConnection::statement(const QByteArray& sql)
{
    checkThread();
    sqlite3_stmt* cached = m_statements.value(sql);
    // A statement still stepping (a caller reading rows while it runs the same SQL again) gets a
    // one-off copy, so neither resets the other.
    if (cached && !sqlite3_stmt_busy(cached))
        return SqliteStatement(*this, cached, false);
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()),
                                      cached ? 0 : SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, "preparing a statement");
    if (cached)
        return SqliteStatement(*this, stmt, true);
    m_statements.insert(sql, stmt);
    return SqliteStatement(*this, stmt, false);
}

void SqliteConnection::transaction(const std::function<void()>& body)
{
    checkThread();
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        try {
            body();
        } catch (...) {
            --m_transactionDepth;
            throw;
        }
        --m_transactionDepth;
        return;
    }
    statement("BEGIN IMMEDIATE").run();
    m_transactionDepth = 1;
    try {
        body();
        statement("COMMIT").run();
        m_transactionDepth = 0;
    } catch (...) {
        m_transactionDepth = 0;
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteConnection::checkThread() const
{
    if (QThread::currentThread() != m_owner)
        throw StorageError(
            QStringLiteral("Database connection used from a thread other than the one that opened it"));
}

void SqliteConnection::fail(int code, const char* step) const
{
    const QString cause = m_db && sqlite3_errcode(m_db) == code ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                                                : QString::fromUtf8(sqlite3_errstr(code));
    throwFor(code, QStringLiteral("Database error while %1: %2").arg(QLatin1String(step), cause));
}

bool SqliteConnection::incrementalVacuum()
{
    auto mode = statement("PRAGMA auto_vacuum");
    return mode.next() && mode.integer(0) == 2;
}

void SqliteConnection::releaseFreeSpace()
{
    checkThread();
    if (m_transactionDepth > 0)
        throw StorageError(QStringLiteral("Free space cannot be released inside a transaction"));
    if (incrementalVacuum()) {
        exec("PRAGMA incremental_vacuum");
    } else {
        // A file made before incremental vacuum was set up is rebuilt once to take it up (which
        // drops its free pages as well); from then on only the free pages move.
        exec("PRAGMA auto_vacuum=INCREMENTAL");
        exec("VACUUM");
    }
    // TRUNCATE leaves the log empty instead of at the size of the largest write. While another
    // connection is reading, the log cannot be reset: it is left for a later write to reuse.
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
        fail(rc, "emptying the write-ahead log");
}

void SqliteConnection::checkIntegrity()
{
    auto check = statement("PRAGMA quick_check");
    if (!check.next() || check.text(0) != QLatin1String("ok"))
        throw DatabaseDamagedError(QStringLiteral("The database failed its integrity check"));
}

SqliteStatement::~SqliteStatement()
{
    if (m_oneOff) {
        sqlite3_finalize(m_stmt);
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void SqliteStatement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    bindUtf8(index, utf8.constData(), utf8.size());
}

void SqliteStatement::bindUtf8(int index, const char* data, qsizetype size)
{
    const int rc =
        sqlite3_bind_text64(m_stmt, index, data, sqlite3_uint64(size), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        m_connection.fail(rc, "binding a value");
}

void SqliteStatement::bindUtf8InPlace(int index, const char* data, qsizetype size)
{
    const int rc = sqlite3_bind_text64(m_stmt, index, data, sqlite3_uint64(size), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        m_connection.fail(rc, "binding a value");
}

void SqliteStatement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_connection.fail(rc, "binding a value");
}

void SqliteStatement::bind(int index, double value)
{
    const int rc = sqlite3_bind_double(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_connection.fail(rc, "binding a value");
}

bool SqliteStatement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_connection.fail(rc, "running a statement");
}

void SqliteStatement::run()
{
    while (next()) {
    }
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

QString SqliteStatement::text(int column) const
{
    qsizetype size = 0;
    const char* data = utf8(column, &size);
    return QString::fromUtf8(data, size);
}

const char* SqliteStatement::utf8(int column, qsizetype* size) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    *size = sqlite3_column_bytes(m_stmt, column);
    return data ? data : "";
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

}  // namespace zuvelo
