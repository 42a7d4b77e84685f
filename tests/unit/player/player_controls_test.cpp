/*
 * Drives the player's overlay and settings-menu states against a FakeEngine and checks both what
 * reaches the engine and what the states report back. A test sets the engine's fields by hand,
 * calls the state, then reads the recorded seeks, volume, brightness or tracks. With casting on, a
 * logging sender takes the commands instead and the engine must stay paused. The timing tests
 * shorten the delays and then wait, because Qt timers fire only while the event loop turns.
 */
#include "core/services/cast_service.h"
#include "player_fakes.h"
#include "presentation/player/player_controls_overlay_state.h"
#include "presentation/player/player_settings_menu_state.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace std::chrono_literals;

namespace {

// A receiver that records what it was told.
class RecordingSender : public CastSender {
public:
    // Not owned. The cast service takes over the sender, so the log has to be declared before the
    // service in order to outlive it.
    QStringList* calls;
    explicit RecordingSender(QStringList* log) : calls(log) {}
    QCoro::Task<bool> hasSession() override { co_return true; }
    QCoro::Task<> play() override
    {
        *calls << QStringLiteral("play");
        // QCoro tasks start eagerly and this body never suspends, so the command is in the log as
        // soon as the call returns.
        co_return;
    }
    QCoro::Task<> pause() override
    {
        *calls << QStringLiteral("pause");
        co_return;
    }
    QCoro::Task<> seek(qint64 seconds) override
    {
        *calls << QStringLiteral("seek %1").arg(seconds);
        co_return;
    }
};

// An engine, a cast service and the overlay state, wired and started. Member order matters: the
// state is built from the service and points at the engine, so it is declared last and destroyed
// first.
struct Overlay {
    explicit Overlay(double position = 0, double duration = 0, bool paused = false)
    {
        // The engine is filled before setController() and start(), so the state meets the
        // position, duration and pause flag it is tested with from the beginning.
        engine.pos = position;
        engine.dur = duration;
        engine.paused = paused;
        // The longest delay is 80 ms, so the fixed waits of 150 and 200 ms in the tests outlast
        // all three. Raising these values means raising those waits too.
        state.setDelays(80ms, 60ms, 40ms);
        state.setController(&engine);
        state.start();
    }
    FakeEngine engine;
    CastService cast;
    PlayerControlsOverlayState state{cast};
};

TEST(PlayerControlsOverlay, TimeTextsAndProgress)
{
    // Fractions are cut, not rounded (59.9 gives 00:59), hours appear only from 3600 on and
    // without padding, and a negative time reads as zero. 3725 is 1 * 3600 + 2 * 60 + 5, hence
    // 1:02:05.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "00:00"},      {75, "01:15"},       {59.9, "00:59"}, {3600, "1:00:00"},
                 {3725, "1:02:05"}, {36000, "10:00:00"}, {-5, "00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(PlayerControlsOverlayState::formatTime(c.seconds), QLatin1String(c.text)) << c.seconds;

    // 3725 - 75 leaves 3650 seconds, which is 1:00:50.
    Overlay film(75, 3725);
    EXPECT_EQ(film.state.positionText(), QStringLiteral("01:15"));
    EXPECT_EQ(film.state.remainingText(), QStringLiteral("-1:00:50"));
    EXPECT_NEAR(film.state.progress(), 75.0 / 3725, 1e-9);
    // Past the reported end, or with no duration at all, nothing remains and nothing is negative.
    Overlay past(130, 120);
    EXPECT_EQ(past.state.remainingText(), QStringLiteral("-00:00"));
    EXPECT_EQ(past.state.progress(), 1.0);
    // A duration of 0 must give a progress of 0, not the result of a division by zero.
    Overlay live(42, 0);
    EXPECT_EQ(live.state.remainingText(), QStringLiteral("-00:00"));
    EXPECT_EQ(live.state.progress(), 0.0);
}

TEST(PlayerControlsOverlay, SkipsStayWithinTheMediaAndDoNothingLive)
{
    Overlay film(100, 120);
    // FakeEngine::seek() only records, so each skip counts from the position set by hand: 100 + 30
    // is held at 120, 100 + 10 gives 110, and both skips back from 4 stop at 0. The fractions give
    // 0.5 * 120 = 60, and 2 is held at the end, 120.
    film.state.seekForward(30);
    film.state.seekForward(10);
    film.engine.pos = 4;
    film.state.seekBackward(10);
    film.state.seekBackward(30);
    film.state.seekToFraction(0.5);
    film.state.seekToFraction(2);
    EXPECT_EQ(film.engine.seeks, (QList<double>{120, 110, 0, 0, 60, 120}));

    Overlay live(50, 0);
    // Set by property name. Qt would take a misspelt name as a new dynamic property without
    // failing, so the string must follow the declared one.
    live.state.setProperty("isLiveContent", true);
    live.state.seekForward(30);
    live.state.seekBackward(10);
    live.state.seekToFraction(0.5);
    EXPECT_TRUE(live.engine.seeks.isEmpty());
}

TEST(PlayerControlsOverlay, ControlsHideAfterTheDelayOnlyWhilePlaying)
{
    Overlay paused(0, 100, true);
    QTest::qWait(200);
    EXPECT_TRUE(paused.state.showControls());  // paused and untouched: they stay

    // Playing: they go after the delay; the pointer brings them back and they go again.
    paused.state.playPause();
    EXPECT_FALSE(paused.engine.paused);
    // Polls until the controls are gone, so a slow machine only takes longer; the 1000 ms is an
    // upper bound and not the expected delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !paused.state.showControls(); }, 1000));
    paused.state.pointerMoved();
    EXPECT_TRUE(paused.state.showControls());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !paused.state.showControls(); }, 1000));

    // Keys bring hidden controls back: Select, Enter, the arrows and the media keys; others go on.
    EXPECT_FALSE(paused.state.handleHiddenKey(Qt::Key_Space));
    EXPECT_TRUE(paused.state.handleHiddenKey(Qt::Key_Up));
    EXPECT_TRUE(paused.state.showControls());
    EXPECT_FALSE(paused.state.handleHiddenKey(Qt::Key_Up));  // shown: the focused control has it

    // Pausing keeps them up however long.
    paused.state.playPause();
    QTest::qWait(200);
    EXPECT_TRUE(paused.state.showControls());
}

TEST(PlayerControlsOverlay, LockLeavesOnlyTheUnlockButton)
{
    Overlay film(0, 100);
    film.state.toggleLock();
    EXPECT_TRUE(film.state.isLocked());
    EXPECT_FALSE(film.state.showControls());
    // While locked, neither toggling, nor the pointer, nor a key that otherwise brings hidden
    // controls back may show them.
    film.state.toggleControls();
    film.state.pointerMoved();
    EXPECT_FALSE(film.state.handleHiddenKey(Qt::Key_Return));
    EXPECT_FALSE(film.state.showControls());
    film.state.toggleLock();
    EXPECT_TRUE(film.state.showControls());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !film.state.showControls(); }, 1000));  // timer restarted
}

TEST(PlayerControlsOverlay, FocusReturnsToPlayPauseAfterInactivity)
{
    Overlay film(0, 100);
    // The spy must exist before the focus change, since it sees only signals emitted after it was
    // made.
    QSignalSpy reset(&film.state, &PlayerControlsOverlayState::focusPlayPauseRequested);
    film.state.onFocusChanged(QStringLiteral("forward_30"));
    EXPECT_TRUE(reset.wait(1000));
    film.state.onFocusChanged(QStringLiteral("play_pause"));
    // Drops the first request, so that the emptiness checked below speaks only for the focus
    // already being on play_pause.
    reset.clear();
    QTest::qWait(150);
    EXPECT_TRUE(reset.isEmpty());
}

TEST(PlayerControlsOverlay, WhileCastingTheReceiverFollowsTheLastCommandAndTheLocalVideoStaysPaused)
{
    QStringList calls;
    FakeEngine engine;
    engine.dur = 100;
    CastService cast(std::make_unique<RecordingSender>(&calls));
    cast.setCastingForTest(true);
    PlayerControlsOverlayState state(cast);
    state.setController(&engine);

    // The first command pauses and the second plays on the receiver, while the local engine is
    // paused by the first and left so by the second.
    state.playPause();
    EXPECT_TRUE(engine.paused);
    state.playPause();
    EXPECT_TRUE(engine.paused);
    // The engine's position stays 0 throughout. The second skip gives 20 because it counts from
    // the 30 last sent to the receiver; counted from the engine it would be held at 0.
    state.seekForward(30);
    state.seekBackward(10);
    EXPECT_EQ(calls, (QStringList{"pause", "play", "seek 30", "seek 20"}));
    EXPECT_TRUE(engine.seeks.isEmpty());

    // The desktop has no sender: no cast control shows.
    CastService desktop;
    PlayerControlsOverlayState plain(desktop);
    EXPECT_FALSE(plain.castAvailable());
}

TEST(PlayerControlsOverlay, DragsSetTheEnginesVolumeAndBrightness)
{
    // Moving up by 100 adds 0.3 to the level, and the result is held between 0 and 1: 0.5 - 0.6
    // ends at 0.0, and 0.9 + 0.3 at 1.0.
    const struct {
        double start, from, to, level;
    } drags[] = {{0.5, 400, 300, 0.8}, {0.5, 400, 600, 0.0}, {0.9, 400, 300, 1.0}, {0.2, 400, 400, 0.2}};
    for (const auto& d : drags)
        EXPECT_NEAR(PlayerControlsOverlayState::dragLevel(d.start, d.from, d.to), d.level, 1e-9);

    Overlay film(0, 100);
    film.engine.vol = 50;
    // Writing the field emits no volumeChanged, and the constructor's start() ran with the volume
    // at 100. Starting again makes the state read the 50.
    film.state.start();
    EXPECT_DOUBLE_EQ(film.state.volume(), 0.5);  // the real volume from the start
    film.state.dragStart(400, true);
    film.state.dragUpdate(300);
    EXPECT_EQ(film.engine.vol, 80);
    EXPECT_TRUE(film.state.showVolumeIndicator());
    film.state.dragEnd();
    film.state.dragUpdate(0);  // no drag under way
    EXPECT_EQ(film.engine.vol, 80);

    film.state.dragStart(400, false);  // brightness starts at mpv's 0, the middle
    // Down by 100 takes the level from 0.5 to 0.2. The engine's scale has 0 in the middle, so 0.2
    // becomes 0.2 * 200 - 100 = -60.
    film.state.dragUpdate(500);
    EXPECT_EQ(film.engine.bright, -60);
    EXPECT_NEAR(film.state.brightness(), 0.2, 1e-9);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !film.state.showVolumeIndicator() && !film.state.showBrightnessIndicator(); }, 1000));

    // Volume tells exact silence from a very low level, while brightness uses one icon for both.
    const struct {
        double level;
        const char* volume;
        const char* brightness;
    } icons[] = {{0, "off", "low"}, {0.1, "mute", "low"}, {0.3, "down", "medium"}, {0.7, "up", "high"}};
    for (const auto& i : icons) {
        EXPECT_EQ(PlayerControlsOverlayState::volumeIcon(i.level), QLatin1String(i.volume));
        EXPECT_EQ(PlayerControlsOverlayState::brightnessIcon(i.level), QLatin1String(i.brightness));
    }
}

TEST(PlayerSettingsMenu, SpeedLabelsAndChoicesReachTheEngine)
{
    QStringList labels;
    for (double speed : PlayerSettingsMenuState::kSpeeds)
        labels << PlayerSettingsMenuState::speedLabel(speed);
    EXPECT_EQ(labels, (QStringList{"0.25x", "0.5x", "0.75x", "1.0x", "1.25x", "1.5x", "1.75x", "2.0x"}));

    FakeEngine engine;
    engine.rate = 1.5;
    // Ids count separately for each kind: audio and subtitle both have a track 1, so a choice must
    // carry the kind along with the id.
    engine.trackList = {{MediaTrack::Kind::audio, 1, "English", "eng"},
                        {MediaTrack::Kind::audio, 2, {}, "deu"},
                        {MediaTrack::Kind::subtitle, 1, {}, {}}};
    engine.audio = 1;
    PlayerSettingsMenuState menu;
    menu.setController(&engine);
    EXPECT_EQ(menu.currentSpeed(), 1.5);  // the engine's speed is highlighted when the menu opens

    menu.setPlaybackSpeed(2.0);
    menu.selectAudioTrack(2);
    menu.selectSubtitleTrack(1);
    menu.setAspectRatio(QStringLiteral("4:3"));
    EXPECT_EQ(engine.rate, 2.0);
    EXPECT_EQ(menu.currentSpeed(), 2.0);
    EXPECT_EQ(engine.audio, 2);
    EXPECT_EQ(engine.subtitle, 1);
    EXPECT_EQ(engine.ratio, QStringLiteral("4:3"));

    // Collects one key from each entry as text, in list order. Booleans come out as "true" or
    // "false", and a missing key as an empty string.
    auto field = [](const QVariantList& list, const char* key) {
        QStringList values;
        for (const QVariant& entry : list)
            values << entry.toMap().value(QLatin1String(key)).toString();
        return values;
    };
    // A title is followed by its language in brackets; without a title the language stands alone
    // in capitals. A track with neither, as in the subtitles below, is named by its id.
    EXPECT_EQ(field(menu.audioTracks(), "label"), (QStringList{"English (eng)", "DEU"}));
    EXPECT_EQ(field(menu.audioTracks(), "selected"), (QStringList{"false", "true"}));
    EXPECT_EQ(field(menu.subtitleTracks(), "label"), (QStringList{"", "#1"}));  // off first
    EXPECT_EQ(field(menu.subtitleTracks(), "selected"), (QStringList{"false", "true"}));
    // Id 0 selects the "off" entry that heads the subtitle list.
    menu.selectSubtitleTrack(0);
    EXPECT_EQ(engine.subtitle, 0);
    EXPECT_EQ(field(menu.aspectRatios(), "selected"), (QStringList{"false", "false", "true", "false"}));

    // A speed the list does not hold highlights nothing until one is picked.
    engine.rate = 1.1;
    // A fresh menu is needed because the rate was written straight to the field, without the
    // speedChanged signal that setSpeed() emits.
    PlayerSettingsMenuState other;
    other.setController(&engine);
    EXPECT_EQ(other.currentSpeed(), 1.1);
}

}  // namespace
