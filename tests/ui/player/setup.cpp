// A video engine the player's Qt Quick tests drive by hand: it plays until told otherwise,
// counts what the views ask of it and raises the engine's signals on request.
#include "presentation/player/video_engine.h"

#include <QtQml/qqml.h>

namespace {

class TestEngine : public zuvelo::VideoEngine {
    Q_OBJECT
    Q_PROPERTY(int pauseToggles MEMBER m_pauseToggles NOTIFY counted)
    Q_PROPERTY(int opens MEMBER m_opens NOTIFY counted)
    Q_PROPERTY(bool paused READ isPaused NOTIFY counted)

public:
    using zuvelo::VideoEngine::VideoEngine;

    // Position and length in seconds, as a report of the engine.
    Q_INVOKABLE void report(double position, double duration)
    {
        m_position = position;
        m_duration = duration;
        emit positionChanged(position, duration);
    }
    // The media played to its end.
    Q_INVOKABLE void finish() { emit completed(); }

    void open(const QString&, bool, std::optional<int>) override
    {
        ++m_opens;
        emit counted();
        emit opened();
    }
    void stop() override {}
    void togglePause() override
    {
        ++m_pauseToggles;
        m_paused = !m_paused;
        emit counted();
        emit pausedChanged(m_paused);
    }
    void seek(double seconds) override { report(seconds, m_duration); }
    void setVolume(int volume) override { m_volume = volume; }
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    int volume() const override { return m_volume; }
    bool isPaused() const override { return m_paused; }
    void setSpeed(double speed) override
    {
        m_speed = speed;
        emit speedChanged();
    }
    double speed() const override { return m_speed; }
    QList<zuvelo::MediaTrack> tracks() const override { return {}; }
    int selectedTrack(zuvelo::MediaTrack::Kind) const override { return 0; }
    void selectTrack(zuvelo::MediaTrack::Kind, int) override {}
    void setAspect(const QString& ratio) override { m_aspect = ratio; }
    QString aspect() const override { return m_aspect; }
    void setBrightness(int value) override { m_brightness = value; }
    int brightness() const override { return m_brightness; }

signals:
    void counted();

private:
    int m_pauseToggles = 0;
    int m_opens = 0;
    bool m_paused = false;
    double m_position = 0;
    double m_duration = 0;
    int m_volume = 100;
    double m_speed = 1.0;
    QString m_aspect;
    int m_brightness = 0;
};

}  // namespace

void setUpUiTest()
{
    qmlRegisterType<TestEngine>("Zuvelo.Testing.Player", 1, 0, "TestEngine");
}

#include "setup.moc"
