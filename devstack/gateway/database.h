#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "gateway_config.h"

namespace zuvelo::devstack {

// One connection to the stack's PostgreSQL, used from the gateway's single thread. Every
// statement with outside values is prepared and its values bound; only names checked against
// the schema and fixed SQL are ever written into statement text.
class Database {
public:
    struct Outcome {
        bool ok = true;
        QString sqlState;  // SQLSTATE of a failed statement
        QString message;
        QList<QVariantList> rows;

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
    Outcome run(const QString& sql, const QVariantList& params = {});

    // Runs work between BEGIN and COMMIT (ROLLBACK when work reports failure or throws).
    template <typename Work> Outcome transaction(Work&& work)
    {
        Outcome begin = run(QStringLiteral("begin"));
        if (!begin.ok)
            return begin;
        m_inTransaction = true;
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
    QString m_connectionName;
    // Failed statements inside a transaction are released after its rollback, since an aborted
    // transaction refuses to free them.
    QList<QSqlQuery> m_failed;
    bool m_inTransaction = false;
};

}  // namespace zuvelo::devstack
