/*
 * Drives the series tab's controller against a fake catalogue and a fake panel fetch, and checks
 * its static genre, filter and count functions on hand-made lists. Data comes from up to three
 * places: series the catalogue holds, series fetched from the panel, and series grouped from the
 * catalogue's episode items. Grouping and fetching finish through the event loop, so tests wait
 * with qWaitFor after start(), while a list set on the catalogue is read back at once. The fetch
 * fake needs its account and playlist properties before start().
 */
#include "fake_tv_catalogue.h"
#include "fake_tv_content_fetch.h"
#include "presentation/screens/tv/series_tab_controller.h"
#include "support/texts_of.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// The title doubles as the id, so series in one list need distinct titles. A server count of zero
// leaves its field unset rather than storing 0, which is how a test builds a series with only one
// of the two counts.
Series series(const QString& title, const QString& genre = {}, QList<Season> seasons = {},
              int serverSeasons = 0, int serverEpisodes = 0)
{
    Series::Fields fields;
    fields.id = title;
    fields.title = title;
    fields.seasons = std::move(seasons);
    if (!genre.isEmpty())
        fields.genre = genre;
    if (serverSeasons)
        fields.xtreamSeasonCount = serverSeasons;
    if (serverEpisodes)
        fields.xtreamEpisodeCount = serverEpisodes;
    return Series(fields);
}

// The name also forms the address, so distinct names are enough to make distinct items.
Channel item(const QString& name, const QString& group = {})
{
    return FakeTVCatalogue::channel(name, name, "http://x/" + name, {}, group);
}

TEST(SeriesTabTest, GenresCountEveryNamingAndFilterExactly)
{
    // A names two genres and C names none. The nameless first entry counts series, so it gives 3
    // with C included, while A adds one to both Comedy and Drama. The named entries come sorted,
    // Comedy before Drama, although Drama is met first.
    const QList<Series> list{series("A", "Drama, Comedy"), series("B", "Drama"), series("C")};
    const auto genres = SeriesTabController::genresOf(list);
    EXPECT_EQ(genres, (QList<SeriesGenre>{{{}, 3}, {"Comedy", 1}, {"Drama", 2}}));
    EXPECT_EQ(SeriesTabController::genresOf({}), (QList<SeriesGenre>{{{}, 0}}));
    EXPECT_EQ(SeriesTabController::filter(list, "Drama", {}).size(), 2);
    // A genre must match whole, so a prefix finds nothing; the search text in the next check
    // ignores case, as "b" finds "B".
    EXPECT_EQ(SeriesTabController::filter(list, "Dram", {}).size(), 0);
    EXPECT_EQ(SeriesTabController::filter(list, {}, "b").size(), 1);
}

TEST(SeriesTabTest, InfoCountsNeedEpisodesOrBothServerCounts)
{
    Episode::Fields episode;
    episode.id = "e1";
    // Seasons count even when empty: three seasons with a single episode give (3, 1).
    const QList<Season> three{Season(1, {Episode(episode)}), Season(2, {}), Season(3, {})};
    // An episode whose id marks it as a placeholder counts for nothing, and neither does the
    // season that holds only that episode: the result is (0, 0), not (1, 0).
    episode.id = "placeholder_1";
    const QList<Season> placeholder{Season(1, {Episode(episode)})};
    EXPECT_EQ(SeriesGridModel::infoCounts(series("a", {}, three)), std::make_pair(3, 1));
    EXPECT_EQ(SeriesGridModel::infoCounts(series("b")), std::make_pair(0, 0));
    // Two seasons without an episode count show nothing at all, not (2, 0); only the pair 2 and 20
    // is taken over.
    EXPECT_EQ(SeriesGridModel::infoCounts(series("c", {}, {}, 2, 0)), std::make_pair(0, 0));
    EXPECT_EQ(SeriesGridModel::infoCounts(series("d", {}, {}, 2, 20)), std::make_pair(2, 20));
    EXPECT_EQ(SeriesGridModel::infoCounts(series("e", {}, placeholder)), std::make_pair(0, 0));
}

TEST(SeriesTabTest, CatalogueSeriesFirstElseItsEpisodesGrouped)
{
    FakeTVCatalogue catalogue;
    // The two Dark episodes fold into one series and the news item has no episode mark, so exactly
    // one series is expected.
    catalogue.setChannels({item("Dark S01E01"), item("Dark S01E02"), item("News 24", "News")});
    SeriesTabController tab(&catalogue, nullptr);
    tab.start();
    EXPECT_EQ(catalogue.seriesRequests(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.series()->count() == 1; }));
    EXPECT_EQ(tab.series()->series().first().title(), "Dark");
    catalogue.setSeries({series("Lost", "Drama"), series("Fargo", "Crime")});
    EXPECT_EQ(tab.series()->count(), 2);
    // The index counts the nameless entry: 0 is all series, 1 is Crime, 2 is Drama.
    tab.selectGenre(2);
    EXPECT_EQ(tab.selectedGenre(), "Drama");
    EXPECT_EQ(textsOf(tab.series()->series(), &Series::title), QStringList{"Lost"});
}

// A download notifies several times a second while the tab groups the episodes it has: the
// grouped series show all the same, and a batch that came meanwhile is grouped next.
TEST(SeriesTabTest, NoticesDuringAGroupingNeitherRestartNorHoldIt)
{
    FakeTVCatalogue catalogue;
    QList<Channel> episodes;
    // 6000 shows of 10 episodes make 60000 items, enough work for many notices to arrive before
    // the grouping is done.
    for (int show = 0; show < 6000; ++show)
        for (int episode = 1; episode <= 10; ++episode)
            episodes.append(item(QString("Show %1 S01E%2").arg(show).arg(episode, 2, 10, QLatin1Char('0'))));
    catalogue.setChannels(episodes);
    SeriesTabController tab(&catalogue, nullptr);
    tab.start();
    int steps = 0;  // the download's progress steps, far more often than a grouping takes
    // If each notice restarted the grouping, it would not finish while notices keep coming. The
    // limit of 2000 steps ends the loop in that case, and the assertion after it then fails.
    while (tab.series()->count() == 0 && steps < 2000) {
        // Each step gives a new, slightly higher value, from 0.000001 up to 0.002 at most, so no
        // two notices carry the same progress.
        catalogue.setProgress(++steps / 1e6);
        QTest::qWait(2);
    }
    ASSERT_EQ(tab.series()->count(), 6000) << "after " << steps << " notices";
    // Two episodes of one new show add a single series to the 6000.
    catalogue.setChannels(catalogue.channels() + QList<Channel>{item("Dark S01E01"), item("Dark S01E02")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.series()->count() == 6001; }, 10000));
}

// Without series in the catalogue the tab fetches the panel's series itself, once, showing the
// loading view meanwhile; the catalogue's own series still come first.
TEST(SeriesTabTest, OwnFetchFillsAnEmptyCatalogueOnce)
{
    FakeTVCatalogue catalogue;
    FakeTVContentFetch fetch;
    fetch.setProperty("userId", "u1");
    fetch.setProperty("playlistUrl", "http://panel.test:8080/get.php?username=ann&password=pw&type=m3u");
    SeriesTabController tab(&catalogue, &fetch, nullptr);
    tab.start();
    // The request leaves only once the event loop runs, so it is awaited before its codes are
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.property("seriesFetches").toInt() == 1; }));
    EXPECT_EQ(catalogue.seriesRequests(), 1);
    ASSERT_TRUE(fetch.lastCodes.has_value());
    EXPECT_EQ(fetch.lastCodes->serverUrl(), "http://panel.test:8080");
    EXPECT_EQ(fetch.lastCodes->username(), "ann");
    EXPECT_TRUE(tab.showLoading());
    fetch.answerSeries({"Dark", "Lost"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.showLoading(); }));
    EXPECT_EQ(tab.series()->count(), 2);
    tab.start();
    // Gives a wrongly repeated fetch time to show up before the count is read.
    QTest::qWait(20);
    EXPECT_EQ(fetch.property("seriesFetches").toInt(), 1);  // never repeated
    catalogue.addSeries("Fargo");
    EXPECT_EQ(tab.series()->count(), 1);  // the catalogue's list first
}

// No account, no playlist address, an address without a panel, or a failing panel: the fetch
// ends quietly and the tab shows what the catalogue gives.
TEST(SeriesTabTest, OwnFetchEndsQuietlyWithoutAPanelOrOnFailure)
{
    struct Case {
        QString userId;
        QString playlistUrl;
        bool fails;
    };
    const QList<Case> cases{
        {{}, {}, false},
        {"u1", {}, false},
        {"u1", "http://cdn.test/list.m3u", false},
        {"u1", "http://panel.test/get.php?username=ann&password=pw", true},
    };
    for (const Case& c : cases) {
        FakeTVCatalogue catalogue;
        catalogue.setChannels({item("Dark S01E01"), item("Dark S01E02")});
        FakeTVContentFetch fetch;
        fetch.setProperty("userId", c.userId);
        fetch.setProperty("playlistUrl", c.playlistUrl);
        SeriesTabController tab(&catalogue, &fetch, nullptr);
        tab.start();
        if (c.fails) {
            // The request must be pending before it can be made to fail; the other cases have no
            // request to wait for.
            ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.property("seriesFetches").toInt() == 1; }));
            fetch.failSeries("timeout for http://panel.test/player_api.php?username=ann&password=pw");
        }
        // Both conditions are awaited together, so the order in which the loading view ends and
        // the grouped series arrive does not matter.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.showLoading() && tab.series()->count() == 1; }))
            << c.playlistUrl.toStdString();
        EXPECT_EQ(tab.allSeries().first().title(), "Dark");  // grouped from the catalogue's items
    }
}

}  // namespace
