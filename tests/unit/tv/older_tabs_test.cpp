/*
 * Exercises two TV tab controllers, one for live channels and one for movies, in two ways. The
 * grouping functions are called directly on hand-built channel lists, so counts and order can be
 * checked without a controller object. The other tests put a controller on a fake catalogue, then
 * change the catalogue or the selection. Live results are polled for with qWaitFor after a change,
 * while the movie counts are read straight after the call that pages them in.
 */
#include "fake_tv_catalogue.h"
#include "presentation/screens/tv/live_tv_tab_tv_controller.h"
#include "presentation/screens/tv/movies_tab_tv_controller.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// The name doubles as id and URL ending, so each distinct name gives a distinct channel. The group
// is passed on untouched, which keeps a missing group (nullopt) apart from an empty string.
Channel item(const QString& name, const std::optional<QString>& group, ContentType type = ContentType::live)
{
    ChannelFields fields;
    fields.id = fields.name = name;
    fields.url = "http://x/" + name;
    fields.group = group;
    fields.contentType = type;
    return Channel(fields);
}

QStringList namesOf(const QList<Channel>& channels)
{
    QStringList out;
    for (const Channel& c : channels)
        out.append(c.name());
    return out;
}

TEST(OlderLiveTVTabTest, LiveItemsByGroupWithCategoriesInCodeUnitOrder)
{
    // All seven items have type live, yet b, d and g are expected to drop out because their groups
    // speak of movies, VOD or series. That leaves 7 - 3 = 4.
    const QList<Channel> catalogue{item("a", "news"),       item("b", "Movies 2024"), item("c", std::nullopt),
                                   item("d", "VOD Drama"),  item("e", "Sports"),      item("f", "news"),
                                   item("g", "Kids Series")};
    const auto all = LiveTVTabTVController::compute(catalogue, std::nullopt);
    // Upper-case letters have lower code units than lower-case ones, so "news" comes last despite
    // having the highest count after "All".
    EXPECT_EQ(all.groups, (QList<LiveGroup>{{"all", "All", 4},
                                            {"sports", "Sports", 1},
                                            {"uncategorized", "Uncategorized", 1},
                                            {"news", "news", 2}}));
    EXPECT_EQ(namesOf(all.shown), (QStringList{"a", "c", "e", "f"}));
    EXPECT_EQ(namesOf(LiveTVTabTVController::compute(catalogue, QString("Uncategorized")).shown),
              QStringList{"c"});
    EXPECT_EQ(namesOf(LiveTVTabTVController::compute(catalogue, QString("news")).shown),
              (QStringList{"a", "f"}));
    const auto empty = LiveTVTabTVController::compute({}, std::nullopt);
    EXPECT_EQ(empty.groups, (QList<LiveGroup>{{"all", "All", 0}}));
}

TEST(OlderLiveTVTabTest, SelectionFollowsTheCatalogueAndAllClearsIt)
{
    FakeTVCatalogue catalogue;
    LiveTVTabTVController tab(&catalogue, nullptr);
    catalogue.setChannels({item("a", "News"), item("b", "News"), item("c", "Sports")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.groups().size() == 3; }));
    tab.selectCategory(1);
    EXPECT_EQ(tab.selectedName(), "News");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.channels()->count() == 2; }));
    catalogue.setChannels({item("c", "Sports"), item("d", "Sports")});  // News leaves the catalogue
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.groups().size() == 2; }));
    // The vanished group is not swapped for "All": no index matches and the list stays empty until
    // index 0 is selected.
    EXPECT_EQ(tab.selectedIndex(), -1);
    EXPECT_EQ(tab.channels()->count(), 0);
    tab.selectCategory(0);
    EXPECT_EQ(tab.selectedName(), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.channels()->count() == 2; }));
}

TEST(OlderMoviesTabTest, GenresAndRowsOfThePagedMovies)
{
    const QList<Channel> movies{item("m1", "Drama", ContentType::vod), item("m2", "action", ContentType::vod),
                                item("m3", std::nullopt, ContentType::vod),
                                item("m4", "Drama", ContentType::vod),
                                item("m5", QString(), ContentType::vod)};
    // The nameless first entry counts all five movies; m3 (no group) and m5 (empty group) appear
    // only there, as 2 + 1 + 2 = 5.
    EXPECT_EQ(MoviesTabTVController::genresOf(movies),
              (QList<MovieGenre>{{{}, 5}, {"Drama", 2}, {"action", 1}}));
    const auto rows = MoviesTabTVController::rowsOf(movies, std::nullopt);
    QStringList titles;
    for (const MovieRow& row : rows)
        titles.append(row.title);
    // Rows, unlike genres, do show m3 and m5, and separately: a missing group is titled
    // "Uncategorized", an empty one keeps its empty title.
    EXPECT_EQ(titles, (QStringList{"Drama", "action", "Uncategorized", ""}));
    EXPECT_EQ(namesOf(rows[0].movies), (QStringList{"m1", "m4"}));
    const auto drama = MoviesTabTVController::rowsOf(movies, QString("Drama"));
    ASSERT_EQ(drama.size(), 1);
    EXPECT_EQ(drama[0].title, "Drama");
    EXPECT_EQ(drama[0].movies.size(), 2);
    // An unknown genre still yields a row, just without movies, so indexing [0] is valid.
    EXPECT_EQ(MoviesTabTVController::rowsOf(movies, QString("Horror"))[0].movies.size(), 0);
    EXPECT_EQ(MoviesTabTVController::genresOf({}), (QList<MovieGenre>{{{}, 0}}));
}

// The paging starts once per tab; its pages grow the rows and the genres.
TEST(OlderMoviesTabTest, PagingStartsOnceAndPagesGrowTheRows)
{
    FakeTVCatalogue catalogue;
    catalogue.generateMovies(250, "Drama");
    MoviesTabTVController tab(&catalogue, nullptr);
    EXPECT_EQ(tab.movieCount(), 0);  // nothing paged in yet
    EXPECT_EQ(tab.genreList().size(), 1);
    tab.start();
    tab.start();
    EXPECT_EQ(catalogue.property("moviePagingStarts").toInt(), 1);
    // The first page brings 200 of the 250 movies, and loadMore the remaining 50.
    EXPECT_EQ(tab.movieCount(), 200);
    tab.loadMore();
    EXPECT_EQ(tab.movieCount(), 250);
    EXPECT_EQ(tab.genreList().last(), (MovieGenre{"Drama", 250}));
    tab.selectGenre(1);
    EXPECT_EQ(tab.selectedGenre(), "Drama");
    tab.selectGenre(0);
    EXPECT_EQ(tab.selectedGenre(), "");
}

}  // namespace
