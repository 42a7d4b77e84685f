#pragma once

#include "core/enums/playback_type.h"
#include "domain/entities/channel.h"
#include "domain/entities/episode.h"
#include "domain/entities/series.h"
#include "presentation/player/player_request.h"
#include "presentation/player/player_services.h"

#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zuvelo {

// The logic of UnifiedPlayerScreen: resolves the stream, reads the autoplay setting, reports the
// viewing, restores and keeps the watch position (saved every progressInterval and when the
// screen closes or the app is paused), and offers the next episode when an episode ends.
//
// A saved resume point stays until playback passes it: opening an item without a start position
// (playback then begins at the start) does not overwrite its saved point with an earlier one. A
// start position the user chose, 0 included (Start Over), replaces the point from the first save.
class UnifiedPlayerScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The route's properties, set before start().
    Q_PROPERTY(QVariant channel WRITE setChannel READ channelValue)
    Q_PROPERTY(QVariant episode WRITE setEpisode READ episodeValue)
    Q_PROPERTY(QVariant series WRITE setSeries READ seriesValue)
    Q_PROPERTY(int playbackType WRITE setPlaybackType READ playbackTypeValue)
    Q_PROPERTY(bool guestMode MEMBER m_guestMode)
    Q_PROPERTY(QVariant startPosition WRITE setStartPosition READ startPositionValue)

    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString videoUrl READ videoUrl NOTIFY changed)
    Q_PROPERTY(bool autoplay READ autoplay NOTIFY changed)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY changed)
    Q_PROPERTY(int engineStartPosition READ engineStartPosition NOTIFY changed)
    // A film opened without a start waits for its saved place to be read and, when asked, for the
    // viewer's answer; the engine starts after.
    Q_PROPERTY(bool awaitingStart READ awaitingStart NOTIFY changed)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY changed)
    Q_PROPERTY(bool isTV READ isTV NOTIFY changed)
    Q_PROPERTY(bool showNextEpisodeCountdown READ showNextEpisodeCountdown NOTIFY changed)
    Q_PROPERTY(int countdownSeconds READ countdownSeconds NOTIFY changed)

public:
    static constexpr int kCountdownSeconds = 10;

    explicit UnifiedPlayerScreenState(QObject* parent = nullptr);
    UnifiedPlayerScreenState(PlayerServices services, PlayerRequest request, QObject* parent = nullptr);
    ~UnifiedPlayerScreenState() override;

    // The start-up sequence; viewWidth and viewHeight are the logical size of the window.
    Q_INVOKABLE void start(double viewWidth, double viewHeight);

    // From the engine view.
    Q_INVOKABLE void onPositionReport(double position, double duration);
    Q_INVOKABLE void handleVideoCompleted();

    Q_INVOKABLE void playNextEpisode();
    Q_INVOKABLE void playPreviousEpisode();
    Q_INVOKABLE void cancelNextEpisodeCountdown();
    // Another item or episode takes this screen's place (a related tile, the series panel).
    void openChannel(const Channel& channel, PlaybackType type);
    void playEpisode(const Episode& episode) { openEpisode(episode, "▶️ Playing episode:"); }
    Q_INVOKABLE void toggleOrientation();
    // Saves the position and asks the host to leave the screen.
    Q_INVOKABLE void goBack();
    // The way out when no page lies beneath the screen (the splash resumed it after a restart):
    // the home, on the tab a start would reopen.
    Q_INVOKABLE void goHome();
    // One save with the latest known position, when the save's conditions allow it.
    QCoro::Task<void> saveFinalWatchPosition();
    // The answer to resumeAsked: true starts at the saved place, false from the beginning.
    Q_INVOKABLE void answerResume(bool resume);

    bool isInitialized() const { return m_isInitialized; }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    QString videoUrl() const { return m_videoUrl.value_or(QString()); }
    bool autoplay() const { return m_autoplay; }
    QString displayTitle() const;
    int engineStartPosition() const;
    bool awaitingStart() const { return m_awaitingStart; }
    bool isFullscreen() const { return m_isFullscreen; }
    bool isTV() const { return m_isTV; }
    bool showNextEpisodeCountdown() const { return m_showNextEpisodeCountdown; }
    int countdownSeconds() const { return m_countdownSeconds; }
    int currentPosition() const { return m_currentPosition; }
    int totalDuration() const { return m_totalDuration; }
    const PlayerRequest& request() const { return m_request; }
    const PlayerServices& services() const { return m_services; }

    // The TV-sized test of a logical view size.
    static bool isTVSized(double width, double height);

signals:
    void changed();
    // The request is complete and the screen started.
    void started();
    // To the host: open another item in place of this screen (when no router replace is set), or
    // leave.
    void replaceRequested(const QString& path, const QVariant& extra, const QVariantMap& properties);
    void popRequested();
    // A film opened without a start has a saved place worth resuming: resume it or start over?
    void resumeAsked(int position, int totalDuration);

private:
    struct WatchSave;

    void setChannel(const QVariant& value);
    void setEpisode(const QVariant& value);
    void setSeries(const QVariant& value);
    void setPlaybackType(int value) { m_request.playbackType = PlaybackType(value); }
    void setStartPosition(const QVariant& value);
    QVariant channelValue() const;
    QVariant episodeValue() const;
    QVariant seriesValue() const;
    int playbackTypeValue() const { return int(m_request.playbackType); }
    QVariant startPositionValue() const;

    void loadPlayerSettings();
    void startWatchProgressTracking();
    QCoro::Task<void> startActivityTracking();
    QCoro::Task<void> restoreWatchPosition();
    void settleStart();
    void onApplicationState(Qt::ApplicationState state);
    void openEpisode(const std::optional<Episode>& episode, const char* logLine);
    void replaceWith(const QVariantMap& extra, const QVariantMap& properties);

    std::optional<QString> contentId() const;
    std::optional<FormerWatchKey> formerContentKey() const;
    std::optional<QString> watchHistoryGroup() const;
    std::optional<QString> contentImageUrl() const;
    QString contentTitle() const;
    std::optional<WatchSave> pendingSave() const;
    // pendingSave() when the position moved since the last save.
    std::optional<WatchSave> changedSave();
    static QCoro::Task<void> save(PlayerServices services, WatchSave save, bool periodic);

    // This screen's viewing record: its id once the start answers, and whether the screen closed
    // before that (the record is then ended as soon as it is known).
    struct Viewing {
        std::optional<QString> id;
        bool ended = false;
    };

    PlayerServices m_services;
    PlayerRequest m_request;
    bool m_guestMode = false;
    bool m_started = false;
    bool m_leaving = false;  // Back was taken: the page is on its way out
    bool m_navigationAsked = false;  // this screen asked the router for another page
    std::shared_ptr<Viewing> m_viewing = std::make_shared<Viewing>();

    bool m_isInitialized = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_videoUrl;
    bool m_isFullscreen = false;
    bool m_isTV = false;
    bool m_autoplay = true;
    bool m_holdsWakeLock = false;
    QTimer m_progressTimer;
    int m_currentPosition = 0;
    int m_totalDuration = 0;
    std::optional<int> m_lastSavedPosition;  // the position this player last saved
    std::optional<int> m_savedPoint;         // the history's resume point, kept until playback passes it
    bool m_awaitingStart = false;
    std::optional<int> m_offeredPosition;  // the saved place resumeAsked offered
    bool m_showNextEpisodeCountdown = false;
    int m_countdownSeconds = kCountdownSeconds;
    QTimer m_countdownTimer;
};

}  // namespace zuvelo
