#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zuvelo::devstack {

class Database;

// The exposed schema (public) as read from PostgreSQL's catalogue at start-up: the only names
// that ever reach a statement's text.
class SchemaCatalogue {
public:
    struct Table {
        QString name;
        QStringList columns;            // in table order
        QHash<QString, QString> types;  // column -> SQL type as format_type() writes it
        QStringList primaryKey;
    };
    // A single-column foreign key from one table to another.
    struct ForeignKey {
        QString table;
        QString column;
        QString targetTable;
        QString targetColumn;
    };
    struct Argument {
        QString name;
        QString type;
    };
    struct Function {
        QString name;
        bool returnsSet = false;
        QList<Argument> arguments;
    };

    bool load(Database& db, QString* error);
    // A catalogue made by hand, for the query grammar's fuzzer.
    void addTable(const Table& table) { m_tables.insert(table.name, table); }
    void addForeignKey(const ForeignKey& key) { m_foreignKeys.append(key); }

    const Table* table(const QString& name) const;
    const Function* function(const QString& name) const;
    // The key linking `from` to `to` in either direction, as (many side, one side).
    std::optional<ForeignKey> manyToOne(const QString& from, const QString& to) const;
    std::optional<ForeignKey> oneToMany(const QString& from, const QString& to) const;

private:
    QHash<QString, Table> m_tables;
    QHash<QString, Function> m_functions;
    QList<ForeignKey> m_foreignKeys;
};

// A name as a quoted SQL identifier; only called for names the catalogue knows.
QString quoteIdentifier(const QString& name);

}  // namespace zuvelo::devstack
