/*
 * Serves the table and function endpoints under /rest/v1 from the database. Each request passes
 * the API key check, then the identification of its caller, then a lookup for an injected failure,
 * and only then reaches its handler. Table calls parse the query string into a RestQuery, whose
 * SQL pieces the read and write handlers put together; function calls build their statement from
 * the JSON body. Statements run through asCaller, which switches to the caller's role inside a
 * transaction, so the database's own grants and policies apply. PostgreSQL builds the JSON of the
 * rows, and its failures are mapped to HTTP errors.
 */
#include "rest_routes.h"

#include "database.h"
#include "fault_book.h"
#include "http_reply.h"
#include "jwt.h"
#include "rest_query.h"
#include "schema_catalogue.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QVariant>

#include <variant>

namespace zuvelo::devstack {

namespace {

Q_LOGGING_CATEGORY(lcRest, "devstack.rest")

// Hosted projects cap every reply at this many rows, whatever the limit asked for.
constexpr qint64 kMaxRows = 1000;
constexpr auto kObjectMediaType = "application/vnd.pgrst.object+json";

// Who a statement runs as. claims is the JSON text handed to the database, where policies and
// functions can read it.
struct Caller {
    QString role;  // "anon" or "authenticated"
    QString claims;
    bool anonymous() const { return role == QLatin1String("anon"); }
};

// The parts of the Prefer header that change what a statement returns or how an insert treats
// duplicates.
struct Prefer {
    bool representation = false;
    bool countExact = false;
    QString resolution;  // merge-duplicates, ignore-duplicates or empty
};

Prefer readPrefer(const QHttpServerRequest& request)
{
    Prefer prefer;
    // One header may carry several preferences, as in
    // return=representation,resolution=merge-duplicates. Unknown ones are ignored, and the last
    // resolution wins.
    for (const QByteArray& raw : requestHeader(request, "prefer").split(',')) {
        const QByteArray item = raw.trimmed();
        if (item == "return=representation")
            prefer.representation = true;
        else if (item == "count=exact")
            prefer.countExact = true;
        else if (item.startsWith("resolution="))
            prefer.resolution = QString::fromUtf8(item.mid(11));
    }
    return prefer;
}

bool wantsObject(const QHttpServerRequest& request)
{
    // A substring test, so the type is also found among other types or with parameters after it.
    return requestHeader(request, "accept").contains(kObjectMediaType);
}

QHttpServerResponse fromRestError(const RestError& error)
{
    return restError(error.status, error.code, error.message, error.details, error.hint);
}

// PostgreSQL's message split into the error body's message and details.
QHttpServerResponse fromSqlFailure(const Database::Outcome& outcome, bool anonymous)
{
    // An unreachable database is answered with 503 and a fixed message; the real text goes only to
    // the log.
    if (Database::unavailable(outcome)) {
        qCWarning(lcRest) << "database unavailable:" << outcome.message;
        return restError(503, QStringLiteral("PGRST001"),
                         QStringLiteral("Database client error. Retrying the connection."));
    }
    QString message;
    QJsonValue details = QJsonValue::Null;
    QJsonValue hint = QJsonValue::Null;
    // Labelled lines go to their field. An unlabelled line becomes the message only while there is
    // none, and a later ERROR: line replaces it. Lines that open with a bracket or CONTEXT: are
    // dropped.
    for (QString line : outcome.message.split(u'\n', Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.startsWith("ERROR:"))
            message = line.mid(6).trimmed();
        else if (line.startsWith("DETAIL:"))
            details = line.mid(7).trimmed();
        else if (line.startsWith("HINT:"))
            hint = line.mid(5).trimmed();
        else if (message.isEmpty() && !line.startsWith(u'(') && !line.startsWith("CONTEXT:"))
            message = line;
    }
    if (message.isEmpty())
        message = outcome.message;
    qCWarning(lcRest) << "statement failed:" << outcome.sqlState << message;
    return restError(httpStatusForSqlState(outcome.sqlState, anonymous), outcome.sqlState, message, details,
                     hint);
}

// Returns either the caller or the refusal to send. No token at all means anon, but a token that
// fails verification is refused, not downgraded to anon.
std::variant<Caller, QHttpServerResponse> identify(const QHttpServerRequest& request, const Jwt& jwt)
{
    const QByteArray token = bearerToken(request);
    if (token.isEmpty())
        return Caller{QStringLiteral("anon"), QStringLiteral(R"({"role":"anon"})")};
    const auto verified = jwt.verify(token, QDateTime::currentSecsSinceEpoch());
    // Each problem leaves with a reply, so the claims below are read only from a verified token.
    switch (verified.problem) {
    case Jwt::Problem::Expired:
        return restError(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"));
    case Jwt::Problem::Malformed:
        return restError(401, QStringLiteral("PGRST301"),
                         QStringLiteral("Expected 3 parts in JWT; got a different number"));
    case Jwt::Problem::BadSignature:
        return restError(401, QStringLiteral("PGRST301"),
                         QStringLiteral("No suitable key or wrong key type"));
    case Jwt::Problem::None:
        break;
    }
    // A missing role claim reads as an empty string and is refused too. asCaller depends on this
    // check when it chooses between its two role statements.
    const QString role = verified.claims.value("role").toString();
    if (role != "anon" && role != "authenticated")
        return restError(401, QStringLiteral("PGRST301"), QStringLiteral("JWT role is not allowed"));
    return Caller{role, QString::fromUtf8(QJsonDocument(verified.claims).toJson(QJsonDocument::Compact))};
}

// Runs work in a transaction as the caller: role, claims and a statement time-out first.
template <typename Work> Database::Outcome asCaller(Database& db, const Caller& caller, Work&& work)
{
    // The settings are local to the transaction, so role, time-out and claims end with it and do
    // not reach a later request on the same connection. Each step runs only if the one before
    // succeeded, so work() never starts under the wrong role.
    return db.transaction([&]() -> Database::Outcome {
        // The role comes from the two names identify() lets through, never from the request.
        auto step = db.run(caller.anonymous() ? QStringLiteral("set local role anon")
                                              : QStringLiteral("set local role authenticated"));
        if (step.ok)
            step = db.run(QStringLiteral("set local statement_timeout = '10s'"));
        // PostgreSQL's set takes no bound parameter, so the claims go through set_config; its last
        // argument, true, makes the setting local as well.
        if (step.ok)
            step =
                db.run(QStringLiteral("select set_config('request.jwt.claims', ?, true)"), {caller.claims});
        return step.ok ? work() : step;
    });
}

// Gives the text form of a function argument, which the statement then casts to the argument's
// type. Null becomes a null QString, and arrays and objects become compact JSON.
QString jsonValueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are written without fraction or exponent, so 3.0 becomes 3 and fits an
        // integer argument. For the rest, 17 significant digits are enough to restore a double
        // exactly.
        return number == double(qint64(number)) ? QString::number(qint64(number))
                                                : QString::number(number, 'g', 17);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

// The rows as the reply body: an array, or one object when the caller asked for one.
QHttpServerResponse rowsReply(int status, const QByteArray& json, qint64 rowCount, bool asObject)
{
    if (!asObject)
        return rawJsonReply(status, json);
    // No row is refused just like two or more, so a client asking for one object never gets an
    // empty success.
    if (rowCount != 1) {
        return restError(406, QStringLiteral("PGRST116"),
                         QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                         QStringLiteral("The result contains %1 rows").arg(rowCount));
    }
    const QJsonArray rows = QJsonDocument::fromJson(json).array();
    return jsonReply(status, rows.first());
}

// One instance serves all routes. It keeps nothing between requests itself and holds only
// references to the services it was given.
class RestHandler {
public:
    RestHandler(Database& db, const SchemaCatalogue& catalogue, const Jwt& jwt, FaultBook& faults)
        : m_db(db),
          m_catalogue(catalogue),
          m_jwt(jwt),
          m_faults(faults)
    {}

    // The fault lookup sits inside the admitted() callback because it needs the user id, which is
    // known only once the caller is identified.
    QHttpServerResponse table(const QString& name, const QHttpServerRequest& request)
    {
        return admitted(request, [&](const Caller& caller) {
            if (auto fault = injectedFault(request, caller))
                return std::move(*fault);
            return tableCall(name, request, caller);
        });
    }

    QHttpServerResponse rpc(const QString& name, const QHttpServerRequest& request)
    {
        return admitted(request, [&](const Caller& caller) {
            if (auto fault = injectedFault(request, caller))
                return std::move(*fault);
            return rpcCall(name, request, caller);
        });
    }

    // The failure a test asked for on this path, method and caller, if one is pending.
    std::optional<QHttpServerResponse> injectedFault(const QHttpServerRequest& request, const Caller& caller)
    {
        // Read back from the claims text. The fixed anon claims have no sub, so a request without
        // a token is looked up with an empty user id.
        const QString userId =
            QJsonDocument::fromJson(caller.claims.toUtf8()).object().value("sub").toString();
        const QString method = QVariant::fromValue(request.method()).toString().toUpper();
        if (const auto fault = m_faults.take(request.url().path(), userId, method))
            return restError(fault->status, QStringLiteral("XX000"), QStringLiteral("Injected failure"));
        return std::nullopt;
    }

private:
    // The key check and the caller's identity come first on every table-layer request.
    template <typename Handler>
    QHttpServerResponse admitted(const QHttpServerRequest& request, Handler&& handler)
    {
        // The key is checked before the token, so a request that fails both gets the refusal for
        // the key. Replies are moved because QHttpServerResponse cannot be copied.
        if (auto refused = refuseWithoutApiKey(request, m_jwt))
            return std::move(*refused);
        auto who = identify(request, m_jwt);
        if (auto* response = std::get_if<QHttpServerResponse>(&who))
            return std::move(*response);
        return handler(std::get<Caller>(who));
    }

    QHttpServerResponse tableCall(const QString& name, const QHttpServerRequest& request,
                                  const Caller& caller)
    {
        // A name outside the catalogue ends here, before any SQL is built from it.
        const auto* table = m_catalogue.table(name);
        if (!table) {
            return restError(404, QStringLiteral("42P01"),
                             QStringLiteral("relation \"public.%1\" does not exist").arg(name));
        }
        RestQuery query(m_catalogue, *table);
        const bool read = request.method() == QHttpServerRequest::Method::Get ||
                          request.method() == QHttpServerRequest::Method::Head;
        // The whole query string is checked before the method is chosen, so a bad filter is
        // refused before a write's body is parsed. Passing read as allowEmbeds refuses embedded
        // rows for everything but GET and HEAD.
        if (auto error = query.parse(formQuery(request).queryItems(QUrl::FullyDecoded), read))
            return fromRestError(*error);
        switch (request.method()) {
        case QHttpServerRequest::Method::Get:
        case QHttpServerRequest::Method::Head:
            return select(query, request, caller);
        case QHttpServerRequest::Method::Post:
            return insert(query, request, caller);
        case QHttpServerRequest::Method::Patch:
            return update(query, request, caller);
        case QHttpServerRequest::Method::Delete:
            return remove(query, request, caller);
        default:
            return restError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
        }
    }

    // Calls a database function with named arguments taken from the body's keys. Only the names
    // sent are compared with the catalogue; an argument left out is up to PostgreSQL, which uses
    // its default or reports 42883, answered as 404.
    QHttpServerResponse rpcCall(const QString& name, const QHttpServerRequest& request, const Caller& caller)
    {
        QJsonParseError parseError{};
        const QByteArray body = request.body().trimmed();
        // An empty body counts as an empty object, so a function without arguments can be called
        // with no body.
        const QJsonDocument doc =
            body.isEmpty() ? QJsonDocument(QJsonObject()) : QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject())
            return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        const QJsonObject args = doc.object();
        const auto* function = m_catalogue.function(name);
        QStringList named;
        QVariantList params;
        bool matches = function != nullptr;
        if (function) {
            for (auto it = args.begin(); it != args.end() && matches; ++it) {
                const auto argument = std::find_if(function->arguments.begin(), function->arguments.end(),
                                                   [&](const auto& a) { return a.name == it.key(); });
                if (argument == function->arguments.end()) {
                    matches = false;
                    break;
                }
                // For {"a":1} and an integer argument this adds a => ?::integer, with the name
                // quoted. named and params grow together, which keeps values and placeholders in
                // step.
                named << QStringLiteral("%1 => ?::%2").arg(quoteIdentifier(argument->name), argument->type);
                params << Database::text(jsonValueText(it.value()));
            }
        }
        if (!matches) {
            return restError(404, QStringLiteral("PGRST202"),
                             QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
                                 .arg(name, args.keys().join(", ")),
                             QJsonValue::Null, QStringLiteral("Perhaps you meant to call another function"));
        }
        const QString call = QStringLiteral("public.%1(%2)").arg(quoteIdentifier(name), named.join(", "));
        // A set is folded into one JSON array, which is empty when there are no rows; a single
        // result is converted as it is.
        const QString sql =
            function->returnsSet
                ? QStringLiteral("select coalesce(json_agg(r), '[]'::json)::text from %1 r").arg(call)
                : QStringLiteral("select to_json(%1)::text").arg(call);
        QByteArray json;
        const auto outcome = asCaller(m_db, caller, [&] {
            auto result = m_db.run(sql, params);
            json = result.value().toString().toUtf8();
            return result;
        });
        if (!outcome.ok)
            return fromSqlFailure(outcome, caller.anonymous());
        // An SQL null arrives as empty text, which is not valid JSON, so the word null is sent in
        // its place.
        return rawJsonReply(200, json.isEmpty() ? QByteArray("null") : json);
    }

    // Answers GET and HEAD with one page of rows. The page and the optional total are two
    // statements built from the same from and where pieces.
    QHttpServerResponse select(RestQuery& query, const QHttpServerRequest& request, const Caller& caller)
    {
        qint64 offset = query.offset.value_or(0);
        std::optional<qint64> limit = query.limit;
        // "Range: 0-19" when no limit or offset came in the query string.
        const QByteArray range = requestHeader(request, "range");
        // The header counts only if the query string set neither value. 0-19 gives offset 0 and
        // limit 20, while 5- gives offset 5 and no limit. Text that does not start with a number
        // is ignored.
        if (!range.isEmpty() && !query.limit && !query.offset) {
            const QList<QByteArray> bounds = range.split('-');
            bool okFrom = false;
            bool okTo = false;
            const qint64 from = bounds.value(0).trimmed().toLongLong(&okFrom);
            const qint64 to = bounds.value(1).trimmed().toLongLong(&okTo);
            // With 0 <= from <= to the difference cannot overflow, and the cap comes before the +1.
            if (okFrom && from >= 0) {
                offset = from;
                if (okTo && to >= from)
                    limit = std::min<qint64>(to - from, kMaxRows - 1) + 1;
            }
        }
        // A limit of 5000 becomes 1000, and so does a missing one; a limit of 0 stays 0 and yields
        // an empty page.
        const qint64 rows = std::min(limit.value_or(kMaxRows), kMaxRows);
        const Prefer prefer = readPrefer(request);
        const SqlPart from = query.from(QStringLiteral("public.") + quoteIdentifier(query.table().name));
        const SqlPart where = query.where();
        // The inner select applies order, limit and offset. The outer one folds those rows into
        // one JSON text and counts them, so this count(*) is the size of the page, not of the
        // table.
        SqlPart main{
            QStringLiteral("select coalesce(json_agg(r), '[]'::json)::text, count(*) from (select ") +
                query.selectList() + " from ",
            {}};
        // from must precede where in the text and in the values alike. Limit and offset are
        // already numbers and are written directly.
        main += from;
        main += where;
        main.sql += query.orderBy() + QStringLiteral(" limit %1 offset %2) r").arg(rows).arg(offset);
        // The same joins and filters without order or limit, so it counts all the rows the page
        // was cut from.
        SqlPart count{QStringLiteral("select count(*) from "), {}};
        count += from;
        count += where;

        QByteArray json;
        qint64 returned = 0;
        std::optional<qint64> total;
        const auto outcome = asCaller(m_db, caller, [&] {
            auto result = m_db.run(main.sql, main.params);
            if (!result.ok)
                return result;
            json = result.value(0, 0).toString().toUtf8();
            returned = result.value(0, 1).toLongLong();
            // Runs in the same transaction and so under the same role and claims, which makes row
            // policies apply to the total as they do to the page.
            if (prefer.countExact) {
                auto counted = m_db.run(count.sql, count.params);
                if (!counted.ok)
                    return counted;
                total = counted.value().toLongLong();
            }
            return result;
        });
        if (!outcome.ok)
            return fromSqlFailure(outcome, caller.anonymous());
        const QString totalText = total ? QString::number(*total) : QStringLiteral("*");
        // An offset equal to the total is allowed and gives an empty page; 416 is for offsets
        // beyond it. Without a count the total is unknown and this test does not apply.
        if (total && offset > *total) {
            auto response =
                restError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                          QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                              .arg(offset)
                              .arg(*total));
            response.setHeader("Content-Range", ("*/" + totalText).toUtf8());
            return response;
        }
        // Without count=exact a cut-off page is still answered with 200, since nothing here shows
        // that rows are left.
        const bool partial = total && returned < *total;
        // HEAD answers what GET would, without the rows: how clients count a table.
        auto response = request.method() == QHttpServerRequest::Method::Head
                            ? emptyReply(partial ? 206 : 200)
                            : rowsReply(partial && !wantsObject(request) ? 206 : 200, json, returned,
                                        wantsObject(request));
        const QString contentRange =
            returned > 0 ? QStringLiteral("%1-%2/%3").arg(offset).arg(offset + returned - 1).arg(totalText)
                         : QStringLiteral("*/") + totalText;
        response.setHeader("Content-Range", contentRange.toUtf8());
        return response;
    }

    // The statement's rows, selected through the query's column list, as one JSON text.
    QString returning(const RestQuery& query) const
    {
        // Begins with the bracket that closes the "with w as (" opened in write(). Reading w under
        // the alias t lets the column list, written for the base row, work unchanged.
        return QStringLiteral(") select coalesce(json_agg(x), '[]'::json)::text, count(*) from (select ") +
               query.selectList() + QStringLiteral(" from w as t) x");
    }

    // Runs a write. With return=representation the changed rows come back through the column
    // list; otherwise only their count, and the statement carries no RETURNING, so a table that
    // grants INSERT alone (and no SELECT policy) takes it, as the real table layer does.
    QHttpServerResponse write(const SqlPart& statement, bool returnsRows, const RestQuery& query,
                              const QHttpServerRequest& request, const Caller& caller, int status)
    {
        const Prefer prefer = readPrefer(request);
        SqlPart sql = statement;
        // Only text is added around the statement, so its values keep their order. The statement
        // must alias its target as t, because the returning clause names it.
        if (prefer.representation)
            sql.sql = QStringLiteral("with w as (") + statement.sql +
                      (returnsRows ? QStringLiteral(" returning t.*") : QString()) + returning(query);
        QByteArray json;
        qint64 affected = 0;
        const auto outcome = asCaller(m_db, caller, [&] {
            auto result = m_db.run(sql.sql, sql.params);
            json = result.value(0, 0).toString().toUtf8();
            // With representation the count comes from the second output column. Otherwise it is
            // the statement's own count, with a negative one lifted to zero because the number
            // goes into Content-Range.
            affected = prefer.representation ? result.value(0, 1).toLongLong()
                                             : std::max<qint64>(0, result.affected);
            return result;
        });
        if (!outcome.ok)
            return fromSqlFailure(outcome, caller.anonymous());
        if (!prefer.representation) {
            // Without rows in the reply, an insert keeps its 201 while an update or delete answers
            // 204 in place of the 200 passed in.
            auto response = emptyReply(status == 201 ? 201 : 204);
            response.setHeader("Content-Range", QStringLiteral("*/%1").arg(affected).toUtf8());
            return response;
        }
        return rowsReply(status, json, affected, wantsObject(request));
    }

    // Sends the rows to PostgreSQL as one JSON parameter and lets json_populate_recordset turn
    // them into typed rows, so the statement has one placeholder however many rows come in.
    QHttpServerResponse insert(RestQuery& query, const QHttpServerRequest& request, const Caller& caller)
    {
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &parseError);
        if (parseError.error != QJsonParseError::NoError || (!doc.isArray() && !doc.isObject()))
            return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        const QJsonArray rows = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
        QStringList columns = query.columns;
        // Without a columns parameter the list is the union of the rows' keys: {"a":1} and {"b":2}
        // give a and b. A row lacking one of them gets null there, not the column's default,
        // because the insert names the column.
        if (columns.isEmpty()) {
            for (const auto& row : rows) {
                if (!row.isObject())
                    return restError(400, QStringLiteral("PGRST102"),
                                     QStringLiteral("Empty or invalid json"));
                for (const auto& key : row.toObject().keys()) {
                    if (!columns.contains(key))
                        columns << key;
                }
            }
        }
        // Names collected from the body have not been checked yet, unlike those from the columns
        // parameter, and they are about to become SQL text.
        if (auto error = query.checkColumns(columns))
            return fromRestError(*error);
        // [] and, without a columns parameter, [{}] leave nothing to insert. A select that yields
        // no rows takes the insert's place, so the reply follows the usual path with 201 and zero
        // rows. returnsRows is false because a select has no returning clause.
        if (rows.isEmpty() || columns.isEmpty())
            return write(SqlPart{QStringLiteral("select * from public.%1 as t where false")
                                     .arg(quoteIdentifier(query.table().name)),
                                 {}},
                         false, query, request, caller, 201);
        QStringList quoted;
        for (const auto& column : columns)
            quoted << quoteIdentifier(column);
        const QString table = QStringLiteral("public.") + quoteIdentifier(query.table().name);
        // The null cast to the table's type only tells the function which row type to build.
        QString sql = QStringLiteral("insert into %1 as t (%2) select %2 from "
                                     "json_populate_recordset(null::%1, ?::json)")
                          .arg(table, quoted.join(", "));
        const Prefer prefer = readPrefer(request);
        // A resolution turns the insert into an upsert: ignore-duplicates skips rows that exist,
        // and any other word merges into them.
        if (!prefer.resolution.isEmpty()) {
            // on_conflict wins over the primary key. With neither there is no column to recognise
            // a duplicate by, so the request is refused here.
            const QStringList target =
                query.onConflict.isEmpty() ? query.table().primaryKey : query.onConflict;
            if (target.isEmpty())
                return restError(
                    400, QStringLiteral("42P10"),
                    QStringLiteral(
                        "there is no unique or exclusion constraint matching the ON CONFLICT specification"));
            QStringList targetQuoted;
            for (const auto& column : target)
                targetQuoted << quoteIdentifier(column);
            sql += QStringLiteral(" on conflict (%1) ").arg(targetQuoted.join(", "));
            if (prefer.resolution == "ignore-duplicates") {
                sql += QStringLiteral("do nothing");
            } else {
                QStringList sets;
                for (const auto& column : columns) {
                    // Columns of the conflict target are the ones that matched, so setting them
                    // would change nothing.
                    if (!target.contains(column))
                        sets << QStringLiteral("%1 = excluded.%1").arg(quoteIdentifier(column));
                }
                // When every column sent belongs to the target, one of them is set to the incoming
                // value, which keeps the clause valid. The existing row then still comes back
                // through returning, which "do nothing" would not give.
                if (sets.isEmpty())
                    sets << QStringLiteral("%1 = excluded.%1").arg(targetQuoted.first());
                sql += QStringLiteral("do update set ") + sets.join(", ");
            }
        }
        // Written from rows and not from the request's text, so a single object arrives as the
        // array that json_populate_recordset needs.
        const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
        return write(SqlPart{sql, {QString::fromUtf8(body)}}, true, query, request, caller, 201);
    }

    // The body's keys decide which columns are set; the others keep their values. An empty object
    // is refused, since it would leave the set clause empty.
    QHttpServerResponse update(RestQuery& query, const QHttpServerRequest& request, const Caller& caller)
    {
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject() || doc.object().isEmpty())
            return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        // Without a filter the update would reach every row the caller may change.
        if (!query.hasFilters())
            return restError(400, QStringLiteral("21000"), QStringLiteral("UPDATE requires a WHERE clause"));
        const QStringList columns = doc.object().keys();
        if (auto error = query.checkColumns(columns))
            return fromRestError(*error);
        QStringList sets;
        for (const auto& column : columns)
            sets << QStringLiteral("%1 = r.%1").arg(quoteIdentifier(column));
        const QString table = QStringLiteral("public.") + quoteIdentifier(query.table().name);
        // The body's placeholder comes first in the text, so its value goes first and where() adds
        // the filters' values after it. Each assignment reads from r, the single row built from
        // the JSON, while the filters refer to t.
        SqlPart statement{
            QStringLiteral("update %1 as t set %2 from json_populate_record(null::%1, ?::json) as r")
                .arg(table, sets.join(", ")),
            {QString::fromUtf8(doc.toJson(QJsonDocument::Compact))}};
        statement += query.where();
        return write(statement, true, query, request, caller, 200);
    }

    QHttpServerResponse remove(RestQuery& query, const QHttpServerRequest& request, const Caller& caller)
    {
        // A limit is not a filter, so a delete that carries only a limit is refused as well.
        if (!query.hasFilters())
            return restError(400, QStringLiteral("21000"), QStringLiteral("DELETE requires a WHERE clause"));
        SqlPart statement{
            QStringLiteral("delete from public.%1 as t").arg(quoteIdentifier(query.table().name)), {}};
        statement += query.where();
        return write(statement, true, query, request, caller, 200);
    }

    Database& m_db;
    const SchemaCatalogue& m_catalogue;
    const Jwt& m_jwt;
    FaultBook& m_faults;
};

}  // namespace

void registerRestRoutes(QHttpServer& server, Database& db, const SchemaCatalogue& catalogue, const Jwt& jwt,
                        FaultBook& faults)
{
    // Each route's lambda holds a share of the handler, which therefore lives as long as the
    // routes. The handler itself keeps plain references, so db, catalogue, jwt and faults must
    // outlive the server.
    auto handler = std::make_shared<RestHandler>(db, catalogue, jwt, faults);
    using Method = QHttpServerRequest::Method;
    // <arg> covers a single path segment, so rpc/name is not taken for a table by the route below.
    server.route("/rest/v1/rpc/<arg>", Method::Post,
                 [handler](const QString& name, const QHttpServerRequest& request) {
                     return handler->rpc(name, request);
                 });
    server.route("/rest/v1/<arg>", Method::Get | Method::Head | Method::Post | Method::Patch | Method::Delete,
                 [handler](const QString& name, const QHttpServerRequest& request) {
                     return handler->table(name, request);
                 });
}

}  // namespace zuvelo::devstack
