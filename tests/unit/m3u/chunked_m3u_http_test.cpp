// The chunked parse over loopback HTTP: a whole generated playlist from the IPTV provider
// stand-in, failures of the transfer, and the request as IPTV servers expect it.
#include "data/services/m3u/chunked_m3u_parser_service.h"

#include "iptv/catalogue.h"
#include "iptv/iptv_routes.h"
#include "local_http.h"
#include "support/log_capture.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::m3utest;

namespace {

// Sums over one whole parse. The error stays empty when the sequence ends normally, and the counts
// keep what arrived before a failure.
struct ParseRun {
    qsizetype entries = 0;
    qsizetype records = 0;
    QHash<ContentType, qsizetype> kinds;
    QStringList statuses;
    QString error;
};

ParseRun runParse(const QString& url, ChunkedM3UParserOptions options = {})
{
    // Overrides whatever the caller passed, so no test waits out the pause. The other options are
    // left as given.
    options.instantBatchPause = std::chrono::milliseconds(0);
    ChunkedM3UParserService service(options);
    ParseRun run;
    auto parse = service.parseM3UInChunks(url, [&](const QString& text) { run.statuses << text; });
    // The lambda is a temporary whose captures the coroutine uses after each suspension. Waiting
    // within the same expression keeps it alive to the end; storing the task and waiting later
    // would leave those captures dangling.
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            while (auto step = co_await parse->next()) {
                ++run.records;
                run.entries += step->channels.size();
                for (const Channel& channel : step->channels)
                    ++run.kinds[*channel.contentType()];
            }
        } catch (const ChunkedParseError& e) {
            // Caught inside the coroutine, so a failed parse still returns its counts and statuses
            // for the test to check.
            run.error = QString::fromUtf8(e.what());
        }
    }());
    return run;
}

TEST(ChunkedM3UHttpTest, AGeneratedPlaylistArrivesWhole)
{
    LocalHttpServer http;
    QTemporaryDir media;
    devstack::IptvProviderOptions options;
    options.mediaDir = media.path();
    // The server must already be listening, because the generated playlist is built from its
    // address.
    options.publicBaseUrl = http.url({});
    options.imageBaseUrl = QStringLiteral("http://img.test/tmdb");
    options.accounts = {{"m3u", "m3u1", devstack::IptvScenario::M3uOnly}};
    options.smallItems = 20'000;
    devstack::registerIptvProvider(http.server, options);

    const ParseRun run = runParse(http.url("/get.php?username=m3u&password=m3u1&type=m3u_plus"));
    ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    // Built with the same 20,000 items as the provider above, so the expected total is computed,
    // not written down. The two figures must change together.
    const devstack::Catalogue catalogue(20'000, 42);
    EXPECT_EQ(run.entries, catalogue.liveCount() + catalogue.movieCount() + catalogue.episodeCount());
    EXPECT_GE(run.records, 3);  // instant batch, first chunk, worker
    // Live entries are part of the total above, yet none is labelled live by the parser. Series is
    // a lower bound, since entries other than episodes may get that label as well.
    EXPECT_EQ(run.kinds.value(ContentType::live), 0);
    EXPECT_GE(run.kinds.value(ContentType::series), catalogue.episodeCount());
    EXPECT_EQ(run.statuses.first(), QStringLiteral("Downloading M3U playlist..."));
    EXPECT_EQ(run.statuses.last(), QStringLiteral("Content loaded successfully!"));
}

TEST(ChunkedM3UHttpTest, TransferFailuresEndTheParse)
{
    LocalHttpServer http;
    QByteArray userAgent;
    http.server.route(QStringLiteral("/missing.m3u"), [&](const QHttpServerRequest& request) {
        userAgent = request.value("User-Agent");
        return QHttpServerResponse("text/plain", "", QHttpServerResponse::StatusCode::NotFound);
    });
    LogCapture log;
    const ParseRun missing = runParse(http.url("/missing.m3u"));
    EXPECT_EQ(missing.error, QStringLiteral("Failed to download M3U: 404"));
    EXPECT_EQ(missing.statuses.last(), QStringLiteral("Error loading content"));
    // Filled by the route handler while the parse ran, so it can only be checked afterwards.
    EXPECT_EQ(userAgent, QByteArray("VLC/3.0.20 LibVLC/3.0.20"));
    EXPECT_TRUE(log.contains(QStringLiteral("❌ Chunked parsing error: Failed to download M3U: 404")));

    ChunkedM3UParserOptions fast;
    fast.timeouts = {std::chrono::milliseconds(200), std::chrono::milliseconds(200)};
    // Sends no response head, so the connection timeout applies. The next server sends a head and
    // then falls silent, which makes it the stream timeout, although both are 200 ms.
    SilentServer noHead;
    EXPECT_EQ(runParse(noHead.url(), fast).error, QStringLiteral("Connection timeout after 200ms"));
    SilentServer stalls("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n#EXTM3U\n#EXTINF:-1,A\nhttp://a\n");
    EXPECT_EQ(runParse(stalls.url(), fast).error, QStringLiteral("Stream timeout after 200ms"));
    const ParseRun refused = runParse(refusedUrl(), fast);
    EXPECT_TRUE(refused.error.startsWith(u"Network error")) << refused.error.toStdString();
}

// cancel() ends a parse whose next step is still waiting for the network, without an error.
TEST(ChunkedM3UHttpTest, CancelEndsAPendingStep)
{
    // One header line is too little for a first batch and the announced length keeps the body
    // open, so next() is still waiting when the cancel comes.
    SilentServer stalls("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n#EXTM3U\n");
    QStringList statuses;
    ChunkedM3UParserService service;
    auto parse = service.parseM3UInChunks(stalls.url(), [&](const QString& text) { statuses << text; });
    // Fires inside the event loop that waitFor runs below, so the cancel arrives in the middle of
    // the step.
    QTimer::singleShot(100, [&] { parse->cancel(); });
    const auto outcome = QCoro::waitFor(parse->next());
    EXPECT_FALSE(outcome.has_value());
    EXPECT_TRUE(parse->isDone());
    // Asking again after the end is allowed and answers none once more.
    EXPECT_FALSE(QCoro::waitFor(parse->next()).has_value());
    // No "Error loading content" follows: a cancel is not reported as a failure.
    EXPECT_EQ(statuses, QStringList{"Downloading M3U playlist..."});
}

// A body cut short of its announced length ends the parse with an error: a partial playlist
// must never pass for the whole one.
TEST(ChunkedM3UHttpTest, AShortBodyIsAFailure)
{
    // What arrives would parse as two full entries, so only the announced length shows that
    // something is missing.
    SilentServer cut(
        "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n#EXTINF:-1,A\nhttp://a\n#EXTINF:-1,B\nhttp://b",
        /*hangUp=*/true);
    LogCapture log;
    const ParseRun run = runParse(cut.url());
    EXPECT_TRUE(run.error.contains(QStringLiteral("ended early"))) << run.error.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Playlist body ended short")));
}

// A provider that sends without end, one endless line or endless lines, or announces more than
// the limit: the parse stops at the limit with an error naming it, and the entries delivered
// before stay delivered.
TEST(ChunkedM3UHttpTest, APlaylistPastItsLimitsEndsAtTheLimit)
{
    // 150 entries are enough for the first batch of 100 and leave 50 waiting when the endless part
    // begins.
    QByteArray head = "#EXTM3U\n";
    for (int i = 0; i < 150; ++i)
        head += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) + "\nhttp://a/" +
                QByteArray::number(i) + "\n";
    EndlessServer endlessLines(head, "#EXTINF:-1,More\nhttp://a/more\n");
    // The text after the comma never meets a newline, so this line passes 64 KB long before the
    // body reaches 2 MB.
    EndlessServer endlessLine(head + "#EXTINF:-1,", "x");
    LocalHttpServer announced;
    announced.server.route(QStringLiteral("/big.m3u"), [&] {
        return QHttpServerResponse("audio/x-mpegurl", head + QByteArray(3 << 20, '#'));
    });

    ChunkedM3UParserOptions limits;
    // 2 << 20 is 2,097,152 bytes and 64 << 10 is 65,536, which the messages give as 2 MB and 64
    // KB.
    limits.limits.maxBytes = 2 << 20;
    limits.limits.maxLineBytes = 64 << 10;
    // The bounds count entries delivered before the error. Endless lines of 30 bytes per entry fit
    // about 70,000 times into 2 MB, but only the first batch and the first chunk, at most 7,500
    // together, are out by then. How the network cuts the body shifts that number, hence a range.
    // The endless line allows only the batch of 100, and the announced size ends the parse before
    // any entry.
    const struct {
        const char* name;
        QString url;
        QString error;
        qsizetype leastEntries;
        qsizetype mostEntries;
    } cases[] = {
        {"endless lines", endlessLines.url(), QStringLiteral("The playlist is larger than 2 MB"), 7000, 7500},
        {"endless line", endlessLine.url(), QStringLiteral("The playlist has a line longer than 64 KB"), 100,
         100},
        {"announced", announced.url("/big.m3u"), QStringLiteral("The playlist is larger than 2 MB"), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a message logged by an earlier one cannot satisfy the
        // check.
        LogCapture log;
        const ParseRun run = runParse(c.url, limits);
        EXPECT_EQ(run.error, c.error);
        EXPECT_GE(run.entries, c.leastEntries);
        EXPECT_LE(run.entries, c.mostEntries);
        EXPECT_EQ(run.statuses.last(), QStringLiteral("Error loading content"));
        EXPECT_TRUE(log.contains(QStringLiteral("❌ Chunked parsing error: ") + c.error));
    }
}

}  // namespace
