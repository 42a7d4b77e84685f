/*
 * Opens the database file and hands out boxes and preferences that share its one connection. The
 * constructor prepares the folder, opens the file and creates the preferences table; a box's table
 * is created when box() is called. Maintenance and transactions are passed on to the connection.
 * Setting a damaged file aside is static and works on paths alone, so it needs no open store.
 */
#include "platform/storage/box_store.h"

#include "platform/storage/owner_only.h"
#include "platform/storage/sqlite_connection.h"
#include "platform/storage/storage_error.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace zuvelo {

namespace {

// The constructor and databasePathIn both resolve through here, so the same argument leads them to
// the same file.
QString folderFor(const QString& directory)
{
    return directory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : directory;
}

const char* const kLogSuffixes[] = {"-wal", "-shm"};

}  // namespace

BoxStore::BoxStore(const QString& directory)
{
    const QString folder = folderFor(directory);
    // Must come before the connection: SQLite creates a missing database file but not a missing
    // folder.
    if (!makeOwnerOnlyFolder(folder))
        throw StorageError(QStringLiteral("Could not create the data folder"));
    m_connection = std::make_shared<SqliteConnection>(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    PreferencesStore::createTable(*m_connection);
}

QString BoxStore::databasePathIn(const QString& directory)
{
    return QDir(folderFor(directory)).filePath(QString::fromLatin1(kFileName));
}

QString BoxStore::setAsideDamaged(const QString& directory)
{
    const QString path = databasePathIn(directory);
    if (!QFile::exists(path))
        return {};
    const QString dated = damagedCopyName(path);
    // When the dated name is taken, the loop tries the same name with -2, then -3, until one is
    // free.
    QString kept = dated;
    // Two damaged starts within one second keep both copies.
    for (int n = 2; QFile::exists(kept); ++n)
        kept = dated + u'-' + QString::number(n);
    if (!QFile::rename(path, kept))
        throw StorageError(QStringLiteral("Could not move the damaged database aside"));
    // The logs go with it: left in place, a fresh database would be read through them.
    for (const char* suffix : kLogSuffixes) {
        // The logs take the kept name plus their suffix, because SQLite finds them by that
        // pattern; the copy can then still be opened together with them.
        const QString log = path + QLatin1StringView(suffix);
        if (QFile::exists(log) && !QFile::rename(log, kept + QLatin1StringView(suffix)))
            throw StorageError(QStringLiteral("Could not move the damaged database's log aside"));
    }
    return kept;
}

void BoxStore::releaseFreeSpace()
{
    m_connection->releaseFreeSpace();
}

void BoxStore::checkIntegrity()
{
    m_connection->checkIntegrity();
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
        // Digits, capitals and non-ASCII letters fail: "my_list" passes, "list2" does not.
        if (!((c >= u'a' && c <= u'z') || c == u'_'))
            return false;
    }
    return true;
}

Box BoxStore::box(const QString& name)
{
    // Has to precede the Box, whose constructor puts the name into SQL unquoted.
    if (!isValidBoxName(name))
        throw StorageError(QStringLiteral("Invalid box name (allowed: a-z and _)"));
    Box result(m_connection, name);
    const QByteArray sql = "CREATE TABLE IF NOT EXISTS " + result.tableName().toLatin1() +
                           " (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";
    // Building the Box prepared no statement, so its table may be created after it. Opening the
    // same box again keeps the existing rows.
    m_connection->exec(sql.constData());
    return result;
}

PreferencesStore BoxStore::preferences() const
{
    return PreferencesStore(m_connection);
}

void BoxStore::transaction(const std::function<void()>& body)
{
    // Box and preference writes inside body call the connection's transaction() again, so that
    // method has to keep accepting nested calls.
    m_connection->transaction(body);
}

}  // namespace zuvelo
