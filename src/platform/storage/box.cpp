/*
 * Reads and writes one table of text keys and JSON text through SQL that the constructor builds
 * from the box name. A method asks the shared connection for the statement of one of those texts,
 * binds parameters counted from 1, steps it, and reads columns counted from 0. Writes run inside
 * the connection's transaction(); reads open none. What utf8() points to belongs to the current
 * row, so it is copied or used up before the statement steps on.
 */
#include "platform/storage/box.h"

#include "platform/storage/sqlite_connection.h"
#include "platform/storage/storage_error.h"

#include <sqlite3.h>

namespace zuvelo {

namespace {

// SQLite can bind values but not table names, so the name is spliced into the text while keys and
// values stay bound. For a box named "notes", "DELETE FROM %T" becomes "DELETE FROM box_notes".
QByteArray sqlFor(const char* pattern, const QByteArray& table)
{
    return QByteArray(pattern).replace("%T", table);
}

}  // namespace

Box::Box(std::shared_ptr<SqliteConnection> connection, QString name)
    : m_connection(std::move(connection)),
      m_name(std::move(name))
{
    // The name was checked against [a-z_]+ by BoxStore, so it is safe to place in SQL.
    const QByteArray table = tableName().toLatin1();
    m_getSql = sqlFor("SELECT value FROM %T WHERE key = ?1", table);
    m_rowSql = sqlFor("SELECT rowid FROM %T WHERE key = ?1", table);
    m_containsSql = sqlFor("SELECT 1 FROM %T WHERE key = ?1", table);
    // The upsert relies on key being the table's primary key. It updates an existing row in place
    // and keeps its rowid, where INSERT OR REPLACE would delete the row and insert a new one.
    m_putSql = sqlFor("INSERT INTO %T (key, value) VALUES (?1, ?2) "
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                      table);
    m_removeSql = sqlFor("DELETE FROM %T WHERE key = ?1", table);
    m_clearSql = sqlFor("DELETE FROM %T", table);
    m_countSql = sqlFor("SELECT count(*) FROM %T", table);
    m_keysSql = sqlFor("SELECT key FROM %T ORDER BY key", table);
    m_entriesSql = sqlFor("SELECT key, value FROM %T ORDER BY key", table);
}

QString Box::tableName() const
{
    // The prefix keeps box tables apart from the store's own: a box named "preferences" lives in
    // box_preferences and cannot collide with the preferences table.
    return QStringLiteral("box_") + m_name;
}

bool Box::contains(const QString& key) const
{
    // Only the key's index entry: a catalogue-sized value is never read to answer this.
    auto query = m_connection->statement(m_containsSql);
    query.bind(1, key);
    return query.next();
}

qint64 Box::count() const
{
    auto query = m_connection->statement(m_countSql);
    // count(*) yields one row even for an empty table, so an empty box reports 0 through the first
    // branch.
    return query.next() ? query.integer(0) : 0;
}

std::optional<QByteArray> Box::getRaw(const QString& key) const
{
    auto query = m_connection->statement(m_getSql);
    query.bind(1, key);
    if (!query.next())
        return std::nullopt;
    qsizetype size = 0;
    const char* data = query.utf8(0, &size);
    // A deep copy, made while query still holds the row. An empty stored text gives an empty array
    // inside the optional, which stays distinct from the nullopt of an absent key.
    return QByteArray(data, size);
}

bool Box::readRawInto(const QString& key, const std::function<char*(qsizetype size)>& place) const
{
    // The row lookup stays stepped while the value is read, so both see one snapshot.
    auto query = m_connection->statement(m_rowSql);
    query.bind(1, key);
    if (!query.next())
        return false;
    const QByteArray table = tableName().toLatin1();
    sqlite3_blob* blob = nullptr;
    // Incremental blob reading addresses a cell by rowid rather than by key, hence the lookup
    // above. The 0 after the rowid opens the value read-only.
    const int opened = sqlite3_blob_open(m_connection->handle(), "main", table.constData(), "value",
                                         query.integer(0), 0, &blob);
    if (opened != SQLITE_OK) {
        // The guard below does not exist yet, so the handle is closed by hand before the error is
        // reported; SQLite accepts a null handle here.
        sqlite3_blob_close(blob);
        m_connection->fail(opened, "open a stored value");
    }
    // Also closes the blob when place throws. Being declared after query, it is destroyed first,
    // so the blob is closed before the statement goes.
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closer(blob, sqlite3_blob_close);
    const int size = sqlite3_blob_bytes(blob);
    // Called for an empty value too, with size 0, so the caller can still set up its buffer; just
    // the read is skipped then.
    char* target = place(size);
    if (size > 0) {
        if (const int read = sqlite3_blob_read(blob, target, size, 0); read != SQLITE_OK)
            m_connection->fail(read, "read a stored value");
    }
    return true;
}

std::optional<QJsonDocument> Box::getJson(const QString& key) const
{
    const auto raw = getRaw(key);
    if (!raw)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*raw, &error);
    // Empty stored text ends here as well, because QJsonDocument treats empty input as a parse
    // error.
    if (error.error != QJsonParseError::NoError)
        throw StorageError(QStringLiteral("Stored value of box '%1' is not valid JSON: %2")
                               .arg(m_name, error.errorString()));
    return document;
}

void Box::put(const QString& key, const QJsonObject& value)
{
    putRaw(key, QJsonDocument(value).toJson(QJsonDocument::Compact));
}

void Box::put(const QString& key, const QJsonArray& value)
{
    putRaw(key, QJsonDocument(value).toJson(QJsonDocument::Compact));
}

void Box::putRaw(const QString& key, QByteArrayView json)
{
    m_connection->transaction([&] {
        auto query = m_connection->statement(m_putSql);
        query.bind(1, key);
        // The bytes remain the caller's and must stay alive and unchanged until run() has
        // returned.
        query.bindUtf8InPlace(2, json.data(), json.size());
        query.run();
    });
}

void Box::putAll(const QList<std::pair<QString, QByteArray>>& entries)
{
    m_connection->transaction([&] {
        // A key listed twice is no error: the later entry updates the row of the earlier one, so
        // ("a", "1") followed by ("a", "2") leaves "2".
        for (const auto& [key, json] : entries) {
            auto query = m_connection->statement(m_putSql);
            query.bind(1, key);
            query.bindUtf8InPlace(2, json.constData(), json.size());
            query.run();
        }
    });
}

void Box::remove(const QString& key)
{
    removeAll({key});
}

void Box::removeAll(const QStringList& keys)
{
    m_connection->transaction([&] {
        for (const QString& key : keys) {
            // Deleting an absent key affects no rows and is not an error, so repeated or unknown
            // keys may be passed.
            auto query = m_connection->statement(m_removeSql);
            query.bind(1, key);
            query.run();
        }
    });
}

void Box::clear()
{
    m_connection->transaction([&] { m_connection->statement(m_clearSql).run(); });
}

QStringList Box::keys() const
{
    QStringList result;
    auto query = m_connection->statement(m_keysSql);
    while (query.next())
        result << query.text(0);
    return result;
}

void Box::forEach(const std::function<void(const QString& key, QByteArrayView json)>& visit) const
{
    auto query = m_connection->statement(m_entriesSql);
    // The SELECT stays open while visit runs. A visit that writes to this same box leaves it
    // undefined whether the changed rows turn up later in the loop, so collect changes and apply
    // them afterwards.
    while (query.next()) {
        qsizetype size = 0;
        const char* data = query.utf8(1, &size);
        visit(query.text(0), QByteArrayView(data, size));
    }
}

}  // namespace zuvelo
