#pragma once

#include "presentation/player/video_engine.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// The logic of the DesktopVideoPlayer view: opens the stream on the engine it is given, keeps
// the loading, playing and failed states, answers the keyboard, switches the window's full
// screen, and tells its owner about position, end of media and the back request.
class DesktopVideoPlayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvelo::VideoEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(QString url MEMBER m_url NOTIFY configChanged)
    Q_PROPERTY(bool autoplay MEMBER m_autoplay NOTIFY configChanged)
    // A live channel: its stream never finishes, so an end is a failure.
    Q_PROPERTY(bool live MEMBER m_live NOTIFY configChanged)
    Q_PROPERTY(int startPosition MEMBER m_startPosition NOTIFY configChanged)  // whole seconds; 0: none
    Q_PROPERTY(QWindow* window MEMBER m_window NOTIFY configChanged)
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool showControls READ showControls WRITE setShowControls NOTIFY showControlsChanged)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY pausedChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY positionChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)

public:
    static constexpr int kSeekStep = 10;
    static constexpr int kVolumeStep = 10;
    static constexpr int kBackwardLimit = 99'999;  // seconds

    explicit DesktopVideoPlayerState(QObject* parent = nullptr);
    ~DesktopVideoPlayerState() override;

    VideoEngine* engine() const { return m_engine; }
    void setEngine(VideoEngine* engine);
    bool isInitialized() const { return m_isInitialized; }
    QString errorMessage() const { return m_errorMessage; }
    bool showControls() const { return m_showControls; }
    void setShowControls(bool show);
    bool isFullscreen() const { return m_isFullscreen; }
    bool isPaused() const { return m_engine && m_engine->isPaused(); }
    double position() const { return m_engine ? m_engine->position() : 0; }
    double duration() const { return m_engine ? m_engine->duration() : 0; }
    int volume() const { return m_engine ? m_engine->volume() : 0; }

    // Opens the URL (the view calls this once it is set up); the top bar hides after the delay.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    // The media again from its start (after it played to its end).
    Q_INVOKABLE void replay();
    // A key press from the view; answers whether it was acted on. Repeats do nothing.
    Q_INVOKABLE bool handleKey(int key, bool isAutoRepeat = false);
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void seekTo(double seconds);  // the control bar; nothing on a live stream
    Q_INVOKABLE void changeVolume(int volume) { setVolume(volume); }

    void setControlsHideDelay(std::chrono::milliseconds delay) { m_hideControls.setInterval(delay); }

signals:
    void engineChanged();
    void configChanged();
    void stateChanged();
    void showControlsChanged();
    void fullscreenChanged();
    void pausedChanged();
    void positionChanged();
    void volumeChanged();
    // To the owner: the back request, the end of media, and every position or duration change.
    void back();
    void completed();
    void positionReport(double position, double duration);
    // A key changed playback or the sound: "pause", "play", "mute" or "unmute", for a moment's
    // sign on screen.
    void indicated(const QString& change);

private:
    void initializePlayer();
    void setState(bool initialized, const QString& error);
    void seekBy(int step);
    void setVolume(int volume);

    QPointer<VideoEngine> m_engine;
    QString m_url;
    bool m_autoplay = true;
    bool m_live = false;
    int m_playedTo = 0;  // whole seconds of on-demand media played, where Retry goes on
    int m_startPosition = 0;
    QPointer<QWindow> m_window;
    bool m_isInitialized = false;
    QString m_errorMessage;
    bool m_showControls = true;
    bool m_isFullscreen = false;
    QTimer m_hideControls;
    QMetaObject::Connection m_engineLinks[5];
};

}  // namespace zuvelo
