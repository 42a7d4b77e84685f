#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace zuvelo {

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

signals:
    void opened();
    // The media could not be opened, or failed (or stalled) after it opened. The cause is for
    // the user: it never carries the stream address.
    void failed(const QString& cause);
    void positionChanged(double position, double duration);
    // The media played to its end.
    void completed();
    void pausedChanged(bool paused);
};

}  // namespace zuvelo
