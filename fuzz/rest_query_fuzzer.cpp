// Feeds arbitrary query strings to the development gateway's table query grammar (select lists
// with embeds, filters with nested and/or groups, order, limit) over a small schema, and checks
// what must hold whatever the input: no crash or runaway recursion, and every value travels as a
// bound parameter, one per placeholder.
#include "fuzz_check.h"
#include "rest_query.h"

#include <QUrlQuery>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zuvelo::devstack;

namespace {

const SchemaCatalogue& catalogue()
{
    static const SchemaCatalogue schema = [] {
        SchemaCatalogue s;
        SchemaCatalogue::Table content{QStringLiteral("guest_content"),
                                       {QStringLiteral("id"), QStringLiteral("title"),
                                        QStringLiteral("rating"), QStringLiteral("is_active")},
                                       {{QStringLiteral("id"), QStringLiteral("text")},
                                        {QStringLiteral("title"), QStringLiteral("text")},
                                        {QStringLiteral("rating"), QStringLiteral("double precision")},
                                        {QStringLiteral("is_active"), QStringLiteral("boolean")}},
                                       {QStringLiteral("id")}};
        SchemaCatalogue::Table favorites{
            QStringLiteral("favorites"),
            {QStringLiteral("id"), QStringLiteral("user_id"), QStringLiteral("content_id")},
            {{QStringLiteral("id"), QStringLiteral("bigint")},
             {QStringLiteral("user_id"), QStringLiteral("uuid")},
             {QStringLiteral("content_id"), QStringLiteral("text")}},
            {QStringLiteral("id")}};
        s.addTable(content);
        s.addTable(favorites);
        s.addForeignKey({QStringLiteral("favorites"), QStringLiteral("content_id"),
                         QStringLiteral("guest_content"), QStringLiteral("id")});
        return s;
    }();
    return schema;
}

void checkBound(const SqlPart& part)
{
    check(part.sql.count(u'?') == part.params.size(), "one bound value per placeholder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the table and whether embeds are allowed (a read or a write).
    const bool favorites = data[0] & 1;
    const bool read = data[0] & 2;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto* table =
        catalogue().table(favorites ? QStringLiteral("favorites") : QStringLiteral("guest_content"));
    RestQuery query(catalogue(), *table);
    if (query.parse(QUrlQuery(text).queryItems(QUrl::FullyDecoded), read))
        return 0;
    check(!query.selectList().isEmpty(), "a column list");
    checkBound(query.from(QStringLiteral("public.x")));
    checkBound(query.where());
    (void)query.orderBy();
    return 0;
}
