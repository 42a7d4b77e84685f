// The catalogue health check and the content sync against the development stack: the findings
// for a complete, a partial and an empty catalogue, the repairs they ask of the service, and one
// run at a time.
#include "api_support.h"
#include "stack_sql.h"

#include "core/l10n/localization.h"
#include "data/services/hosted/content_health_check_service.h"
#include "data/services/hosted/content_sync_service.h"
#include "data/services/hosted/premium_content_service.h"
#include "platform/storage/secret_store.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;

namespace {

// Ids run l0, l1, ... for live and v0, v1, ... for other types, so the two lists of one catalogue
// never share an id. A count of 0 gives an empty list.
QList<Channel> items(ContentType type, int count)
{
    QList<Channel> list;
    for (int i = 0; i < count; ++i) {
        ChannelFields fields;
        fields.id = QStringLiteral("%1%2").arg(type == ContentType::live ? "l" : "v").arg(i);
        fields.name = fields.id;
        fields.url = "http://streams.local/" + fields.id;
        fields.group = QStringLiteral("Group");
        fields.contentType = type;
        list.append(Channel(fields));
    }
    return list;
}

// One row of playlist_sync_status. An empty field is stored as NULL, which is not the same as
// having no row at all.
struct SyncRecord {
    std::optional<qint64> downloaded;
    std::optional<qint64> expected;
    std::optional<qint64> totalLines;
    std::optional<qint64> parsed;
};

// A test signs up, arranges the stored catalogue, runs a check from service() and then compares
// the findings with the import requests that reached the database. userId ties these steps
// together, so signUp() has to come first.
class ContentHealthTest : public ::testing::Test {
protected:
    // The findings read as the app shows them: counts in their plural forms.
    Localization l10n{QStringLiteral(ZUVELO_SOURCE_DIR "/resources/translations")};
    // The messages are compared as full sentences, so a failed load of the translations stops the
    // test before its body.
    void SetUp() override { ASSERT_TRUE(l10n.initialize()); }

    // Members are initialised in this order, and the client needs the secrets, the API client both
    // the network manager and the client.
    MemorySecretStore secrets;
    std::unique_ptr<HostedBackendClient> client = makeClient(secrets);
    QNetworkAccessManager network;
    std::unique_ptr<RestApiClient> api = makeApiClient(network, *client);
    QString userId;
    // A playlist file: its catalogue is parsed and kept in the cloud, so the cloud copy is what
    // the check looks at.
    std::optional<QString> playlistUrl = QStringLiteral("http://provider.example/lists/all.m3u");

    void signUp(const QString& tag) { userId = createUser(*client, tag).user.id; }

    // The user's hosted catalogue with these counts, and the service's record of its download.
    void arrange(int live, int movies, int series, std::optional<SyncRecord> record)
    {
        // Live channels and movies go in through the app's own upload; series and the sync record
        // are written by SQL. With both counts at 0 nothing is uploaded, which leaves the account
        // without a catalogue.
        PremiumContentService catalogue(*client);
        if (live + movies > 0) {
            ASSERT_TRUE(
                await(catalogue.uploadParsedContentOptimized(items(ContentType::live, live),
                                                             items(ContentType::vod, movies), {}, userId),
                      std::chrono::seconds(60)));
        }
        if (series > 0)
            stackScalar(
                QStringLiteral("insert into public.series_metadata (user_id, title, series_key) "
                               "select ?::uuid, 'Series ' || n, 'series_' || n from generate_series(1, ?) n"),
                {userId, series});
        // Without a record no row is written, so the check meets a download it knows nothing
        // about.
        if (record)
            stackScalar(QStringLiteral(
                            "insert into public.playlist_sync_status (user_id, download_size_bytes, "
                            "expected_size_bytes, total_lines, parsed_items) values (?::uuid, ?, ?, ?, ?)"),
                        {userId, record->downloaded ? QVariant(*record->downloaded) : QVariant(),
                         record->expected ? QVariant(*record->expected) : QVariant(),
                         record->totalLines ? QVariant(*record->totalLines) : QVariant(),
                         record->parsed ? QVariant(*record->parsed) : QVariant()});
    }

    ContentHealthCheckService service()
    {
        // The account is put together when the check asks for it, so a test may change playlistUrl
        // between runs. The callback holds the fixture by pointer and must not outlive it. It has
        // no co_await, so its body runs through while the closure is still there.
        return ContentHealthCheckService(*client, *api, [this]() -> QCoro::Task<std::optional<UserAccount>> {
            UserAccount::Fields fields;
            fields.id = userId;
            if (playlistUrl) {
                UserCredentials::Fields credentials;
                credentials.m3uUrl = playlistUrl;
                fields.credentials = UserCredentials(credentials);
            }
            co_return UserAccount(fields);
        });
    }

    // The count runs over the whole test, not over one check: a second run that asks for nothing
    // leaves it where it was.
    int importRequests()
    {
        return stackScalar("select count(*) from service.background_sync_requests where user_id = ?::uuid",
                           {userId})
            .toInt();
    }
    // The import requests run on after the answer: waits until `expected` have arrived, then a
    // little more to see that no other comes.
    int importRequestsSettled(int expected)
    {
        // With 0 expected the loop ends at once, and the closing 300 ms alone can catch a stray
        // request. qWait() keeps the event loop turning, which the requests still under way need.
        // After 10 s the real count is returned, so the assertion shows what did arrive.
        QElapsedTimer timer;
        timer.start();
        while (importRequests() < expected && timer.elapsed() < 10'000)
            QTest::qWait(50);
        QTest::qWait(300);
        return importRequests();
    }
    int olderRows()
    {
        return stackScalar("select count(*) from public.premium_live_channels where user_id = ?::uuid",
                           {userId})
            .toInt();
    }
};

}  // namespace

TEST_F(ContentHealthTest, CompleteCatalogueIsHealthyAndAsksForNothing)
{
    signUp("health-complete");
    // 9,500 of 10,000 bytes is 95 %, one point more than the partial catalogue below. 2,000 lines
    // make 1,000 entries at two lines each, so 950 parsed is 95 % too.
    arrange(120, 1'050, 520, SyncRecord{9'500, 10'000, 2'000, 950});
    const HealthCheckResult result = await(service().runHealthCheck(), std::chrono::seconds(60));
    EXPECT_TRUE(result.isHealthy);
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.message, "Content is healthy");
    EXPECT_EQ(importRequestsSettled(0), 0);
}

TEST_F(ContentHealthTest, PartialCatalogueReportsEveryFindingAndAsksForItsRepairs)
{
    signUp("health-partial");
    // 150 live, 1,500 movies, no series; 94 % downloaded; 799 of 1,000 entries parsed.
    arrange(150, 1'500, 0, SyncRecord{9'400, 10'000, 2'000, 799});
    // Puts one row into the older table, so that the 0 at the end proves it was cleared and not
    // that it was empty from the start.
    stackScalar("insert into public.premium_live_channels (user_id, data) values (?::uuid, '{}')", {userId});
    const HealthCheckResult result = await(service().runHealthCheck(), std::chrono::seconds(60));
    EXPECT_FALSE(result.isHealthy);
    // The three findings match the three requests expected next.
    EXPECT_EQ(result.message, "Found 1 critical issue and 2 warnings");
    // Series import, re-download, re-parse; the older tables cleared for the re-download.
    EXPECT_EQ(importRequestsSettled(3), 3);
    EXPECT_EQ(olderRows(), 0);
}

TEST_F(ContentHealthTest, EmptyCatalogueAsksForAnInitialImport)
{
    signUp("health-empty");
    arrange(0, 0, 0, std::nullopt);
    const HealthCheckResult result = await(service().runHealthCheck(), std::chrono::seconds(60));
    EXPECT_FALSE(result.isHealthy);
    EXPECT_EQ(result.message, "Found 1 critical issue");
    EXPECT_EQ(importRequestsSettled(1), 1);

    // Without a playlist address there is nothing to import.
    playlistUrl.reset();
    // Still a critical finding, but the count stays at the 1 left by the first run: no second
    // import was asked for.
    EXPECT_EQ(await(service().runHealthCheck()).message, "Found 1 critical issue");
    EXPECT_EQ(importRequestsSettled(1), 1);
}

// A panel's catalogue is downloaded straight to the device: no cloud copy is no finding.
TEST_F(ContentHealthTest, AnXtreamCatalogueWithoutACloudCopyIsNoGap)
{
    signUp("health-xtream");
    // The get.php address with a user name and password is what makes this a panel's catalogue;
    // the default .m3u address counts as a file.
    playlistUrl = QStringLiteral("http://provider.example/get.php?username=u&password=p");
    arrange(0, 0, 0, std::nullopt);
    const HealthCheckResult result = await(service().runHealthCheck(), std::chrono::seconds(60));
    EXPECT_TRUE(result.isHealthy);
    // Tells this result from a skipped run, which is reported as healthy as well.
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.message,
              "Your catalogue comes straight from your provider; it is not kept in the cloud");
    EXPECT_EQ(importRequestsSettled(0), 0);

    // A check that fails is still a finding, whatever the road.
    injectFault(QStringLiteral("/api/premium/check-content"), 500, 1, userId);
    // The fault covers one call for this user, so the same account that was healthy a moment ago
    // now fails.
    const HealthCheckResult failing = await(service().runHealthCheck(), std::chrono::seconds(60));
    EXPECT_FALSE(failing.isHealthy);
    EXPECT_EQ(failing.message, "Found 1 critical issue");
}

TEST_F(ContentHealthTest, NoRecordOfADownloadIsNoFindingAndClearsNothing)
{
    signUp("health-unknown");
    // Only the 50 live channels fall short here; the 120 of the complete catalogue raise nothing.
    arrange(50, 2'000, 600, std::nullopt);
    stackScalar("insert into public.premium_live_channels (user_id, data) values (?::uuid, '{}')", {userId});
    const HealthCheckResult result = await(service().runHealthCheck(), std::chrono::seconds(60));
    EXPECT_TRUE(result.isHealthy);  // one warning: live channels below the minimum
    EXPECT_EQ(result.message, "Content is healthy");
    EXPECT_EQ(importRequestsSettled(0), 0);
    // The row put in above must survive: the older tables are cleared for a re-download, and none
    // was asked for.
    EXPECT_EQ(olderRows(), 1);
}

TEST_F(ContentHealthTest, FailingContentCheckCountsAsNoContent)
{
    signUp("health-failing");
    // The catalogue is well filled and the record perfect (1 of 1 bytes, 1 entry from 2 lines), so
    // the one critical finding can come only from the failing call.
    arrange(150, 1'500, 600, SyncRecord{1, 1, 2, 1});
    injectFault(QStringLiteral("/api/premium/check-content"), 500, 1, userId);
    const HealthCheckResult result = await(service().runHealthCheck(), std::chrono::seconds(60));
    EXPECT_FALSE(result.isHealthy);
    EXPECT_EQ(result.message, "Found 1 critical issue");
    EXPECT_EQ(importRequestsSettled(1), 1);
}

TEST_F(ContentHealthTest, OneRunAtATimeInTheWholeProcess)
{
    signUp("health-once");
    ContentHealthCheckService first = service();
    ContentHealthCheckService second = service();
    // A QCoro task starts when it is called and runs to its first suspension, so this check is
    // already under way when the second begins.
    QCoro::Task<HealthCheckResult> running = first.runHealthCheck();
    // Asked of another instance, which shows that the guard is shared by the process and not kept
    // per service.
    const HealthCheckResult meanwhile = await(second.runHealthCheck());
    EXPECT_TRUE(meanwhile.isHealthy);
    EXPECT_FALSE(meanwhile.ran);  // a screen shows it as skipped, not as a healthy catalogue
    EXPECT_EQ(meanwhile.message, "Check already in progress");
    // Nothing was arranged for this user, so the run that did go ahead reports the empty
    // catalogue.
    EXPECT_EQ(await(std::move(running), std::chrono::seconds(60)).message, "Found 1 critical issue");
    // The guard has to be released when a run ends, or later checks in this process would be
    // skipped.
    EXPECT_FALSE(ContentHealthCheckService::isRunning());
}

TEST_F(ContentHealthTest, SyncHandsTheListsToTheServiceOnlyWhenSignedIn)
{
    // signUp() has not been called yet, so the client has no user.
    ContentSyncService signedOut(*client, *api);
    const QJsonArray movies{
        QJsonObject{{"id", "v1"}, {"name", "Film"}, {"url", "u"}, {"logo", ""}, {"group", "Movies"}}};
    // The refusal comes back as a JSON answer, not as an exception out of await().
    const QJsonObject refused = await(signedOut.syncParsedContent(movies, {}, *playlistUrl));
    EXPECT_FALSE(refused.value("success").toBool());
    EXPECT_EQ(refused.value("error").toString(), "Exception: User not authenticated");

    signUp("sync");
    ContentSyncService sync(*client, *api);
    const QJsonObject answer = await(sync.syncParsedContent(movies, {}, *playlistUrl));
    EXPECT_TRUE(answer.value("success").toBool());
    EXPECT_FALSE(answer.value("cached_until").toString().isEmpty());
    EXPECT_EQ(
        stackScalar("select provider from service.content_sync where user_id = ?::uuid", {userId}).toString(),
        "provider.example");
}
