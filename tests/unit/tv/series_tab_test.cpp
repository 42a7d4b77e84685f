#include "fake_tv_catalogue.h"
#include "presentation/screens/tv/series_tab_controller.h"
#include "support/texts_of.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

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

Channel item(const QString& name, const QString& group = {})
{
    return FakeTVCatalogue::channel(name, name, "http://x/" + name, {}, group);
}

TEST(SeriesTabTest, GenresCountEveryNamingAndFilterExactly)
{
    const QList<Series> list{series("A", "Drama, Comedy"), series("B", "Drama"), series("C")};
    const auto genres = SeriesTabController::genresOf(list);
    EXPECT_EQ(genres, (QList<SeriesGenre>{{{}, 3}, {"Comedy", 1}, {"Drama", 2}}));
    EXPECT_EQ(SeriesTabController::genresOf({}), (QList<SeriesGenre>{{{}, 0}}));
    EXPECT_EQ(SeriesTabController::filter(list, "Drama", {}).size(), 2);
    EXPECT_EQ(SeriesTabController::filter(list, "Dram", {}).size(), 0);
    EXPECT_EQ(SeriesTabController::filter(list, {}, "b").size(), 1);
}

TEST(SeriesTabTest, InfoCountsNeedEpisodesOrBothServerCounts)
{
    Episode::Fields episode;
    episode.id = "e1";
    const QList<Season> three{Season(1, {Episode(episode)}), Season(2, {}), Season(3, {})};
    episode.id = "placeholder_1";
    const QList<Season> placeholder{Season(1, {Episode(episode)})};
    EXPECT_EQ(SeriesGridModel::infoCounts(series("a", {}, three)), std::make_pair(3, 1));
    EXPECT_EQ(SeriesGridModel::infoCounts(series("b")), std::make_pair(0, 0));
    EXPECT_EQ(SeriesGridModel::infoCounts(series("c", {}, {}, 2, 0)), std::make_pair(0, 0));
    EXPECT_EQ(SeriesGridModel::infoCounts(series("d", {}, {}, 2, 20)), std::make_pair(2, 20));
    EXPECT_EQ(SeriesGridModel::infoCounts(series("e", {}, placeholder)), std::make_pair(0, 0));
}

TEST(SeriesTabTest, CatalogueSeriesFirstElseItsEpisodesGrouped)
{
    FakeTVCatalogue catalogue;
    catalogue.setChannels({item("Dark S01E01"), item("Dark S01E02"), item("News 24", "News")});
    SeriesTabController tab(&catalogue, nullptr);
    tab.start();
    EXPECT_EQ(catalogue.seriesRequests(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.series()->count() == 1; }));
    EXPECT_EQ(tab.series()->series().first().title(), "Dark");
    catalogue.setSeries({series("Lost", "Drama"), series("Fargo", "Crime")});
    EXPECT_EQ(tab.series()->count(), 2);
    tab.selectGenre(2);
    EXPECT_EQ(tab.selectedGenre(), "Drama");
    EXPECT_EQ(textsOf(tab.series()->series(), &Series::title), QStringList{"Lost"});
}

}  // namespace
