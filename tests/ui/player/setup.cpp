// A video engine the player's Qt Quick tests drive by hand: the player's fake engine, which
// plays until told otherwise, with its counts for QML and the engine's signals raised on request.
#include "player_fakes.h"

#include <QtQml/qqml.h>

namespace {

class TestEngine : public FakeEngine {
    Q_OBJECT
    Q_PROPERTY(int pauseToggles MEMBER m_pauseToggles NOTIFY counted)
    Q_PROPERTY(int opens READ openCount NOTIFY counted)
    Q_PROPERTY(int level READ volume NOTIFY counted)
    Q_PROPERTY(double rate READ speed NOTIFY speedChanged)

public:
    // Position and length in seconds, as a report of the engine.
    Q_INVOKABLE void report(double position, double duration)
    {
        pos = position;
        dur = duration;
        emit positionChanged(position, duration);
    }
    // The media played to its end.
    Q_INVOKABLE void finish() { emit completed(); }
    // Plays at this rate, as if chosen earlier.
    Q_INVOKABLE void playAt(double rate) { setSpeed(rate); }
    // The media carries one subtitle track, 1, "English" in "en".
    Q_INVOKABLE void withSubtitle()
    {
        trackList = {{zuvelo::MediaTrack::Kind::subtitle, 1, QStringLiteral("English"), QStringLiteral("en")}};
        emit tracksChanged();
    }

    int openCount() const { return int(opens.size()); }
    void open(const QString& url, bool autoplay, std::optional<int> start) override
    {
        FakeEngine::open(url, autoplay, start);
        emit counted();
        emit opened();
    }
    void togglePause() override
    {
        FakeEngine::togglePause();
        ++m_pauseToggles;
        emit counted();
        emit pausedChanged(paused);
    }
    void setVolume(int volume) override
    {
        FakeEngine::setVolume(volume);
        emit counted();
    }
    void seek(double seconds) override
    {
        FakeEngine::seek(seconds);
        report(seconds, dur);
    }

signals:
    void counted();

private:
    int m_pauseToggles = 0;
};

}  // namespace

void setUpUiTest()
{
    qmlRegisterType<TestEngine>("Zuvelo.Testing.Player", 1, 0, "TestEngine");
}

#include "setup.moc"
