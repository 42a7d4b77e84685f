/*
 * A fake engine stands in for the video backend, so these tests can set its position, duration and
 * volume, emit its signals by hand and read back what the player state asked of it. Keys go
 * through handleKey, while start and retry lead to engine opens that the fake records. The
 * engine's opened, failed and completed signals then move the state between loading, playing and
 * error. The last tests check the resume question's arithmetic and its duration text, which need
 * no engine.
 */
#include "player_fakes.h"
#include "presentation/player/desktop_video_player_state.h"
#include "presentation/player/resume_playback.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// The engine is declared before the state, so it is destroyed after it and the state's pointer to
// it stays valid throughout.
struct Player {
    FakeEngine engine;
    DesktopVideoPlayerState state;
    int backs = 0;
    int completions = 0;

    Player()
    {
        state.setEngine(&engine);
        state.setProperty("url", QStringLiteral("http://panel.tv/movie/a/b/1.mkv"));
        QObject::connect(&state, &DesktopVideoPlayerState::back, [this] { ++backs; });
        QObject::connect(&state, &DesktopVideoPlayerState::completed, [this] { ++completions; });
    }
};

TEST(DesktopVideoPlayerKeys, SeekAndVolumeStayWithinTheirBounds)
{
    struct Case {
        const char* name;
        double position;
        double duration;
        int volume;
        int key;
        std::optional<double> seek;  // none: no seek
        int expectedVolume;
    };
    // A seek drops the fraction, moves ten seconds and is then held between 0 and the duration:
    // 5.7 becomes 5, then -5, then 0, and 58.2 becomes 58, then 68, then 60. A duration of 0 means
    // there is nothing to seek in. Unmuting goes to 100 and not to an earlier level.
    const Case cases[] = {
        {"left near the start", 5.7, 60, 50, Qt::Key_Left, 0, 50},
        {"left mid-way drops the fraction", 30.9, 60, 50, Qt::Key_Left, 20, 50},
        {"right near the end", 58.2, 60, 50, Qt::Key_Right, 60, 50},
        {"right on a live stream", 12, 0, 50, Qt::Key_Right, std::nullopt, 50},
        {"left on a live stream", 12, 0, 50, Qt::Key_Left, std::nullopt, 50},
        {"up near the top", 0, 0, 95, Qt::Key_Up, std::nullopt, 100},
        {"down near the bottom", 0, 0, 5, Qt::Key_Down, std::nullopt, 0},
        {"mute", 0, 0, 40, Qt::Key_M, std::nullopt, 0},
        {"unmute goes to full", 0, 0, 0, Qt::Key_M, std::nullopt, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player;
        player.engine.pos = c.position;
        player.engine.dur = c.duration;
        player.engine.vol = c.volume;
        // The key counts as handled even where no seek follows, as on a live stream.
        EXPECT_TRUE(player.state.handleKey(c.key));
        if (c.seek)
            EXPECT_EQ(player.engine.seeks, QList<double>{*c.seek});
        else
            EXPECT_TRUE(player.engine.seeks.isEmpty());
        EXPECT_EQ(player.engine.vol, c.expectedVolume);
    }
}

TEST(DesktopVideoPlayerKeys, RepeatsAndOtherKeysDoNothing)
{
    Player player;
    // From the middle of the film a seek is possible in both directions, so an empty seek list
    // means that the key was ignored and not that a bound stopped it.
    player.engine.pos = 30;
    player.engine.dur = 60;
    // The second argument marks an auto-repeat from a held key. Repeats are refused, so holding
    // Escape does not go back.
    EXPECT_FALSE(player.state.handleKey(Qt::Key_Right, true));
    EXPECT_FALSE(player.state.handleKey(Qt::Key_Escape, true));
    EXPECT_FALSE(player.state.handleKey(Qt::Key_A));
    EXPECT_TRUE(player.engine.seeks.isEmpty());
    EXPECT_EQ(player.backs, 0);

    EXPECT_TRUE(player.state.handleKey(Qt::Key_Space));
    EXPECT_TRUE(player.engine.paused);
    EXPECT_TRUE(player.state.handleKey(Qt::Key_Escape));
    EXPECT_EQ(player.backs, 1);
}

TEST(DesktopVideoPlayerStates, OpensWithItsSettingsAndReportsTheEnd)
{
    Player player;
    // The settings must be in place before start(), which hands them to the engine in its open
    // call.
    player.state.setProperty("autoplay", false);
    player.state.setProperty("startPosition", 95);
    player.state.start();
    ASSERT_EQ(player.engine.opens.size(), 1);
    EXPECT_FALSE(player.engine.opens[0].autoplay);
    EXPECT_EQ(player.engine.opens[0].start, 95);
    // Asking the engine to open is not enough; the state counts as initialized only once the
    // engine reports opened.
    EXPECT_FALSE(player.state.isInitialized());

    emit player.engine.opened();
    EXPECT_TRUE(player.state.isInitialized());
    emit player.engine.completed();
    EXPECT_EQ(player.completions, 1);
}

TEST(DesktopVideoPlayerStates, FailuresBeforeAndAfterOpeningShowTheErrorAndRetryOpensAgain)
{
    Player player;
    player.state.start();
    emit player.engine.failed(QStringLiteral("loading failed"));
    // The same engine signal gets a different prefix depending on whether opened came first: this
    // one before it, "Playback stopped" after it.
    EXPECT_EQ(player.state.errorMessage(), QStringLiteral("Failed to initialize player: loading failed"));
    EXPECT_FALSE(player.state.isInitialized());

    player.state.retry();
    EXPECT_TRUE(player.state.errorMessage().isEmpty());
    // Retry clears the message and opens again at once, without waiting for the engine.
    EXPECT_EQ(player.engine.opens.size(), 2);
    emit player.engine.opened();
    EXPECT_TRUE(player.state.isInitialized());

    // A stream that dies while playing: the error view, not a picture that looks like playing.
    emit player.engine.failed(QStringLiteral("The stream stopped sending data"));
    EXPECT_FALSE(player.state.isInitialized());
    EXPECT_EQ(player.state.errorMessage(),
              QStringLiteral("Playback stopped: The stream stopped sending data"));
    // A failure must not count as a completion as well, or the film would be taken as watched to
    // its end.
    EXPECT_EQ(player.completions, 0);
}

// Retry after a film broke off goes on where it stopped, not back at its first start; before
// anything played, and on a live channel, it opens as it did the first time.
TEST(DesktopVideoPlayerStates, RetryGoesOnWherePlaybackBrokeOff)
{
    Player player;
    player.state.setProperty("startPosition", 95);
    player.state.start();
    emit player.engine.failed(QStringLiteral("loading failed"));
    player.state.retry();
    ASSERT_EQ(player.engine.opens.size(), 2);
    // No position was reported before this failure, so the retry uses the configured start again.
    EXPECT_EQ(player.engine.opens[1].start, 95);

    emit player.engine.opened();
    emit player.engine.positionChanged(300.7, 5400);
    emit player.engine.failed(QStringLiteral("The stream stopped sending data"));
    player.state.retry();
    ASSERT_EQ(player.engine.opens.size(), 3);
    // The last reported position, 300.7, replaces the configured 95 and loses its fraction.
    EXPECT_EQ(player.engine.opens[2].start, 300);

    Player live;
    live.state.setProperty("live", true);
    live.state.start();
    emit live.engine.opened();
    emit live.engine.positionChanged(42, 12);  // a sliding live window
    emit live.engine.failed(QStringLiteral("The stream stopped sending data"));
    live.state.retry();
    ASSERT_EQ(live.engine.opens.size(), 2);
    // The live position of 42 is not reused, so the channel opens with no start position at all.
    EXPECT_EQ(live.engine.opens[1].start, std::nullopt);
}

// A live channel has no end: when its stream ends (a panel that stops serving a sliding
// playlist reads as played to its end), that is a failure with Retry, not a finished item.
TEST(DesktopVideoPlayerStates, ALiveStreamThatEndsShowsTheErrorNotTheEnd)
{
    Player player;
    player.state.setProperty("live", true);
    player.state.start();
    emit player.engine.opened();
    // The engine reports a normal end here; the state turns it into a failure because live is set.
    emit player.engine.completed();
    EXPECT_EQ(player.completions, 0);
    EXPECT_FALSE(player.state.isInitialized());
    EXPECT_EQ(player.state.errorMessage(), QStringLiteral("Playback stopped: The stream ended unexpectedly"));

    player.state.retry();
    EXPECT_EQ(player.engine.opens.size(), 2);
    EXPECT_TRUE(player.state.errorMessage().isEmpty());
}

TEST(DesktopVideoPlayerStates, TheTopBarHidesAfterTheDelay)
{
    Player player;
    // A short delay, set before start(), keeps the test quick.
    player.state.setControlsHideDelay(std::chrono::milliseconds(10));
    player.state.start();
    EXPECT_TRUE(player.state.showControls());
    // The wait runs the event loop, without which the hide timer could not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.state.showControls(); }, 1000));
}

TEST(ResumePlaybackQuestion, IsAskedOnlyBetweenFiveAndNinetyFivePercent)
{
    // Both limits are inclusive: 300 of 6000 is 5% and 5700 is 95%, so both are asked, while 180
    // (3%) and 5760 (96%) are not. An unknown total of 0 never asks.
    const struct {
        int position;
        int total;
        bool asked;
    } cases[] = {{30, 0, false},     {180, 6000, false},  {300, 6000, true},
                 {5700, 6000, true}, {5760, 6000, false}, {3000, 6000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(ResumePlayback::needsDialog(c.position, c.total), c.asked) << c.position << "/" << c.total;
    // The progress is a floating-point fraction, so it is rounded to a whole percentage before
    // comparing.
    EXPECT_EQ(qRound(ResumePlayback::progress(300, 6000) * 100), 5);
    // A position past the end is capped at 1, and a total of 0 gives 0 instead of a division by
    // zero.
    EXPECT_EQ(ResumePlayback::progress(7000, 6000), 1.0);
    EXPECT_EQ(ResumePlayback::progress(10, 0), 0.0);
}

TEST(ResumePlaybackQuestion, DurationsReadWithoutPadding)
{
    EXPECT_EQ(ResumePlayback::formatDuration(59), QStringLiteral("59s"));
    EXPECT_EQ(ResumePlayback::formatDuration(61), QStringLiteral("1m 1s"));
    // 3725 is 3600 + 2 * 60 + 5. Hours and minutes appear only when they are needed, but zero
    // still reads as "0s".
    EXPECT_EQ(ResumePlayback::formatDuration(3725), QStringLiteral("1h 2m 5s"));
    EXPECT_EQ(ResumePlayback::formatDuration(0), QStringLiteral("0s"));
}

}  // namespace
