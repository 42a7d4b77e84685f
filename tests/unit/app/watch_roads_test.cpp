// Where playback picks up, on the roads a user takes: positions are written only by the player
// screen's own saves into the real catalogue model, and read back through the series page, the
// watch history, the movie page and the player itself as they are in the app, with the router's
// reading of each page's player navigation in between.
#include "state_fixture.h"

#include "app/router/route_args.h"
#include "core/qml/root_instance.h"
#include "presentation/player/unified_player_screen_state.h"
#include "presentation/screens/details/detail_services.h"
#include "presentation/screens/details/item_detail_controller.h"
#include "presentation/screens/details/series_detail_controller.h"
#include "presentation/screens/library/channel_provider_library_source.h"
#include "presentation/screens/library/library_services.h"
#include "presentation/screens/library/watch_history_controller.h"
#include "presentation/screens/tv/tv_services.h"
#include "support/recording_navigator.h"

#include <QSignalSpy>

namespace state_test {
namespace {

using namespace std::chrono_literals;

Channel item(const char* id, const char* name, const char* path, std::optional<QString> group,
             ContentType type)
{
    ChannelFields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = QString::fromLatin1(name);
    fields.url = QStringLiteral("http://panel.test") + QString::fromLatin1(path);
    fields.group = std::move(group);
    fields.contentType = type;
    return Channel(fields);
}

Channel film()
{
    return item("m1", "The Film", "/movie/u/p/m1.mkv", QStringLiteral("Movies"), ContentType::vod);
}

Channel seriesEntry()
{
    return item("xtream_series_5", "Five", "/series/5", std::nullopt, ContentType::series);
}

Channel liveChannel()
{
    return item("l1", "CA: Northern Sport", "/live/u/p/l1.ts", QStringLiteral("Sport"), ContentType::live);
}

// The hosted series cache's row of series 5: season 1 with episodes 1 and 2, which the panel
// road names "ep_1_1" and "ep_1_2".
QJsonObject cachedSeries()
{
    QJsonArray episodes;
    for (int n : {1, 2})
        episodes.append(
            QJsonObject{{"episode_number", n},
                        {"title", QStringLiteral("Part %1").arg(n)},
                        {"stream_url", QStringLiteral("http://panel.test/series/u/p/5%1.mkv").arg(n)}});
    return QJsonObject{{"series_id", "uuid-5"},
                       {"title", "Five"},
                       {"seasons", QJsonArray{QJsonObject{{"season_number", 1}, {"episodes", episodes}}}}};
}

template <typename T> const T& stored(const QVariant& value)
{
    return *static_cast<const T*>(value.constData());
}

class WatchRoadsTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        accounts->userId = QStringLiteral("u1");
        accounts->account = accountWith(QStringLiteral("u1"), std::nullopt);
        cache->cached.insert(QStringLiteral("5"), cachedSeries());
        startApp();
    }

    // The catalogue model and the pages' services as a start of the app makes them: the series
    // listed without their episodes, over the store (and the hosted rows) of earlier runs.
    void startApp()
    {
        RootInstance<LibraryServices>::set(nullptr);
        library.reset();
        source.reset();
        context.reset();
        details.reset();
        ChannelProviderServices s = services();
        s.hostedSeries = cache;
        provider = std::make_unique<ChannelProvider>(*storage, s);
        show({seriesEntry(), film(), liveChannel()});
        ASSERT_TRUE(outcomeOf(provider->loadSeriesForUser()).ok());
        details = std::make_unique<ChannelProviderDetailServices>(*provider);
        context = std::make_unique<DetailsContext>(*details, navigator);
        source = std::make_unique<ChannelProviderLibrarySource>(*provider);
        library = std::make_unique<LibraryServices>(*source, navigator);
        RootInstance<LibraryServices>::set(library.get());
    }
    void TearDown() override { RootInstance<LibraryServices>::set(nullptr); }

    // The series page as the series tab opens it: the series without seasons, which it fetches.
    std::unique_ptr<SeriesDetailController> openSeriesPage()
    {
        auto page = std::make_unique<SeriesDetailController>(context.get());
        page->setSeries(QVariant::fromValue(provider->hierarchicalSeries().first()));
        EXPECT_TRUE(waitUntil([&] { return page->episodes().size() == 2; }));
        return page;
    }

    // The player the last navigation opened, before its start.
    std::unique_ptr<UnifiedPlayerScreenState> routedPlayer()
    {
        EXPECT_FALSE(navigator.calls.isEmpty());
        EXPECT_EQ(navigator.calls.last().location, QStringLiteral("/player"));
        PlayerServices services{.channelProvider = provider.get(), .progressInterval = 20ms};
        return std::make_unique<UnifiedPlayerScreenState>(services,
                                                          playerRouteArgs(navigator.calls.last().extra));
    }

    // The player the last navigation opened.
    std::unique_ptr<UnifiedPlayerScreenState> openPlayer()
    {
        auto screen = routedPlayer();
        screen->start(1280, 720);
        return screen;
    }

    // The player as a TV card opens it: the record alone, through the route; not yet started.
    std::unique_ptr<UnifiedPlayerScreenState> playerFromTVCard(const Channel& item)
    {
        navigator.calls.clear();
        TVServices tv(&navigator, nullptr);
        tv.openPlayer(QVariant::fromValue(item));
        return routedPlayer();
    }
    std::unique_ptr<UnifiedPlayerScreenState> openFromTVCard(const Channel& item)
    {
        auto screen = playerFromTVCard(item);
        screen->start(1280, 720);
        return screen;
    }

    // Plays to the second, lets the periodic save store it, then leaves the player.
    void playTo(std::unique_ptr<UnifiedPlayerScreenState> screen, int second, int total)
    {
        screen->onPositionReport(second, total);
        EXPECT_TRUE(waitUntil([&] {
            return !hosted->saved.isEmpty() && hosted->saved.last().watchDuration == second;
        })) << "no save of "
            << second << " s";
        screen.reset();
        QCoreApplication::processEvents();
    }

    QVariant lastStart() const
    {
        return navigator.calls.last().extra.toMap().value(QStringLiteral("startPosition"));
    }

    std::shared_ptr<FakeSeriesCache> cache = std::make_shared<FakeSeriesCache>();
    RecordingNavigator navigator;
    std::unique_ptr<ChannelProviderDetailServices> details;
    std::unique_ptr<DetailsContext> context;
    std::unique_ptr<ChannelProviderLibrarySource> source;
    std::unique_ptr<LibraryServices> library;
};

TEST_F(WatchRoadsTest, AnEpisodeResumesOnItsSeriesPageAndPlaysFromTheHistory)
{
    auto page = openSeriesPage();
    QSignalSpy asked(page.get(), &SeriesDetailController::resumeAsked);
    page->playEpisode(0);
    ASSERT_TRUE(waitUntil([&] { return navigator.calls.size() == 1; }));
    EXPECT_FALSE(lastStart().isValid());  // nothing saved yet
    playTo(openPlayer(), 300, 1200);

    // The page asks at the second the player saved, and "Resume" starts there.
    page->playEpisode(0);
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0].mid(0, 3), (QVariantList{0, 300, 1200}));  // then the title
    page->openEpisode(0, 300);
    EXPECT_EQ(openPlayer()->currentPosition(), 300);

    // On the next start the history, read as its page reads it on opening, lists the episode
    // and plays it: its series' episodes are loaded first, as its page would.
    page.reset();
    startApp();
    WatchHistoryController history;
    QSignalSpy answered(&history, &WatchHistoryController::playAnswered);
    history.refresh();
    ASSERT_TRUE(waitUntil([&] { return !history.refreshing() && !history.isEmpty(); }));
    const QVariantList rows = history.rows();
    ASSERT_EQ(rows.size(), 2);  // "Today" and the episode
    const QString entry = rows[1].toMap().value(QStringLiteral("channelId")).toString();
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("name")), QStringLiteral("Five - Part 1"));
    EXPECT_EQ(history.play(entry).value(QStringLiteral("action")), QStringLiteral("loading"));
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 1; }));
    const QVariantMap answer = answered[0][1].toMap();
    ASSERT_EQ(answer.value(QStringLiteral("action")), QStringLiteral("ask"));
    EXPECT_EQ(answer.value(QStringLiteral("position")).toInt(), 300);
    history.playFrom(entry, true);
    auto replay = openPlayer();
    EXPECT_EQ(replay->displayTitle(), QStringLiteral("Five S01E01"));
    EXPECT_EQ(replay->videoUrl(), QStringLiteral("http://panel.test/series/u/p/51.mkv"));
    EXPECT_EQ(replay->engineStartPosition(), 300);

    // The hosted row is the same entry.
    EXPECT_EQ(hosted->saved.last().channelId, entry);
}

TEST_F(WatchRoadsTest, APositionSavedUnderTheEpisodesOwnIdIsCarriedOver)
{
    // Earlier versions saved an episode under its own id, which the cache road shares between
    // series: "ep_1_1" under another series' name stays where it is. The service is there: its
    // saves arrive and come back stamped.
    hosted->stamp = QDateTime::currentDateTimeUtc();
    QCoro::waitFor(provider->updateWatchPosition(QStringLiteral("ep_1_1"), 300, 1200, std::nullopt,
                                                 std::nullopt, QStringLiteral("Five - Part 1")));
    QCoro::waitFor(provider->updateWatchPosition(QStringLiteral("ep_1_2"), 500, 1200, std::nullopt,
                                                 std::nullopt, QStringLiteral("Other - Part 2")));
    auto page = openSeriesPage();
    QSignalSpy asked(page.get(), &SeriesDetailController::resumeAsked);
    page->playEpisode(0);
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0].mid(0, 3), (QVariantList{0, 300, 1200}));  // then the title
    EXPECT_FALSE(QCoro::waitFor(storage->getWatchHistoryForChannel(QStringLiteral("ep_1_1"))));
    EXPECT_EQ(hosted->deleted, QStringList{QStringLiteral("ep_1_1")});
    const QString carried = hosted->saved.last().channelId;
    EXPECT_NE(carried, QStringLiteral("ep_1_1"));
    EXPECT_EQ(hosted->saved.last().watchDuration, 300);

    page->playEpisode(1);
    EXPECT_TRUE(waitUntil([&] { return navigator.calls.size() == 1; }));
    EXPECT_FALSE(lastStart().isValid());
    EXPECT_TRUE(QCoro::waitFor(storage->getWatchHistoryForChannel(QStringLiteral("ep_1_2"))));

    // Played and left, the carried entry is the one that moves on.
    page->openEpisode(0, 300);
    playTo(openPlayer(), 420, 1200);
    EXPECT_EQ(hosted->saved.last().channelId, carried);
}

TEST_F(WatchRoadsTest, StartingOverReplacesTheSavedPoint)
{
    const struct {
        const char* name;
        int saved;
        bool asks;  // below 95 % the page asks and "Start Over" is the answer
    } cases[] = {{"Start Over", 2400, true}, {"watched past 95 %", 5900, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemDetailController page(context.get());
        page.setItem(QVariant::fromValue(film()));
        QSignalSpy asked(&page, &ItemDetailController::resumeAsked);
        navigator.calls.clear();
        page.playMovie();
        ASSERT_TRUE(waitUntil([&] { return !navigator.calls.isEmpty() || !asked.isEmpty(); }));
        if (!asked.isEmpty())
            page.openMovie(asked.last()[0].toInt());
        playTo(openPlayer(), c.saved, 6000);

        navigator.calls.clear();
        asked.clear();
        page.playMovie();
        ASSERT_TRUE(waitUntil([&] { return !navigator.calls.isEmpty() || !asked.isEmpty(); }));
        if (c.asks) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked[0], (QVariantList{c.saved, 6000}));
            page.openMovie(0);
        }
        EXPECT_TRUE(lastStart().isValid() && lastStart().toInt() == 0);
        playTo(openPlayer(), 600, 6000);

        asked.clear();
        page.playMovie();
        ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
        EXPECT_EQ(asked[0], (QVariantList{600, 6000}));
    }
}

// A film left halfway and opened again without a start (a TV card, the movies grid, the search)
// asks before its engine opens; the answer is where it starts. Under 5 % it starts at once.
TEST_F(WatchRoadsTest, AFilmOpenedWithoutAStartAsksToResume)
{
    auto first = openFromTVCard(film());
    ASSERT_TRUE(waitUntil([&] { return !first->awaitingStart(); }));  // nothing saved yet
    playTo(std::move(first), 3000, 6000);

    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "Resume" : "Start Over");
        auto player = playerFromTVCard(film());
        QSignalSpy asked(player.get(), &UnifiedPlayerScreenState::resumeAsked);
        player->start(1280, 720);
        EXPECT_TRUE(player->awaitingStart());  // the engine waits
        ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
        EXPECT_EQ(asked[0], (QVariantList{3000, 6000}));
        EXPECT_TRUE(player->awaitingStart());
        player->answerResume(resume);
        EXPECT_FALSE(player->awaitingStart());
        EXPECT_EQ(player->engineStartPosition(), resume ? 3000 : 0);
        if (resume) {
            player.reset();
            continue;
        }
        playTo(std::move(player), 120, 6000);  // 2 %: no question next time
    }
    auto player = playerFromTVCard(film());
    QSignalSpy asked(player.get(), &UnifiedPlayerScreenState::resumeAsked);
    player->start(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return !player->awaitingStart(); }));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(player->engineStartPosition(), 0);
}

// A live channel leaves an entry that only says it was watched, even when its stream reports a
// length: the history shows it as live, with Play.
TEST_F(WatchRoadsTest, ALiveChannelsEntryHasNoPosition)
{
    auto player = openFromTVCard(liveChannel());
    player->onPositionReport(14, 24);
    player->goBack();
    ASSERT_TRUE(waitUntil([&] { return !hosted->saved.isEmpty(); }));
    EXPECT_EQ(hosted->saved.last().watchDuration, 0);
    EXPECT_EQ(hosted->saved.last().totalDuration, 0);
    player.reset();

    WatchHistoryController history;
    history.refresh();
    ASSERT_TRUE(waitUntil([&] { return !history.refreshing() && !history.isEmpty(); }));
    const QVariantList rows = history.rows();
    ASSERT_EQ(rows.size(), 2);  // "Today" and the channel
    const QVariantMap entry = rows[1].toMap();
    EXPECT_EQ(entry.value(QStringLiteral("name")), QStringLiteral("CA: Northern Sport"));
    EXPECT_TRUE(entry.value(QStringLiteral("isLive")).toBool());
    EXPECT_FALSE(entry.value(QStringLiteral("resume")).toBool());
}

// Offline, a series page whose record came without counts shows the ones the catalogue holds;
// with none known it shows no count at all rather than 0.
TEST_F(WatchRoadsTest, AnOfflineSeriesPageShowsTheCataloguesCounts)
{
    ChannelFields fields;
    fields.id = QStringLiteral("xtream_series_6");
    fields.name = QStringLiteral("Silent Harbor");
    fields.contentType = ContentType::series;
    fields.seasonCount = 4;
    fields.episodeCount = 48;
    show({seriesEntry(), Channel(fields)});
    cache->unreachable = true;
    const struct {
        const char* id;
        QVariant seasons;
        QVariant episodes;
    } cases[] = {{"6", 4, 48}, {"7", QVariant(), QVariant()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The record as the hosted search or a home row brings it: no seasons, no counts.
        SeriesDetailController page(context.get());
        page.setSeries(QVariant::fromValue(Series(
            Series::Fields{.id = QString::fromLatin1(c.id), .title = QStringLiteral("Silent Harbor")})));
        ASSERT_TRUE(waitUntil([&] { return page.hasEpisodeError(); }));
        EXPECT_EQ(page.facts().value(QStringLiteral("seasons")), c.seasons);
        EXPECT_EQ(page.facts().value(QStringLiteral("episodes")), c.episodes);
        EXPECT_TRUE(page.episodes().isEmpty());
    }
}

}  // namespace
}  // namespace state_test
