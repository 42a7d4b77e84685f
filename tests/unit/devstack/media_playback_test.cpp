#include "support/http_fetch.h"

#include "iptv/catalogue.h"
#include "iptv/iptv_routes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <mpv/client.h>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <optional>

using namespace zuvelo::devstack;

namespace {

struct MpvDeleter {
    void operator()(mpv_handle* handle) const { mpv_terminate_destroy(handle); }
};

using Mpv = std::unique_ptr<mpv_handle, MpvDeleter>;

// A headless player, untimed: it plays as fast as it decodes, so a test's clock is not the film's.
Mpv startPlayer(const QString& url)
{
    std::setlocale(LC_NUMERIC, "C");  // libmpv refuses to start under another numeric locale
    Mpv mpv(mpv_create());
    if (!mpv)
        return nullptr;
    for (const auto& [name, value] : {std::pair{"vo", "null"},
                                      {"ao", "null"},
                                      {"untimed", "yes"},
                                      {"ao-null-untimed", "yes"},
                                      {"ytdl", "no"},
                                      {"terminal", "no"}})
        mpv_set_option_string(mpv.get(), name, value);
    if (mpv_initialize(mpv.get()) < 0)
        return nullptr;
    const QByteArray target = url.toUtf8();
    const char* command[] = {"loadfile", target.constData(), nullptr};
    mpv_command(mpv.get(), command);
    return mpv;
}

// Plays `url` until the file ends; the event loop keeps running meanwhile, since the provider
// answering mpv lives on this thread. Answers the end reason, or -1 on no end in time.
int playToEnd(const QString& url, int boundMs)
{
    const Mpv mpv = startPlayer(url);
    if (!mpv)
        return -2;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < boundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const mpv_event* event = mpv_wait_event(mpv.get(), 0.005);
        if (event->event_id == MPV_EVENT_END_FILE)
            return static_cast<const mpv_event_end_file*>(event->data)->reason;
    }
    return -1;
}

// Plays a live channel until `seconds` of it have played, with no end and no error on the way.
// Answers the seconds played, less when the stream ended or the bound ran out.
double playLive(const QString& url, double seconds, int boundMs)
{
    const Mpv mpv = startPlayer(url);
    if (!mpv)
        return -2;
    mpv_observe_property(mpv.get(), 0, "time-pos", MPV_FORMAT_DOUBLE);
    std::optional<double> first;
    double played = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < boundMs && played < seconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const mpv_event* event = mpv_wait_event(mpv.get(), 0.005);
        if (event->event_id == MPV_EVENT_END_FILE)
            break;
        if (event->event_id != MPV_EVENT_PROPERTY_CHANGE)
            continue;
        const auto* property = static_cast<const mpv_event_property*>(event->data);
        if (property->format != MPV_FORMAT_DOUBLE)
            continue;
        const double position = *static_cast<const double*>(property->data);
        if (!first)
            first = position;
        played = position - *first;
    }
    return played;
}

class MediaPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString media = qEnvironmentVariable("ZUVELO_MEDIA_DIR");
        for (const char* clip : {"live.ts", "movie.mp4", "movie.mkv", "series.mp4", "series.mkv"}) {
            if (QFileInfo(QDir(media).filePath(QString::fromLatin1(clip))).size() > 0)
                continue;
            if (!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
                FAIL() << "clip " << clip << " missing in " << media.toStdString()
                       << " although ffmpeg is installed: scripts/make-media failed";
            GTEST_SKIP()
                << "media clips missing and ffmpeg not installed: run scripts/setup, then scripts/make-media";
        }
        IptvProviderOptions options;
        options.mediaDir = media;
        options.publicBaseUrl = m_server.base();
        options.accounts = {{"demo", "demo123", IptvScenario::Small}};
        options.liveSpeed = 4;  // live channels at four times real time: a test of seconds
        registerIptvProvider(m_server.server, options);
    }

    LocalHttpServer m_server;
    const Catalogue m_catalogue{600, 42};
};

TEST_F(MediaPlaybackTest, AFilmAndAnEpisodeOfEachContainerPlayToTheirEnd)
{
    const qint64 movie = m_catalogue.liveCount() + 1;
    const qint64 episode = Catalogue::kEpisodeIdBase + 1;
    const QString paths[] = {
        QStringLiteral("/movie/demo/demo123/%1.mp4").arg(movie),
        QStringLiteral("/movie/demo/demo123/%1.mkv").arg(movie),
        QStringLiteral("/series/demo/demo123/%1.mkv").arg(episode),
        QStringLiteral("/series/demo/demo123/%1.mp4").arg(episode),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(playToEnd(m_server.base() + path, 30000), MPV_END_FILE_REASON_EOF);
    }
    // A refused stream ends in an error, not in a played file.
    EXPECT_EQ(playToEnd(m_server.base() + QStringLiteral("/live/demo/wrong/1.ts"), 30000),
              MPV_END_FILE_REASON_ERROR);
}

// A live channel plays on past its clip's end (the clips last four seconds), as one stream and
// as a live HLS playlist, without a break that ends playback.
TEST_F(MediaPlaybackTest, LiveChannelsPlayPastTheirClip)
{
    for (const char* path : {"/live/demo/demo123/1.ts", "/live/demo/demo123/2.m3u8"}) {
        SCOPED_TRACE(path);
        EXPECT_GE(playLive(m_server.base() + QLatin1String(path), 10.0, 20000), 10.0);
    }
}

}  // namespace
