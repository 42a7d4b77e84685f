// The upload of a parsed catalogue to the hosted "user_playlists" table of a private stack, alone
// and behind the chunked M3U road of the catalogue model; what an account's devices read back.
#include "data/datasources/local/local_storage.h"
#include "data/services/hosted/content_health_check_service.h"
#include "data/services/hosted/premium_content_service.h"
#include "platform/storage/secret_store.h"
#include "presentation/state/channel_provider.h"
#include "presentation/state/hosted_series_source.h"

#include "api_support.h"

#include "devstack_support.h"
#include "iptv/iptv_routes.h"
#include "support/controlled_panel.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include "data/models/series_model.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;
using zuvelo::testing::await;

namespace {

// Uploads lists of live channels and movies to the hosted table as a newly made account, then
// checks what comes back by direct row queries, by the service's own reads and by a whole
// catalogue model. Hand-made channels feed the upload tests, while the provider tests let the
// parser produce them from playlists served inside the test process. Uploads and series imports
// can go on after a load has returned, so those tests wait on a signal, a captured log line or the
// hosted data before they compare. A device in these tests keeps its own local storage and shares
// only the account on the stack with another device.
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

// Google Test builds a new fixture object for each test, and SetUp makes an account for it, so the
// tests can compare exact row counts. A test that reused an account would have to allow for rows
// left by an earlier upload.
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
        // Reads pages of 1000 until one comes back short. With 5201 live rows the sixth request
        // covers 5000 to 5999, returns 201 rows and ends the loop; with exactly 1000 rows a
        // second, empty page ends it.
        for (qint64 from = 0;; from += 1000) {
            HostedQuery query = client->from(QStringLiteral("user_playlists"));
            query.select(QStringLiteral("channel_id,category,content_type,tmdb_id,cast_json"))
                .eq(QStringLiteral("user_id"), userId);
            if (!contentType.isEmpty())
                query.eq(QStringLiteral("content_type"), contentType);
            // Paging needs a fixed order: without one the database may order two requests
            // differently, and a row could appear twice or not at all. The end of the range is
            // inclusive, hence 999 and not 1000. Callers that index into the result rely on this
            // order too.
            query.order(QStringLiteral("id"), true).range(from, from + 999);
            const HostedResult page = await(query.execute());
            for (const QJsonValue& row : page.rows)
                out.append(row.toObject());
            if (page.rows.size() < 1000)
                return out;
        }
    }

    // Declared before the client that is made over it, so it is destroyed after that client.
    MemorySecretStore secrets;
    std::unique_ptr<HostedBackendClient> client;
    const QList<Channel> none;
    QString userId;
};

// The kept items are 5200 + 1 live channels and 2 movies, 5203 in all, because the movie "l0" has
// the id of a live channel. In chunks of 1000 that makes six chunks: five fill the first batch,
// and the last, with 203 items, is the second batch that the log line reports.
TEST_F(M3uPipelineTest, AnUploadReplacesTheLiveAndMovieRowsInBatchesAndKeepsTheSeriesRows)
{
    // Stored before the upload, so the final check can tell a replacement of the live and movie
    // rows from a deletion of everything the user has.
    await(client->from(QStringLiteral("user_playlists"))
              .insert(QJsonObject{{"user_id", userId}, {"channel_id", "s1"}, {"content_type", "series"}})
              .execute());
    PremiumContentService service(*client);

    // Over one batch of five chunks; a movie sharing a live channel's id is left out.
    QList<Channel> live;
    for (int i = 0; i < 5200; ++i)
        live.append(item(QStringLiteral("l%1").arg(i), ContentType::live, QStringLiteral("News")));
    live.append(item(QStringLiteral("l-nogroup"), ContentType::live, std::nullopt));
    // A Channel is changed by taking its fields, editing them and building a new Channel. Only
    // this movie gets metadata; the one listed before it has none, which is why vod[0] is checked
    // for null and vod[1] for values.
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
    // Stops the test here on a wrong count, since the next lines index both rows.
    ASSERT_EQ(vod.size(), 2);
    EXPECT_EQ(vod[0].value("category").toString(), QStringLiteral("Movies"));
    EXPECT_TRUE(vod[0].value("tmdb_id").isNull());  // a row without metadata beside one with it
    EXPECT_EQ(vod[1].value("tmdb_id").toInt(), 603);
    EXPECT_EQ(vod[1].value("cast_json").toArray(), QJsonArray{"Keanu Reeves"});
    // Searches by id because the row without a group is one among 5201. An absent group is stored
    // as a category that depends on the type: "Uncategorized" for a live channel, "Movies" for a
    // movie.
    const auto noGroup = std::ranges::find_if(liveRows, [](const QJsonObject& row) {
        return row.value("channel_id").toString() == QLatin1String("l-nogroup");
    });
    ASSERT_NE(noGroup, liveRows.end());
    EXPECT_EQ(noGroup->value("category").toString(), QStringLiteral("Uncategorized"));

    // The hosted copy reads back as live channels, then movies.
    const QList<Channel> copy = await(service.loadUserContent(userId), std::chrono::seconds(60));
    // The table holds 5204 rows at this point, and the series row is the one this read leaves out.
    ASSERT_EQ(copy.size(), 5203);
    EXPECT_EQ(copy.first().contentType(), ContentType::live);
    EXPECT_EQ(copy.last().contentType(), ContentType::vod);

    // Nothing to upload: the old rows go, the series row stays.
    EXPECT_TRUE(await(service.uploadParsedContentOptimized(none, none, none, userId)));
    // Reads without a type filter, so a single remaining row shows that both the live and the
    // movie rows are gone.
    const QList<QJsonObject> left = rows();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].value("content_type").toString(), QStringLiteral("series"));
}

// The 2500 items make chunks 0 to 999, 1000 to 1999 and 2000 to 2499. The bad item at index 1500
// costs the whole middle chunk, so 1000 + 500 rows are stored. The upload reports failure but does
// not take back the chunks that went in, so a caller that sees false may find a partial catalogue.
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
    // Port 0 means the server is not listening, and then none of the addresses built from its base
    // would work.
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
    // The services hold a plain pointer to this cache, so it must outlive the provider; being
    // declared earlier, it is destroyed later.
    MemoryCache<QString, std::any> memory;
    ChannelProviderServices services;
    services.memoryCache = &memory;
    ChunkedLoadingOptions chunked;
    chunked.hosted = std::make_shared<PremiumContentService>(*client);
    // Takes out the parser's pause between its instant batches, so the test does not spend time
    // waiting there.
    chunked.parser.instantBatchPause = std::chrono::milliseconds(0);
    ChannelProvider provider(storage, services, chunked);

    // Connected before the load starts, because a spy records only what is emitted after it was
    // made.
    QSignalSpy uploaded(&provider.chunkedLoadingManager(), &ChunkedLoadingManager::uploadFinished);
    ASSERT_TRUE(outcomeOf(provider.loadChannelsChunked(userId, playlist)).ok());
    ASSERT_FALSE(provider.error()) << provider.errorText().toStdString();
    const qsizetype parsed = provider.channelCount();
    // An empty catalogue would satisfy the equalities below with 0 on both sides, so the test
    // demands at least one item.
    ASSERT_GT(parsed, 0);
    // The load can return before its upload ends. qWaitFor runs the event loop, which lets the
    // upload go on, and gives up after 60 seconds. The signal's second argument, read next, tells
    // whether the upload succeeded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploaded.size() == 1; }, 60000));
    EXPECT_TRUE(uploaded[0][1].toBool());
    const qsizetype stored = parsed - provider.seriesCount();  // each series is an entry, not a row
    EXPECT_EQ(rows().size(), stored);

    ASSERT_TRUE(outcomeOf(provider.loadChannelsChunked(userId, playlist)).ok());
    // The message counts the stored rows alone, while channelCount() is back at the parsed total,
    // so the series are present after the second load although they are not among those rows.
    EXPECT_EQ(provider.loadingMessageText(), QStringLiteral("Loaded %1 items from cache").arg(stored));
    EXPECT_EQ(provider.channelCount(), parsed);
    EXPECT_EQ(uploaded.size(), 1);  // nothing parsed, nothing uploaded again
}

// One device of the account, as the app wires its catalogue model against the stack: the
// service's content check and catalogue, the hosted series, the account's playlist address.
class AccountDevice {
public:
    // The playlist is taken by pointer and read each time the account is asked for, so a test that
    // assigns a new address to its string changes the account under a running device. That string,
    // the client and the API client must therefore outlive the device; the user id is copied into
    // the callbacks.
    AccountDevice(HostedBackendClient& client, RestApiClient& api, const QString& userId,
                  const QString* playlist)
    {
        storage = std::make_unique<LocalStorage>(secrets);
        // Uses EXPECT because the ASSERT macros return from the function, which a constructor does
        // not allow.
        EXPECT_TRUE(outcomeOf(storage->init(dir.path())).ok());
        ChannelProviderServices services;
        services.memoryCache = &memory;
        services.accounts = std::make_shared<CallbackAccountSource>(
            [userId]() -> std::optional<QString> { return userId; },
            [userId, playlist]() -> QCoro::Task<std::optional<UserAccount>> {
                UserAccount::Fields fields;
                fields.id = userId;
                fields.authId = userId;
                fields.email = QStringLiteral("viewer@example.test");
                fields.status = QStringLiteral("active");
                fields.credentials = UserCredentials(UserCredentials::Fields{.m3uUrl = *playlist});
                std::optional<UserAccount> account = UserAccount(std::move(fields));
                co_return account;
            });
        services.checkUserContent = [&client, &api](QString id) { return checkUserContent(api, client, id); };
        // One service is shared by the hosted series source and the chunked loader. It is given
        // the API client as well, unlike the services that the tests build from the hosted client
        // alone.
        const auto premium = std::make_shared<PremiumContentService>(client, &api);
        services.hostedSeries = std::make_shared<HostedSeriesSource>(premium, client);
        ChunkedLoadingOptions chunked;
        chunked.hosted = premium;
        chunked.parser.instantBatchPause = std::chrono::milliseconds(0);
        provider = std::make_unique<ChannelProvider>(*storage, services, chunked);
    }

    // The order of these members matters: they are destroyed from last to first, so the provider
    // goes before the cache and the storage it uses, and the directory with the storage's files
    // goes last.
    QTemporaryDir dir;
    MemorySecretStore secrets;
    std::unique_ptr<LocalStorage> storage;
    MemoryCache<QString, std::any> memory;
    std::unique_ptr<ChannelProvider> provider;
};

// Sorting makes comparisons independent of the order in which series arrive. Duplicates are kept,
// so a series listed twice still fails a comparison with the expected titles.
QStringList titlesOf(const QList<Series>& series)
{
    QStringList titles;
    for (const Series& one : series)
        titles.append(one.title());
    titles.sort();
    return titles;
}

TEST_F(M3uPipelineTest, AFilmReadBackFromTheHostedCopyHasItsGenresCastAndCountry)
{
    // No country is set here, yet GB is expected on reading: it has to come from the "UK" prefix
    // of the group, turned into the two-letter country code.
    ChannelFields film =
        item(QStringLiteral("m-heat"), ContentType::vod, QStringLiteral("UK | Action")).fields();
    film.name = QStringLiteral("Heat");
    film.cast = QStringLiteral("Al Pacino, Robert De Niro");
    film.castJson = QStringList{"Al Pacino", "Robert De Niro"};
    film.genresJson = QStringList{"Action", "Crime"};
    film.rating = QStringLiteral("8.3");
    film.releaseYear = QStringLiteral("1995");
    PremiumContentService uploader(*client);
    ASSERT_TRUE(await(uploader.uploadParsedContentOptimized(
        {item(QStringLiteral("l-news"), ContentType::live, QStringLiteral("UK | News"))}, {Channel(film)},
        none, userId)));

    // Another device of the account loads its content: the service's catalogue read, and the
    // table read of the chunked road's hosted copy.
    QNetworkAccessManager network;
    const std::unique_ptr<RestApiClient> api = zuvelo::testing::makeApiClient(network, *client);
    // No server in this test serves this address, so a film found by the device must come from the
    // hosted copy.
    const QString playlist = QStringLiteral("http://panel.test/lists/all.m3u");
    AccountDevice device(*client, *api, userId, &playlist);
    ASSERT_TRUE(outcomeOf(device.provider->loadChannelsFromUserCredentials()).ok());
    ASSERT_FALSE(device.provider->error()) << device.provider->errorText().toStdString();
    const QList<Channel> tableRead = await(PremiumContentService(*client).loadUserContent(userId));
    // Checks both reads against the same expectations, so a column that one of them fails to map
    // shows up even if the other has it.
    for (const QList<Channel>& read : {device.provider->channels(), tableRead}) {
        const auto heat = std::ranges::find_if(read, [](const Channel& c) { return c.name() == "Heat"; });
        ASSERT_NE(heat, read.end());
        EXPECT_EQ(heat->contentType(), ContentType::vod);
        EXPECT_EQ(heat->genresJson(), (QStringList{"Action", "Crime"}));
        EXPECT_EQ(heat->castJson(), (QStringList{"Al Pacino", "Robert De Niro"}));
        EXPECT_EQ(heat->country(), QStringLiteral("GB"));
        EXPECT_EQ(heat->rating(), QStringLiteral("8.3"));
        EXPECT_EQ(heat->releaseYear(), QStringLiteral("1995"));
    }
}

// Two playlists with series that overlap: the account's series follow the playlist it now has,
// on this device at once and on its other devices from the hosted copy.
TEST_F(M3uPipelineTest, AfterAPlaylistChangeTheSeriesAreTheNewPlaylistsOnly)
{
    // Builds a playlist of one live channel followed by the given episodes. For example, {"Alpha
    // Show S01E01", 11} becomes an entry in the group "Drama" whose address ends in /11.mp4, so
    // the number later tells which playlist an episode came from.
    const auto playlistOf = [](const QList<std::pair<const char*, int>>& episodes) {
        QByteArray body =
            "#EXTM3U\n#EXTINF:-1 group-title=\"UK | News\",News One\nhttp://panel.test/live/u/p/1.ts\n";
        for (const auto& [name, id] : episodes)
            body += "#EXTINF:-1 group-title=\"Drama\"," + QByteArray(name) +
                    "\nhttp://panel.test/series/u/p/" + QByteArray::number(id) + ".mp4\n";
        return body;
    };
    LocalHttpServer lists;
    const QByteArray first = playlistOf({{"Alpha Show S01E01", 11},
                                         {"Alpha Show S01E02", 12},
                                         {"Beta Show S01E01", 21},
                                         {"Beta Show S01E02", 22}});
    // Beta Show is in both lists but with other numbers, 31 and 32 in place of 21 and 22, and with
    // a second season. Matching titles alone would not show that its episodes were replaced.
    const QByteArray second = playlistOf({{"Beta Show S01E01", 31},
                                          {"Beta Show S02E01", 32},
                                          {"Gamma Show S01E01", 41},
                                          {"Gamma Show S01E02", 42}});
    lists.server.route("/a.m3u", [first] { return QHttpServerResponse("audio/x-mpegurl", first); });
    lists.server.route("/b.m3u", [second] { return QHttpServerResponse("audio/x-mpegurl", second); });

    QNetworkAccessManager network;
    const std::unique_ptr<RestApiClient> api = zuvelo::testing::makeApiClient(network, *client);
    PremiumContentService reader(*client);
    const auto hostedTitles = [&] {
        QList<Series> series;
        for (const QJsonValue& row : await(reader.fetchSeriesHierarchical(userId)))
            series.append(SeriesModel::fromJson(row.toObject()));
        return titlesOf(series);
    };
    LogCapture log;
    // Counts over the whole life of the capture, which starts before the first device: 1 after the
    // first import and 2 after the one that follows the refresh.
    const auto importsDone = [&] { return log.lines().filter(QStringLiteral("Series import done")).size(); };
    QString playlist = lists.url(QStringLiteral("/a.m3u"));
    AccountDevice laptop(*client, *api, userId, &playlist);
    ASSERT_TRUE(outcomeOf(laptop.provider->loadChannelsFromUserCredentials()).ok());
    EXPECT_EQ(titlesOf(laptop.provider->hierarchicalSeries()), (QStringList{"Alpha Show", "Beta Show"}));
    // Waits until the first import is over and the device has noted the address it loaded. If the
    // playlist changed earlier, work from the first load could still be running and blur the count
    // of the second import.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return importsDone() == 1 &&
                   laptop.storage->playlistUrlTracker().getCachedM3UUrl(userId) == playlist;
        },
        60000));
    EXPECT_EQ(hostedTitles(), (QStringList{"Alpha Show", "Beta Show"}));

    // The account's playlist changes; the user pulls to refresh.
    playlist = lists.url(QStringLiteral("/b.m3u"));
    ASSERT_TRUE(*outcomeOf(laptop.provider->pullToRefresh()).value);
    EXPECT_EQ(titlesOf(laptop.provider->hierarchicalSeries()), (QStringList{"Beta Show", "Gamma Show"}));
    // Once the new playlist's series are written, the earlier playlist's are removed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return importsDone() == 2; }, 60000));
    // Asks the hosted copy repeatedly, since the removal of Alpha Show may still be under way when
    // the import reports that it is done. On a timeout the titles found are printed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return hostedTitles() == QStringList{"Beta Show", "Gamma Show"};
        },
        30000))
        << hostedTitles().join(u',').toStdString();

    // Another device of the account reads the hosted copy: the new playlist's series, with its
    // episodes.
    AccountDevice tv(*client, *api, userId, &playlist);
    ASSERT_TRUE(outcomeOf(tv.provider->loadChannelsFromUserCredentials()).ok());
    const QList<Series> series = tv.provider->hierarchicalSeries();
    ASSERT_EQ(titlesOf(series), (QStringList{"Beta Show", "Gamma Show"}));
    const auto beta = std::ranges::find_if(series, [](const Series& s) { return s.title() == "Beta Show"; });
    // S01E01 and S02E01 give two seasons of one episode each. The address checked next ends in 31,
    // where an episode kept from the first playlist would give 21.
    ASSERT_EQ(beta->seasons().size(), 2);
    EXPECT_EQ(beta->seasons().first().episodes().first().url(),
              QStringLiteral("http://panel.test/series/u/p/31.mp4"));
}

// An Xtream account whose playlist moves to another panel, which numbers its series as the first
// did: a series opened afterwards plays the new panel's episodes, not those cached from the first.
TEST_F(M3uPipelineTest, AfterAPanelChangeASeriesOpensWithTheNewPanelsEpisodes)
{
    ControlledPanel first;
    ControlledPanel second;
    QNetworkAccessManager network;
    const std::unique_ptr<RestApiClient> api = zuvelo::testing::makeApiClient(network, *client);
    QString playlist = first.playlistUrl();
    AccountDevice laptop(*client, *api, userId, &playlist);
    LogCapture log;
    ASSERT_TRUE(outcomeOf(laptop.provider->smartLoadUserContent()).ok());
    // The load may return while the catalogue is still being downloaded; the series is opened once
    // that is complete.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return log.contains(QStringLiteral("Catalogue download complete and cached")); }, 30000));
    // Opens series 7 and gives the address of its first episode, or an empty string when the
    // series or its seasons are absent. An empty string does not start with a panel's base, so
    // that case fails the expectation instead of reading from an empty list.
    const auto firstEpisodeUrl = [&] {
        const std::optional<Series> series =
            *outcomeOf(laptop.provider->fetchSeriesEpisodes(QStringLiteral("7"))).value;
        return series && !series->seasons().isEmpty() ? series->seasons().first().episodes().first().url()
                                                      : QString();
    };
    EXPECT_TRUE(firstEpisodeUrl().startsWith(first.base()));  // fetched from the panel, and cached

    playlist = second.playlistUrl();
    ASSERT_TRUE(*outcomeOf(laptop.provider->refreshPlaylist()).value);
    // The series id is the same on both panels, so the episodes are asked for again only after the
    // log shows that the earlier playlist's series were dealt with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("series of an earlier playlist")); },
                                30000));
    EXPECT_TRUE(firstEpisodeUrl().startsWith(second.base())) << firstEpisodeUrl().toStdString();
}

}  // namespace
