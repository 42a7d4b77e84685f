/*
 * Opens one named PostgreSQL connection on first use and runs single statements over it for the
 * tests, turning a failed open or statement into std::runtime_error.
 */
#include "stack_sql.h"

#include "api_support.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace zuvelo::testing {

QSqlDatabase stackDatabase()
{
    // Runs once per process: after a failed open, later calls throw without trying again.
    static const bool opened = [] {
        const QUrl url(stackValue(QStringLiteral("DATABASE_URL")));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("stack"));
        db.setHostName(url.host());
        db.setPort(url.port());
        db.setUserName(url.userName());
        db.setPassword(url.password());
        // Drops the leading slash: "/app" names the database "app".
        db.setDatabaseName(url.path().mid(1));
        return db.open();
    }();
    if (!opened)
        throw std::runtime_error("cannot open the stack's database");
    return QSqlDatabase::database(QStringLiteral("stack"));
}

QVariant stackScalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(stackDatabase());
    if (params.isEmpty()) {
        if (!query.exec(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
    } else {
        query.prepare(sql);
        for (const QVariant& param : params)
            query.addBindValue(param);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
    }
    // A statement without rows, such as a plain insert, gives an invalid QVariant.
    return query.next() ? query.value(0) : QVariant();
}

}  // namespace zuvelo::testing
