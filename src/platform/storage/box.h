#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zuvelo {

class SqliteConnection;

// One named key-value box: a table of text keys and JSON text values in the store's database.
//
// Order: every listing (keys, values, forEach) runs in ascending key order by Unicode code point
// (SQLite's binary order of the UTF-8 key), the same on every run and for every connection.
// Writes: each write is one transaction; putAll and removeAll put a whole batch in one.
// Threading: a Box belongs to the thread of the BoxStore that made it (see BoxStore).
// Failures throw StorageError; its text never carries a stored value.
class Box {
public:
    const QString& name() const { return m_name; }
    // The SQLite table that holds this box.
    QString tableName() const;

    bool contains(const QString& key) const;
    qint64 count() const;

    // The stored JSON text, none when the key is absent.
    std::optional<QByteArray> getRaw(const QString& key) const;
    // Reads the stored text straight into memory the caller provides, without an intermediate
    // copy (for catalogue-sized values): place(size) returns where the size bytes go, and may
    // leave room after them (a parser's padding). False, and place is not called, when the key
    // is absent.
    bool readRawInto(const QString& key, const std::function<char*(qsizetype size)>& place) const;
    // The stored value parsed; throws StorageError when the stored text is not a JSON object or
    // array.
    std::optional<QJsonDocument> getJson(const QString& key) const;

    void put(const QString& key, const QJsonObject& value);
    void put(const QString& key, const QJsonArray& value);
    // Stores text the caller has already serialised; it must be JSON (bulk writers serialise
    // once, off the main thread, and hand the text over).
    void putRaw(const QString& key, QByteArrayView json);
    // Many entries, one transaction: all are stored or none.
    void putAll(const QList<std::pair<QString, QByteArray>>& entries);

    void remove(const QString& key);
    void removeAll(const QStringList& keys);
    void clear();

    QStringList keys() const;
    // Streams every entry without copying the values: json points into SQLite's row buffer and
    // is valid only during the call.
    void forEach(const std::function<void(const QString& key, QByteArrayView json)>& visit) const;

private:
    friend class BoxStore;
    Box(std::shared_ptr<SqliteConnection> connection, QString name);

    std::shared_ptr<SqliteConnection> m_connection;
    QString m_name;
    // Statement texts built once from the checked name.
    QByteArray m_getSql, m_rowSql, m_containsSql, m_putSql, m_removeSql, m_clearSql, m_countSql, m_keysSql,
        m_entriesSql;
};

}  // namespace zuvelo
