/*
 * Takes the player screen's state through whole viewings: resolving a request, reporting activity,
 * saving and resuming progress, and moving on to the next episode. The fixture's open() builds a
 * screen over fake services and starts it; the tests then play the engine's part with
 * onPositionReport() and handleVideoCompleted(). Destroying a screen is part of what is tested,
 * since that writes the closing save, ends the viewing record and releases the wake lock, hence
 * the inner blocks and the reset() calls. Progress goes to a real store in a temporary folder,
 * which restart() opens anew.
 */
#include "player_fakes.h"
#include "presentation/player/unified_player_screen_state.h"
#include "support/recording_navigator.h"

#include "platform/storage/preferences_store.h"
#include "services/player_state_service.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace std::chrono_literals;

namespace {

Channel item(const QString& id, std::optional<ContentType> type, const QString& url = {})
{
    ChannelFields fields;
    fields.id = id;
    fields.name = QStringLiteral("Item ") + id;
    // Null and empty differ here: an argument left out is null and gets an address made from the
    // id, while an empty string that is not null is kept, giving an item without an address.
    fields.url = url.isNull() ? QStringLiteral("http://panel.tv/movie/alice/s3cret/%1.mkv").arg(id) : url;
    fields.group = QStringLiteral("Films");
    fields.logo = QStringLiteral("http://img/%1.png").arg(id);
    fields.contentType = type;
    return Channel(fields);
}

// The id carries season and number, so e2-1 is episode 1 of season 2; the next-episode tests
// recognise their target by it.
Episode episode(int season, int number)
{
    return Episode(
        {.id = QStringLiteral("e%1-%2").arg(season).arg(number),
         .title = QStringLiteral("Episode %1").arg(number),
         .url = QStringLiteral("http://panel.tv/series/alice/s3cret/%1%2.mkv").arg(season).arg(number),
         .episodeNumber = number,
         .seasonNumber = season});
}

// Two seasons: 1 (episodes 1 and 2) and 2 (episode 1).
Series series(QList<Season> seasons = {Season(1, {episode(1, 1), episode(1, 2)}), Season(2, {episode(2, 1)})})
{
    return Series({.id = QStringLiteral("s1"),
                   .title = QStringLiteral("Show"),
                   .seasons = std::move(seasons),
                   .posterUrl = QStringLiteral("http://img/show.png")});
}

// Without a start the request carries no value at all, which is how a viewing that asks for no
// position is told from one that asks for 0.
PlayerRequest movie(const QString& id, std::optional<int> start = std::nullopt)
{
    return {
        .channel = item(id, ContentType::vod), .playbackType = PlaybackType::movie, .startPosition = start};
}

PlayerRequest live(const QString& id)
{
    // The playback type is left at the request's default.
    return {.channel = item(id, ContentType::live)};
}

// Comes with the two-season show unless told otherwise; passing nullopt gives an episode that
// knows no series, and so no neighbours.
PlayerRequest episodeOf(const Episode& e, std::optional<Series> s = series())
{
    return {.episode = e, .series = std::move(s), .playbackType = PlaybackType::episode};
}

class UnifiedPlayerScreenTest : public ::testing::Test {
protected:
    // A screen as the app makes it; the periodic save and the countdown tick run fast.
    std::unique_ptr<UnifiedPlayerScreenState> open(PlayerRequest request, double width = 1280,
                                                   double height = 720)
    {
        // No navigator is set, so a screen made here asks for the next episode through its
        // replaceRequested signal. The pointers stay the fixture's property.
        PlayerServices services{.channelProvider = m_provider.get(),
                                .activityTracker = &m_tracker,
                                .playerState = &m_playerState,
                                .currentUser = &m_user,
                                .wakeLock = &m_wakeLock,
                                .progressInterval = 20ms,
                                .countdownTick = 5ms};
        auto screen = std::make_unique<UnifiedPlayerScreenState>(services, std::move(request));
        // Construction alone starts nothing. The size given here decides whether the screen opens
        // in fullscreen.
        screen->start(width, height);
        return screen;
    }

    // A restart: a new store over the same folder.
    void restart()
    {
        // The old store is closed before the new one opens, so two never work on the same folder.
        // No screen may be open across this call, because it would keep a pointer to the deleted
        // provider.
        m_provider.reset();
        m_provider = std::make_unique<FakeChannelProvider>(m_secrets, m_dir.path());
        // Made from the old provider's preferences and cipher, so it has to be replaced together
        // with the provider.
        m_playerState =
            PlayerStateService(m_provider->localStorage().preferences(), m_provider->localStorage().cipher());
    }

    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<FakeChannelProvider> m_provider =
        std::make_unique<FakeChannelProvider>(m_secrets, m_dir.path());
    // Declared after the provider because it is built from the provider's storage; moving it up
    // would use the provider before it exists.
    PlayerStateService m_playerState{m_provider->localStorage().preferences(),
                                     m_provider->localStorage().cipher()};
    FakeActivityTracker m_tracker;
    FakeWakeLock m_wakeLock;
    struct SignedInUser final : CurrentUser {
        // The last-played state is stored per user, and the restart test reads it back under this
        // same id.
        QString currentUserId() const override { return QStringLiteral("u1"); }
    } m_user;
};

TEST_F(UnifiedPlayerScreenTest, StartUpResolvesTheStreamTitleAndWakeLock)
{
    const Episode e = episode(2, 1);
    const struct {
        const char* name;
        PlayerRequest request;
        QString url;
        QString title;
        // An empty error means the start is expected to succeed; the initialised flag and the wake
        // lock are both derived from it below.
        QString error;
    } cases[] = {
        {"live", live("7"), "http://panel.tv/movie/alice/s3cret/7.mkv", "Item 7", {}},
        {"episode of a series", episodeOf(e), e.url(), "Show S02E01", {}},
        {"episode without its series", episodeOf(e, std::nullopt), e.url(), "Episode 1", {}},
        {"playlist episode as a single item",
         {.channel = item("9", ContentType::series), .playbackType = PlaybackType::episode},
         "http://panel.tv/movie/alice/s3cret/9.mkv",
         "Item 9",
         {}},
        {"no address",
         {.channel = item("8", ContentType::live, QLatin1String(""))},
         {},
         "Item 8",
         "No video URL available"},
        {"nothing at all", {}, {}, "Now Playing", "No video URL available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block destroys the screen before the last check of the loop, which expects
            // the lock to be given back.
            auto screen = open(c.request);
            EXPECT_EQ(screen->videoUrl(), c.url);
            EXPECT_EQ(screen->displayTitle(), c.title);
            EXPECT_EQ(screen->errorMessage(), c.error);
            EXPECT_EQ(screen->isInitialized(), c.error.isEmpty());
            // A start that fails must not take the lock, or the display would be kept awake for an
            // error message.
            EXPECT_EQ(m_wakeLock.holders, c.error.isEmpty() ? 1 : 0);
            EXPECT_TRUE(screen->autoplay());
        }
        EXPECT_EQ(m_wakeLock.holders, 0);
    }
}

TEST_F(UnifiedPlayerScreenTest, SettingsDecideAutoplayAndABrokenSettingShowsTheFailure)
{
    m_provider->localStorage().preferences().set(QStringLiteral("autoplay"), false);
    EXPECT_FALSE(open(movie("1"))->autoplay());

    // Text where a boolean is expected. The failure has to end up in errorMessage() and leave the
    // screen uninitialised.
    m_provider->localStorage().preferences().set(QStringLiteral("autoplay"), QStringLiteral("yes"));
    auto screen = open(movie("1"));
    EXPECT_TRUE(screen->errorMessage().startsWith(QStringLiteral("Failed to initialize: ")));
    EXPECT_FALSE(screen->isInitialized());
}

TEST_F(UnifiedPlayerScreenTest, TheViewingIsReportedAndEndedWithTheScreen)
{
    // An episode is reported under an id made of the show's lower-case title, season and number,
    // not under its own id. A movie request without an item is still reported, with empty texts
    // and the type "live".
    const struct {
        const char* name;
        PlayerRequest request;
        std::optional<QString> category;
        QString id;
        QString title;
        QString type;
    } cases[] = {
        {"live", live("7"), "Films", "7", "Item 7", "live"},
        {"movie", movie("3"), "Films", "3", "Item 3", "vod"},
        {"episode", episodeOf(episode(1, 2)), std::nullopt, "episode:show:1:2", "Show - Episode 2", "series"},
        {"movie request without its item",
         {.playbackType = PlaybackType::movie},
         std::nullopt,
         "",
         "",
         "live"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_tracker.starts.clear();
        // The tracker is shared by all the cases, so the stops are compared with the count before
        // this one.
        const int stops = m_tracker.stops;
        // Opens the screen and destroys it at once, so the start and the end of the viewing both
        // happen on this line.
        open(c.request).reset();
        ASSERT_EQ(m_tracker.starts.size(), 1);
        const auto& start = m_tracker.starts[0];
        EXPECT_EQ(start.category, c.category);
        EXPECT_EQ(start.id, c.id);
        EXPECT_EQ(start.title, c.title);
        EXPECT_EQ(start.type, c.type);
        EXPECT_EQ(m_tracker.stops, stops + 1);
    }
}

// The next episode's screen starts before the one it replaces is gone: each screen ends its own
// viewing, never the newer one's; a screen closed before its start answered ends the record once
// it is opened.
TEST_F(UnifiedPlayerScreenTest, EachScreenEndsItsOwnViewing)
{
    // Two screens are alive together, and the older is closed first. Ending whatever record is
    // newest would stop viewing-2 here.
    auto first = open(episodeOf(episode(1, 1)));
    auto next = open(episodeOf(episode(1, 2)));
    first.reset();
    EXPECT_EQ(m_tracker.stopped, QStringList{QStringLiteral("viewing-1")});
    next.reset();
    EXPECT_EQ(m_tracker.stopped, (QStringList{QStringLiteral("viewing-1"), QStringLiteral("viewing-2")}));

    m_tracker.startDelay = 30ms;
    open(movie("3")).reset();
    // The start has not answered yet, so there is no record id to end; the count moves to 3 only
    // once the delay has passed.
    EXPECT_EQ(m_tracker.stopped.size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_tracker.stopped.size() == 3; }, 2000));
    EXPECT_EQ(m_tracker.stopped.last(), QStringLiteral("viewing-3"));
}

TEST_F(UnifiedPlayerScreenTest, ProgressIsSavedPeriodicallyAndSurvivesARestart)
{
    {
        auto screen = open(movie("5"));
        EXPECT_EQ(screen->engineStartPosition(), 0);
        // Nothing is known yet: no save.
        QTest::qWait(60);
        EXPECT_TRUE(m_provider->saves.isEmpty());

        // Saves hold whole seconds with the fraction cut: 400.8 becomes 400 and 5400.2 becomes
        // 5400.
        screen->onPositionReport(400.8, 5400.2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_provider->saves.isEmpty(); }, 2000));
        const auto& save = m_provider->saves.first();
        EXPECT_EQ(save.id, QStringLiteral("5"));
        EXPECT_EQ(save.position, 400);
        EXPECT_EQ(save.duration, 5400);
        EXPECT_EQ(save.group, QStringLiteral("Films"));
        EXPECT_EQ(save.logo, QStringLiteral("http://img/5.png"));
        EXPECT_EQ(save.name, QStringLiteral("Item 5"));
        // The block ends right after this, before the event loop can run another periodic save, so
        // 412 can only be written by the closing one.
        screen->onPositionReport(412, 5400);
    }
    EXPECT_EQ(m_provider->saves.last().position, 412);  // the closing save

    restart();
    // Read through the rebuilt service, so the value has come from the folder and not from memory.
    const auto last = m_playerState.getLastPlayerState(QStringLiteral("u1"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->channel.id(), QStringLiteral("5"));
    EXPECT_EQ(last->positionSeconds, 412);

    auto screen = open(movie("5"));
    // The saved position is loaded asynchronously after the start, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPosition() == 412; }, 2000));
    EXPECT_EQ(screen->totalDuration(), 5400);
}

TEST_F(UnifiedPlayerScreenTest, ASavedPointStaysUntilPlaybackPassesIt)
{
    QCoro::waitFor(
        m_provider->updateWatchPosition(QStringLiteral("5"), 600, 5400, {}, {}, QStringLiteral("Item 5")));
    // The seeding call above was recorded as well; without this the checks for no saves would fail
    // at once.
    m_provider->saves.clear();
    {
        auto screen = open(movie("5"));  // no start position: playback begins at the start
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPosition() == 600; }, 2000));
        // Playback is at 12 while the stored point is 600. Saving now would lose the point, so the
        // next four intervals must write nothing.
        screen->onPositionReport(12, 5400);
        QTest::qWait(80);
        EXPECT_TRUE(m_provider->saves.isEmpty());
    }
    EXPECT_TRUE(m_provider->saves.isEmpty());  // closing keeps the point too
    // Asks the store itself, since an empty saves list only covers writes made through the
    // provider.
    const auto kept =
        QCoro::waitFor(m_provider->localStorage().getWatchHistoryForChannel(QStringLiteral("5")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->watchDuration(), 600);

    auto screen = open(movie("5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPosition() == 600; }, 2000));
    // One second past the stored point is enough for saving to begin again.
    screen->onPositionReport(601, 5400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_provider->saves.isEmpty(); }, 2000));
    EXPECT_EQ(m_provider->saves.first().position, 601);
}

TEST_F(UnifiedPlayerScreenTest, AnEpisodeResumesOnTheOtherRoadAndNeverInAnotherSeries)
{
    // The panel's form of episode 2 of "Show" and the hosted copy's, with ids and addresses of
    // their own.
    const Episode fromPanel = episode(1, 2);
    // Copies the episode, then changes only its id and address; season and number stay the same,
    // and they are what the resume must go by.
    Episode::Fields hostedFields = fromPanel.fields();
    hostedFields.id = QStringLiteral("7f3c-hosted-row");
    hostedFields.url = QStringLiteral("http://cdn.local/show/1/2.mkv");
    const Episode fromHosted(hostedFields);
    Series::Fields hostedSeries = series().fields();
    hostedSeries.id = QStringLiteral("hosted-series-uuid");
    // The trailing space must not separate the two copies of the show, although the series ids
    // differ as well.
    hostedSeries.title = QStringLiteral("Show ");
    {
        auto screen = open(episodeOf(fromPanel));
        screen->onPositionReport(300, 2400);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_provider->saves.isEmpty(); }, 2000));
    }
    auto resumed = open(episodeOf(fromHosted, Series(hostedSeries)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumed->currentPosition() == 300; }, 2000));

    // The reverse case: the series id and the episode are the same as in the first viewing and
    // only the title differs, so nothing may be resumed.
    Series::Fields other = series().fields();
    other.title = QStringLiteral("Other Show");
    auto elsewhere = open(episodeOf(fromPanel, Series(other)));
    // There is no event to wait for when nothing is expected, so the history lookup is given a
    // fixed time to finish.
    QTest::qWait(80);
    EXPECT_EQ(elsewhere->currentPosition(), 0);
}

TEST_F(UnifiedPlayerScreenTest, AStartPositionGoesToTheEngineAndLiveKeepsNothing)
{
    auto resumed = open(movie("5", 120));
    // A start position in the request reaches the engine and also shows as the current position
    // before the engine has reported anything.
    EXPECT_EQ(resumed->engineStartPosition(), 120);
    EXPECT_EQ(resumed->currentPosition(), 120);
    EXPECT_EQ(open(movie("5", 0))->engineStartPosition(), 0);

    {
        PlayerRequest request = live("7");
        // A live request may carry a start position, but it must not reach the engine.
        request.startPosition = 50;
        auto screen = open(request);
        EXPECT_EQ(screen->engineStartPosition(), 0);
        screen->onPositionReport(30, 0);
        QTest::qWait(60);
        screen->onPositionReport(40, 100);  // even with a length, a live request keeps nothing
        QTest::qWait(60);
    }
    EXPECT_TRUE(m_provider->saves.isEmpty());
}

TEST_F(UnifiedPlayerScreenTest, TheEndOfAnEpisodeCountsDownToTheNextOne)
{
    // The last episode of season 1, so the next one has to be found in season 2.
    auto screen = open(episodeOf(episode(1, 2)));
    QSignalSpy replaced(screen.get(), &UnifiedPlayerScreenState::replaceRequested);
    screen->handleVideoCompleted();
    EXPECT_TRUE(screen->showNextEpisodeCountdown());
    EXPECT_EQ(screen->countdownSeconds(), 10);

    // Cancel stops the count; the next end starts again from 10.
    QTest::qWait(20);
    screen->cancelNextEpisodeCountdown();
    // Remembered after the cancel, to show that the count stays where it stopped; 40 ms would be
    // eight more ticks of 5 ms.
    const int left = screen->countdownSeconds();
    QTest::qWait(40);
    EXPECT_FALSE(screen->showNextEpisodeCountdown());
    EXPECT_EQ(screen->countdownSeconds(), left);
    EXPECT_TRUE(replaced.isEmpty());

    screen->handleVideoCompleted();
    EXPECT_EQ(screen->countdownSeconds(), 10);
    // Ten ticks of 5 ms take about 50 ms; the limit is generous so that a slow machine does not
    // fail the test.
    ASSERT_TRUE(replaced.wait(2000));
    EXPECT_EQ(replaced.at(0).at(0).toString(), QStringLiteral("/player"));
    const QVariantMap properties = replaced.at(0).at(2).toMap();
    const QVariant next = properties.value(QStringLiteral("episode"));
    // Checked before the cast below, since constData() is an untyped pointer and reading it as an
    // Episode is valid only if the variant holds exactly that type.
    ASSERT_EQ(next.metaType(), QMetaType::fromType<Episode>());
    EXPECT_EQ(static_cast<const Episode*>(next.constData())->id(), QStringLiteral("e2-1"));  // into season 2
    EXPECT_EQ(properties.value(QStringLiteral("playbackType")).toInt(), int(PlaybackType::episode));

    // With the router's replace at hand, the route's own extra goes there instead.
    RecordingNavigator navigator;
    PlayerServices services;
    services.navigator = &navigator;
    // Never started: moving to the next episode needs only the request and a navigator.
    UnifiedPlayerScreenState routedScreen(services, episodeOf(episode(1, 1)));
    QSignalSpy notAsked(&routedScreen, &UnifiedPlayerScreenState::replaceRequested);
    routedScreen.playNextEpisode();
    // Exactly one of the two ways is used; both together would open the next episode twice.
    EXPECT_TRUE(notAsked.isEmpty());
    ASSERT_EQ(navigator.calls.size(), 1);
    EXPECT_EQ(navigator.calls[0].mode, RecordingNavigator::Mode::Replace);
    EXPECT_EQ(navigator.calls[0].location, QStringLiteral("/player"));
    const QVariantMap extra = navigator.calls[0].extra.toMap();
    EXPECT_EQ(extra.value(QStringLiteral("type")).value<PlaybackType>(), PlaybackType::episode);
    EXPECT_EQ(static_cast<const Episode*>(extra.value(QStringLiteral("episode")).constData())->id(),
              QStringLiteral("e1-2"));
    EXPECT_EQ(extra.value(QStringLiteral("series")).metaType(), QMetaType::fromType<Series>());
}

// Back while the count runs: the screen lives on through the page's exit, and neither the count
// running out then nor the card's own late call opens the next episode behind the user.
TEST_F(UnifiedPlayerScreenTest, BackDuringTheCountdownOpensNothing)
{
    // The first episode of the show, so there is a next one to go to and the silence below is due
    // to goBack().
    auto screen = open(episodeOf(episode(1, 1)));
    QSignalSpy replaced(screen.get(), &UnifiedPlayerScreenState::replaceRequested);
    QSignalSpy popped(screen.get(), &UnifiedPlayerScreenState::popRequested);
    screen->handleVideoCompleted();
    ASSERT_TRUE(screen->showNextEpisodeCountdown());
    QTest::qWait(20);
    screen->goBack();
    EXPECT_EQ(popped.size(), 1);
    QTest::qWait(100);  // twenty ticks: the count would have run out twice over
    // Direct calls after Back must be ignored too, not just the running count.
    screen->playNextEpisode();
    screen->playPreviousEpisode();
    EXPECT_TRUE(replaced.isEmpty());

    // The count ran out and the router is still checking the next episode's route: Back drops
    // that navigation. A screen that asked for none leaves the router alone.
    RecordingNavigator navigator;
    PlayerServices services;
    services.navigator = &navigator;
    // Shortens the count of ten to about 10 ms.
    services.countdownTick = 1ms;
    UnifiedPlayerScreenState routed(services, episodeOf(episode(1, 1)));
    // Shares the navigator but lets no count run, so its goBack() must not cancel a navigation
    // that another screen asked for.
    UnifiedPlayerScreenState quiet(services, episodeOf(episode(1, 1)));
    routed.handleVideoCompleted();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !navigator.calls.isEmpty(); }, 2000));
    routed.goBack();
    quiet.goBack();
    // One cancel for two goBack() calls: it belongs to the screen whose count ran out.
    EXPECT_EQ(navigator.cancels, 1);
}

TEST_F(UnifiedPlayerScreenTest, NoCountdownWithoutANextEpisode)
{
    // Three different reasons for having no next episode: the end of the show, a series with no
    // seasons, and a request that is not an episode.
    const struct {
        const char* name;
        PlayerRequest request;
    } cases[] = {
        {"last episode of the last season", episodeOf(episode(2, 1))},
        {"series without seasons", episodeOf(episode(1, 1), series({}))},
        {"a movie", movie("1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(c.request);
        QSignalSpy replaced(screen.get(), &UnifiedPlayerScreenState::replaceRequested);
        screen->handleVideoCompleted();
        EXPECT_FALSE(screen->showNextEpisodeCountdown());
        // Asking directly must do nothing either, so the check does not rest on the countdown
        // alone.
        screen->playNextEpisode();
        EXPECT_TRUE(replaced.isEmpty());
    }
}

TEST_F(UnifiedPlayerScreenTest, TheTVSizedTestNeedsAWideLargeView)
{
    EXPECT_TRUE(UnifiedPlayerScreenState::isTVSized(1280, 720));
    EXPECT_FALSE(UnifiedPlayerScreenState::isTVSized(1000, 700));
    // As many pixels as the first size but upright, so area alone is not enough.
    EXPECT_FALSE(UnifiedPlayerScreenState::isTVSized(720, 1280));
    EXPECT_FALSE(UnifiedPlayerScreenState::isTVSized(800, 500));
    // The same two sizes passed through start(), which shows that the test decides whether a
    // screen opens in fullscreen.
    EXPECT_TRUE(open(live("1"), 1280, 720)->isFullscreen());
    EXPECT_FALSE(open(live("1"), 1000, 700)->isFullscreen());
}

}  // namespace
