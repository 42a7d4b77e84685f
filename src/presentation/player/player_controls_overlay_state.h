#pragma once

#include "presentation/player/video_engine.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace zuvelo {

class CastService;

// The logic of PlayerControlsOverlay: when the controls show and hide, the lock, play and pause,
// the skips (clamped to the media), the progress texts, the focus reset to play/pause, and the
// volume and brightness drags with their one-second indicators. It drives the one engine of the
// player screen and, while a cast session is active, the cast service instead.
class PlayerControlsOverlayState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvelo::VideoEngine* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool isLiveContent MEMBER m_isLiveContent NOTIFY controllerChanged)
    Q_PROPERTY(bool showControls READ showControls NOTIFY controlsChanged)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY controlsChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool hasEnded READ hasEnded NOTIFY playingChanged)
    Q_PROPERTY(QString focusedControl READ focusedControl NOTIFY controlsChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY progressChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY progressChanged)
    // The cast button shows only where a cast sender exists (never on the desktop).
    Q_PROPERTY(bool castAvailable READ castAvailable NOTIFY castChanged)
    Q_PROPERTY(bool isCasting READ isCasting NOTIFY castChanged)
    Q_PROPERTY(double volume READ volume NOTIFY levelsChanged)
    Q_PROPERTY(double brightness READ brightness NOTIFY levelsChanged)
    Q_PROPERTY(bool showVolumeIndicator READ showVolumeIndicator NOTIFY levelsChanged)
    Q_PROPERTY(bool showBrightnessIndicator READ showBrightnessIndicator NOTIFY levelsChanged)

public:
    static constexpr std::chrono::milliseconds kHideDelay{8000};
    static constexpr std::chrono::milliseconds kFocusResetDelay{5000};
    static constexpr std::chrono::milliseconds kIndicatorDelay{1000};
    static constexpr double kDragFactor = 0.003;  // level per logical pixel

    explicit PlayerControlsOverlayState(QObject* parent = nullptr);
    // Tests pass their own cast service; the default is the process-wide one.
    explicit PlayerControlsOverlayState(CastService& cast, QObject* parent = nullptr);
    ~PlayerControlsOverlayState() override;

    VideoEngine* controller() const { return m_engine; }
    void setController(VideoEngine* engine);
    bool showControls() const { return m_showControls; }
    bool isLocked() const { return m_isLocked; }
    // Not once the media played to its end: the big button then offers to play it again.
    bool isPlaying() const { return m_engine && !m_engine->isPaused() && !m_ended; }
    bool hasEnded() const { return m_ended; }
    QString focusedControl() const { return m_focusedControl; }
    double progress() const;
    QString positionText() const;
    QString remainingText() const;
    bool castAvailable() const;
    bool isCasting() const;
    double volume() const { return m_volume; }
    double brightness() const { return m_brightness; }
    bool showVolumeIndicator() const { return m_showVolumeIndicator; }
    bool showBrightnessIndicator() const { return m_showBrightnessIndicator; }

    // "01:15" under an hour, "1:02:05" from one hour on; negative counts as zero.
    Q_INVOKABLE static QString formatTime(double seconds);
    // The indicator icons by level: "off", "mute", "down", "up" and "low", "medium", "high".
    Q_INVOKABLE static QString volumeIcon(double level);
    Q_INVOKABLE static QString brightnessIcon(double level);
    // The level a vertical drag reaches: dragging up raises it.
    static double dragLevel(double startValue, double startY, double currentY);

    // Reads the levels and starts the hide timer; the view calls it once it is set up.
    Q_INVOKABLE void start();
    Q_INVOKABLE void toggleControls();
    // The pointer moved over the video: the controls show (again) and hide after the delay.
    Q_INVOKABLE void pointerMoved();
    Q_INVOKABLE void toggleLock();
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void seekForward(int seconds);
    Q_INVOKABLE void seekBackward(int seconds);
    Q_INVOKABLE void seekToFraction(double fraction);
    // A navigable control gained focus.
    Q_INVOKABLE void onFocusChanged(const QString& control);
    // The key listener while the controls are hidden: answers whether the key showed them.
    Q_INVOKABLE bool handleHiddenKey(int key);
    // Any key on the shown controls: focus stays where the user is working for another five
    // seconds (a run of seek keys is not cut off by the return to play/pause).
    Q_INVOKABLE void keyPressed();

    Q_INVOKABLE void dragStart(double y, bool volumeZone);
    Q_INVOKABLE void dragUpdate(double y);
    Q_INVOKABLE void dragEnd();
    Q_INVOKABLE void setVolume(double level);
    Q_INVOKABLE void setBrightness(double level);

    void setDelays(std::chrono::milliseconds hide, std::chrono::milliseconds focusReset,
                   std::chrono::milliseconds indicator);

signals:
    void controllerChanged();
    void controlsChanged();
    void playingChanged();
    void progressChanged();
    void castChanged();
    void levelsChanged();
    // Focus goes back to play/pause (the reset timer, or the controls shown on a TV).
    void focusPlayPauseRequested();
    // Play/pause after the media played to its end: the owner opens it again from the start.
    void replayRequested();

private:
    void startHideTimer();
    void setShowControls(bool show);
    double position() const { return m_engine ? m_engine->position() : 0; }
    double duration() const { return m_engine ? m_engine->duration() : 0; }

    CastService& m_cast;
    QPointer<VideoEngine> m_engine;
    QMetaObject::Connection m_engineLinks[5];
    bool m_isLiveContent = false;
    bool m_showControls = true;
    bool m_ended = false;
    bool m_isLocked = false;
    QString m_focusedControl = QStringLiteral("play_pause");
    bool m_castPlaying = true;  // the last command sent to the receiver
    QTimer m_hideTimer;
    QTimer m_focusResetTimer;

    double m_volume = 0.5;
    double m_brightness = 0.5;
    bool m_showVolumeIndicator = false;
    bool m_showBrightnessIndicator = false;
    QTimer m_volumeIndicatorTimer;
    QTimer m_brightnessIndicatorTimer;
    std::optional<double> m_dragStartY;
    std::optional<double> m_dragStartValue;
    bool m_dragVolume = true;
};

}  // namespace zuvelo
