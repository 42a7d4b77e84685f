#pragma once

#include "schema_catalogue.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

namespace zuvelo::devstack {

// SQL text with its bound values, in the order their placeholders appear.
struct SqlPart {
    QString sql;
    QVariantList params;

    SqlPart& operator+=(const SqlPart& other)
    {
        sql += other.sql;
        params += other.params;
        return *this;
    }
};

// A request refused before any SQL runs, answered with the table layer's error body.
struct RestError {
    int status = 400;
    QString code;
    QString message;
    QJsonValue details = QJsonValue::Null;
    QJsonValue hint = QJsonValue::Null;
};

// The table layer's query grammar for one table: column lists with embedded related rows,
// the filters (eq, neq, gt, gte, lt, lte, like, ilike, is, in, not, or/and groups), order,
// limit and offset. Every name is checked against the schema catalogue; every value becomes a
// bound parameter cast to its column's type.
class RestQuery {
public:
    RestQuery(const SchemaCatalogue& catalogue, const SchemaCatalogue::Table& table);
    ~RestQuery();
    RestQuery(const RestQuery&) = delete;
    RestQuery& operator=(const RestQuery&) = delete;

    // Reads the query string's items (decoded). Embedded rows are allowed only when reading.
    std::optional<RestError> parse(const QList<QPair<QString, QString>>& items, bool allowEmbeds);

    // The output columns, over the base row aliased "t".
    QString selectList() const;
    // The base source (aliased t) joined with the embedded tables.
    SqlPart from(const QString& baseSource) const;
    // " where ..." or empty.
    SqlPart where() const;
    // " order by ..." or empty.
    QString orderBy() const;
    bool hasFilters() const;

    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QStringList onConflict;  // checked column names
    QStringList columns;     // the "columns" parameter, checked

    // Checks a list of column names of this table; the first unknown one is the error.
    std::optional<RestError> checkColumns(const QStringList& names) const;

    const SchemaCatalogue::Table& table() const { return m_table; }

    struct Condition;
    struct Embed;

private:
    std::optional<RestError> parseSelect(const QString& text);
    std::optional<RestError> parseOrder(const QString& text);
    std::optional<RestError> parseFilter(const QString& key, const QString& value);
    std::optional<RestError> parseLogic(const QString& text, bool isOr, bool negate, int depth,
                                        std::unique_ptr<Condition>& out);
    std::optional<RestError> parseLeaf(const QString& column, const SchemaCatalogue::Table& table,
                                       const QString& alias, const QString& operation,
                                       std::unique_ptr<Condition>& out);
    SqlPart render(const Condition& condition) const;
    Embed* findEmbed(const QString& name);
    const Embed* findEmbed(const QString& name) const;

    const SchemaCatalogue& m_catalogue;
    const SchemaCatalogue::Table& m_table;
    QStringList m_selectItems;  // rendered output expressions
    QList<std::shared_ptr<Embed>> m_embeds;
    QList<std::shared_ptr<Condition>> m_conditions;  // and-ed, on the base row
    QStringList m_order;
};

// How deep and/or groups may nest: real filters are a few levels deep, and each level is a
// stack frame here.
inline constexpr int kMaxLogicDepth = 32;

// The table layer's status for a failed statement's SQLSTATE.
int httpStatusForSqlState(const QString& sqlState, bool anonymous);

// Splits at top-level commas, leaving parentheses and double-quoted parts whole.
QStringList splitTopLevel(const QString& text);

}  // namespace zuvelo::devstack
