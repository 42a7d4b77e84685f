// The detail pages' rules as tables, and their controllers over services the tests steer: what a
// favourite or "My List" press reports against a working and a failing store, where playback
// starts from a saved position, and the series page's episode fetch.
#include "fake_detail_services.h"

#include "presentation/screens/details/detail_rules.h"
#include "presentation/screens/details/item_detail_controller.h"
#include "presentation/screens/details/series_detail_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

using namespace zuvelo;

namespace {

// Runs the event loop so that queued results can arrive, for at most about five seconds. The
// condition is asked once more at the end, so a timeout returns false and the calling test fails
// instead of hanging.
bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// An empty map stands for "no navigation yet". A check on it then fails on its value, where last()
// on an empty list would break the whole run.
QVariantMap lastNavigation(const FakeDetailServices& fake)
{
    return fake.navigations.isEmpty() ? QVariantMap{} : fake.navigations.last().toMap();
}

// Gives each test its own fake services and a context built over them. Controllers get the context
// by pointer, so a test steers the fake and then looks at what the page reported and where it
// navigated.
class DetailsTest : public ::testing::Test {
protected:
    DetailsTest() : context(fake, fake) {}

    // Values given by the test are kept; only a missing id or name is filled in.
    QVariant movie(QVariantMap spec = {})
    {
        spec.insert("id", spec.value("id", "m1"));
        spec.insert("name", spec.value("name", "Heat (1995)"));
        return fake.channel(spec);
    }
    // Season 1 is stored from episode 10 down to 1, and season 2 is empty. The prefixed id and the
    // year in the title are there for the id and year rules.
    QVariant twoSeasons()
    {
        QVariantList descending;
        for (int n = 10; n >= 1; --n)
            descending.append(QVariantMap{
                {"id", QString("s1e%1").arg(n)}, {"title", QString("E%1").arg(n)}, {"number", n}});
        return fake.series(
            {{"id", "xtream_series_123"},
             {"title", "Dark (2017)"},
             {"seasons", QVariantList{QVariantMap{{"number", 1}, {"episodes", descending}},
                                      QVariantMap{{"number", 2}, {"episodes", QVariantList{}}}}}});
    }

    // Must stay declared before the context: members are built in this order, and the context's
    // constructor is handed the fake.
    FakeDetailServices fake{nullptr};
    DetailsContext context;
};

TEST(DetailRules, TitlesAndYearsFromNames)
{
    // A year is four digits in brackets, wherever it stands in the name. With two of them both
    // leave the title and the first is the year: "Blade Runner (1982) (2007)" gives "Blade Runner"
    // and 1982. Bare digits or a two-digit bracket change nothing.
    const struct {
        const char* name;
        const char* title;
        const char* year;
    } cases[] = {{"Heat (1995)", "Heat", "1995"},
                 {"Alien (1979) Director's Cut", "Alien Director's Cut", "1979"},
                 {"(2001) A Space Odyssey", "A Space Odyssey", "2001"},
                 {"Blade Runner (1982) (2007)", "Blade Runner", "1982"},
                 {"Apollo 13", "Apollo 13", ""},
                 {"Short (99)", "Short (99)", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(DetailRules::cleanTitle(c.name), c.title) << c.name;
        EXPECT_EQ(DetailRules::yearInName(c.name), c.year) << c.name;
    }
}

TEST(DetailRules, VoteCountsRatingColoursAndProtocols)
{
    // The unit is chosen with rounding in mind. 999949 is 999.9K, but 999999 would round to
    // 1000.0K, so it is already shown as 1.0M.
    const std::pair<int, const char*> votes[] = {
        {0, "0 votes"},           {999, "999 votes"},     {1000, "1.0K votes"},    {12345, "12.3K votes"},
        {999949, "999.9K votes"}, {999999, "1.0M votes"}, {1000000, "1.0M votes"}, {1500000, "1.5M votes"}};
    for (const auto& [count, text] : votes)
        EXPECT_EQ(DetailRules::voteCountText(count), text) << count;

    const QColor green(0x4C, 0xAF, 0x50), accent(0x00, 0x82, 0x9B), orange(0xFF, 0x98, 0x00);
    // Both limits belong to the better colour: 7.5 is green and 7.4 is not, 6.0 has the accent
    // colour and 5.9 is orange.
    const std::pair<double, QColor> ratings[] = {{10, green},   {7.5, green},  {7.4, accent},
                                                 {6.0, accent}, {5.9, orange}, {0, orange}};
    for (const auto& [rating, colour] : ratings)
        EXPECT_EQ(DetailRules::ratingColor(rating), colour) << rating;
    // Starts as true so that the unreadable text has to clear it. The value alone cannot tell a
    // failed read from a rating of 0.
    bool ok = true;
    EXPECT_EQ(DetailRules::ratingValue("n/a", &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(DetailRules::ratingValue(" 8 ", &ok), 8.0);
    EXPECT_TRUE(ok);

    const std::pair<const char*, const char*> urls[] = {
        {"http://a/b.ts", "HTTP"}, {"https://a/b.m3u8", "HTTPS"}, {"rtmp://a/live", "RTMP"},
        {"rtsp://a/cam", "RTSP"},  {"HTTP://A/B", "Unknown"},     {"udp://239.0.0.1", "Unknown"}};
    for (const auto& [url, protocol] : urls)
        EXPECT_EQ(DetailRules::protocolOf(url), protocol) << url;
}

TEST(DetailRules, ResumeStartsFromSavedPositions)
{
    // Each position is the time watched, then the length. Between 5 % and 95 % the viewer is asked
    // and no start is set: 300 of 6000 is the lower edge and 5700 the upper, both included. A
    // position beyond the length, 7000 of 6000, counts as finished.
    const struct {
        std::optional<SavedPosition> saved;
        bool ask;
        std::optional<int> start;
    } cases[] = {
        {std::nullopt, false, std::nullopt},
        {SavedPosition{100, 0}, false, std::nullopt},    // no known length
        {SavedPosition{0, 6000}, false, std::nullopt},   // nothing watched
        {SavedPosition{100, 6000}, false, 100},          // under 5 %: where it was
        {SavedPosition{300, 6000}, true, std::nullopt},  // exactly 5 % asks
        {SavedPosition{2400, 6000}, true, std::nullopt},
        {SavedPosition{5700, 6000}, true, std::nullopt},  // exactly 95 % asks
        {SavedPosition{5900, 6000}, false, 0},            // past 95 %: from the start
        {SavedPosition{7000, 6000}, false, 0},
    };
    for (const auto& c : cases) {
        const ResumePlan plan = DetailRules::resumePlanFor(c.saved);
        // Only a label for failed checks; -1 marks the case with no saved position.
        const int position = c.saved ? c.saved->watchDuration : -1;
        EXPECT_EQ(plan.ask, c.ask) << position;
        EXPECT_EQ(plan.start, c.start) << position;
    }
}

TEST(DetailRules, RelatedMoviesShareAFilmGroup)
{
    QList<Channel> catalogue;
    FakeDetailServices fake(nullptr);
    // More than the limit of 20, so that the cut can be seen.
    for (int i = 0; i < 25; ++i)
        catalogue.append(
            fake.channel({{"id", QString::number(i)}, {"group", "VOD Action"}}).value<Channel>());
    catalogue.append(fake.channel({{"id", "other"}, {"group", "Action"}}).value<Channel>());
    const Channel self = catalogue[3];

    const QList<Channel> related = DetailRules::relatedMovies(self, catalogue);
    // The item itself is left out before the cut. From ids 0 to 24 without 3, the first twenty in
    // catalogue order are 0 to 2 and 4 to 20, so the last one is "20".
    ASSERT_EQ(related.size(), 20);
    EXPECT_FALSE(related.contains(self));
    EXPECT_EQ(related.last().id(), "20");

    // The last item is alone in its group, and the one below is given no group, so neither has
    // related movies.
    EXPECT_TRUE(DetailRules::relatedMovies(catalogue.last(), catalogue).isEmpty());
    EXPECT_TRUE(
        DetailRules::relatedMovies(fake.channel({{"id", "x"}}).value<Channel>(), catalogue).isEmpty());
}

TEST_F(DetailsTest, FavouriteReportsWhatTheStoreDid)
{
    // The signal carries whether the store took the change, then the state that was asked for. The
    // page's own flag follows only a change that succeeded.
    ItemDetailController page(&context);
    page.setItem(movie());
    QSignalSpy toggled(&page, &ItemDetailController::favoriteToggled);

    page.toggleFavorite();
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled[0], (QVariantList{true, true}));
    EXPECT_TRUE(page.isFavorite());
    page.toggleFavorite();
    EXPECT_EQ(toggled[1], (QVariantList{true, false}));
    EXPECT_FALSE(page.isFavorite());

    // A store that refuses and one that throws must look the same to the page. The item is not a
    // favourite at this point, so the press asked for true: the report is false, true, and the
    // flag stays false.
    for (const char* failure : {"toggle", "toggleThrows"}) {
        fake.failing = {failure};
        page.toggleFavorite();
        EXPECT_EQ(toggled.last(), (QVariantList{false, true})) << failure;
        EXPECT_FALSE(page.isFavorite()) << failure;
    }
}

// The page is on the heap so that it can be deleted while the store is still busy. The change must
// still reach the store, and its ending must not touch the deleted page.
TEST_F(DetailsTest, AFavouriteEndingAfterThePageClosedReportsNothing)
{
    auto* page = new ItemDetailController(&context);
    page->setItem(movie());
    // Has to be set before the press, or the toggle could end before the page is deleted.
    fake.holdToggle = true;
    page->toggleFavorite();
    delete page;
    fake.release();
    EXPECT_TRUE(waitUntil([&] { return fake.isFavorite("m1"); }));
}

TEST_F(DetailsTest, PlayMovieAsksOrStartsByTheSavedPosition)
{
    ItemDetailController page(&context);
    page.setItem(movie({{"type", "live"}}));
    QSignalSpy asked(&page, &ItemDetailController::resumeAsked);

    // 2400 of 6000 is 40 %, so the page asks and leaves the navigation to the answer.
    fake.setSaved("m1", 2400, 6000);
    page.playMovie();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], (QVariantList{2400, 6000}));
    EXPECT_TRUE(fake.navigations.isEmpty());
    // The item's kind is "live", yet the movie button opens it as "movie". Start 0 is an explicit
    // position, told apart from having none by hasStart.
    page.openMovie(0);  // "Start Over"
    EXPECT_EQ(lastNavigation(fake).value("type"), "movie");
    EXPECT_TRUE(lastNavigation(fake).value("hasStart").toBool());
    EXPECT_EQ(lastNavigation(fake).value("start"), 0);

    // About 98 %, past the upper limit, so the player opens at 0 without a question.
    fake.setSaved("m1", 5900, 6000);
    page.playMovie();
    EXPECT_EQ(lastNavigation(fake).value("start"), 0);

    // An unreadable store still opens the player, without a start position.
    fake.failing = {"position"};
    page.playMovie();
    // One navigation came from the answer, one from the finished film and one from this press. The
    // count of questions is still the single one from the start.
    EXPECT_EQ(fake.navigations.size(), 3);
    EXPECT_EQ(lastNavigation(fake).value("location"), "/player");
    EXPECT_FALSE(lastNavigation(fake).value("hasStart").toBool());
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(DetailsTest, WatchLiveIsLiveWhateverTheKind)
{
    ItemDetailController page(&context);
    page.setItem(movie({{"type", "vod"}}));
    page.playLive();
    EXPECT_EQ(lastNavigation(fake).value("type"), "live");
    EXPECT_EQ(lastNavigation(fake).value("id"), "m1");
}

TEST_F(DetailsTest, ShownSeasonSortsADescendingOrder)
{
    // The series below is a reference into this variant's data, so the variant must outlive it.
    // The cast is unchecked and relies on the variant holding a Series.
    const QVariant value = twoSeasons();
    const Series& series = *static_cast<const Series*>(value.constData());
    // The argument is a position in the list, not a season number: 0 is season 1, 1 is the empty
    // season 2, and 2 is past the end and gives nothing. The episodes come back ascending although
    // they are stored descending.
    const auto shown = SeriesDetailController::shownSeason(series, 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->episodes().first().episodeNumber(), 1);
    EXPECT_EQ(shown->episodes().last().episodeNumber(), 10);
    EXPECT_TRUE(SeriesDetailController::shownSeason(series, 1)->episodes().isEmpty());
    EXPECT_FALSE(SeriesDetailController::shownSeason(series, 2));

    // The prefix is removed only at the very start of an id. The same words further in belong to
    // the id and are kept.
    EXPECT_EQ(SeriesDetailController::fetchId("xtream_series_123"), "123");
    EXPECT_EQ(SeriesDetailController::fetchId("123"), "123");
    EXPECT_EQ(SeriesDetailController::fetchId("my_xtream_series_1"), "my_xtream_series_1");
}

TEST_F(DetailsTest, PlayNowPlaysTheFirstShownEpisodeWithTheResumeRule)
{
    SeriesDetailController page(&context);
    page.setSeries(twoSeasons());
    // A series that already has seasons is shown without a fetch.
    EXPECT_EQ(fake.fetchCount, 0);
    EXPECT_EQ(page.facts().value("year"), "2017");
    QSignalSpy asked(&page, &SeriesDetailController::resumeAsked);

    // Episode s1e1 is last in the stored order but has index 0 on the page, so playEpisode(0)
    // shows that indexes follow the sorted list. 600 of 3000 is 20 %, which asks.
    fake.setSavedEpisode(page.series(), "s1e1", 600, 3000);
    page.playEpisode(0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].mid(0, 3), (QVariantList{0, 600, 3000}));  // then the title
    // The first argument is the shown index and the second the start position.
    page.openEpisode(0, 0);
    EXPECT_EQ(lastNavigation(fake).value("id"), "s1e1");
    EXPECT_EQ(lastNavigation(fake).value("type"), "episode");
    EXPECT_TRUE(lastNavigation(fake).value("hasSeries").toBool());
    EXPECT_EQ(lastNavigation(fake).value("start"), 0);

    // About 98 % watched: the episode opens from the beginning, and the number of questions stays
    // at one.
    fake.setSavedEpisode(page.series(), "s1e1", 2950, 3000);
    page.playEpisode(0);
    EXPECT_EQ(lastNavigation(fake).value("start"), 0);
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(DetailsTest, ASeriesWithoutSeasonsFetchesOnceAndKeepsItsBackdrop)
{
    // Must come before setSeries, which starts the fetch at once when the series has no seasons.
    // Held back, it lets the loading state be looked at.
    fake.holdFetch = true;
    SeriesDetailController page(&context);
    page.setSeries(
        fake.series({{"id", "xtream_series_123"}, {"title", "Lost"}, {"backdrop", "http://img/bd.jpg"}}));
    EXPECT_TRUE(page.loading());
    EXPECT_EQ(page.facts().value("seasons"), 0);
    // A retry during a running fetch is ignored, so the count stays at one. The service is asked
    // for the id without its prefix.
    page.retry();
    EXPECT_EQ(fake.fetchCount, 1);
    EXPECT_EQ(fake.fetchedIds, QStringList{"123"});

    // Nothing found: an error without a cause, and Retry fetches again.
    fake.release();
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    EXPECT_TRUE(page.hasEpisodeError());
    EXPECT_EQ(page.episodeError(), "");

    // The hold is still on, so each retry needs its own release. The text of the thrown error
    // becomes the page's message, which tells this case from the empty one above.
    fake.failing = {"fetchThrows"};
    page.retry();
    fake.release();
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    EXPECT_EQ(page.episodeError(), "connection reset");

    fake.failing.clear();
    // The backdrop here is only a path, so it must not replace the full address the page already
    // has. The poster, which the first series was not given, is taken over.
    fake.setFetched(fake.series(
        {{"id", "123"},
         {"title", "Lost"},
         {"backdrop", "/relative/bd.jpg"},
         {"poster", "http://img/p.jpg"},
         {"seasons",
          QVariantList{QVariantMap{{"number", 1},
                                   {"episodes", QVariantList{QVariantMap{{"id", "e1"}, {"number", 1}}}}}}}}));
    page.retry();
    fake.release();
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    // A successful fetch also clears the error left by the earlier attempts.
    EXPECT_FALSE(page.hasEpisodeError());
    EXPECT_EQ(page.seasons().size(), 1);
    EXPECT_EQ(page.episodes().size(), 1);
    EXPECT_EQ(page.facts().value("backdrop"), "http://img/bd.jpg");
    EXPECT_EQ(page.facts().value("poster"), "http://img/p.jpg");
}

// The result arrives after its page is deleted, and handling it must not reach the page. The
// single fetch shows that one had really begun, and the event loop is run so that a queued result
// is delivered within the test.
TEST_F(DetailsTest, AFetchEndingAfterThePageClosedIsDropped)
{
    fake.holdFetch = true;
    auto* page = new SeriesDetailController(&context);
    page->setSeries(fake.series({{"id", "7"}, {"title", "Gone"}}));
    delete page;
    fake.release();
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.fetchCount, 1);
}

TEST_F(DetailsTest, MyListSavesTheSeriesAsAFavourite)
{
    SeriesDetailController page(&context);
    page.setSeries(twoSeasons());
    // The signal carries whether the save worked, then whether the series was in the list before
    // the press.
    QSignalSpy saved(&page, &SeriesDetailController::myListSaved);

    fake.failing = {"toggle"};
    page.addToMyList();
    EXPECT_EQ(saved.last(), (QVariantList{false, false}));
    EXPECT_FALSE(page.isFavorite());

    fake.failing.clear();
    page.addToMyList();
    EXPECT_EQ(saved.last(), (QVariantList{true, false}));
    // The store keeps the full id with its prefix, unlike the fetch, which uses the bare number.
    EXPECT_TRUE(fake.isFavorite("xtream_series_123"));

    // Pressed again it stays saved.
    page.addToMyList();
    // This button only adds. A plain toggle would have removed the series on the second press.
    EXPECT_EQ(saved.last(), (QVariantList{true, true}));
    EXPECT_TRUE(page.isFavorite());
}

}  // namespace
