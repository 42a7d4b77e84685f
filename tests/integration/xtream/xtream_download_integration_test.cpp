// The progressive download of whole accounts from the IPTV provider stand-in, started in this
// process: a complete download into the per-user cache, the resume after a dropped connection,
// and the failures that must leave the cached catalogue as it was.
#include "data/datasources/local/local_cache_service.h"
#include "data/datasources/local/local_storage.h"
#include "data/services/xtream/catalogue_downloader.h"
#include "data/services/xtream/xtream_api_service.h"
#include "platform/storage/file_secret_store.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include "iptv/catalogue.h"
#include "iptv/iptv_routes.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// The provider is given these sizes and the tests build their own devstack::Catalogue from the
// same constants, so the expected counts follow when a size is changed here.
constexpr qint64 kLargeItems = 50'000;
constexpr qint64 kSmallItems = 600;

// Runs provider, storage, cache and downloader in one process and records what the downloader
// signals. A test calls download(), which hands back the caller's result and then waits for the
// finished signal; the test then compares the recorded batches, progress and error with what the
// cache holds. The result and the recorded end are separate facts: a run can give the caller
// channels and still end as failed.
class XtreamDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every URL below is built from this port. A fatal failure in SetUp also keeps the test
        // body from running.
        ASSERT_NE(m_http.port, 0);
        devstack::IptvProviderOptions options;
        options.mediaDir = m_dir.path();
        options.publicBaseUrl = base();
        options.imageBaseUrl = QStringLiteral("http://img.test/tmdb");
        // The tests sign in with these literals, and they reappear in the stream URLs, as in
        // /live/large/large123/1.m3u8. A renamed account must be changed in both places.
        options.accounts = {{"large", "large123", devstack::IptvScenario::Large},
                            {"demo", "demo123", devstack::IptvScenario::Small},
                            {"broken", "broken123", devstack::IptvScenario::Broken},
                            {"flaky", "flaky123", devstack::IptvScenario::Interrupted}};
        options.smallItems = kSmallItems;
        options.largeItems = kLargeItems;
        devstack::registerIptvProvider(m_http.server, options);
        // Storage has to be open before the first download, because the cache writes through it.
        ASSERT_TRUE(outcomeOf(m_storage.init(m_dir.filePath(QStringLiteral("data")))).ok());

        QObject::connect(
            &m_downloader, &CatalogueDownloader::batchReady, &m_downloader,
            [this](const QString&, ContentType kind, const QList<Channel>& batch, const QList<Channel>&) {
                // One entry per signal, in order of arrival: a batch of 3 live channels is noted
                // as "live 3".
                m_batches << QStringLiteral("%1 %2").arg(contentTypeName(kind)).arg(batch.size());
            });
        QObject::connect(&m_downloader, &CatalogueDownloader::finished, &m_downloader,
                         [this](const QString&, const DownloadProgress& progress, const QString& error) {
                             // Filling m_progress is also what ends the wait in download() and in
                             // the cancel test.
                             m_progress = progress;
                             m_error = error;
                         });
    }

    QString base() const { return m_http.base(); }
    XtreamCodes account(const char* user, const char* password) const
    {
        return XtreamCodes(base(), QString::fromLatin1(user), QString::fromLatin1(password));
    }

    // Runs one download to its end: the caller's result, with progress and error of the end.
    Result<QList<Channel>> download(const XtreamCodes& codes, const QString& user = QStringLiteral("user-1"))
    {
        // Without this reset a second run in the same test would find the progress of the first
        // and return before its own end.
        m_progress.reset();
        m_error.clear();
        m_batches.clear();
        // The result can be ready before the remaining kinds have arrived, so the wait below is
        // still needed.
        auto result = *outcomeOf(m_downloader.download(user, QStringLiteral("hash-1"), codes)).value;
        // The wait runs the event loop, which the in-process server needs to answer. On a timeout
        // m_progress stays empty.
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_progress.has_value(); }, 60000));
        return result;
    }

    // A complete catalogue already cached for the user, to check that failures leave it alone.
    void seedPreviousCatalogue()
    {
        ASSERT_TRUE(download(account("demo", "demo123")).has_value());
        ASSERT_EQ(m_progress->status(), DownloadStatus::complete);
    }
    QList<Channel> cachedChannels()
    {
        return *outcomeOf(m_cache.getChannels(QStringLiteral("user-1"))).value;
    }

    // Declaration order matters: each of the following objects takes an earlier one in its
    // initializer, and the directory, destroyed last, outlives the files kept open in it.
    QTemporaryDir m_dir;
    LocalHttpServer m_http;
    FileSecretStore m_secrets{m_dir.filePath(QStringLiteral("secrets"))};
    LocalStorage m_storage{m_secrets};
    LocalCacheService m_cache{m_storage};
    CatalogueDownloader m_downloader{m_cache, std::make_shared<XtreamApiService>()};
    QStringList m_batches;
    std::optional<DownloadProgress> m_progress;
    QString m_error;
};

TEST_F(XtreamDownload, AWholeAccountArrivesInThreeBatchesAndIsCachedComplete)
{
    const devstack::Catalogue catalogue(kLargeItems, 42);
    const auto first = download(account("large", "large123"));
    ASSERT_TRUE(first.has_value()) << first.error().message().toStdString();
    EXPECT_GE(first->size(), catalogue.liveCount());  // at least the live batch when the caller went on
    // Comparing the whole list checks the order, the sizes and that no kind arrives in a second
    // batch.
    EXPECT_EQ(m_batches, QStringList({QStringLiteral("live %1").arg(catalogue.liveCount()),
                                      QStringLiteral("vod %1").arg(catalogue.movieCount()),
                                      QStringLiteral("series %1").arg(catalogue.seriesCount())}));
    EXPECT_TRUE(m_error.isEmpty()) << m_error.toStdString();
    EXPECT_EQ(m_progress->status(), DownloadStatus::complete);
    EXPECT_EQ(m_progress->downloadedVod(), catalogue.movieCount());
    EXPECT_EQ(m_progress->lastBatchCompleted(), "series");

    const QList<Channel> cached = cachedChannels();
    ASSERT_EQ(cached.size(), catalogue.liveCount() + catalogue.movieCount() + catalogue.seriesCount());
    EXPECT_EQ(cached.first().url(), base() + QStringLiteral("/live/large/large123/1.m3u8"));
    EXPECT_EQ(cached.first().contentType(), ContentType::live);
    // Live first and series last shows that the cache returns the channels in batch order.
    EXPECT_EQ(cached.last().contentType(), ContentType::series);
    EXPECT_EQ(outcomeOf(m_cache.getSeries(QStringLiteral("user-1"))).value->size(), catalogue.seriesCount());
    const auto metadata = *outcomeOf(m_cache.getCacheMetadata(QStringLiteral("user-1"))).value;
    ASSERT_TRUE(metadata.has_value());
    EXPECT_EQ(metadata->playlistUrlHash(), "hash-1");
    // A pending record would make a later run resume, so none may remain after a complete one.
    EXPECT_FALSE(outcomeOf(m_cache.getPendingDownload(QStringLiteral("user-1"))).value->has_value());
}

TEST_F(XtreamDownload, ADroppedConnectionIsResumedWithTheKindsNotYetDone)
{
    const devstack::Catalogue catalogue(kSmallItems, 42);
    seedPreviousCatalogue();
    const QList<Channel> previous = cachedChannels();

    // The movie list breaks off mid-body: live channels and series arrive, the download fails.
    const auto interrupted = download(account("flaky", "flaky123"));
    // The caller gets a value although the run fails later, because the live channels had arrived
    // by then.
    ASSERT_TRUE(interrupted.has_value());
    EXPECT_TRUE(m_error.startsWith(QStringLiteral("Failed to fetch VOD: the connection closed after")))
        << m_error.toStdString();
    EXPECT_EQ(m_progress->status(), DownloadStatus::failed);
    // This is the point the next run resumes from. It stays at live because the movies behind it
    // are missing, even though series came through.
    EXPECT_EQ(m_progress->lastBatchCompleted(), "live");
    EXPECT_EQ(cachedChannels().size(), previous.size());  // never recorded as the catalogue
    // The URL carries the account name, so flaky's channels replacing demo's would show here even
    // if the counts agree.
    EXPECT_EQ(cachedChannels().first().url(), previous.first().url());

    // The next run keeps the live channels it has and fetches the rest.
    LogCapture log;
    // Same user, hash and account as the interrupted run, so that the unfinished download is
    // matched. The log capture starts just before it and holds only this run's lines.
    const auto resumed = download(account("flaky", "flaky123"));
    ASSERT_TRUE(resumed.has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("🔄 Resuming the unfinished download after live")));
    // No parse line for live streams means the list was not fetched again, yet the total below
    // includes those channels.
    EXPECT_FALSE(log.contains(QStringLiteral("Parsed %1 live streams").arg(catalogue.liveCount())));
    EXPECT_TRUE(m_error.isEmpty()) << m_error.toStdString();
    EXPECT_EQ(m_progress->status(), DownloadStatus::complete);
    const QList<Channel> cached = cachedChannels();
    EXPECT_EQ(cached.size(), catalogue.liveCount() + catalogue.movieCount() + catalogue.seriesCount());
    EXPECT_EQ(cached.first().url(), base() + QStringLiteral("/live/flaky/flaky123/1.m3u8"));
}

TEST_F(XtreamDownload, FailuresEndWithAClearErrorAndLeaveThePreviousCatalogue)
{
    seedPreviousCatalogue();
    const QList<Channel> previous = cachedChannels();
    // Kept for the timestamp check at the end, which would reveal a rewrite even with identical
    // channels.
    const auto previousMetadata = *outcomeOf(m_cache.getCacheMetadata(QStringLiteral("user-1"))).value;

    const auto refused = download(account("demo", "wrong-password"));
    // A refused sign-in reaches the caller as an error, unlike the broken account below, where
    // live channels come first and the failure shows only in m_error.
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "The server rejected the user name or password");
    EXPECT_EQ(refused.error().kind(), Failure::Kind::Server);
    EXPECT_EQ(m_progress->status(), DownloadStatus::failed);

    // Garbage the repairs can fix (live), a body cut short (movies), an HTML page (series).
    const auto broken = download(account("broken", "broken123"));
    ASSERT_TRUE(broken.has_value());
    // Only the repaired live list is announced as a batch; neither the movies nor the series add
    // an entry.
    EXPECT_EQ(m_batches,
              QStringList({QStringLiteral("live %1").arg(devstack::Catalogue(kSmallItems, 42).liveCount())}));
    EXPECT_TRUE(m_error.startsWith(QStringLiteral("Failed to fetch VOD: the connection closed after")))
        << m_error.toStdString();

    const QList<Channel> cached = cachedChannels();
    ASSERT_EQ(cached.size(), previous.size());
    EXPECT_EQ(cached.first().url(), previous.first().url());
    EXPECT_EQ((*outcomeOf(m_cache.getCacheMetadata(QStringLiteral("user-1"))).value)->timestamp(),
              previousMetadata->timestamp());
}

TEST_F(XtreamDownload, ASignOutCancelsTheUsersDownload)
{
    // Started directly, since download() would wait for the end before the test could cancel.
    // Using user-2, who has nothing cached, lets the last check expect an empty list.
    auto task =
        m_downloader.download(QStringLiteral("user-2"), QStringLiteral("h"), account("large", "large123"));
    // The download counts as running as soon as the call returns, before the event loop has
    // turned.
    ASSERT_TRUE(m_downloader.isDownloading(QStringLiteral("user-2")));
    m_downloader.cancel(QStringLiteral("user-2"));
    // The cancelled task must still complete, with an error, so that whoever awaits it is not left
    // hanging.
    const auto result = *outcomeOf(std::move(task)).value;
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_progress.has_value(); }, 60000));
    EXPECT_EQ(m_error, "cancelled");
    EXPECT_FALSE(m_downloader.isDownloading(QStringLiteral("user-2")));
    EXPECT_TRUE(outcomeOf(m_cache.getChannels(QStringLiteral("user-2"))).value->isEmpty());
}

}  // namespace
