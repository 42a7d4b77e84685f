#include "fake_tv_catalogue.h"
#include "presentation/screens/tv/search_scorer.h"
#include "presentation/screens/tv/search_screen_controller.h"
#include "support/texts_of.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

Channel item(const QString& name, const QString& group = {})
{
    return FakeTVCatalogue::channel(name, name, "http://x/" + name, {}, group);
}

TEST(SearchScorerTest, ScoresAddUpAndRankHighestFirst)
{
    struct Case {
        const char* query;
        const char* name;
        const char* group;
        int score;
    } cases[] = {
        {"office", "The Office", "Comedy", 175},
        {"office", "Office Space", "Movies", 675},
        {"the office", "The Office", "Comedy", 1000 + 500 + 150 + 25 + 25},
        {" ", "The Office", "", 150},  // a space still matches; it gives no words
        {"comedy", "The Office", "Comedy", 50 + 10},
        {"xyz", "The Office", "Comedy", 0},
        {"café", "Le Café", "", 150 + 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchScorer(c.query).score(item(c.name, c.group)), c.score) << c.query << " / " << c.name;
        EXPECT_EQ(SearchScorer(c.query).score(QString(c.name), QString(c.group)), c.score) << c.query;
    }
    const QList<Channel> items{item("The Office", "Comedy"), item("Nothing"), item("Office Space", "Movies"),
                               item("Office", "")};
    EXPECT_EQ(textsOf(SearchScorer("OFFICE").rank(items), &Channel::name),
              (QStringList{"Office", "Office Space", "The Office"}));
    EXPECT_EQ(SearchScorer("o").rank(items, 2).size(), 2);
}

TEST(SearchScreenTest, OneSearchPerBurstAndOnlyTheNewestAnswerCounts)
{
    FakeTVCatalogue catalogue;
    catalogue.setChannels({item("The Matrix"), item("Heat")});
    SearchScreenController search(&catalogue, nullptr);
    search.setDebounceInterval(30);
    for (const char* key : {"T", "H", "E", "⌫", "E"})
        search.pressKey(QString::fromUtf8(key));
    EXPECT_EQ(search.query(), "the");
    EXPECT_TRUE(search.searching());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.searching(); }));
    EXPECT_EQ(search.searchesStarted(), 1);
    EXPECT_EQ(search.results()->count(), 1);

    // A search already handed to the worker is overtaken by the next one: its answer neither
    // replaces the newer results nor ends "searching" early.
    search.setDebounceInterval(0);
    search.pressKey("␣");
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.searchesStarted() == 2; }));
    search.pressKey("❌");
    EXPECT_FALSE(search.searching());
    EXPECT_EQ(search.results()->count(), 0);
    search.pressKey("h");
    EXPECT_TRUE(search.searching());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.searching(); }));
    EXPECT_EQ(textsOf(search.results()->channels(), &Channel::name), (QStringList{"Heat", "The Matrix"}));
    search.pressKey("⌫");
    search.pressKey("⌫");  // nothing left to delete: no search starts
    EXPECT_EQ(search.searchesStarted(), 3);
    EXPECT_EQ(search.query(), "");
}

// A query typed while a download runs follows its later batches: "No results found" gives way to
// the films that came, and matches that come later still join after the ones shown, the best
// match included. A key pressed meanwhile makes the next search a fresh one.
TEST(SearchScreenTest, AQueryOnScreenFollowsTheCataloguesLaterBatches)
{
    FakeTVCatalogue catalogue;
    catalogue.setChannels({item("Heat")});
    SearchScreenController search(&catalogue, nullptr);
    search.setDebounceInterval(0);
    search.setQuery("garden");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.searching(); }));
    EXPECT_EQ(search.results()->count(), 0);

    catalogue.setChannels(catalogue.channels() + QList<Channel>{item("Secret Garden"), item("Heat 2")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.results()->count() == 1; }));
    catalogue.setProgress(0.5);  // a progress step brings nothing new
    catalogue.setChannels(catalogue.channels() + QList<Channel>{item("Garden")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.results()->count() == 2; }));
    EXPECT_EQ(textsOf(search.results()->channels(), &Channel::name),
              (QStringList{"Secret Garden", "Garden"}));
    EXPECT_FALSE(search.searching());
    EXPECT_EQ(search.searchesStarted(), 1);

    search.pressKey("⌫");
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.searchesStarted() == 2 && !search.searching(); }));
    EXPECT_EQ(textsOf(search.results()->channels(), &Channel::name),
              (QStringList{"Garden", "Secret Garden"}));
}

}  // namespace
