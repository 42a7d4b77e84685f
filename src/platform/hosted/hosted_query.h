#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class HostedBackendClient;

// The rows a table call answered, with the exact count when one was asked for.
struct HostedResult {
    QJsonArray rows;
    std::optional<qint64> count;
    int status = 0;
};

// Rows of an insert made ready to send: their JSON text and the union of their columns. Made on
// any thread (a large insert is prepared off the UI thread), then sent by HostedQuery::insert.
struct PreparedRows {
    QByteArray body;
    QStringList columns;
    qsizetype count = 0;

    static PreparedRows of(const QJsonArray& rows);
};

// One call on a hosted table, built step by step and sent by execute(), single() or
// maybeSingle():
//
//   co_await client.from("users").select("*").eq("id", id).single();
//   co_await client.from("user_playlists").select("title").eq("user_id", id)
//       .order("category").order("title").range(0, 99).execute();
//   co_await client.from("series_metadata").upsert(row, "user_id,series_key").select("series_id").single();
//
// order() sorts descending with nulls last unless told otherwise, as every catalogue read
// wants. Values are sent as filter text: a null QVariant is "null", booleans "true"/"false".
class HostedQuery {
public:
    HostedQuery(HostedBackendClient* client, QString table);

    // Columns to read, or to return from a write ("*" by default).
    HostedQuery& select(const QString& columns = QStringLiteral("*"));

    HostedQuery& eq(const QString& column, const QVariant& value);
    HostedQuery& neq(const QString& column, const QVariant& value);
    HostedQuery& gt(const QString& column, const QVariant& value);
    HostedQuery& gte(const QString& column, const QVariant& value);
    HostedQuery& lt(const QString& column, const QVariant& value);
    HostedQuery& lte(const QString& column, const QVariant& value);
    HostedQuery& like(const QString& column, const QString& pattern);
    HostedQuery& ilike(const QString& column, const QString& pattern);
    // "is": a null QVariant tests for null, a bool for true or false.
    HostedQuery& is(const QString& column, const QVariant& value);
    HostedQuery& in(const QString& column, const QVariantList& values);
    // A negated filter: notFilter("content_type", "eq", "series").
    HostedQuery& notFilter(const QString& column, const QString& op, const QVariant& value);
    // A disjunction in the filter syntax: "title.ilike.%x%,cast.ilike.%x%".
    HostedQuery& orFilter(const QString& filters);
    // Any operator, as the filter syntax writes it.
    HostedQuery& filter(const QString& column, const QString& op, const QVariant& value);

    // column may name an embedded table's column as "table(column)".
    HostedQuery& order(const QString& column, bool ascending = false, bool nullsFirst = false);
    HostedQuery& limit(qint64 count);
    // Rows from..to inclusive: offset from, limit to - from + 1.
    HostedQuery& range(qint64 from, qint64 to);
    HostedQuery& exactCount();

    HostedQuery& insert(const QJsonValue& rows);
    HostedQuery& insert(PreparedRows rows);
    // Merges rows that collide on onConflict (comma-separated columns; empty: the primary key).
    HostedQuery& upsert(const QJsonValue& rows, const QString& onConflict = {},
                        bool ignoreDuplicates = false);
    HostedQuery& upsert(PreparedRows rows, const QString& onConflict = {}, bool ignoreDuplicates = false);
    HostedQuery& update(const QJsonObject& values);
    HostedQuery& remove();

    QCoro::Task<HostedResult> execute() const;
    // Exactly one row, or a HostedError (406, code PGRST116).
    QCoro::Task<QJsonObject> single() const;
    // One row or none; more than one is a HostedError (406, code PGRST116).
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;

    // A value in the quoted form of the filter syntax ("..." with \ and " escaped), for values
    // inside an or-group or a list, where , ( ) and quotes would otherwise end the value.
    static QString quotedValue(const QString& value);

    // The query string as it will be sent (decoded pairs, in order).
    QList<QPair<QString, QString>> queryItems() const;

private:
    enum class Mode { Select, Insert, Upsert, Update, Delete };
    static QCoro::Task<HostedResult> run(HostedQuery query, bool singleObject);
    static QString valueText(const QVariant& value);

    HostedBackendClient* m_client;
    QString m_table;
    Mode m_mode = Mode::Select;
    std::optional<QString> m_select;
    QList<QPair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<qint64> m_limit;
    std::optional<qint64> m_offset;
    bool m_count = false;
    QJsonValue m_body;
    std::optional<PreparedRows> m_prepared;
    QString m_onConflict;
    bool m_ignoreDuplicates = false;
};

}  // namespace zuvelo
