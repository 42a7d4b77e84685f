#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace zuvelo {

// One audio or subtitle track of the open media, as the engine lists it.
struct MediaTrack {
    enum class Kind { audio, subtitle };
    Kind kind = Kind::audio;
    int id = 0;  // the engine's own id, 1 and up within a kind
    QString title;
    QString language;
    bool operator==(const MediaTrack&) const = default;
};

// One media player as the player views drive it: open a URL, play and pause, seek, volume, and
// reports of position, duration, end of media and failures. All calls and signals happen on the
// UI thread. The mpv-backed engine implements it; tests drive the views through a fake.
class VideoEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens url, paused unless autoplay; startSeconds (when given) is where playback begins.
    // Answers opened() or failed() later. Opening again replaces what was open.
    virtual void open(const QString& url, bool autoplay, std::optional<int> startSeconds) = 0;
    // Ends playback of what is open; no signal follows.
    virtual void stop() = 0;
    virtual void togglePause() = 0;
    virtual void seek(double seconds) = 0;   // absolute
    virtual void setVolume(int volume) = 0;  // 0..100
    virtual double position() const = 0;     // seconds; 0 before the first report
    virtual double duration() const = 0;     // seconds; 0 when unknown (live streams)
    virtual int volume() const = 0;
    virtual bool isPaused() const = 0;

    // Playback speed, 1.0 normal.
    virtual void setSpeed(double speed) = 0;
    virtual double speed() const = 0;
    // The open media's audio and subtitle tracks, and the selected one of each kind (0: none).
    virtual QList<MediaTrack> tracks() const = 0;
    virtual int selectedTrack(MediaTrack::Kind kind) const = 0;
    // Selects a track of the kind by id; 0 turns the kind off.
    virtual void selectTrack(MediaTrack::Kind kind, int id) = 0;
    // The picture's aspect ratio as "w:h", or empty for the media's own.
    virtual void setAspect(const QString& ratio) = 0;
    virtual QString aspect() const = 0;
    // The picture's brightness, -100..100, 0 unchanged.
    virtual void setBrightness(int brightness) = 0;
    virtual int brightness() const = 0;

signals:
    void opened();
    // The media could not be opened, or failed (or stalled) after it opened. The cause is for
    // the user: it never carries the stream address.
    void failed(const QString& cause);
    void positionChanged(double position, double duration);
    // The media played to its end.
    void completed();
    void pausedChanged(bool paused);
    // The volume changed, by whichever control (keys, slider, drag).
    void volumeChanged(int volume);
    // The track list or a selection changed.
    void tracksChanged();
    void speedChanged();
};

}  // namespace zuvelo
