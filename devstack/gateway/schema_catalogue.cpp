/*
 * Reads table, column, key and function metadata from PostgreSQL's system catalogues in one pass
 * and answers lookups from memory afterwards. load() fills the hashes and the foreign key list
 * that the lookup methods search, so until it has succeeded they know only entries added by hand.
 * Names are matched exactly as the catalogue spells them, and a miss comes back as a null pointer
 * or an empty optional.
 */
#include "schema_catalogue.h"

#include "database.h"

namespace zuvelo::devstack {

// Doubles each embedded quote so that it cannot end the identifier early: a"b becomes "a""b".
QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Runs all four queries before touching any member, so a failure leaves the previous contents in
// place and reports the first failed query's message; `error` may be null.
bool SchemaCatalogue::load(Database& db, QString* error)
{
    // Tables, views and partitioned tables count alike. System columns have attnum below 1, and
    // dropped columns keep their row in pg_attribute, so both are filtered out.
    const auto columns = db.run(QStringLiteral(R"(
        select c.relname, a.attname, format_type(a.atttypid, a.atttypmod)
          from pg_attribute a
          join pg_class c on c.oid = a.attrelid
          join pg_namespace n on n.oid = c.relnamespace
         where n.nspname = 'public' and c.relkind in ('r', 'v', 'p')
           and a.attnum > 0 and not a.attisdropped
         order by c.relname, a.attnum)"));
    // Sorted by position within the key, not within the table: a key declared (b, a) yields b,
    // then a.
    const auto keys = db.run(QStringLiteral(R"(
        select c.relname, a.attname
          from pg_index i
          join pg_class c on c.oid = i.indrelid
          join pg_namespace n on n.oid = c.relnamespace
          join pg_attribute a on a.attrelid = c.oid and a.attnum = any(i.indkey)
         where n.nspname = 'public' and i.indisprimary
         order by c.relname, array_position(i.indkey::int2[], a.attnum))"));
    // Since composite keys are excluded, element 1 of conkey and confkey is the whole key.
    const auto foreign = db.run(QStringLiteral(R"(
        select src.relname, sa.attname, dst.relname, da.attname
          from pg_constraint k
          join pg_class src on src.oid = k.conrelid
          join pg_class dst on dst.oid = k.confrelid
          join pg_namespace n on n.oid = src.relnamespace
          join pg_namespace dn on dn.oid = dst.relnamespace
          join pg_attribute sa on sa.attrelid = src.oid and sa.attnum = k.conkey[1]
          join pg_attribute da on da.attrelid = dst.oid and da.attnum = k.confkey[1]
         where k.contype = 'f' and n.nspname = 'public' and dn.nspname = 'public'
           and array_length(k.conkey, 1) = 1)"));
    // Names and types arrive as lists joined by semicolons. Without arguments string_agg gives
    // null, which ends up as an empty type list below.
    const auto functions = db.run(QStringLiteral(R"(
        select p.proname, p.proretset,
               array_to_string(coalesce(p.proargnames, '{}'::text[]), ';'),
               (select string_agg(format_type(t, null), ';' order by ord)
                  from unnest(p.proargtypes) with ordinality as a(t, ord))
          from pg_proc p
          join pg_namespace n on n.oid = p.pronamespace
         where n.nspname = 'public' and p.prokind = 'f'
           and p.prorettype <> 'trigger'::regtype)"));
    for (const auto* outcome : {&columns, &keys, &foreign, &functions}) {
        if (!outcome->ok) {
            if (error)
                *error = outcome->message;
            return false;
        }
    }
    m_tables.clear();
    m_functions.clear();
    m_foreignKeys.clear();
    for (const auto& row : columns.rows) {
        Table& table = m_tables[row[0].toString()];
        table.name = row[0].toString();
        table.columns << row[1].toString();
        table.types.insert(row[1].toString(), row[2].toString());
    }
    for (const auto& row : keys.rows) {
        // The check keeps operator[] from creating a table entry that has a key but no columns.
        if (m_tables.contains(row[0].toString()))
            m_tables[row[0].toString()].primaryKey << row[1].toString();
    }
    for (const auto& row : foreign.rows)
        m_foreignKeys << ForeignKey{row[0].toString(), row[1].toString(), row[2].toString(),
                                    row[3].toString()};
    for (const auto& row : functions.rows) {
        Function function{row[0].toString(), row[1].toBool(), {}};
        const QStringList names = row[2].toString().split(u';', Qt::SkipEmptyParts);
        const QStringList types = row[3].toString().split(u';', Qt::SkipEmptyParts);
        // The types set the count, because proargtypes holds input arguments only while
        // proargnames may name output columns too. An argument past the end of the names gets an
        // empty name.
        for (qsizetype i = 0; i < types.size(); ++i)
            function.arguments << Argument{i < names.size() ? names[i] : QString(), types[i]};
        m_functions.insert(function.name, function);
    }
    return true;
}

// The pointer leads into the hash, so it must not be kept across a later load() or addTable().
const SchemaCatalogue::Table* SchemaCatalogue::table(const QString& name) const
{
    const auto it = m_tables.constFind(name);
    return it == m_tables.cend() ? nullptr : &*it;
}

const SchemaCatalogue::Function* SchemaCatalogue::function(const QString& name) const
{
    const auto it = m_functions.constFind(name);
    return it == m_functions.cend() ? nullptr : &*it;
}

// When several keys link the same two tables, the first in the list is the answer.
std::optional<SchemaCatalogue::ForeignKey> SchemaCatalogue::manyToOne(const QString& from,
                                                                      const QString& to) const
{
    for (const auto& key : m_foreignKeys) {
        if (key.table == from && key.targetTable == to)
            return key;
    }
    return std::nullopt;
}

// Searches the same list with the roles swapped: a key from orders to customers is found by
// manyToOne(orders, customers) and by oneToMany(customers, orders).
std::optional<SchemaCatalogue::ForeignKey> SchemaCatalogue::oneToMany(const QString& from,
                                                                      const QString& to) const
{
    for (const auto& key : m_foreignKeys) {
        if (key.table == to && key.targetTable == from)
            return key;
    }
    return std::nullopt;
}

}  // namespace zuvelo::devstack
