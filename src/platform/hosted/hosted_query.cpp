/*
 * Collects the parts of a table query through chained setters and turns them into one REST
 * request. A setter stores its part and returns the same object; nothing is sent until execute(),
 * single() or maybeSingle() is used. These three give a copy of the query to run(), which picks
 * the HTTP method from the mode, takes the URL items from queryItems(), sends through
 * HostedBackendClient::sendRest() and reads rows and count from the reply.
 */
#include "platform/hosted/hosted_query.h"

#include "platform/hosted/hosted_backend_client.h"
#include "platform/hosted/hosted_error.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace zuvelo {

namespace {

// The union of the rows' columns in order of first appearance, so rows lacking one store it empty.
QStringList columnsOf(const QJsonArray& rows)
{
    // The set answers whether a name is known, the list keeps the order. QJsonObject walks its
    // keys sorted, so [{"b":1,"a":2},{"c":3}] gives a, b, c.
    QStringList columns;
    QSet<QString> seen;
    for (const auto& row : rows) {
        const QJsonObject object = row.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = it.key();
            if (!seen.contains(key)) {
                seen.insert(key);
                columns << key;
            }
        }
    }
    return columns;
}

}  // namespace

// Serialises the rows ahead of the request. Body and column list come from the same array and must
// stay together, because the columns item has to name the keys in the body.
PreparedRows PreparedRows::of(const QJsonArray& rows)
{
    return {QJsonDocument(rows).toJson(QJsonDocument::Compact), columnsOf(rows), rows.size()};
}

// The client is only pointed to, so it must still exist when the query runs.
HostedQuery::HostedQuery(HostedBackendClient* client, QString table)
    : m_client(client),
      m_table(std::move(table))
{}

// Gives the text after the operator's dot. A variant without a value becomes the word null, so
// is() with one yields "is.null".
QString HostedQuery::valueText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

HostedQuery& HostedQuery::select(const QString& columns)
{
    m_select = columns;
    return *this;
}

// The item is column=op.value, so gte("age", 18) gives age=gte.18. Items are appended, not
// replaced: a later lt("age", 65) narrows the result further. The value is not quoted here.
HostedQuery& HostedQuery::filter(const QString& column, const QString& op, const QVariant& value)
{
    m_filters << qMakePair(column, op + u'.' + valueText(value));
    return *this;
}

HostedQuery& HostedQuery::eq(const QString& column, const QVariant& value)
{
    return filter(column, QStringLiteral("eq"), value);
}
HostedQuery& HostedQuery::neq(const QString& column, const QVariant& value)
{
    return filter(column, QStringLiteral("neq"), value);
}
HostedQuery& HostedQuery::gt(const QString& column, const QVariant& value)
{
    return filter(column, QStringLiteral("gt"), value);
}
HostedQuery& HostedQuery::gte(const QString& column, const QVariant& value)
{
    return filter(column, QStringLiteral("gte"), value);
}
HostedQuery& HostedQuery::lt(const QString& column, const QVariant& value)
{
    return filter(column, QStringLiteral("lt"), value);
}
HostedQuery& HostedQuery::lte(const QString& column, const QVariant& value)
{
    return filter(column, QStringLiteral("lte"), value);
}
HostedQuery& HostedQuery::like(const QString& column, const QString& pattern)
{
    return filter(column, QStringLiteral("like"), pattern);
}
HostedQuery& HostedQuery::ilike(const QString& column, const QString& pattern)
{
    return filter(column, QStringLiteral("ilike"), pattern);
}
HostedQuery& HostedQuery::is(const QString& column, const QVariant& value)
{
    return filter(column, QStringLiteral("is"), value);
}

HostedQuery& HostedQuery::in(const QString& column, const QVariantList& values)
{
    // Values with the list's own syntax characters are quoted, quotes and backslashes escaped.
    static const QRegularExpression reserved(QStringLiteral(R"re([,()":\\\s])re"));
    // The values 1 and a,b give in.(1,"a,b"); unquoted, the comma would make three items of two.
    // An empty list gives in.().
    QStringList items;
    for (const auto& value : values) {
        const QString text = valueText(value);
        items << (text.contains(reserved) ? quotedValue(text) : text);
    }
    m_filters << qMakePair(column, QStringLiteral("in.(") + items.join(u',') + u')');
    return *this;
}

QString HostedQuery::quotedValue(const QString& value)
{
    QString text = value;
    // Backslashes go first, or the ones added before quotes would be doubled: a"b has to become
    // a\"b inside the outer quotes.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

HostedQuery& HostedQuery::notFilter(const QString& column, const QString& op, const QVariant& value)
{
    return filter(column, QStringLiteral("not.") + op, value);
}

HostedQuery& HostedQuery::orFilter(const QString& filters)
{
    // The caller writes the conditions, quoting included: a.eq.1,b.eq.2 becomes
    // or=(a.eq.1,b.eq.2).
    m_filters << qMakePair(QStringLiteral("or"), u'(' + filters + u')');
    return *this;
}

HostedQuery& HostedQuery::order(const QString& column, bool ascending, bool nullsFirst)
{
    // Repeated calls add lower-ranking sort keys, joined later as
    // name.asc.nullslast,id.desc.nullslast. Stating the place of nulls matters, since the
    // database's default changes with the direction.
    m_order << column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                   (nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast"));
    return *this;
}

HostedQuery& HostedQuery::limit(qint64 count)
{
    m_limit = count;
    return *this;
}

HostedQuery& HostedQuery::range(qint64 from, qint64 to)
{
    // Both ends count: range(25, 49) gives offset 25 and limit 25. m_limit is shared with limit(),
    // so the later call wins.
    m_offset = from;
    m_limit = to - from + 1;
    return *this;
}

HostedQuery& HostedQuery::exactCount()
{
    m_count = true;
    return *this;
}

HostedQuery& HostedQuery::insert(const QJsonValue& rows)
{
    m_mode = Mode::Insert;
    m_body = rows;
    return *this;
}

HostedQuery& HostedQuery::insert(PreparedRows rows)
{
    m_mode = Mode::Insert;
    m_body = QJsonValue();
    m_prepared = std::move(rows);
    return *this;
}

// onConflict names the columns that decide what a duplicate is; ignoreDuplicates keeps the stored
// row instead of merging the new one into it.
HostedQuery& HostedQuery::upsert(const QJsonValue& rows, const QString& onConflict, bool ignoreDuplicates)
{
    m_mode = Mode::Upsert;
    m_body = rows;
    m_onConflict = onConflict;
    m_ignoreDuplicates = ignoreDuplicates;
    return *this;
}

HostedQuery& HostedQuery::upsert(PreparedRows rows, const QString& onConflict, bool ignoreDuplicates)
{
    m_mode = Mode::Upsert;
    m_body = QJsonValue();
    m_prepared = std::move(rows);
    m_onConflict = onConflict;
    m_ignoreDuplicates = ignoreDuplicates;
    return *this;
}

// Only the filters choose the rows: a query without one addresses the whole table. The same holds
// for remove().
HostedQuery& HostedQuery::update(const QJsonObject& values)
{
    m_mode = Mode::Update;
    m_body = values;
    return *this;
}

HostedQuery& HostedQuery::remove()
{
    m_mode = Mode::Delete;
    return *this;
}

QList<QPair<QString, QString>> HostedQuery::queryItems() const
{
    QList<QPair<QString, QString>> items;
    if (m_select || m_mode == Mode::Select) {
        // White space outside double quotes is dropped, as the server would.
        QString columns;
        // Tracks whether the loop is inside double quotes: id, "full name" becomes id,"full name".
        bool quoted = false;
        for (const QChar c : m_select.value_or(QStringLiteral("*"))) {
            if (c == u'"')
                quoted = !quoted;
            if (quoted || !c.isSpace())
                columns += c;
        }
        items << qMakePair(QStringLiteral("select"), columns);
    }
    // A single object needs no column list, since its own keys give it; an array can hold rows
    // with different keys. The quotes keep a name with a comma in one piece.
    if ((m_mode == Mode::Insert || m_mode == Mode::Upsert) && (m_prepared || m_body.isArray())) {
        const QStringList columns = m_prepared ? m_prepared->columns : columnsOf(m_body.toArray());
        QStringList quoted;
        for (const auto& column : columns)
            quoted << u'"' + column + u'"';
        if (!quoted.isEmpty())
            items << qMakePair(QStringLiteral("columns"), quoted.join(u','));
    }
    if (m_mode == Mode::Upsert && !m_onConflict.isEmpty())
        items << qMakePair(QStringLiteral("on_conflict"), m_onConflict);
    items += m_filters;
    if (!m_order.isEmpty())
        items << qMakePair(QStringLiteral("order"), m_order.join(u','));
    if (m_limit)
        items << qMakePair(QStringLiteral("limit"), QString::number(*m_limit));
    if (m_offset)
        items << qMakePair(QStringLiteral("offset"), QString::number(*m_offset));
    return items;
}

// run() takes its query by value, so the coroutine holds a copy and can go on after the chain's
// temporary is gone.
QCoro::Task<HostedResult> HostedQuery::execute() const
{
    return run(*this, false);
}

QCoro::Task<QJsonObject> HostedQuery::single() const
{
    // The lambda captures nothing and gets the query as a parameter: parameters are copied into
    // the coroutine frame, while captures would die with the lambda at the end of this statement.
    return [](HostedQuery query) -> QCoro::Task<QJsonObject> {
        const HostedResult result = co_await run(std::move(query), true);
        // The server refuses a row count other than one with an error status, which sendRest()
        // throws. This catches a success without rows, such as a write without select().
        if (result.rows.isEmpty())
            throw HostedError(HostedError::Kind::Database, QStringLiteral("The reply holds no row"),
                              result.status, QStringLiteral("PGRST116"));
        co_return result.rows.first().toObject();
    }(*this);
}

QCoro::Task<std::optional<QJsonObject>> HostedQuery::maybeSingle() const
{
    return [](HostedQuery query) -> QCoro::Task<std::optional<QJsonObject>> {
        // Asks for a plain list, since the single-object form would make zero rows an error.
        const HostedResult result = co_await run(std::move(query), false);
        // The error carries the status and code the server uses when it refuses a single() call,
        // so callers can handle both alike; the 406 does not come from this reply.
        if (result.rows.size() > 1) {
            throw HostedError(HostedError::Kind::Database,
                              QStringLiteral("JSON object requested, multiple (or no) rows returned"), 406,
                              QStringLiteral("PGRST116"),
                              QStringLiteral("The result contains %1 rows").arg(result.rows.size()));
        }
        if (result.rows.isEmpty())
            co_return std::nullopt;
        co_return result.rows.first().toObject();
    }(*this);
}

QCoro::Task<HostedResult> HostedQuery::run(HostedQuery query, bool singleObject)
{
    HostedRequest request;
    request.path = QStringLiteral("/rest/v1/") + query.m_table;
    request.query = query.queryItems();
    QStringList prefer;
    switch (query.m_mode) {
    case Mode::Select:
        request.method = "GET";
        break;
    case Mode::Insert:
    case Mode::Upsert:
        request.method = "POST";
        // Prepared rows take precedence and go out as they are; otherwise the array or object is
        // serialised now.
        request.body = query.m_prepared ? query.m_prepared->body
                       : query.m_body.isArray()
                           ? QJsonDocument(query.m_body.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(query.m_body.toObject()).toJson(QJsonDocument::Compact);
        if (query.m_mode == Mode::Upsert)
            prefer << (query.m_ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                                : QStringLiteral("resolution=merge-duplicates"));
        break;
    case Mode::Update:
        request.method = "PATCH";
        request.body = QJsonDocument(query.m_body.toObject()).toJson(QJsonDocument::Compact);
        break;
    case Mode::Delete:
        request.method = "DELETE";
        break;
    }
    if (query.m_mode != Mode::Select && query.m_select)
        prefer << QStringLiteral("return=representation");
    if (query.m_count)
        prefer << QStringLiteral("count=exact");
    // The preferences share one header: an upsert with select() and a count sends
    // resolution=merge-duplicates,return=representation,count=exact.
    if (!prefer.isEmpty())
        request.headers << qMakePair(QByteArrayLiteral("Prefer"), prefer.join(u',').toUtf8());
    if (singleObject)
        request.headers << qMakePair(QByteArrayLiteral("Accept"),
                                     QByteArrayLiteral("application/vnd.pgrst.object+json"));

    const HostedResponse response = co_await query.m_client->sendRest(std::move(request));
    HostedResult result;
    result.status = response.status;
    const QJsonDocument json = response.json();
    // A lone object becomes a one-row array, so single() finds it in rows too. A write without
    // select() may come back with an empty body, which leaves rows empty and is no error.
    if (singleObject && json.isObject())
        result.rows.append(json.object());
    else if (json.isArray())
        result.rows = json.array();
    else if (query.m_mode == Mode::Select || query.m_select)
        // Rows were asked for and something else came with a success status (a captive portal's
        // sign-in page, a proxy's notice): that is no answer, not an empty table, which callers
        // would take as rows deleted.
        throw HostedError(HostedError::Kind::Network, QStringLiteral("The server's reply could not be read"),
                          response.status);
    // Content-Range: "0-24/3573", "*/0", or "0-24/*" without a count.
    const QByteArray range = response.headers.value("content-range");
    if (query.m_count && range.contains('/')) {
        bool ok = false;
        const qint64 total = range.mid(range.indexOf('/') + 1).toLongLong(&ok);
        if (ok)
            result.count = total;
    }
    co_return result;
}

}  // namespace zuvelo
