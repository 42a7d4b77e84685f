/*
 * These tests run the real mpv engine without a window against local HTTP servers: a development
 * provider that serves media clips, and small servers with a fixed body, status or stall point.
 * Each test attaches a Recorder before it opens an address, then runs the event loop until the
 * engine has reported what the test waits for. They cover playing to the end, resuming, seeking,
 * failing, waiting for a drawing surface, keeping addresses off standard error, and passing track
 * and picture choices on to mpv. The clips come from a folder named in the environment, and
 * without them the tests are skipped.
 */
#include "presentation/player/mpv_engine.h"
#include "stream_server.h"
#include "support/http_fetch.h"

#include "iptv/catalogue.h"
#include "iptv/iptv_routes.h"

#include <mpv/client.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <unistd.h>

using namespace zuvelo;
using namespace std::chrono_literals;

namespace {

QString mediaDir()
{
    return qEnvironmentVariable("ZUVELO_MEDIA_DIR");
}

// A clip that cannot be opened gives an empty array, which callers take to mean that it is
// missing.
QByteArray clip(const char* name)
{
    QFile file(QDir(mediaDir()).filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything the engine reported, in order.
struct Recorder {
    // It must be attached before open(), because signals sent earlier are not seen.
    explicit Recorder(VideoEngine& engine)
    {
        QObject::connect(&engine, &VideoEngine::opened, [this] { events << "opened"; });
        QObject::connect(&engine, &VideoEngine::completed, [this] { events << "completed"; });
        QObject::connect(&engine, &VideoEngine::failed, [this](const QString& cause) {
            events << "failed";
            failure = cause;
        });
        QObject::connect(&engine, &VideoEngine::positionChanged, [this](double position, double duration) {
            positions << position;
            lastDuration = duration;
        });
    }
    // The waits below stop on either outcome, so a failure shows up at once and not only when the
    // wait runs out.
    bool ended() const { return events.contains("completed") || events.contains("failed"); }

    QStringList events;
    QString failure;
    QList<double> positions;
    double lastDuration = 0;
};

class MpvEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running.
        if (clip("movie.mkv").isEmpty())
            GTEST_SKIP() << "media clips missing: run scripts/make-media";
        devstack::IptvProviderOptions options;
        options.mediaDir = mediaDir();
        options.publicBaseUrl = m_provider.base();
        options.accounts = {{"demo", "demo123", devstack::IptvScenario::Small}};
        devstack::registerIptvProvider(m_provider.server, options);
    }

    QString providerUrl(const QString& path) const { return m_provider.base() + path; }
    // This is the first id after the live channels, computed from the catalogue so that it follows
    // a change in their number.
    qint64 movieId() const { return devstack::Catalogue(600, 42).liveCount() + 1; }

    // The time-outs are short so that a stream that stalls or never opens fails well within the 20
    // seconds the tests wait.
    MpvEngine::Options m_options{
        .headless = true, .networkTimeoutSeconds = 5, .stallTimeout = 2s, .openTimeout = 8s};
    LocalHttpServer m_provider;
};

TEST_F(MpvEngineTest, ProviderClipsPlayToTheirEnd)
{
    // A movie file completes. A live HLS channel (whose segments the engine must be allowed to
    // fetch) that stops short of its announced length has failed, not finished: here a playlist
    // that ends after one of the provider's four-second live segments, announced as ten.
    StreamServer shortLive;
    // The end marker makes this a finished playlist, so the player does not ask for more segments.
    // About four seconds of video then stand against ten announced, and that gap is what tells a
    // broken channel from a finished one.
    shortLive.body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
                     "#EXTINF:10.0,\n" +
                     providerUrl(QStringLiteral("/live/demo/demo123/2/0.ts")).toUtf8() + "\n#EXT-X-ENDLIST\n";
    const struct {
        QString url;
        QString end;
    } cases[] = {{providerUrl(QStringLiteral("/movie/demo/demo123/%1.mp4").arg(movieId())), "completed"},
                 {shortLive.url(QStringLiteral("/live/demo/demo123/2.m3u8")), "failed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        MpvEngine engine(m_options);
        Recorder recorder(engine);
        engine.open(c.url, true, std::nullopt);

        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended(); }, 20000));
        // Comparing the whole list also rules out a second opened, or a completed and a failed for
        // the same stream.
        EXPECT_EQ(recorder.events, (QStringList{"opened", c.end})) << recorder.failure.toStdString();
        ASSERT_FALSE(recorder.positions.isEmpty());
        // Both streams must really have played. The live segment lasts about four seconds, so its
        // last position can pass 3.
        EXPECT_GT(recorder.positions.last(), 3.0);
    }
}

TEST_F(MpvEngineTest, APlaylistAddressPlaysItsStream)
{
    StreamServer playlist;
    playlist.body = "#EXTM3U\n#EXTINF:-1,Film\n" +
                    providerUrl(QStringLiteral("/movie/demo/demo123/%1.mp4").arg(movieId())).toUtf8() + "\n";
    MpvEngine engine(m_options);
    Recorder recorder(engine);
    // The address does not end in a playlist extension, so the engine cannot rely on the name to
    // find the film inside.
    engine.open(playlist.url(QStringLiteral("/get.php")), true, std::nullopt);

    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended(); }, 20000));
    EXPECT_EQ(recorder.events, (QStringList{"opened", "completed"})) << recorder.failure.toStdString();
}

TEST_F(MpvEngineTest, AStreamWaitsForTheVideoSurface)
{
    // Asked before the drawing surface's render context exists, the stream is held (mpv would
    // set up its video output without one and end the file in an error), then opens once the
    // surface is ready. A surface that never comes up ends in the open time-out.
    const QString url = providerUrl(QStringLiteral("/movie/demo/demo123/%1.mp4").arg(movieId()));
    auto options = m_options;
    options.waitForSurface = true;
    options.openTimeout = 3s;
    for (const bool surfaceComes : {true, false}) {
        SCOPED_TRACE(surfaceComes ? "surface comes up" : "no surface");
        MpvEngine engine(options);
        Recorder recorder(engine);
        engine.open(url, true, std::nullopt);
        // One second is well short of the three-second open time-out, so there must be no event
        // yet in either case.
        QTest::qWait(1000);
        EXPECT_TRUE(recorder.events.isEmpty());
        // mpv has no path property while no file is loaded, so a null here shows that the address
        // was held back and not handed over.
        char* path = mpv_get_property_string(engine.handle().get(), "path");
        EXPECT_EQ(path, nullptr) << path;  // nothing loading yet
        mpv_free(path);
        if (surfaceComes)
            engine.setSurfaceReady(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.events.isEmpty(); }, 10000));
        // Only the first event matters: opened once the surface is ready, or failed when the open
        // time-out runs out.
        EXPECT_EQ(recorder.events.first(), surfaceComes ? "opened" : "failed")
            << recorder.failure.toStdString();
    }
}

TEST_F(MpvEngineTest, AResumeLandsWithinASecondOfTheSavedPosition)
{
    MpvEngine engine(m_options);
    Recorder recorder(engine);
    engine.open(providerUrl(QStringLiteral("/movie/demo/demo123/%1.mkv").arg(movieId())), true, 2);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.positions.isEmpty() || recorder.ended(); }, 20000));
    ASSERT_FALSE(recorder.positions.isEmpty()) << recorder.failure.toStdString();
    // The first report is the telling one. Had playback begun at 0 and jumped later, it would lie
    // near 0 and outside the range from 1 to 3.
    EXPECT_NEAR(recorder.positions.first(), 2.0, 1.0);
}

TEST_F(MpvEngineTest, StepsTakenBeforeASeekLandsAddUp)
{
    // Three presses of a seek key faster than mpv moves: each steps on from the one before, as a
    // user who pressed three times expects, not from where the picture still was.
    MpvEngine engine(m_options);
    Recorder recorder(engine);
    // Opening without autoplay keeps the picture still, so only the seeks below move the position.
    engine.open(providerUrl(QStringLiteral("/movie/demo/demo123/%1.mkv").arg(movieId())), false, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.contains("opened") || recorder.ended(); }, 20000));
    ASSERT_FALSE(recorder.ended()) << recorder.failure.toStdString();
    // The length can arrive after opened. It has to exceed 3 before the presses, so that the last
    // target lies inside the film.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.lastDuration > 3.0; }, 10000));

    // No event loop runs between the presses, so mpv cannot report a move. position() must
    // therefore return the target of the pending seek, giving 1, 2 and 3; with the old picture
    // position all three would ask for 1.
    for (int press = 0; press < 3; ++press)
        engine.seek(engine.position() + 1.0);
    EXPECT_DOUBLE_EQ(engine.position(), 3.0);
    QTest::qWait(1500);  // mpv's own reports of where it went
    // mpv's own reports must not pull the position back to an earlier step once the seek has
    // landed.
    EXPECT_NEAR(engine.position(), 3.0, 0.5);
}

// What the process writes to its standard error while `run` runs.
QByteArray stderrDuring(const std::function<void()>& run)
{
    // Text buffered before the run is flushed first, or it would end up in the capture.
    std::fflush(stderr);
    // mkstemp writes the final name into this array, so it cannot be a pointer to a literal.
    char path[] = "/tmp/zuvelo-stderr-XXXXXX";
    const int capture = mkstemp(path);
    const int saved = dup(STDERR_FILENO);
    // Redirecting the descriptor itself also catches C libraries that write to it without going
    // through Qt or C++ streams.
    dup2(capture, STDERR_FILENO);
    run();
    // This flush has to come before the descriptor is restored, or the last buffered text would go
    // to the real standard error.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The file is opened again by name because the capture descriptor shares its offset with
    // standard error and stands at the end of the text.
    QFile file(QString::fromLocal8Bit(path));
    file.open(QIODevice::ReadOnly);
    const QByteArray text = file.readAll();
    close(capture);
    unlink(path);
    return text;
}

// A player replaced by the next (the next episode, a channel from the rows) is closed after
// the new one opened. The stream addresses carry the account's password, and libavformat's
// messages about them must not reach the standard error raw once the first player is gone.
TEST_F(MpvEngineTest, AReplacedPlayerLeavesNoStreamAddressOnStandardError)
{
    const QByteArray written = stderrDuring([&] {
        auto first = std::make_unique<MpvEngine>(m_options);
        // The order matters: the second engine exists before the first is destroyed, so the first
        // one's cleanup happens while the second still needs its log handling.
        MpvEngine second(m_options);
        first.reset();
        Recorder recorder(second);
        second.open(providerUrl(QStringLiteral("/live/demo/demo123/1.m3u8")), true, std::nullopt);
        // More than 20 position reports mean that the stream has really been playing and not just
        // opened. A failed ASSERT leaves only this lambda, so standard error is still restored.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return recorder.positions.size() > 20 || recorder.ended(); }, 20000));
        // value(0) gives an empty string when nothing was reported, where indexing would be out of
        // range.
        EXPECT_EQ(recorder.events.value(0), "opened");
    });
    // The account's password is part of the address that was opened, so finding it in the text
    // means an address got through.
    EXPECT_FALSE(written.contains("demo123")) << written.left(400).constData();
}

TEST_F(MpvEngineTest, AStreamThatFailsEndsInAFailureNotInPlayback)
{
    StreamServer notFound;
    notFound.status = 404;
    StreamServer stalling;
    stalling.body = clip("live.ts");
    // The server sends the first half of the clip and then goes quiet, so the failure has to come
    // from the engine's own time-outs.
    stalling.stallAfter = stalling.body.size() / 2;
    StreamServer localEntry;
    // The playlist arrives over HTTP but its entry is a local file. Refusing local addresses only
    // in open() would miss it, so entries need the same check.
    localEntry.body = "#EXTM3U\n#EXTINF:-1,Local\nfile:///etc/hostname\n";
    const struct {
        const char* name;
        QString url;
    } cases[] = {
        {"404", notFound.url(QStringLiteral("/live/demo/demo123/1.ts"))},
        {"stall", stalling.url(QStringLiteral("/live/demo/demo123/2.ts"))},
        {"local file", QStringLiteral("file:///etc/passwd")},
        {"generated source", QStringLiteral("av://lavfi:testsrc=d=2")},
        {"playlist naming a local file", localEntry.url(QStringLiteral("/get.php"))},
    };
    auto options = m_options;
    options.openTimeout = 3s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MpvEngine engine(options);
        Recorder recorder(engine);
        engine.open(c.url, true, std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended(); }, 20000));
        // Only the last event is fixed, because a stream that stalls half-way may well have opened
        // first.
        EXPECT_EQ(recorder.events.last(), "failed");
        EXPECT_FALSE(recorder.failure.isEmpty());
        EXPECT_FALSE(recorder.events.contains("completed"));
    }
}

TEST_F(MpvEngineTest, TrackSpeedAspectAndBrightnessChoicesReachMpv)
{
    StreamServer server;
    server.body = clip("tracks.mkv");
    ASSERT_FALSE(server.body.isEmpty()) << "tracks.mkv missing: run scripts/make-media";
    auto options = m_options;
    options.stallTimeout = 30s;  // paused below; nothing may fail meanwhile
    MpvEngine engine(options);
    Recorder recorder(engine);
    engine.open(server.url(QStringLiteral("/movie/demo/demo123/tracks.mkv")), false, std::nullopt);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recorder.events.contains("opened") || recorder.ended(); }, 20000));
    ASSERT_TRUE(recorder.events.contains("opened")) << recorder.failure.toStdString();
    using Kind = MediaTrack::Kind;
    // The list is fetched anew on each call, so a wait on this count notices tracks that arrive
    // later.
    auto count = [&](Kind kind) {
        const auto tracks = engine.tracks();
        return std::count_if(tracks.begin(), tracks.end(),
                             [&](const MediaTrack& t) { return t.kind == kind; });
    };
    // The tracks may become known only after opened, so the test waits for two audio tracks and
    // one subtitle before choosing among them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(Kind::audio) == 2 && count(Kind::subtitle) == 1; }, 5000));
    EXPECT_EQ(engine.tracks().first().language, QStringLiteral("eng"));

    // mpv allocates the text, so it is copied before being freed. A property that is unavailable
    // reads as empty.
    auto property = [&](const char* name) {
        char* value = mpv_get_property_string(engine.handle().get(), name);
        const QString text = value ? QString::fromUtf8(value) : QString();
        mpv_free(value);
        return text;
    };
    // The cases run in this order on one engine and build on each other: going back to audio track
    // 1 is a change only because track 2 was chosen before it, and the same holds for subtitles
    // off and the original aspect. Track 0 is "no" in mpv, 4:3 is 1.333333, and an empty aspect
    // becomes -1, which removes the override.
    const struct {
        const char* name;
        std::function<void()> change;
        const char* property;
        QString expected;
    } cases[] = {
        {"second audio track", [&] { engine.selectTrack(Kind::audio, 2); }, "aid", "2"},
        {"first audio track", [&] { engine.selectTrack(Kind::audio, 1); }, "aid", "1"},
        {"subtitle on", [&] { engine.selectTrack(Kind::subtitle, 1); }, "sid", "1"},
        {"subtitle off", [&] { engine.selectTrack(Kind::subtitle, 0); }, "sid", "no"},
        {"speed", [&] { engine.setSpeed(1.5); }, "speed", "1.500000"},
        {"aspect", [&] { engine.setAspect(QStringLiteral("4:3")); }, "video-aspect-override", "1.333333"},
        {"original aspect", [&] { engine.setAspect({}); }, "video-aspect-override", "-1.000000"},
        {"brightness", [&] { engine.setBrightness(-30); }, "brightness", "-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // A change may reach mpv after the call returns, so the property is polled and not read
        // once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return property(c.property) == c.expected; }, 3000))
            << property(c.property).toStdString();
    }
    // The engine's own view follows mpv's.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.selectedTrack(Kind::audio) == 1; }, 2000));
    // With subtitles off the engine reports 0, the same number that was passed to turn them off,
    // and not mpv's "no".
    EXPECT_EQ(engine.selectedTrack(Kind::subtitle), 0);
    EXPECT_DOUBLE_EQ(engine.speed(), 1.5);
}

}  // namespace
