#include "platform/storage/box_store.h"

#include "platform/storage/owner_only.h"
#include "platform/storage/sqlite_connection.h"
#include "platform/storage/storage_error.h"

#include <QDir>
#include <QStandardPaths>

namespace zuvelo {

BoxStore::BoxStore(const QString& directory)
{
    const QString folder =
        directory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : directory;
    if (!makeOwnerOnlyFolder(folder))
        throw StorageError(QStringLiteral("Could not create the data folder"));
    m_connection = std::make_shared<SqliteConnection>(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    PreferencesStore::createTable(*m_connection);
}

QString BoxStore::databasePath() const
{
    return m_connection->path();
}

bool BoxStore::isValidBoxName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!((c >= u'a' && c <= u'z') || c == u'_'))
            return false;
    }
    return true;
}

Box BoxStore::box(const QString& name)
{
    if (!isValidBoxName(name))
        throw StorageError(QStringLiteral("Invalid box name (allowed: a-z and _)"));
    Box result(m_connection, name);
    const QByteArray sql = "CREATE TABLE IF NOT EXISTS " + result.tableName().toLatin1() +
                           " (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";
    m_connection->exec(sql.constData());
    return result;
}

PreferencesStore BoxStore::preferences() const
{
    return PreferencesStore(m_connection);
}

void BoxStore::transaction(const std::function<void()>& body)
{
    m_connection->transaction(body);
}

}  // namespace zuvelo
