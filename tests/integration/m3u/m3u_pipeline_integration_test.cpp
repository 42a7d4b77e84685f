// The upload of a parsed catalogue to the hosted "user_playlists" table of a private stack, alone
// and behind the chunked M3U road of the catalogue model.
#include "data/datasources/local/local_storage.h"
#include "data/services/hosted/premium_content_service.h"
#include "platform/storage/secret_store.h"
#include "presentation/state/channel_provider.h"

#include "devstack_support.h"
#include "iptv/iptv_routes.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;
using zuvelo::testing::await;

namespace {

Channel item(const QString& id, ContentType type, std::optional<QString> group)
{
    ChannelFields fields;
    fields.id = id;
    fields.name = QStringLiteral("Item ") + id;
    fields.url = QStringLiteral("http://panel.test/x/") + id;
    fields.group = std::move(group);
    fields.contentType = type;
    return Channel(fields);
}

class M3uPipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = zuvelo::testing::makeClient(secrets);
        userId = zuvelo::testing::createUser(*client, QStringLiteral("m3u-pipeline")).user.id;
    }

    // The user's rows of one content type (every one when empty), as the user reads them.
    QList<QJsonObject> rows(const QString& contentType = {}) const
    {
        QList<QJsonObject> out;
        for (qint64 from = 0;; from += 1000) {
            HostedQuery query = client->from(QStringLiteral("user_playlists"));
            query.select(QStringLiteral("channel_id,category,content_type,tmdb_id,cast_json"))
                .eq(QStringLiteral("user_id"), userId);
            if (!contentType.isEmpty())
                query.eq(QStringLiteral("content_type"), contentType);
            query.order(QStringLiteral("id"), true).range(from, from + 999);
            const HostedResult page = await(query.execute());
            for (const QJsonValue& row : page.rows)
                out.append(row.toObject());
            if (page.rows.size() < 1000)
                return out;
        }
    }

    MemorySecretStore secrets;
    std::unique_ptr<HostedBackendClient> client;
    const QList<Channel> none;
    QString userId;
};

TEST_F(M3uPipelineTest, AnUploadReplacesTheLiveAndMovieRowsInBatchesAndKeepsTheSeriesRows)
{
    await(client->from(QStringLiteral("user_playlists"))
              .insert(QJsonObject{{"user_id", userId}, {"channel_id", "s1"}, {"content_type", "series"}})
              .execute());
    PremiumContentService service(*client);

    // Over one batch of five chunks; a movie sharing a live channel's id is left out.
    QList<Channel> live;
    for (int i = 0; i < 5200; ++i)
        live.append(item(QStringLiteral("l%1").arg(i), ContentType::live, QStringLiteral("News")));
    live.append(item(QStringLiteral("l-nogroup"), ContentType::live, std::nullopt));
    ChannelFields rich = item(QStringLiteral("m-rich"), ContentType::vod, QStringLiteral("Action")).fields();
    rich.tmdbId = 603;
    rich.castJson = QStringList{"Keanu Reeves"};
    const QList<Channel> movies{item(QStringLiteral("m-nogroup"), ContentType::vod, std::nullopt),
                                Channel(rich),
                                item(QStringLiteral("l0"), ContentType::vod, QStringLiteral("Action"))};

    LogCapture log;
    EXPECT_TRUE(
        await(service.uploadParsedContentOptimized(live, movies, none, userId), std::chrono::seconds(120)));
    EXPECT_TRUE(log.contains(QStringLiteral("Batch 2/2: 5203/5203 items uploaded")));
    const QList<QJsonObject> liveRows = rows(QStringLiteral("live"));
    EXPECT_EQ(liveRows.size(), 5201);
    const QList<QJsonObject> vod = rows(QStringLiteral("vod"));
    ASSERT_EQ(vod.size(), 2);
    EXPECT_EQ(vod[0].value("category").toString(), QStringLiteral("Movies"));
    EXPECT_TRUE(vod[0].value("tmdb_id").isNull());  // a row without metadata beside one with it
    EXPECT_EQ(vod[1].value("tmdb_id").toInt(), 603);
    EXPECT_EQ(vod[1].value("cast_json").toArray(), QJsonArray{"Keanu Reeves"});
    const auto noGroup = std::ranges::find_if(liveRows, [](const QJsonObject& row) {
        return row.value("channel_id").toString() == QLatin1String("l-nogroup");
    });
    ASSERT_NE(noGroup, liveRows.end());
    EXPECT_EQ(noGroup->value("category").toString(), QStringLiteral("Uncategorized"));

    // The hosted copy reads back as live channels, then movies.
    const QList<Channel> copy = await(service.loadUserContent(userId), std::chrono::seconds(60));
    ASSERT_EQ(copy.size(), 5203);
    EXPECT_EQ(copy.first().contentType(), ContentType::live);
    EXPECT_EQ(copy.last().contentType(), ContentType::vod);

    // Nothing to upload: the old rows go, the series row stays.
    EXPECT_TRUE(await(service.uploadParsedContentOptimized(none, none, none, userId)));
    const QList<QJsonObject> left = rows();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].value("content_type").toString(), QStringLiteral("series"));
}

TEST_F(M3uPipelineTest, AFailingChunkFailsTheUploadWhileTheOtherChunksAreStored)
{
    QList<Channel> live;
    for (int i = 0; i < 2500; ++i)
        live.append(item(QStringLiteral("l%1").arg(i), ContentType::live, QStringLiteral("News")));
    ChannelFields bad = live[1500].fields();
    bad.name = QStringLiteral("Bad") + QChar(0) + QStringLiteral("Name");  // the database refuses NUL
    live[1500] = Channel(bad);
    PremiumContentService service(*client);
    EXPECT_FALSE(
        await(service.uploadParsedContentOptimized(live, none, none, userId), std::chrono::seconds(60)));
    EXPECT_EQ(rows().size(), 1500);  // the first and the third chunk
}

TEST_F(M3uPipelineTest, AParsedPlaylistIsUploadedAndServedFromTheHostedCopyNextTime)
{
    LocalHttpServer server;
    ASSERT_NE(server.port, 0);
    QTemporaryDir dir;
    const QString base = server.base();
    devstack::IptvProviderOptions options;
    options.mediaDir = dir.path();
    options.publicBaseUrl = base;
    options.accounts = {{"m3uonly", "m3u123", devstack::IptvScenario::M3uOnly}};
    options.smallItems = 600;
    devstack::registerIptvProvider(server.server, options);
    const QString playlist = base + QStringLiteral("/playlists/m3u-only.m3u");

    MemorySecretStore storeSecrets;
    LocalStorage storage(storeSecrets);
    ASSERT_TRUE(outcomeOf(storage.init(dir.path())).ok());
    MemoryCache<QString, std::any> memory;
    ChannelProviderServices services;
    services.memoryCache = &memory;
    ChunkedLoadingOptions chunked;
    chunked.hosted = std::make_shared<PremiumContentService>(*client);
    chunked.parser.instantBatchPause = std::chrono::milliseconds(0);
    ChannelProvider provider(storage, services, chunked);

    QSignalSpy uploaded(&provider.chunkedLoadingManager(), &ChunkedLoadingManager::uploadFinished);
    ASSERT_TRUE(outcomeOf(provider.loadChannelsChunked(userId, playlist)).ok());
    ASSERT_FALSE(provider.error()) << provider.errorText().toStdString();
    const qsizetype parsed = provider.channelCount();
    ASSERT_GT(parsed, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploaded.size() == 1; }, 60000));
    EXPECT_TRUE(uploaded[0][1].toBool());
    EXPECT_EQ(rows().size(), parsed);

    ASSERT_TRUE(outcomeOf(provider.loadChannelsChunked(userId, playlist)).ok());
    EXPECT_EQ(provider.loadingMessageText(), QStringLiteral("Loaded %1 items from cache").arg(parsed));
    EXPECT_EQ(provider.channelCount(), parsed);
    EXPECT_EQ(uploaded.size(), 1);  // nothing parsed, nothing uploaded again
}

}  // namespace
