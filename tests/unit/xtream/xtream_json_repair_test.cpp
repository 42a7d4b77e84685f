#include "data/services/xtream/xtream_json_repair.h"

#include <QString>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// What the repair makes of each fault, and of text it must leave alone. Matches never overlap and
// the steps run in a fixed order, so some outputs keep a fault or gain one (a comma after a digit
// before a quote, even in a bare key): panels were repaired that way, and decoding stays the same.
TEST(XtreamJsonRepair, RepairsEachFaultInItsOrder)
{
    struct Case {
        const char* what;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"empty", "", ""},
        {"nothing to repair, non-ASCII text", "[{\"stream_id\":1,\"name\":\"Caf\xC3\xA9 \xF0\x9F\x93\xBA\"}]",
         "[{\"stream_id\":1,\"name\":\"Caf\xC3\xA9 \xF0\x9F\x93\xBA\"}]"},
        {"comma after null, true, false, number, object, array",
         R"({"a":null"b":true"c":false"d":1"e":{}"f":[]"g":0})",
         R"({"a":null,"b":true,"c":false,"d":1,"e":{},"f":[],"g":0})"},
        {"comma steps inside texts too", R"({"nulls":"annull""x":"9"})", R"({"nulls":"annull,":"x":":9,"})"},
        {"bare keys after { and , with ASCII blanks", "{ a\":1,\t b_2\":2,\n_c\":{\r\n_d9\":3}, 9a\":4}",
         "{\"a\":1,\t b_2,\":2,\"_c\":{\r\n_d9,\":3}, 9a\":4}"},
        {"colon before a number", R"({"k"12,"f"1.5}"d"7.])", R"({"k":12,"f":1.5},"d":7.])"},
        {"no colon before what is not one number", R"({"k"1.2.3,"e""1})", R"({"k"1.2.3,"e""1})"},
        {"colon before a text", R"({"a""b","c"""})", R"({"a":"b","c":""})"},
        {"colon for blanks, non-ASCII keys", "{\"a\" \t\"b\",\"\xC3\xA9t\xC3\xA9\"\n\"\xE5\x90\x8D\"}",
         "{\"a\":\"b\",\"\xC3\xA9t\xC3\xA9\":\"\xE5\x90\x8D\"}"},
        {"chained colons", R"("a""b" "c"1,)", R"("a":"b":"c":1,)"},
        {"empty keys take no colon", R"(""""1})", R"(""""1})"},
        {"trailing commas", "[1, ]{\"a\":2,\n}", "[1]{\"a\":2}"},
        {"doubled commas, one pair at a time", "[1,\t,2,,]", "[1,2,]"},
        {"three commas", ",,,", ",,"},
        {"no-break space is no blank", ",\xC2\xA0}", ",\xC2\xA0}"},
        {"Arabic-Indic digit is no digit", "\"x\"\xD9\xA3,", "\"x\"\xD9\xA3,"},
        {"leading byte order mark dropped", "\xEF\xBB\xBF{\"a\":1,}", "{\"a\":1}"},
        {"later byte order mark kept", "x\xEF\xBB\xBF\"k\"1}", "x\xEF\xBB\xBF\"k\":1}"},
        {"malformed UTF-8 replaced", "[\"bad \xFF\xE2\x82 byte\",]",
         "[\"bad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD byte\"]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repairXtreamJson(c.in), c.out) << c.what;
}

// Converted in pieces, the text reads as QString reads it whole, wherever the pieces are cut.
TEST(XtreamJsonRepair, ReplacesMalformedUtf8AsQStringDoes)
{
    const QByteArray texts[] = {
        "plain ASCII",
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "after two marks \xFF",
        "cut \xE2\x82 then \xC3\xA9 then \xF0\x9F\x93",
        "\xE2\x82\x41\xED\xA0\x80\xC0\x80\xF4\x90\x80\x80\xEF\xBB\xBF\xE0\x41",
        "\xFF\xFE\xFD",
    };
    for (const QByteArray& text : texts) {
        const QByteArray whole = QString::fromUtf8(text).toUtf8();
        for (const qsizetype chunk : {1, 2, 3, 5, 1 << 20})
            EXPECT_EQ(replaceInvalidUtf8(text, chunk), whole)
                << text.toHex().constData() << " in pieces of " << chunk;
    }
}

}  // namespace
