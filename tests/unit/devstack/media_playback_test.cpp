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

using namespace zuvelo::devstack;

namespace {

struct MpvDeleter {
    void operator()(mpv_handle* handle) const { mpv_terminate_destroy(handle); }
};

// Plays `url` headless until the file ends; the event loop keeps running meanwhile, since the
// provider answering mpv lives on this thread. Answers the end reason, or -1 on no end in time.
int playToEnd(const QString& url, int boundMs)
{
    std::setlocale(LC_NUMERIC, "C");  // libmpv refuses to start under another numeric locale
    std::unique_ptr<mpv_handle, MpvDeleter> mpv(mpv_create());
    if (!mpv)
        return -2;
    for (const auto& [name, value] : {std::pair{"vo", "null"},
                                      {"ao", "null"},
                                      {"untimed", "yes"},
                                      {"ao-null-untimed", "yes"},
                                      {"ytdl", "no"},
                                      {"terminal", "no"}})
        mpv_set_option_string(mpv.get(), name, value);
    if (mpv_initialize(mpv.get()) < 0)
        return -2;
    const QByteArray target = url.toUtf8();
    const char* command[] = {"loadfile", target.constData(), nullptr};
    mpv_command(mpv.get(), command);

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
        registerIptvProvider(m_server.server, options);
    }

    LocalHttpServer m_server;
    const Catalogue m_catalogue{600, 42};
};

TEST_F(MediaPlaybackTest, AStreamOfEachKindPlaysToItsEnd)
{
    const qint64 movie = m_catalogue.liveCount() + 1;
    const qint64 episode = Catalogue::kEpisodeIdBase + 1;
    const QString paths[] = {
        QStringLiteral("/live/demo/demo123/1.ts"),
        QStringLiteral("/live/demo/demo123/2.m3u8"),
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

}  // namespace
