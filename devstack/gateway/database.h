#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "gateway_config.h"

namespace zuvelo::devstack {

// One connection to the stack's PostgreSQL, used from the one thread that made it (each gateway
// worker has its own). Every
// statement with outside values is prepared and its values bound; only names checked against
// the schema and fixed SQL are ever written into statement text.
class Database {
public:
    struct Outcome {
        bool ok = true;
        QString sqlState;  // SQLSTATE of a failed statement
        QString message;
        QList<QVariantList> rows;
        qint64 affected = 0;  // rows a statement without RETURNING inserted, changed or deleted

        QVariant value(int row = 0, int column = 0) const
        {
            return row < rows.size() && column < rows[row].size() ? rows[row][column] : QVariant();
        }
    };

    explicit Database(const GatewayConfig& config);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(QString* error);
    // Runs one statement. A lost connection is reopened on the next statement; a statement
    // outside a transaction is tried once more on the new connection. When the server cannot
    // be reached the outcome carries SQLSTATE 08006 (see unavailable()).
    Outcome run(const QString& sql, const QVariantList& params = {});

    // The failure is the database being out of reach, not the statement: callers answer 503.
    static bool unavailable(const Outcome& outcome)
    {
        return outcome.sqlState.startsWith(QLatin1String("08"));
    }

    // Runs work between BEGIN and COMMIT (ROLLBACK when work reports failure or throws).
    template <typename Work> Outcome transaction(Work&& work)
    {
        Outcome begin = run(QStringLiteral("begin"));
        if (!begin.ok)
            return begin;
        m_inTransaction = true;
        m_transactionLost = false;
        Outcome outcome;
        try {
            outcome = work();
        } catch (...) {
            m_inTransaction = false;
            run(QStringLiteral("rollback"));
            m_failed.clear();
            throw;
        }
        m_inTransaction = false;
        const Outcome end = run(outcome.ok ? QStringLiteral("commit") : QStringLiteral("rollback"));
        m_failed.clear();
        if (outcome.ok && !end.ok)
            return end;
        return outcome;
    }

    // A text value as a bound parameter; a null QString binds SQL NULL.
    static QVariant text(const QString& value);

private:
    Outcome execute(const QString& sql, const QVariantList& params);
    bool connectionLost(const Outcome& failure);

    QString m_connectionName;
    // Failed statements inside a transaction are released after its rollback, since an aborted
    // transaction refuses to free them.
    QList<QSqlQuery> m_failed;
    bool m_inTransaction = false;
    // The connection of the open transaction is gone: its later statements fail rather than
    // run outside it on a new connection.
    bool m_transactionLost = false;
};

}  // namespace zuvelo::devstack
