/*
 * Runs PlaylistDownloadService against an HTTP server in the same process and checks when the
 * caller gets its list, what the background adds later and how the final report reads. A test
 * scripts the panel through m_lists and m_silent, starts a download and then waits for the report
 * with waitForEnd(). The route, the batch handler and the progress callback write to one log,
 * m_events, so the order of its strings shows the order of fetches, batches and the release. The
 * caller's list is shared with the background, which keeps appending to it after the release.
 */
#include "data/services/xtream/playlist_download_service.h"

#include "data/services/xtream/xtream_api_service.h"
#include "support/task_outcome.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// A panel whose lists each test scripts; an action without a script answers 500.
class ProgressiveDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.route(QStringLiteral("/player_api.php"), [this](const QHttpServerRequest& request,
                                                                 QHttpServerResponder&& responder) {
            const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("action"));
            // Logged before the action is looked up, so a test can wait for the fetch of a list
            // that gets no answer.
            m_events << QStringLiteral("fetch ") + action;
            if (m_silent.contains(action)) {
                // Keeping the responder holds the exchange open with neither a reply nor an error.
                // The silent set is checked first, so it wins over a script for the same action.
                m_held.push_back(std::move(responder));
                return;
            }
            if (!m_lists.contains(action)) {
                responder.write(QHttpServerResponder::StatusCode::InternalServerError);
                return;
            }
            responder.write(m_lists.value(action), "application/json");
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(m_port, 0);
    }

    XtreamCodes codes() const
    {
        return XtreamCodes(QStringLiteral("http://127.0.0.1:%1").arg(m_port), QStringLiteral("u"),
                           QStringLiteral("p"));
    }

    // Runs a download; answers the caller's outcome, and fills the report once the background is done.
    TaskOutcome<std::shared_ptr<const QList<Channel>>> run(std::function<void(ContentType)> inHandler = {},
                                                           CancellationToken cancel = {})
    {
        PlaylistDownloadService::Options options;
        options.cancel = cancel;
        options.onFinished = [this](const DownloadReport& report) { m_report = report; };
        auto handler = [this, inHandler](QList<Channel> items, ContentType kind) -> QCoro::Task<void> {
            // Logged before inHandler runs, so a batch whose handler throws still shows in the
            // log.
            m_events << QStringLiteral("batch %1 %2").arg(contentTypeName(kind)).arg(items.size());
            if (inHandler)
                inHandler(kind);
            co_return;
        };
        auto progress = [this](const QString& message, double fraction) {
            m_events << QStringLiteral("progress %1 %2").arg(message).arg(fraction);
        };
        auto outcome = outcomeOf(m_service.downloadPlaylistProgressive(codes(), handler, progress, options));
        m_events << QStringLiteral("released");
        return outcome;
    }
    bool waitForEnd()
    {
        // qWaitFor() keeps the event loop turning while it polls, which the download needs to
        // proceed. It returns at once if a report is already there and gives false after 10
        // seconds.
        return QTest::qWaitFor([this] { return m_report.has_value(); }, 10000);
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, QByteArray> m_lists;
    QSet<QString> m_silent;
    std::vector<QHttpServerResponder> m_held;
    QStringList m_events;
    std::optional<DownloadReport> m_report;
    // Declared last and so destroyed first, while the log and the report that its callbacks write
    // to still exist.
    PlaylistDownloadService m_service{std::make_shared<XtreamApiService>()};
};

const QByteArray kLive = R"([{"stream_id":1,"name":"L1"},{"stream_id":2,"name":"L2"}])";
const QByteArray kVod = R"([{"stream_id":3,"name":"M1"}])";
const QByteArray kSeries = R"([{"series_id":4,"name":"S1"}])";

TEST_F(ProgressiveDownload, ReleasesAfterTheLiveBatchAndAppendsTheRestInTheBackground)
{
    m_lists = {{"get_live_streams", kLive}, {"get_vod_streams", kVod}, {"get_series", kSeries}};
    const auto outcome = run();
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    const std::shared_ptr<const QList<Channel>> list = *outcome.value;
    EXPECT_EQ(list->size(), 2);  // only the live batch when the caller goes on
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(list->size(), 4);  // the same list, grown
    EXPECT_EQ(list->last().id(), "xtream_series_4");
    // The caller goes on between the live batch and the movie batch.
    const qsizetype released = m_events.indexOf("released");
    EXPECT_GT(released, m_events.indexOf("batch live 2"));
    EXPECT_LT(released, m_events.indexOf("batch vod 1"));
    // The marker may fall at more than one place between the two batches, so it is taken out
    // before the log is compared as a whole.
    m_events.removeAt(released);
    EXPECT_EQ(
        m_events.join(u'|').toStdString(),
        "progress Loading live channels... 0.1|fetch get_live_streams|batch live 2|progress Loading "
        "movies... "
        "0.4|fetch get_vod_streams|batch vod 1|progress Loading series... 0.7|fetch get_series|batch series "
        "1|progress Download complete! 1");
    EXPECT_TRUE(m_report->complete());
}

TEST_F(ProgressiveDownload, MoviesOnlyReleaseAfterTheVodBatch)
{
    // Live answers with an empty list, so the release has to wait for the first kind that has
    // items.
    m_lists = {{"get_live_streams", "[]"}, {"get_vod_streams", kVod}, {"get_series", "[]"}};
    const auto outcome = run();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ((*outcome.value)->size(), 1);
    EXPECT_LT(m_events.indexOf("batch vod 1"), m_events.indexOf("released"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(m_report->complete());  // empty kinds are finished kinds

    // Nothing at all, and nothing failed: an empty list, not an error.
    m_lists["get_vod_streams"] = "[]";
    // Without the reset, waitForEnd() would see the report of the first run and return at once.
    m_report.reset();
    const auto empty = run();
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE((*empty.value)->isEmpty());
    ASSERT_TRUE(waitForEnd());
}

TEST_F(ProgressiveDownload, APanelThatRefusesEverythingFailsTheCallerClearly)
{
    const auto outcome = run();  // every list answers 500
    EXPECT_EQ(outcome.error, "Failed to fetch live streams: 500");
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(m_events.contains("progress Download complete! 1"));
    for (const KindOutcome& kind : m_report->kinds)
        EXPECT_EQ(kind.state, KindOutcome::failed);
    EXPECT_EQ(m_report->of(ContentType::vod).error, "Failed to fetch VOD: 500");
}

TEST_F(ProgressiveDownload, AHandlerFailureBeforeTheReleaseReachesTheCallerAndSeriesStillCome)
{
    m_lists = {{"get_live_streams", kLive}, {"get_vod_streams", kVod}, {"get_series", kSeries}};
    // The live batch arrives before the release, so its exception becomes the caller's outcome.
    // Movies are then skipped, while series are still fetched.
    const auto outcome = run([](ContentType kind) {
        if (kind == ContentType::live)
            throw std::runtime_error("handler broke");
    });
    EXPECT_EQ(outcome.error, "handler broke");
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(m_events.contains("fetch get_vod_streams"));
    EXPECT_TRUE(m_events.contains("batch series 1"));
}

TEST_F(ProgressiveDownload, ACancelStopsTheTransferAndDeliversNothingMore)
{
    m_lists = {{"get_live_streams", kLive}, {"get_vod_streams", kVod}};
    m_silent = {"get_series"};
    CancellationToken cancel;
    const auto outcome = run({}, cancel);
    ASSERT_TRUE(outcome.ok());
    // Waiting for this event puts the background in the middle of the series transfer, where the
    // cancel has to reach it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_events.contains("fetch get_series"); }, 10000));
    // run() was given a copy of the token, so the cancel works only because copies share their
    // state.
    cancel.cancel();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(m_report->cancelled);
    EXPECT_FALSE(m_report->complete());
    EXPECT_FALSE(m_events.contains("progress Download complete! 1"));
    EXPECT_EQ((*outcome.value)->size(), 3);
}

TEST_F(ProgressiveDownload, AResumeHandsOverKeptKindsWithoutFetchingThem)
{
    m_lists = {{"get_vod_streams", kVod}, {"get_series", kSeries}};
    // Options are built here because run() has no way to pass kept lists. get_live_streams has no
    // script, so fetching it would show up both in the log and as a failed kind.
    PlaylistDownloadService::Options options;
    ChannelFields kept;
    kept.id = QStringLiteral("live_9");
    kept.contentType = ContentType::live;
    options.resume.live = QList<Channel>{Channel(kept)};
    options.onFinished = [this](const DownloadReport& report) { m_report = report; };
    const auto outcome = outcomeOf(m_service.downloadPlaylistProgressive(
        codes(), [](QList<Channel>, ContentType) -> QCoro::Task<void> { co_return; }, {}, options));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ((*outcome.value)->value(0).id(), "live_9");
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(m_report->complete());
    EXPECT_TRUE(m_report->of(ContentType::live).fromResume);
    EXPECT_FALSE(m_events.contains("fetch get_live_streams"));
    EXPECT_EQ((*outcome.value)->size(), 3);
}

}  // namespace
