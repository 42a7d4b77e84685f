#pragma once

#include "presentation/player/video_engine.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct mpv_handle;

namespace zuvelo {

// The VideoEngine over libmpv. The handle is configured for untrusted stream addresses (no
// config files, scripts or ytdl hook; only network stream protocols). mpv's events are drained on
// a thread of their own and handed to the UI thread as queued calls, so the UI never waits for
// mpv. The handle is shared with the render context (MpvVideoItem), which must be freed first.
class MpvEngine final : public VideoEngine {
    Q_OBJECT

public:
    struct Options {
        // No video or audio output: for tests and anything that draws no picture. Otherwise video
        // goes to a render context (vo=libmpv).
        bool headless = false;
        // Hold each load until the drawing surface says its render context exists: mpv sets up
        // its video output as a file opens, and without a render context that fails and the
        // file ends in an error. Off when headless unless a test asks for it.
        std::optional<bool> waitForSurface;
        int networkTimeoutSeconds = 15;
        // A stream that opened but shows no progress for this long while playing has stalled;
        // an open that takes longer than openTimeout has failed.
        std::chrono::milliseconds stallTimeout{20'000};
        std::chrono::milliseconds openTimeout{30'000};
    };

    explicit MpvEngine(QObject* parent = nullptr) : MpvEngine(Options{}, parent) {}
    explicit MpvEngine(Options options, QObject* parent = nullptr);
    ~MpvEngine() override;

    // Whether the handle came up; when not, open() reports the failure.
    bool isValid() const { return m_handle != nullptr; }
    std::shared_ptr<mpv_handle> handle() const { return m_handle; }

    // http, https and the streaming protocols IPTV panels use; nothing local.
    static bool isAllowedUrl(const QString& url);

    // The render context came up (or went): a load held for it goes ahead.
    void setSurfaceReady(bool ready);
    bool isSurfaceReady() const { return m_surfaceReady; }

    void open(const QString& url, bool autoplay, std::optional<int> startSeconds) override;
    void stop() override;
    void togglePause() override;
    void seek(double seconds) override;
    void setVolume(int volume) override;
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    int volume() const override { return m_volume; }
    bool isPaused() const override { return m_paused; }
    void setSpeed(double speed) override;
    double speed() const override { return m_speed; }
    QList<MediaTrack> tracks() const override { return m_tracks; }
    int selectedTrack(MediaTrack::Kind kind) const override
    {
        return kind == MediaTrack::Kind::audio ? m_audioTrack : m_subtitleTrack;
    }
    void selectTrack(MediaTrack::Kind kind, int id) override;
    void setAspect(const QString& ratio) override;
    QString aspect() const override { return m_aspect; }
    void setBrightness(int brightness) override;
    int brightness() const override { return m_brightness; }

private:
    class EventThread;
    friend class EventThread;

    void onStartFile(std::int64_t entry);
    void onFileLoaded();
    void onPlaybackRestart();
    void onEndFile(std::int64_t entry, int reason, int error);
    void onProperty(int id, double value);
    void setKnownVolume(int volume);  // emits volumeChanged when it differs
    void onTracks(QList<MediaTrack> tracks);
    void fail(const QString& cause);
    void armWatchdog();
    void command(std::initializer_list<const char*> args);
    void load();

    Options m_options;
    std::shared_ptr<mpv_handle> m_handle;
    std::unique_ptr<EventThread> m_events;
    QTimer m_watchdog;

    // State of the file opened last, kept on the UI thread.
    bool m_active = false;  // opened and not ended, failed or stopped
    bool m_loaded = false;
    bool m_surfaceReady = false;
    // A load asked for before the surface was ready, carried out when it is.
    struct PendingLoad {
        QByteArray url;
        QByteArray fileOptions;
    };
    std::optional<PendingLoad> m_pending;
    std::int64_t m_entry = -1;  // mpv's playlist entry of the current file; -1 until it starts
    double m_position = 0;
    double m_duration = 0;
    std::optional<double> m_seekTarget;  // a seek mpv has not finished
    int m_volume = 100;
    bool m_paused = false;
    double m_speed = 1.0;
    QList<MediaTrack> m_tracks;
    int m_audioTrack = 0;
    int m_subtitleTrack = 0;
    QString m_aspect;
    int m_brightness = 0;
};

}  // namespace zuvelo
