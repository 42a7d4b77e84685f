#include "database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace zuvelo::devstack {

Database::Database(const GatewayConfig& config) : m_connectionName(QStringLiteral("gateway"))
{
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
    return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

Database::Outcome Database::run(const QString& sql, const QVariantList& params)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen() && !db.open())
        return {false, QStringLiteral("08006"), db.lastError().text(), {}};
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
        if (m_inTransaction)
            m_failed << query;
        return outcome;
    }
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
