/*
 * Checks the cutting of a JSON text into pieces that are parsed apart, using simdjson's parse of
 * the whole text as the reference. Hand-written texts, sound and faulty, are cut at several small
 * sizes, and the pieces must succeed or fail as the whole does and add up to the same element
 * count. A second test covers the check that a text is one lone string or token.
 */
#include "data/services/common/json_array_pieces.h"

#include <gtest/gtest.h>

#include <string>

using namespace zuvelo;

namespace {

// The fault a parse of the whole text names, and its element (or member) count.
std::pair<simdjson::error_code, std::size_t> wholeParse(const std::string& text)
{
    // The parser owns the parsed document, so the count is taken here and no element leaves this
    // function.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (const simdjson::error_code error = parser.parse(text).get(root))
        return {error, 0};
    if (root.is_array())
        return {simdjson::SUCCESS, root.get_array().value_unsafe().size()};
    // A root that is not an array is taken to be an object without a check, so a text whose whole
    // parse succeeds must have one of these two at its root.
    return {simdjson::SUCCESS, root.get_object().value_unsafe().size()};
}

// Cut at every size, the pieces parse exactly when the whole text does, to the same elements; a
// cut inside a string, an escape or a nested value would break that.
TEST(JsonArrayPieces, PiecesParseExactlyWhenTheWholeTextDoes)
{
    // 1024 levels is simdjson's default depth limit; the faulty text that wraps this in one more
    // pair of brackets goes just past it.
    const std::string nested(1024, '[');
    const std::string texts[] = {
        R"([{"a":"x,y"},{"b":"\"},{\""},{"c":"\\"},{"d":[1,{"e":"]"}]},"},{",7,null])",
        R"([[],[],[[1,2],[3]],{},"",[""],true])",
        R"( [ 1 , 2 , 3 ] )",
        R"([])",
        R"([   ])",
        R"({"user_info":{"auth":0},"x":[1,2,3],"y":"a,b"})",
        nested + std::string(1024, ']'),
        // Faults: trailing, doubled and leading commas, too deep, unclosed, extra closers.
        R"([{},{},{},{},{},{},])",
        R"([1,2,,3,4,5,6,7,8])",
        R"([,1,2,3,4,5,6,7,8])",
        "[" + nested + std::string(1024, ']') + "]",
        R"([{"a":"b"},{"a":"unclosed}])",
        R"([1,2,3]],[4,5,6])",
        R"([1,2,3,4,5,6,7,8] 9)",
        R"([1,2,3,4,5,6,7,8)",
        R"({"a":1,"b":2,"c"})",
        R"({"a":1,,"b":2,"c":3,"d":4})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto [expected, count] = wholeParse(text);
        for (const std::size_t pieceBytes : {1, 2, 3, 5, 8}) {
            // Sizes at which the text does not count as large are skipped, so a short text such as
            // [] may be cut at few sizes or none.
            if (!JsonArrayPieces::large(text, pieceBytes))
                continue;
            const auto cut = JsonArrayPieces::cut(text, pieceBytes);
            ASSERT_TRUE(cut.has_value());
            // Atomic, so the sum stays right even if the callback runs on several threads at once.
            std::atomic<std::size_t> elements = 0;
            const simdjson::error_code error =
                JsonArrayPieces::parse(*cut, 0, [&](std::size_t, simdjson::dom::element root) {
                    // Each piece arrives as a root of its own, so the sizes add up: pieces of two
                    // and one elements give the three of [1,2,3].
                    elements += root.is_array() ? root.get_array().value_unsafe().size()
                                                : root.get_object().value_unsafe().size();
                });
            EXPECT_EQ(error == simdjson::SUCCESS, expected == simdjson::SUCCESS) << pieceBytes;
            if (expected == simdjson::SUCCESS) {
                EXPECT_EQ(elements, count) << pieceBytes;
            }
            // A piece may name another fault than the whole text does, so the exact code is
            // compared for these two alone.
            if (expected == simdjson::DEPTH_ERROR || expected == simdjson::UNCLOSED_STRING) {
                EXPECT_EQ(error, expected) << pieceBytes;
            }
        }
    }
}

TEST(JsonArrayPieces, OnlyOneStringOrTokenIsAValueOfItsOwn)
{
    // In the raw strings a backslash before a quote keeps the string open, while a pair of
    // backslashes does not: "a\\" ends at its last quote, and the x after it makes a second token.
    // The bytes EF BB BF are the UTF-8 byte order mark.
    struct Case {
        const char* text;
        bool one;
    } cases[] = {
        {R"( "a \" , ] b" )", true},
        {"12.5e3", true},
        {"null", true},
        {R"("a" "b")", false},
        {"1 2", false},
        {R"("open)", false},
        {",,,,", false},
        {"\xEF\xBB\xBF[1]", false},
        {"", false},
        {R"("a\\")", true},
        {R"("a\\"x)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonArrayPieces::oneValue(c.text), c.one) << c.text;
}

}  // namespace
