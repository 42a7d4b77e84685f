/*
 * Carries SQL statements to PostgreSQL over one named Qt connection and turns each result into an
 * Outcome of rows, a count or an SQLSTATE. Statements enter through run(), which leaves the work
 * to execute() and then asks connectionLost() whether a failure belongs to the connection. The
 * transaction() template sends its begin, commit and rollback through run() as well, and sets the
 * flags by which run() decides whether a retry is allowed.
 */
#include "database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace zuvelo::devstack {

Database::Database(const GatewayConfig& config)
{
    // Qt keeps connection names for the whole process, and adding a name already in use replaces
    // that connection. The atomic counter gives each object its own name, gateway-0, then
    // gateway-1, even when threads construct them together.
    static std::atomic<int> made = 0;
    m_connectionName = QStringLiteral("gateway-%1").arg(made++);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    db.setHostName(config.host);
    db.setPort(config.pgPort);
    db.setUserName(config.pgUser);
    db.setPassword(config.pgPassword);
    db.setDatabaseName(config.pgDatabase);
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=zuvelo-devstack"));
}

Database::~Database()
{
    {
        // The inner scope destroys this handle before removeDatabase(), which must not run while a
        // QSqlDatabase for the name is still alive. Passing false keeps the lookup from opening a
        // closed connection.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::open(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.open())
        return true;
    if (error)
        *error = db.lastError().text();
    return false;
}

QVariant Database::text(const QString& value)
{
    // The null carries the QString type, so the driver still binds it as text.
    return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

Database::Outcome Database::run(const QString& sql, const QVariantList& params)
{
    if (m_inTransaction && m_transactionLost)
        return {false, QStringLiteral("08006"), QStringLiteral("connection lost in a transaction"), {}, 0};
    Outcome outcome = execute(sql, params);
    if (outcome.ok || !connectionLost(outcome))
        return outcome;
    {
        // Closing here makes execute() see a closed connection and open a new one.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    m_failed.clear();  // statements of the closed connection
    m_transactionLost = m_inTransaction;
    if (!m_inTransaction) {
        outcome = execute(sql, params);
        if (outcome.ok || !connectionLost(outcome))
            return outcome;
    }
    // A shutdown state such as 57P01, or an empty one, becomes 08006 here, because unavailable()
    // looks only for the 08 prefix.
    outcome.sqlState = QStringLiteral("08006");
    return outcome;
}

// A failure that is the connection's rather than the statement's: a connection class SQLSTATE,
// the server shutting down, or no SQLSTATE at all while even a trivial query fails.
bool Database::connectionLost(const Outcome& failure)
{
    const QString& state = failure.sqlState;
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0")))
        return true;
    if (!state.isEmpty())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery probe(db);
    return !probe.exec(QStringLiteral("select 1"));
}

Database::Outcome Database::execute(const QString& sql, const QVariantList& params)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen() && !db.open())
        return {false, QStringLiteral("08006"), db.lastError().text(), {}, 0};
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = false;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const auto& param : params)
                query.addBindValue(param);
            ok = query.exec();
        }
    }
    Outcome outcome;
    if (!ok) {
        const QSqlError error = query.lastError();
        outcome.ok = false;
        outcome.sqlState = error.nativeErrorCode();
        outcome.message = error.databaseText().trimmed();
        if (outcome.message.isEmpty())
            outcome.message = error.text();
        // The copy shares the query's result, so the failed statement outlives this function until
        // m_failed is cleared.
        if (m_inTransaction)
            m_failed << query;
        return outcome;
    }
    outcome.affected = query.numRowsAffected();
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        outcome.rows << row;
    }
    return outcome;
}

}  // namespace zuvelo::devstack
