/*
 * Turns the decoded query string of a table request into pieces of SQL text with their bound
 * values. parse() reads the column list first, then files the remaining items as filters, order
 * terms or plain settings. Filters become a tree of Condition nodes, built by parseFilter,
 * parseLogic and parseLeaf and turned into SQL later by render(). The caller then puts
 * selectList(), from(), where() and orderBy() together in that order, because placeholders are
 * matched to values by position. A failed parse returns an error and may leave the object half
 * filled.
 */
#include "rest_query.h"

#include <QRegularExpression>

namespace zuvelo::devstack {

// One related table named in the column list. A many-to-one embed becomes a join in from(); a
// one-to-many embed becomes a subquery in the column list.
struct RestQuery::Embed {
    QString relation;  // table name
    QString alias;     // output key
    QString sqlAlias;  // e1, e2, ...
    bool inner = false;
    bool manyToOne = true;
    // With manyToOne, key.column is on the base table and key.targetColumn on the related one;
    // otherwise it is the other way round.
    SchemaCatalogue::ForeignKey key;
    QStringList columns;  // empty: all columns
    // Filters written as relation.column; from() puts them in the join's on clause, not in where.
    QList<std::shared_ptr<Condition>> conditions;
};

// A node of the filter tree: one comparison, or an and/or group over children. negate applies to
// both and is rendered last, around the finished text.
struct RestQuery::Condition {
    enum class Kind { Leaf, And, Or };
    Kind kind = Kind::Leaf;
    bool negate = false;
    // leaf
    QString reference;  // alias."column"
    QString type;       // the column's SQL type
    QString op;
    // Bound as a parameter, except for is, whose checked keyword goes into the SQL text itself.
    QString value;
    QStringList list;  // for in
    // group
    QList<std::shared_ptr<Condition>> children;
};

namespace {

// The operators parseLeaf accepts. A new comparison also needs a symbol in render(), which would
// otherwise write an empty operator.
const QStringList kOperators = {QStringLiteral("eq"),   QStringLiteral("neq"),   QStringLiteral("gt"),
                                QStringLiteral("gte"),  QStringLiteral("lt"),    QStringLiteral("lte"),
                                QStringLiteral("like"), QStringLiteral("ilike"), QStringLiteral("is"),
                                QStringLiteral("in")};

RestError parseError(const QString& what, const QString& text)
{
    // Both texts go in with one arg() call, so a %1 inside the request's text is not taken for a
    // place marker.
    return {400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text),
            QStringLiteral("unexpected input"), QJsonValue::Null};
}

RestError unknownColumn(const QString& table, const QString& column)
{
    return {400, QStringLiteral("42703"), QStringLiteral("column %1.%2 does not exist").arg(table, column),
            QJsonValue::Null, QJsonValue::Null};
}

// Used for the key names in json_build_object, which stand in the SQL text and not in a parameter.
// Doubling the quote keeps it inside the literal: it's becomes 'it''s'.
QString sqlLiteral(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// A PostgreSQL array literal of texts; it travels as one bound value.
QString arrayLiteral(const QStringList& values)
{
    QStringList quoted;
    for (QString value : values) {
        // Backslashes are doubled before quotes are escaped; the other way round would double the
        // backslashes just added. The values a and b"c give {"a","b\"c"}.
        value.replace(u'\\', QStringLiteral("\\\\"));
        value.replace(u'"', QStringLiteral("\\\""));
        quoted << u'"' + value + u'"';
    }
    return u'{' + quoted.join(u',') + u'}';
}

// Removes one pair of surrounding double quotes and resolves backslash escapes. Text without the
// pair comes back unchanged, backslashes included.
QString unquote(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"'))
        return text;
    QString out;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        // An escape takes the next character as it is, so "a\"b" yields a"b. A backslash directly
        // before the closing quote is copied as a plain character.
        if (text[i] == u'\\' && i + 2 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

bool isName(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(text).hasMatch();
}

}  // namespace

// Walks the text once, tracking quotes and depth, and cuts at commas seen at depth zero:
// a,b(c,d),"e,f" gives three parts. Empty text gives one empty part, not an empty list. Quotes
// stay in the parts for unquote() to remove later.
QStringList splitTopLevel(const QString& text)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            // The escaped character is copied along with its backslash, so an escaped quote does
            // not end the quoted stretch.
            if (c == u'\\' && i + 1 < text.size())
                current += text[++i];
            else if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"')
            quoted = true;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u',' && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    return parts;
}

// Exact codes are tested before the class prefixes, so 23505 gives 409 while 23502 falls through
// to 400. An unknown or empty state ends as 500.
int httpStatusForSqlState(const QString& state, bool anonymous)
{
    if (state == "23505" || state == "23503")
        return 409;
    if (state == "42501")
        return anonymous ? 401 : 403;
    if (state == "42P01" || state == "42883")
        return 404;
    if (state == "57014")
        return 500;
    if (state.startsWith("08"))
        return 503;
    if (state == "P0001" || state.startsWith("22") || state.startsWith("23") || state.startsWith("42"))
        return 400;
    return 500;
}

// Keeps references to both arguments, so the catalogue and its table must outlive the query.
RestQuery::RestQuery(const SchemaCatalogue& catalogue, const SchemaCatalogue::Table& table)
    : m_catalogue(catalogue),
      m_table(table)
{}

RestQuery::~RestQuery() = default;

// An empty list passes, so a caller that needs at least one name has to test for that itself.
std::optional<RestError> RestQuery::checkColumns(const QStringList& names) const
{
    for (const auto& name : names) {
        if (!m_table.types.contains(name)) {
            return RestError{400, QStringLiteral("PGRST204"),
                             QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                 .arg(name, m_table.name),
                             QJsonValue::Null, QJsonValue::Null};
        }
    }
    return std::nullopt;
}

std::optional<RestError> RestQuery::parse(const QList<QPair<QString, QString>>& items, bool allowEmbeds)
{
    // The column list first: filters and order may name its embedded tables.
    for (const auto& [key, value] : items) {
        if (key == "select") {
            if (auto error = parseSelect(value))
                return error;
        }
    }
    // A write selects its output from the changed rows alone, without joins, so a joined embed's
    // alias would not exist there.
    if (!allowEmbeds && !m_embeds.isEmpty())
        return parseError(QStringLiteral("select"), QStringLiteral("embedded rows in a write"));
    for (const auto& [key, value] : items) {
        // The API key may travel in the query string and must not be read as a filter on a column
        // of that name.
        if (key == "select" || key == "apikey")
            continue;
        if (key == "order") {
            if (auto error = parseOrder(value))
                return error;
        } else if (key == "limit" || key == "offset") {
            bool ok = false;
            // Empty text fails the conversion, so "limit=" is an error and not the same as no
            // limit. When the key is repeated, the last value wins.
            const qint64 number = value.toLongLong(&ok);
            if (!ok || number < 0)
                return parseError(key, value);
            (key == "limit" ? limit : offset) = number;
        } else if (key == "on_conflict") {
            onConflict = value.split(u',', Qt::SkipEmptyParts);
            for (auto& name : onConflict)
                name = name.trimmed();
            if (auto error = checkColumns(onConflict))
                return error;
        } else if (key == "columns") {
            columns.clear();
            for (const auto& name : value.split(u',', Qt::SkipEmptyParts))
                columns << unquote(name.trimmed());
            if (auto error = checkColumns(columns))
                return error;
        } else if (auto error = parseFilter(key, value)) {
            return error;
        }
    }
    return std::nullopt;
}

// Renders each item straight into an output expression and records embeds for from(), parseOrder
// and parseFilter. An empty list means all columns.
std::optional<RestError> RestQuery::parseSelect(const QString& raw)
{
    QString text;
    bool quoted = false;
    for (const QChar c : raw) {  // white space is dropped outside quotes
        if (c == u'"')
            quoted = !quoted;
        if (quoted || !c.isSpace())
            text += c;
    }
    m_selectItems.clear();
    if (text.isEmpty())
        text = QStringLiteral("*");
    // Reads alias:relation!hint(columns). For owner:people!inner(id,name) the captures are owner,
    // people, inner and "id,name"; alias and hint may be missing.
    static const QRegularExpression embedPattern(QStringLiteral(
        R"(^(?:([A-Za-z_][A-Za-z0-9_]*):)?([A-Za-z_][A-Za-z0-9_]*)(?:!([A-Za-z_]+))?\((.*)\)$)"));
    static const QRegularExpression columnPattern(
        QStringLiteral(R"(^(?:([A-Za-z_][A-Za-z0-9_]*):)?([A-Za-z_][A-Za-z0-9_]*)$)"));
    for (const QString& item : splitTopLevel(text)) {
        if (item == "*") {
            m_selectItems << QStringLiteral("t.*");
            continue;
        }
        if (const auto column = columnPattern.match(item); column.hasMatch()) {
            const QString name = column.captured(2);
            if (!m_table.types.contains(name))
                return unknownColumn(m_table.name, name);
            const QString alias = column.captured(1).isEmpty() ? name : column.captured(1);
            m_selectItems << QStringLiteral("t.%1 as %2").arg(quoteIdentifier(name), quoteIdentifier(alias));
            continue;
        }
        const auto embed = embedPattern.match(item);
        if (!embed.hasMatch())
            return parseError(QStringLiteral("select"), item);
        auto spec = std::make_shared<Embed>();
        spec->relation = embed.captured(2);
        spec->alias = embed.captured(1).isEmpty() ? spec->relation : embed.captured(1);
        spec->sqlAlias = QStringLiteral("e%1").arg(m_embeds.size() + 1);
        const QString hint = embed.captured(3);
        if (!hint.isEmpty() && hint != "inner" && hint != "left")
            return parseError(QStringLiteral("select"), item);
        spec->inner = hint == "inner";
        // Only relations found here get into m_embeds, which is why parseOrder and parseFilter use
        // the same lookup without a null test.
        const auto* related = m_catalogue.table(spec->relation);
        if (!related) {
            return RestError{400, QStringLiteral("PGRST200"),
                             QStringLiteral("Could not find a relationship between '%1' and '%2' in "
                                            "the schema cache")
                                 .arg(m_table.name, spec->relation),
                             QJsonValue::Null, QJsonValue::Null};
        }
        // A foreign key from this table to the related one is preferred; the reverse direction is
        // tried only without it.
        if (auto key = m_catalogue.manyToOne(m_table.name, spec->relation)) {
            spec->key = *key;
        } else if (auto back = m_catalogue.oneToMany(m_table.name, spec->relation)) {
            spec->key = *back;
            spec->manyToOne = false;
            // A subquery in the column list cannot drop base rows, so inner is refused for
            // one-to-many.
            if (spec->inner)
                return parseError(QStringLiteral("select"), item);
        } else {
            return RestError{400, QStringLiteral("PGRST200"),
                             QStringLiteral("Could not find a relationship between '%1' and '%2' in "
                                            "the schema cache")
                                 .arg(m_table.name, spec->relation),
                             QJsonValue::Null, QJsonValue::Null};
        }
        // A nested embed such as b(c) stays in one piece and fails the column lookup, so embeds go
        // one level deep.
        for (const QString& inner : splitTopLevel(embed.captured(4))) {
            // A star overrides the names before it, and the names after it are not looked at.
            if (inner == "*" || inner.isEmpty()) {
                spec->columns.clear();
                break;
            }
            if (!related->types.contains(inner))
                return unknownColumn(related->name, inner);
            spec->columns << inner;
        }
        // The embedded object, as a json expression over the embedded row's alias.
        const QString a = spec->sqlAlias;
        QString object;
        if (spec->columns.isEmpty()) {
            object = QStringLiteral("to_json(%1)").arg(a);
        } else {
            QStringList pairs;
            for (const auto& name : spec->columns)
                pairs << sqlLiteral(name) + u',' + a + u'.' + quoteIdentifier(name);
            object = QStringLiteral("json_build_object(%1)").arg(pairs.join(u','));
        }
        // A left join without a match leaves every embedded column null. Testing the joined key
        // turns that into one JSON null instead of an object full of nulls.
        if (spec->manyToOne) {
            m_selectItems << QStringLiteral("case when %1.%2 is null then null else %3 end as %4")
                                 .arg(a, quoteIdentifier(spec->key.targetColumn), object,
                                      quoteIdentifier(spec->alias));
        } else {
            // json_agg over no rows is null, so coalesce supplies the empty array. The subquery
            // holds no placeholder, which matters because the column list precedes the parameters
            // of from() and where().
            m_selectItems << QStringLiteral("(select coalesce(json_agg(%1), '[]'::json) from public.%2 as "
                                            "%3 where %3.%4 = t.%5) as %6")
                                 .arg(object, quoteIdentifier(spec->relation), a,
                                      quoteIdentifier(spec->key.column),
                                      quoteIdentifier(spec->key.targetColumn), quoteIdentifier(spec->alias));
        }
        m_embeds << spec;
    }
    return std::nullopt;
}

// An embed answers to its output key and to its table name; the first match in column-list order
// wins.
RestQuery::Embed* RestQuery::findEmbed(const QString& name)
{
    for (auto& embed : m_embeds) {
        if (embed->alias == name || embed->relation == name)
            return embed.get();
    }
    return nullptr;
}

const RestQuery::Embed* RestQuery::findEmbed(const QString& name) const
{
    return const_cast<RestQuery*>(this)->findEmbed(name);
}

std::optional<RestError> RestQuery::parseOrder(const QString& text)
{
    // Accepts column or relation(column), then any number of modifiers. name.desc.nullslast
    // becomes t.name desc nulls last, with the name quoted.
    static const QRegularExpression term(QStringLiteral(
        R"(^([A-Za-z_][A-Za-z0-9_]*)(?:\(([A-Za-z_][A-Za-z0-9_]*)\))?((?:\.(?:asc|desc|nullsfirst|nullslast))*)$)"));
    for (QString item : splitTopLevel(text)) {
        item = item.trimmed();
        const auto match = term.match(item);
        if (!match.hasMatch())
            return parseError(QStringLiteral("order"), item);
        QString reference;
        if (match.captured(2).isEmpty()) {
            const QString name = match.captured(1);
            if (!m_table.types.contains(name))
                return unknownColumn(m_table.name, name);
            reference = QStringLiteral("t.") + quoteIdentifier(name);
        } else {
            const Embed* embed = findEmbed(match.captured(1));
            // A one-to-many table lives inside its own subquery, so its alias is not visible to
            // the outer order by.
            if (!embed || !embed->manyToOne)
                return parseError(QStringLiteral("order"), item);
            const auto* related = m_catalogue.table(embed->relation);
            if (!related->types.contains(match.captured(2)))
                return unknownColumn(related->name, match.captured(2));
            reference = embed->sqlAlias + u'.' + quoteIdentifier(match.captured(2));
        }
        const QString modifiers = match.captured(3);
        // Ascending is the default. With contradictory modifiers desc beats asc, and nullsfirst
        // beats nullslast.
        QString sql = reference + (modifiers.contains(".desc") ? " desc" : " asc");
        if (modifiers.contains(".nullsfirst"))
            sql += " nulls first";
        else if (modifiers.contains(".nullslast"))
            sql += " nulls last";
        m_order << sql;
    }
    return std::nullopt;
}

// The key decides the kind of filter: a logic word opens a group on the base table, a dot names an
// embedded table, and anything else is a base column.
std::optional<RestError> RestQuery::parseFilter(const QString& key, const QString& value)
{
    if (key == "or" || key == "and" || key == "not.or" || key == "not.and") {
        std::unique_ptr<Condition> group;
        if (auto error = parseLogic(value, key.endsWith("or"), key.startsWith("not."), 1, group))
            return error;
        m_conditions << std::shared_ptr<Condition>(std::move(group));
        return std::nullopt;
    }
    // rel.column filters an embedded table.
    const qsizetype dot = key.indexOf(u'.');
    if (dot > 0) {
        Embed* embed = findEmbed(key.left(dot));
        // Only joined embeds can be filtered. When the related row fails the condition, a left
        // join keeps the base row with the embed as null, while an inner join drops it.
        if (!embed || !embed->manyToOne)
            return parseError(QStringLiteral("filter"), key);
        const auto* related = m_catalogue.table(embed->relation);
        std::unique_ptr<Condition> leaf;
        if (auto error = parseLeaf(key.mid(dot + 1), *related, embed->sqlAlias, value, leaf))
            return error;
        embed->conditions << std::shared_ptr<Condition>(std::move(leaf));
        return std::nullopt;
    }
    std::unique_ptr<Condition> leaf;
    if (auto error = parseLeaf(key, m_table, QStringLiteral("t"), value, leaf))
        return error;
    m_conditions << std::shared_ptr<Condition>(std::move(leaf));
    return std::nullopt;
}

// Builds one group and calls itself for nested ones; out is set only on success.
// (a.eq.1,or(b.eq.2,c.is.null)) gives a group of one leaf and one inner group.
std::optional<RestError> RestQuery::parseLogic(const QString& text, bool isOr, bool negate, int depth,
                                               std::unique_ptr<Condition>& out)
{
    if (depth > kMaxLogicDepth)
        return parseError(QStringLiteral("logic tree"),
                          QStringLiteral("nested deeper than %1 levels").arg(kMaxLogicDepth));
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'(') || !trimmed.endsWith(u')'))
        return parseError(QStringLiteral("logic tree"), text);
    auto group = std::make_unique<Condition>();
    group->kind = isOr ? Condition::Kind::Or : Condition::Kind::And;
    group->negate = negate;
    // Empty brackets yield one empty item, which has no dot and is refused below, so a parsed
    // group has at least one child.
    for (QString item : splitTopLevel(trimmed.mid(1, trimmed.size() - 2))) {
        item = item.trimmed();
        bool itemNegate = false;
        if (item.startsWith("not.and(") || item.startsWith("not.or(")) {
            itemNegate = true;
            // Drops "not." but keeps the word and bracket for the next test. A negated leaf is
            // written column.not.op.value and is left to parseLeaf.
            item = item.mid(4);
        }
        std::unique_ptr<Condition> child;
        if (item.startsWith("and(") || item.startsWith("or(")) {
            const bool childOr = item.startsWith("or(");
            // Cuts the word and keeps the bracket that parseLogic expects: or(x,y) is passed on as
            // (x,y).
            if (auto error = parseLogic(item.mid(childOr ? 2 : 3), childOr, itemNegate, depth + 1, child))
                return error;
        } else {
            // The first dot ends the column name and the rest, such as eq.5, is the operation.
            // Inside a group the names are always base columns.
            const qsizetype dot = item.indexOf(u'.');
            if (dot <= 0)
                return parseError(QStringLiteral("logic tree"), text);
            if (auto error =
                    parseLeaf(item.left(dot), m_table, QStringLiteral("t"), item.mid(dot + 1), child))
                return error;
        }
        group->children << std::shared_ptr<Condition>(std::move(child));
    }
    out = std::move(group);
    return std::nullopt;
}

// Turns a column and an operation such as not.gte.10 into one leaf. The column must be in the
// catalogue, because its name and type become part of the SQL text.
std::optional<RestError> RestQuery::parseLeaf(const QString& column, const SchemaCatalogue::Table& table,
                                              const QString& alias, const QString& operation,
                                              std::unique_ptr<Condition>& out)
{
    if (!isName(column))
        return parseError(QStringLiteral("filter"), column);
    if (!table.types.contains(column))
        return unknownColumn(table.name, column);
    auto leaf = std::make_unique<Condition>();
    QString rest = operation;
    if (rest.startsWith("not.")) {
        leaf->negate = true;
        rest = rest.mid(4);
    }
    const qsizetype dot = rest.indexOf(u'.');
    // Only the first dot separates operator and value, so a value may contain dots itself, as in
    // eq.1.5.
    if (dot <= 0 || !kOperators.contains(rest.left(dot)))
        return parseError(QStringLiteral("filter"), operation);
    leaf->op = rest.left(dot);
    leaf->value = unquote(rest.mid(dot + 1));
    leaf->reference = alias + u'.' + quoteIdentifier(column);
    leaf->type = table.types.value(column);
    if (leaf->op == "is") {
        // The keyword is not bound, so it must match this list before render() writes it into the
        // statement.
        static const QStringList allowed = {"null", "true", "false", "unknown"};
        leaf->value = leaf->value.toLower();
        if (!allowed.contains(leaf->value))
            return parseError(QStringLiteral("filter"), operation);
    } else if (leaf->op == "in") {
        // Starts again from the raw text, since unquoting has to happen per element: ("a,b",c)
        // holds two elements.
        const QString list = rest.mid(dot + 1).trimmed();
        if (!list.startsWith(u'(') || !list.endsWith(u')'))
            return parseError(QStringLiteral("filter"), operation);
        const QString inside = list.mid(1, list.size() - 2);
        // in.() leaves the list empty, which render() turns into a condition that matches nothing.
        if (!inside.trimmed().isEmpty()) {
            for (const QString& element : splitTopLevel(inside))
                leaf->list << unquote(element.trimmed());
        }
    } else if (leaf->op == "like" || leaf->op == "ilike") {
        // a* becomes a%. A % or _ already in the value keeps its wildcard meaning.
        leaf->value.replace(u'*', u'%');
    }
    out = std::move(leaf);
    return std::nullopt;
}

// Collects parameters in the same left-to-right order as the placeholders it writes; that order
// alone ties each value to its question mark.
SqlPart RestQuery::render(const Condition& condition) const
{
    SqlPart part;
    if (condition.kind != Condition::Kind::Leaf) {
        QStringList pieces;
        for (const auto& child : condition.children) {
            const SqlPart inner = render(*child);
            pieces << inner.sql;
            part.params += inner.params;
        }
        const QString joiner = condition.kind == Condition::Kind::Or ? " or " : " and ";
        part.sql = pieces.isEmpty() ? (condition.kind == Condition::Kind::Or ? "false" : "true")
                                    : u'(' + pieces.join(joiner) + u')';
    } else if (condition.op == "is") {
        part.sql = condition.reference + " is " + condition.value;
    } else if (condition.op == "in") {
        if (condition.list.isEmpty()) {
            part.sql = QStringLiteral("false");
        } else {
            // One array parameter serves a list of any length, so the SQL has a single
            // placeholder.
            part.sql = QStringLiteral("%1 = any(?::%2[])").arg(condition.reference, condition.type);
            part.params << arrayLiteral(condition.list);
        }
    } else if (condition.op == "like" || condition.op == "ilike") {
        // The cast to text lets patterns work on column types that have no like operator, such as
        // uuid.
        part.sql = QStringLiteral("%1::text %2 ?").arg(condition.reference, condition.op);
        part.params << condition.value;
    } else {
        static const QHash<QString, QString> symbols = {{"eq", "="},   {"neq", "<>"}, {"gt", ">"},
                                                        {"gte", ">="}, {"lt", "<"},   {"lte", "<="}};
        part.sql = QStringLiteral("%1 %2 ?::%3")
                       .arg(condition.reference, symbols.value(condition.op), condition.type);
        part.params << condition.value;
    }
    // Under SQL's null rules, a row whose column is null passes neither eq nor not.eq.
    if (condition.negate)
        part.sql = "not (" + part.sql + ")";
    return part;
}

QString RestQuery::selectList() const
{
    return m_selectItems.isEmpty() ? QStringLiteral("t.*") : m_selectItems.join(QStringLiteral(", "));
}

// Joins follow embed order, and the values of their filters come before those of where().
SqlPart RestQuery::from(const QString& baseSource) const
{
    SqlPart part{baseSource + QStringLiteral(" as t"), {}};
    for (const auto& embed : m_embeds) {
        if (!embed->manyToOne)
            continue;
        part.sql +=
            QStringLiteral(" %1 join public.%2 as %3 on %3.%4 = t.%5")
                .arg(embed->inner ? "inner" : "left", quoteIdentifier(embed->relation), embed->sqlAlias,
                     quoteIdentifier(embed->key.targetColumn), quoteIdentifier(embed->key.column));
        for (const auto& condition : embed->conditions) {
            const SqlPart rendered = render(*condition);
            part.sql += " and " + rendered.sql;
            part.params += rendered.params;
        }
    }
    return part;
}

SqlPart RestQuery::where() const
{
    SqlPart part;
    QStringList pieces;
    for (const auto& condition : m_conditions) {
        const SqlPart rendered = render(*condition);
        pieces << rendered.sql;
        part.params += rendered.params;
    }
    if (!pieces.isEmpty())
        part.sql = " where " + pieces.join(" and ");
    return part;
}

QString RestQuery::orderBy() const
{
    return m_order.isEmpty() ? QString() : " order by " + m_order.join(", ");
}

// Counts filters on the base row only. Updates and deletes ask this before they run, so that
// neither goes out without a where clause.
bool RestQuery::hasFilters() const
{
    return !m_conditions.isEmpty();
}

}  // namespace zuvelo::devstack
