// The playlist series import against the development stack: what it writes the hierarchy
// procedure reads back in order; a write failing mid-import and two devices importing one
// season at once leave every episode readable exactly once.
#include "devstack_support.h"

#include "data/models/series_model.h"
#include "data/services/hosted/premium_content_service.h"
#include "data/services/hosted/series_importer_service.h"
#include "data/services/search/optimized_search_service.h"
#include "platform/storage/secret_store.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;

namespace {

Channel episode(const QString& name, const QString& id)
{
    ChannelFields fields;
    fields.id = id;
    fields.name = name;
    fields.url = "http://streams.local/" + id;
    fields.logo = QStringLiteral("http://images.local/%1.jpg").arg(id);
    fields.group = QStringLiteral("Series | Drama");
    return Channel(fields);
}

// "Harbor S0sE0e - <tag>" for every season and episode, listed out of order.
QList<Channel> playlist(int seasons, int episodes, const QString& tag)
{
    QList<Channel> items;
    for (int s = seasons; s >= 1; --s)
        for (int e = episodes; e >= 1; --e)
            items.append(episode(QStringLiteral("Harbor S%1E%2 - %3").arg(s).arg(e).arg(tag),
                                 QStringLiteral("h%1x%2").arg(s).arg(e)));
    return items;
}

class SeriesImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = makeClient(store);
        const HostedSession session = createUser(*client, "series");
        userId = session.user.id;
        email = session.user.email;
    }

    QJsonArray hierarchy(HostedBackendClient& reader)
    {
        return await(reader.rpc("get_user_series_hierarchy", QJsonObject{{"p_user_id", userId}})).toArray();
    }

    // Season number to the episode titles in the order read back; fails on a repeated number.
    QMap<int, QStringList> episodesOf(const QJsonObject& series)
    {
        QMap<int, QStringList> titles;
        for (const QJsonValue& season : series.value("seasons").toArray()) {
            const int number = season.toObject().value("season_number").toInt();
            QList<int> numbers;
            for (const QJsonValue& value : season.toObject().value("episodes").toArray()) {
                numbers.append(value.toObject().value("episode_number").toInt());
                titles[number].append(value.toObject().value("title").toString());
            }
            for (qsizetype i = 0; i < numbers.size(); ++i)
                EXPECT_EQ(numbers[i], i + 1) << "season " << number;  // ascending, no gap, no repeat
        }
        return titles;
    }

    MemorySecretStore store;
    std::unique_ptr<HostedBackendClient> client;
    QString userId;
    QString email;
};

TEST_F(SeriesImportTest, AnImportReadsBackAsOrderedSeasonsAndEpisodes)
{
    SeriesImporterService importer(*client);
    QList<Channel> items = playlist(2, 3, "v1");
    items.append(episode("Evening News", "news"));  // series-like group, not an episode name
    QList<std::pair<int, int>> progress;
    // Arguments named: GCC 12 destroys a temporary argument of a coroutine call twice.
    const SeriesImporterService::Progress onProgress = [&](int done, int total) {
        progress.append({done, total});
    };
    await(importer.importSeriesFromChannels(items, userId, onProgress));
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 1}}));

    const QJsonArray series = hierarchy(*client);
    ASSERT_EQ(series.size(), 1);
    const QJsonObject harbor = series[0].toObject();
    EXPECT_EQ(harbor.value("title").toString(), "Harbor");
    const QMap<int, QStringList> episodes = episodesOf(harbor);
    EXPECT_EQ(episodes.keys(), (QList<int>{1, 2}));
    EXPECT_EQ(episodes.value(2), (QStringList{"v1", "v1", "v1"}));

    // The counts that mark it as cached come with it.
    const QJsonObject row = await(client->from("series_metadata")
                                      .select("season_count,episode_count,series_key")
                                      .eq("user_id", userId)
                                      .single());
    EXPECT_EQ(row.value("series_key").toString(), "harbor");
    EXPECT_EQ(row.value("season_count").toInt(), 2);
    EXPECT_EQ(row.value("episode_count").toInt(), 6);

    // A second import replaces the episodes in place.
    const QList<Channel> again = playlist(2, 3, "v2");
    await(importer.importSeriesFromChannels(again, userId));
    EXPECT_EQ(episodesOf(hierarchy(*client)[0].toObject()).value(1), (QStringList{"v2", "v2", "v2"}));
}

// An episode's copies of its season (owner, series, season number) are the season's on every
// write: the owner cannot set them apart through the table layer and lose the row from the reads
// by user and series, and a renumbered season takes its episodes along.
TEST_F(SeriesImportTest, AnEpisodeKeepsItsSeasonsOwnerSeriesAndNumber)
{
    SeriesImporterService importer(*client);
    const QList<Channel> items = playlist(2, 2, "v1");
    await(importer.importSeriesFromChannels(items, userId));
    const QString seriesId =
        await(client->from("series_metadata").select("series_id").eq("user_id", userId).single())
            .value("series_id")
            .toString();
    OptimizedSearchService search(*client);
    // Season number to its episode numbers, as the series read by user and series gives them.
    const auto seasons = [&] {
        QMap<int, QList<int>> numbers;
        const std::optional<Series> series = await(search.fetchSeriesById(seriesId, userId));
        EXPECT_TRUE(series.has_value());
        for (const Season& season : series ? series->seasons() : QList<Season>())
            for (const Episode& episode : season.episodes())
                numbers[season.seasonNumber()].append(episode.episodeNumber());
        return numbers;
    };
    const QMap<int, QList<int>> imported{{1, {1, 2}}, {2, {1, 2}}};
    ASSERT_EQ(seasons(), imported);

    await(client->from("series_episodes")
              .update(QJsonObject{{"user_id", "6f1c7a52-3c1e-4d4b-9a55-0d3f6e2b9a01"},
                                  {"series_id", "elsewhere"},
                                  {"season_number", 7},
                                  {"title", "Renamed"}})
              .eq("user_id", userId)
              .eq("season_number", 2)
              .eq("episode_number", 1)
              .execute());
    EXPECT_EQ(seasons(), imported);
    const QJsonObject moved = await(client->from("series_episodes")
                                        .select("user_id,series_id,season_number")
                                        .eq("title", "Renamed")
                                        .single());
    EXPECT_EQ(moved.value("user_id").toString(), userId);
    EXPECT_EQ(moved.value("series_id").toString(), seriesId);
    EXPECT_EQ(moved.value("season_number").toInt(), 2);

    await(client->from("series_seasons")
              .update(QJsonObject{{"season_number", 5}})
              .eq("series_id", seriesId)
              .eq("season_number", 2)
              .execute());
    EXPECT_EQ(seasons(), (QMap<int, QList<int>>{{1, {1, 2}}, {5, {1, 2}}}));
}

TEST_F(SeriesImportTest, TheProcedureAndTheTableBuildReadTheSameHierarchy)
{
    SeriesImporterService importer(*client);
    const QList<Channel> items = playlist(3, 4, "v1");
    await(importer.importSeriesFromChannels(items, userId));

    PremiumContentService catalogue(*client);
    const QJsonArray byProcedure = await(catalogue.fetchSeriesHierarchical(userId));
    const QJsonArray byTables = await(catalogue.buildSeriesHierarchyFromTables(userId));
    for (const QJsonArray& hierarchy : {byProcedure, byTables}) {
        ASSERT_EQ(hierarchy.size(), 1);
        const Series series = SeriesModel::fromJson(hierarchy[0].toObject());
        EXPECT_EQ(series.title(), "Harbor");
        ASSERT_EQ(series.seasons().size(), 3);
        for (int s = 0; s < 3; ++s) {
            const Season& season = series.seasons()[s];
            EXPECT_EQ(season.seasonNumber(), s + 1);
            ASSERT_EQ(season.episodes().size(), 4);
            for (int e = 0; e < 4; ++e) {
                EXPECT_EQ(season.episodes()[e].episodeNumber(), e + 1);
                EXPECT_EQ(season.episodes()[e].seasonNumber(), s + 1);
            }
        }
        // "next" is the next episode, across seasons too.
        EXPECT_EQ(series.getNextEpisode(series.seasons()[0].episodes()[3])->seasonNumber(), 2);
        // A full image address in a row passes through unchanged.
        EXPECT_EQ(series.posterUrl(), QStringLiteral("http://images.local/h3x4.jpg"));
    }
}

TEST_F(SeriesImportTest, AWriteFailingMidImportLeavesEveryEpisodeReadableOnce)
{
    SeriesImporterService importer(*client);
    // 700 episodes in one season: two writes of episode rows.
    const QList<Channel> before = playlist(1, 700, "old");
    await(importer.importSeriesFromChannels(before, userId));
    ASSERT_EQ(episodesOf(hierarchy(*client)[0].toObject()).value(1).size(), 700);

    injectRestFault("series_episodes", "POST", 1, userId);  // the second write of rows fails
    const QList<Channel> after = playlist(1, 700, "new");
    await(importer.importSeriesFromChannels(after, userId));

    const QStringList titles = episodesOf(hierarchy(*client)[0].toObject()).value(1);
    ASSERT_EQ(titles.size(), 700);
    EXPECT_EQ(titles.count("new"), 500);  // the first write landed, the rest kept their rows
    EXPECT_EQ(titles.count("old"), 200);
}

TEST_F(SeriesImportTest, TwoDevicesReplacingOneSeasonAtOnceLeaveNoGapAndNoDuplicate)
{
    SeriesImporterService first(*client);
    const QList<Channel> before = playlist(1, 40, "old");
    await(first.importSeriesFromChannels(before, userId));

    MemorySecretStore otherStore;
    const std::unique_ptr<HostedBackendClient> other = makeClient(otherStore);
    await(other->auth().signInWithPassword(email, QStringLiteral("secret-pass-1")));
    SeriesImporterService second(*other);

    const QList<Channel> fromA = playlist(1, 40, "a");
    const QList<Channel> fromB = playlist(1, 40, "b");
    const auto both = [&]() -> QCoro::Task<void> {
        QCoro::Task<void> a = first.importSeriesFromChannels(fromA, userId);
        QCoro::Task<void> b = second.importSeriesFromChannels(fromB, userId);
        co_await a;
        co_await b;
    };
    await(both());

    const QJsonArray series = hierarchy(*other);
    ASSERT_EQ(series.size(), 1);
    const QStringList titles = episodesOf(series[0].toObject()).value(1);
    ASSERT_EQ(titles.size(), 40);
    EXPECT_EQ(titles.count("old"), 0);
}

}  // namespace

TEST_F(SeriesImportTest, TheSeriesCacheKeepsOneSeriesByItsExactPanelId)
{
    const auto seasonOf = [](int number, const QString& tag) {
        QJsonArray episodes;
        for (int e = 2; e >= 1; --e)
            episodes.append(QJsonObject{{"episode_number", e},
                                        {"title", tag},
                                        {"stream_url", QStringLiteral("http://s/%1/%2").arg(number).arg(e)}});
        return QJsonObject{{"season_number", number}, {"episodes", episodes}};
    };
    const auto seriesOf = [&](const QString& title, const QString& panelId, const QString& tag) {
        return QJsonObject{{"title", title},
                           {"series_key", title.toLower()},
                           {"xtream_series_id", panelId},
                           {"tmdb_rating", QJsonValue()},
                           {"tmdb_overview", "About " + title},
                           {"seasons", QJsonArray{seasonOf(2, tag), seasonOf(1, tag)}}};
    };
    PremiumContentService catalogue(*client);
    await(catalogue.saveSeries(userId, seriesOf("Ten", "10", "v1")));
    await(catalogue.saveSeries(userId, seriesOf("One", "1", "v1")));
    await(catalogue.saveSeries(userId, seriesOf("One", "1", "v2")));  // saved again: replaced

    const QJsonArray counts = await(catalogue.cachedSeriesCounts(userId));
    ASSERT_EQ(counts.size(), 2);
    for (const QJsonValue& row : counts)
        EXPECT_EQ(row.toObject().value("episode_count").toInt(), 4);

    const std::optional<QJsonObject> one = await(catalogue.loadCachedSeries(userId, "1"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->value("title").toString(), "One");
    EXPECT_EQ(episodesOf(*one), (QMap<int, QStringList>{{1, {"v2", "v2"}}, {2, {"v2", "v2"}}}));
    EXPECT_FALSE(await(catalogue.loadCachedSeries(userId, "0")));
    // Characters of the filter syntax are a value like any other.
    EXPECT_FALSE(await(catalogue.loadCachedSeries(userId, "1,xtream_series_id.neq.1)")));
}
