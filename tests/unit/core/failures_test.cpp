/*
 * Checks that error texts keep their exact wording and that failures carry their kind and message
 * through a result. Exceptions are tested both directly and nested, where each catch adds its own
 * text around the inner one. Nothing here needs an event loop or shared state.
 */
#include "core/error/exceptions.h"
#include "core/error/failures.h"

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

TEST(Exceptions, TextFormIsPrefixPlusMessageUnchanged)
{
    const QString message = QStringLiteral("  odd: text\n");
    EXPECT_EQ(CacheException(message).toString(), QStringLiteral("CacheException: ") + message);
    EXPECT_EQ(ParseException(message).toString(), QStringLiteral("ParseException: ") + message);
    EXPECT_EQ(CacheException(message).message(), message);
    // The temporary lives until the whole statement ends, so the pointer from what() is still
    // valid during the comparison.
    EXPECT_STREQ(CacheException(QStringLiteral("x")).what(), "CacheException: x");
}

TEST(Exceptions, NestedCauseKeepsBothOperationTextsOuterFirst)
{
    QString text;
    try {
        try {
            throw CacheException(QStringLiteral("Failed to get favorites: disk gone"));
        } catch (const std::exception& inner) {
            // Read through the std::exception base, the inner text still has its "CacheException:
            // " prefix, which is why the prefix appears twice in the result.
            throw CacheException(QStringLiteral("Failed to add favorite: ") + errorText(inner));
        }
    } catch (const std::exception& outer) {
        text = errorText(outer);
    }
    EXPECT_EQ(
        text,
        QStringLiteral(
            "CacheException: Failed to add favorite: CacheException: Failed to get favorites: disk gone"));
}

TEST(Failures, KindTravelsThroughTheResultAndOnlyMessagesCompare)
{
    Result<int> failed = std::unexpected(NetworkFailure(QStringLiteral("down")));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind(), Failure::Kind::Network);
    EXPECT_EQ(failed.error().message(), QStringLiteral("down"));

    const Failure a = ServerFailure(QStringLiteral("same"));
    const Failure b = ServerFailure(QStringLiteral("same"));
    // Checked at compile time: giving Failure an operator== would stop this test from building.
    static_assert(!std::equality_comparable<Failure>, "failures have no value equality");
    EXPECT_EQ(a.message(), b.message());

    Result<Unit> ok = Unit{};
    EXPECT_TRUE(ok.has_value());
}

}  // namespace
