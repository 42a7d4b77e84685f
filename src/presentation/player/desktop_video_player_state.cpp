/*
 * Drives one video playback: it passes commands to a VideoEngine and turns the engine's signals
 * into state, error text and signals of its own. start(), retry() and replay() lead to the
 * engine's open(), and the answer comes back through the links made in setEngine(), so an engine
 * must be set before start(). The last whole second reached in a film is remembered, so reopening
 * after a failure resumes there. Without an engine, seeking, pausing and volume changes are
 * ignored, while start() and retry() report an error.
 */
#include "presentation/player/desktop_video_player_state.h"

#include "core/logging/log.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace zuvelo {

DesktopVideoPlayerState::DesktopVideoPlayerState(QObject* parent) : QObject(parent)
{
    m_hideControls.setSingleShot(true);
    m_hideControls.setInterval(3000);
    connect(&m_hideControls, &QTimer::timeout, this, [this] { setShowControls(false); });
    // Playback pauses when the app goes to the background and stays paused when it returns.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Merely losing focus (ApplicationInactive) does not pause. The isPaused() check is needed
        // because the engine is toggled: a film already paused would start playing in the
        // background.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if ((state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) && m_engine &&
                !m_engine->isPaused())
                m_engine->togglePause();
        });
    }
}

DesktopVideoPlayerState::~DesktopVideoPlayerState()
{
    if (m_isFullscreen && m_window)
        m_window->showNormal();
    if (m_engine)
        m_engine->stop();
}

void DesktopVideoPlayerState::setEngine(VideoEngine* engine)
{
    if (engine == m_engine)
        return;
    // Old links go first, or late signals from the previous engine would still change this state.
    // A null engine just leaves everything disconnected.
    for (auto& link : m_engineLinks)
        disconnect(link);
    m_engine = engine;
    if (engine) {
        m_engineLinks[0] = connect(engine, &VideoEngine::opened, this, [this] { setState(true, {}); });
        m_engineLinks[1] = connect(engine, &VideoEngine::failed, this, [this](const QString& cause) {
            // A failure after the stream opened shows the same error view, never a frozen picture.
            setState(false,
                     (m_isInitialized ? tr("Playback stopped: ") : tr("Failed to initialize player: ")) +
                         cause);
        });
        m_engineLinks[2] = connect(engine, &VideoEngine::positionChanged, this, [this](double p, double d) {
            // Reports below one second are skipped, so the zeros of a reopening stream do not wipe
            // the resume point; 754.8 is kept as 754.
            if (!m_live && d > 0 && p >= 1)
                m_playedTo = int(std::floor(p));
            emit positionChanged();
            emit positionReport(p, d);
        });
        m_engineLinks[3] = connect(engine, &VideoEngine::completed, this, [this] {
            // A sliding live playlist whose panel stops serving it reads as played to its end;
            // the viewer must see the failure and Retry, not a replay button on a frozen picture.
            if (m_live) {
                qCWarning(lcPlayer) << "❌ Playback failed: the live stream ended";
                setState(false, tr("Playback stopped: ") + tr("The stream ended unexpectedly"));
                return;
            }
            qCDebug(lcPlayer) << "🏁 Video completed";
            emit completed();
        });
        m_engineLinks[4] =
            connect(engine, &VideoEngine::pausedChanged, this, &DesktopVideoPlayerState::pausedChanged);
    }
    emit engineChanged();
}

void DesktopVideoPlayerState::setShowControls(bool show)
{
    if (show == m_showControls)
        return;
    m_showControls = show;
    emit showControlsChanged();
}

void DesktopVideoPlayerState::setState(bool initialized, const QString& error)
{
    // Both fields are set before the one signal, so its listeners do not see a new flag with an
    // old error text.
    m_isInitialized = initialized;
    m_errorMessage = error;
    emit stateChanged();
}

void DesktopVideoPlayerState::start()
{
    m_hideControls.start();
    initializePlayer();
}

void DesktopVideoPlayerState::initializePlayer()
{
    if (!m_engine) {
        setState(false, tr("Failed to initialize player: ") + tr("no video engine"));
        return;
    }
    // After a break-off the film goes on where it stopped; the first start is where it began.
    const int start = m_playedTo > 0 ? m_playedTo : m_startPosition;
    // With m_startPosition at 300, a first start opens at 300 and a retry after reaching 754 opens
    // at 754; 0 is passed as no start position.
    m_engine->open(m_url, m_autoplay, start > 0 ? std::optional(start) : std::nullopt);
}

void DesktopVideoPlayerState::retry()
{
    setState(false, {});
    if (m_engine)
        m_engine->stop();
    initializePlayer();
}

void DesktopVideoPlayerState::replay()
{
    if (!m_engine)
        return;
    qCDebug(lcPlayer) << "🔁 Playing again from the start";
    // Left at the old end, this value would send a retry early in the replay back there. The true
    // below starts playback whatever m_autoplay says.
    m_playedTo = 0;
    m_engine->open(m_url, true, std::nullopt);
}

void DesktopVideoPlayerState::togglePause()
{
    if (m_engine)
        m_engine->togglePause();
}

void DesktopVideoPlayerState::seekBy(int step)
{
    // A stream without a known length (live) cannot be moved in.
    if (!m_engine || m_engine->duration() <= 0)
        return;
    // Works in whole seconds: at 95.9 of 100.7, a step of 10 gives 105, cut to 100. Backward steps
    // take kBackwardLimit as upper bound instead of the length.
    const int now = int(std::floor(m_engine->position()));
    const int limit = step < 0 ? kBackwardLimit : int(std::floor(m_engine->duration()));
    m_engine->seek(std::clamp(now + step, 0, limit));
}

void DesktopVideoPlayerState::seekTo(double seconds)
{
    if (m_engine && m_engine->duration() > 0)
        m_engine->seek(std::clamp(seconds, 0.0, m_engine->duration()));
}

void DesktopVideoPlayerState::setVolume(int volume)
{
    if (!m_engine)
        return;
    // handleKey() adds its step without checking the range, so 0 to 100 is enforced here.
    m_engine->setVolume(std::clamp(volume, 0, 100));
    emit volumeChanged();
}

bool DesktopVideoPlayerState::handleKey(int key, bool isAutoRepeat)
{
    // A held key acts once; its repeats are reported as not handled.
    if (isAutoRepeat)
        return false;
    const int volume = m_engine ? m_engine->volume() : 0;
    switch (key) {
    case Qt::Key_Escape:
        emit back();
        return true;
    case Qt::Key_Space:
        // Sent before the toggle, while isPaused() still tells the state being left: a running
        // film shows pause.
        emit indicated(m_engine && !m_engine->isPaused() ? QStringLiteral("pause") : QStringLiteral("play"));
        togglePause();
        return true;
    case Qt::Key_Left:
        seekBy(-kSeekStep);
        return true;
    case Qt::Key_Right:
        seekBy(kSeekStep);
        return true;
    case Qt::Key_Up:
        setVolume(volume + kVolumeStep);
        return true;
    case Qt::Key_Down:
        setVolume(volume - kVolumeStep);
        return true;
    case Qt::Key_M:
        // The level before muting is not kept: 40 goes to 0, and the next press to 100.
        setVolume(volume != 0 ? 0 : 100);
        emit indicated(volume != 0 ? QStringLiteral("mute") : QStringLiteral("unmute"));
        return true;
    case Qt::Key_F:
        toggleFullscreen();
        return true;
    default:
        return false;
    }
}

void DesktopVideoPlayerState::toggleFullscreen()
{
    m_isFullscreen = !m_isFullscreen;
    emit fullscreenChanged();
    if (!m_window) {
        qCDebug(lcPlayer) << "❌ Fullscreen toggle failed: no window";
        return;
    }
    if (m_isFullscreen)
        m_window->showFullScreen();
    else
        m_window->showNormal();
    qCDebug(lcPlayer) << "🖥️ Fullscreen:" << m_isFullscreen;
}

}  // namespace zuvelo
