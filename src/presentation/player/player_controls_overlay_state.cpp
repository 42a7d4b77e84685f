/*
 * Keeps the player's overlay state and turns clicks, keys, pointer moves and drags into commands
 * for the engine or, for play, pause and skips during a cast session, for the cast service. Engine
 * signals come in through the links made in setController and go out as the object's own change
 * signals, on which the view reads the values again. Four single-shot timers handle what happens
 * later: hiding the controls, asking for focus to return to play/pause, and clearing the two level
 * indicators. The lock and the ended flag cut across all this: locked, the pointer and keys no
 * longer bring up the controls, and ended, play/pause asks for a replay.
 */
#include "presentation/player/player_controls_overlay_state.h"

#include "core/logging/log.h"
#include "core/services/cast_service.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zuvelo {

PlayerControlsOverlayState::PlayerControlsOverlayState(QObject* parent)
    : PlayerControlsOverlayState(CastService::instance(), parent)
{}

// The cast service is kept by reference, so it has to outlive this object.
PlayerControlsOverlayState::PlayerControlsOverlayState(CastService& cast, QObject* parent)
    : QObject(parent),
      m_cast(cast)
{
    // Single-shot, so each start gives one timeout; starting a running timer begins its delay
    // anew, which is how activity puts off hiding and the focus reset.
    for (QTimer* timer :
         {&m_hideTimer, &m_focusResetTimer, &m_volumeIndicatorTimer, &m_brightnessIndicatorTimer})
        timer->setSingleShot(true);
    setDelays(kHideDelay, kFocusResetDelay, kIndicatorDelay);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        // Paused and not casting, the controls stay until the user hides them.
        if (isPlaying() || isCasting())
            setShowControls(false);
    });
    // Only asks for the focus move. m_focusedControl changes when the view reports the new focus
    // through onFocusChanged.
    connect(&m_focusResetTimer, &QTimer::timeout, this, [this] {
        if (m_focusedControl == QLatin1String("play_pause"))
            return;
        qCDebug(lcPlayer) << "🎯 TV Focus: Auto-reset to play/pause after inactivity";
        emit focusPlayPauseRequested();
    });
    connect(&m_volumeIndicatorTimer, &QTimer::timeout, this, [this] {
        m_showVolumeIndicator = false;
        emit levelsChanged();
    });
    connect(&m_brightnessIndicatorTimer, &QTimer::timeout, this, [this] {
        m_showBrightnessIndicator = false;
        emit levelsChanged();
    });
    connect(&m_cast, &CastService::changed, this, &PlayerControlsOverlayState::castChanged);
}

PlayerControlsOverlayState::~PlayerControlsOverlayState() = default;

void PlayerControlsOverlayState::setDelays(std::chrono::milliseconds hide,
                                           std::chrono::milliseconds focusReset,
                                           std::chrono::milliseconds indicator)
{
    m_hideTimer.setInterval(hide);
    m_focusResetTimer.setInterval(focusReset);
    m_volumeIndicatorTimer.setInterval(indicator);
    m_brightnessIndicatorTimer.setInterval(indicator);
}

// Swaps the engine: the old links are cut first, so a replaced engine can no longer move this
// state. Null is allowed and leaves the getters on their defaults, with position and duration at
// 0.
void PlayerControlsOverlayState::setController(VideoEngine* engine)
{
    if (engine == m_engine)
        return;
    for (auto& link : m_engineLinks)
        disconnect(link);
    m_engine = engine;
    if (engine) {
        m_engineLinks[0] = connect(engine, &VideoEngine::positionChanged, this,
                                   &PlayerControlsOverlayState::progressChanged);
        // Covers a resume from any source, not just playPause, so the controls hide again however
        // playback was started.
        m_engineLinks[1] = connect(engine, &VideoEngine::pausedChanged, this, [this](bool paused) {
            emit playingChanged();
            if (!paused)
                startHideTimer();
        });
        // At the end the last picture stays: the controls come up over it with the play button,
        // never a frozen picture under a pause button.
        m_engineLinks[2] = connect(engine, &VideoEngine::completed, this, [this] {
            // Set before the signal, because isPlaying reads it and has to answer false by the
            // time the view asks.
            m_ended = true;
            emit playingChanged();
            if (!m_isLocked && !m_showControls) {
                setShowControls(true);
                emit focusPlayPauseRequested();
            }
        });
        m_engineLinks[3] = connect(engine, &VideoEngine::opened, this, [this] {
            // The exchange clears the flag and tells whether it was set, so only an opening that
            // follows an end is announced here.
            if (std::exchange(m_ended, false)) {
                emit playingChanged();
                startHideTimer();
            }
        });
        // The slider shows the level the engine's own keys (M, the arrows) set too.
        m_engineLinks[4] = connect(engine, &VideoEngine::volumeChanged, this, [this](int volume) {
            // The engine counts in percent and the slider in 0 to 1: 45 becomes 0.45, and anything
            // above 100 shows as 1. An unchanged level is not announced again.
            const double level = std::clamp(volume / 100.0, 0.0, 1.0);
            if (level != m_volume) {
                m_volume = level;
                emit levelsChanged();
            }
        });
    }
    // The end belonged to the previous engine's media, so it is dropped before the view reads the
    // new state.
    m_ended = false;
    emit controllerChanged();
    emit playingChanged();
    emit progressChanged();
}

bool PlayerControlsOverlayState::castAvailable() const
{
    return m_cast.isInitialized();
}

bool PlayerControlsOverlayState::isCasting() const
{
    return m_cast.isCasting();
}

// Position 30 of 120 gives 0.25. An unknown duration gives 0 instead of a division by zero, and a
// position past the end stays at 1.
double PlayerControlsOverlayState::progress() const
{
    const double total = duration();
    return total > 0 ? std::clamp(position() / total, 0.0, 1.0) : 0.0;
}

QString PlayerControlsOverlayState::positionText() const
{
    return formatTime(position());
}

QString PlayerControlsOverlayState::remainingText() const
{
    // Past the reported end (or with no duration) nothing remains; never a negative time.
    return QLatin1Char('-') + formatTime(std::max(0.0, duration() - position()));
}

QString PlayerControlsOverlayState::formatTime(double seconds)
{
    // NaN and infinity are caught first, since converting them to an integer is undefined.
    // Fractions are cut, not rounded: 75.9 shows as 01:15. For 3725 the hours are 1, the minutes
    // 62 % 60 = 2 and the seconds 5, so 1:02:05.
    const qint64 total = std::isfinite(seconds) ? std::max<qint64>(0, qint64(std::floor(seconds))) : 0;
    const qint64 hours = total / 3600;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                                          .arg(total % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

// Only exactly 0 is "off"; a low but audible level such as 0.1 gives "mute". The bounds belong to
// the upper step: 0.3 is "down" and 0.7 is "up".
QString PlayerControlsOverlayState::volumeIcon(double level)
{
    if (level == 0)
        return QStringLiteral("off");
    if (level < 0.3)
        return QStringLiteral("mute");
    return level < 0.7 ? QStringLiteral("down") : QStringLiteral("up");
}

QString PlayerControlsOverlayState::brightnessIcon(double level)
{
    if (level < 0.3)
        return QStringLiteral("low");
    return level < 0.7 ? QStringLiteral("medium") : QStringLiteral("high");
}

// Screen y grows downwards, hence start minus current. From 0.5, moving up 100 pixels gives 0.5 +
// 100 * 0.003 = 0.8; 200 pixels would give 1.1 and is held at 1.
double PlayerControlsOverlayState::dragLevel(double startValue, double startY, double currentY)
{
    return std::clamp(startValue + (startY - currentY) * kDragFactor, 0.0, 1.0);
}

void PlayerControlsOverlayState::start()
{
    // The engine's own levels: the volume slider and the drags start from what plays.
    if (m_engine) {
        m_volume = std::clamp(m_engine->volume() / 100.0, 0.0, 1.0);
        // The inverse of the mapping in setBrightness: -100 becomes 0, 0 becomes 0.5 and 100
        // becomes 1.
        m_brightness = std::clamp((m_engine->brightness() + 100) / 200.0, 0.0, 1.0);
        emit levelsChanged();
    }
    startHideTimer();
}

void PlayerControlsOverlayState::startHideTimer()
{
    m_hideTimer.start();
}

// Leaves the hide timer alone, so a caller that shows the controls for a limited time has to start
// it too.
void PlayerControlsOverlayState::setShowControls(bool show)
{
    if (show == m_showControls)
        return;
    m_showControls = show;
    qCDebug(lcPlayer) << (show ? "🎛️ Controls shown" : "🎛️ Controls hidden");
    emit controlsChanged();
}

// Hiding does not stop the timer; its later timeout finds the controls already hidden and changes
// nothing.
void PlayerControlsOverlayState::toggleControls()
{
    if (m_isLocked)
        return;
    setShowControls(!m_showControls);
    if (m_showControls) {
        startHideTimer();
        emit focusPlayPauseRequested();
    }
}

void PlayerControlsOverlayState::pointerMoved()
{
    if (m_isLocked)
        return;
    if (!m_showControls) {
        setShowControls(true);
        emit focusPlayPauseRequested();  // the focused control went with the controls
    }
    startHideTimer();
}

// True means the key is used up. Locked or already shown controls are ruled out first, so the
// toggle below can only show them.
bool PlayerControlsOverlayState::handleHiddenKey(int key)
{
    if (m_isLocked || m_showControls)
        return false;
    switch (key) {
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    // The other arrows too: hidden, they would move the keys among controls nobody sees.
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        toggleControls();
        return true;
    default:
        return false;
    }
}

// Prolongs a running reset but never starts one. With the default delay, focus gained at 0 s and a
// key at 4 s move the reset to 9 s.
void PlayerControlsOverlayState::keyPressed()
{
    if (m_showControls && m_focusResetTimer.isActive())
        m_focusResetTimer.start();
}

// Writes the visibility directly instead of through setShowControls, so one signal covers both the
// lock and the controls, whatever their visibility was before.
void PlayerControlsOverlayState::toggleLock()
{
    m_isLocked = !m_isLocked;
    if (m_isLocked) {
        m_showControls = false;
    } else {
        m_showControls = true;
        startHideTimer();
    }
    emit controlsChanged();
}

// The order of the checks matters: an ended media asks for a replay even while casting, and
// casting comes before the local toggle. The ended flag stays set until the engine reports that it
// opened.
void PlayerControlsOverlayState::playPause()
{
    if (!m_engine)
        return;
    if (m_ended) {
        emit replayRequested();
        return;
    }
    if (isCasting()) {
        // The receiver plays what the last command said; the local picture stays paused.
        m_castPlaying = !m_castPlaying;
        if (m_castPlaying)
            m_cast.play();
        else
            m_cast.pause();
        // The engine is only toggled when it plays; a toggle on a paused one would start the local
        // picture beside the receiver's.
        if (!m_engine->isPaused())
            m_engine->togglePause();
        startHideTimer();
        return;
    }
    const bool wasPlaying = !m_engine->isPaused();
    m_engine->togglePause();
    if (!wasPlaying)
        startHideTimer();  // paused, the controls stay up
}

// A cast skip counts from the receiver's position, not the local one. Locally, 10 seconds from 95
// of 100 stop at 100. Live content or an unknown duration is not sought, yet the hide delay still
// restarts.
void PlayerControlsOverlayState::seekForward(int seconds)
{
    if (isCasting()) {
        m_cast.seek(m_cast.currentPosition() + seconds);
    } else if (m_engine && !m_isLiveContent && duration() > 0) {
        m_engine->seek(std::min(position() + seconds, duration()));
    }
    startHideTimer();
}

void PlayerControlsOverlayState::seekBackward(int seconds)
{
    if (isCasting()) {
        m_cast.seek(std::max(0.0, m_cast.currentPosition() - seconds));
    } else if (m_engine && !m_isLiveContent && duration() > 0) {
        m_engine->seek(std::max(0.0, position() - seconds));
    }
    startHideTimer();
}

// Takes a share of the duration, so 0.25 of 200 seconds seeks to 50.
void PlayerControlsOverlayState::seekToFraction(double fraction)
{
    if (m_engine && !m_isLiveContent && duration() > 0)
        m_engine->seek(duration() * std::clamp(fraction, 0.0, 1.0));
    startHideTimer();
}

// Both timers restart even when the same control reports again, as that still counts as activity.
void PlayerControlsOverlayState::onFocusChanged(const QString& control)
{
    if (control != m_focusedControl) {
        m_focusedControl = control;
        emit controlsChanged();
    }
    m_focusResetTimer.start();
    startHideTimer();
}

// Fixes the zone and the starting level for the whole drag, so crossing to the other half of the
// screen does not switch levels.
void PlayerControlsOverlayState::dragStart(double y, bool volumeZone)
{
    m_dragVolume = volumeZone;
    m_dragStartY = y;
    m_dragStartValue = volumeZone ? m_volume : m_brightness;
}

void PlayerControlsOverlayState::dragUpdate(double y)
{
    if (!m_dragStartY || !m_dragStartValue)
        return;
    // Computed from where the drag began, not from the last update, so no rounding adds up and
    // returning to the start restores the first level.
    const double level = dragLevel(*m_dragStartValue, *m_dragStartY, y);
    if (m_dragVolume)
        setVolume(level);
    else
        setBrightness(level);
}

void PlayerControlsOverlayState::dragEnd()
{
    m_dragStartY.reset();
    m_dragStartValue.reset();
}

// Without an engine nothing changes, not even the stored level. The engine gets whole percents,
// 0.456 as 46, while the exact level is kept here. Each call restarts the indicator's delay, so it
// stays visible throughout a drag.
void PlayerControlsOverlayState::setVolume(double level)
{
    if (!m_engine)
        return;
    level = std::clamp(level, 0.0, 1.0);
    m_engine->setVolume(int(std::lround(level * 100)));
    m_volume = level;
    m_showVolumeIndicator = true;
    m_volumeIndicatorTimer.start();
    emit levelsChanged();
}

void PlayerControlsOverlayState::setBrightness(double level)
{
    if (!m_engine)
        return;
    level = std::clamp(level, 0.0, 1.0);
    // The picture's brightness, 0.5 unchanged: mpv's -100..100.
    m_engine->setBrightness(int(std::lround(level * 200 - 100)));
    m_brightness = level;
    m_showBrightnessIndicator = true;
    m_brightnessIndicatorTimer.start();
    emit levelsChanged();
}

}  // namespace zuvelo
