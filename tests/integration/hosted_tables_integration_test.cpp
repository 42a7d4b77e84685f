// Table calls and remote procedures of the hosted backend client against the development
// stack: filters, ordering, paging, counts, upserts and the procedures' result shapes.
#include "devstack_support.h"

#include "platform/hosted/hosted_error.h"

#include <QJsonArray>

#include <functional>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;

namespace {

// Keeps the row order, so callers can check sorting with it. A JSON null becomes "<null>", but a
// field absent from the row is undefined rather than null and gives an empty string. Numbers and
// booleans are turned into text.
QStringList column(const QJsonArray& rows, const QString& name)
{
    QStringList values;
    for (const auto& row : rows)
        values << (row.toObject().value(name).isNull() ? QStringLiteral("<null>")
                                                       : row.toObject().value(name).toVariant().toString());
    return values;
}

// One user with a small catalogue, shared by the tests of this file.
class HostedTablesTest : public ::testing::Test {
protected:
    // Runs once before the first test. The tests count and list these rows exactly, so a row added
    // or changed here alters expected values throughout, such as the total of 8 in the paging
    // test. Tests that write use other tables or another user.
    static void SetUpTestSuite()
    {
        s_store = new MemorySecretStore;
        s_client = makeClient(*s_store).release();
        // Must come before the rows are built: the row lambda reads the static s_userId when it is
        // called, and every later query filters on it.
        s_userId = createUser(*s_client, "tables").user.id;
        // Title, category and rating are QVariant so that a row can leave them empty: an invalid
        // QVariant() becomes a JSON null.
        const auto row = [](const QString& id, const QVariant& title, const QVariant& category,
                            const QString& type, const QVariant& rating, bool active = true) {
            return QJsonObject{{"user_id", s_userId},
                               {"channel_id", id},
                               {"title", QJsonValue::fromVariant(title)},
                               {"stream_url", "http://streams.local/" + id},
                               {"category", QJsonValue::fromVariant(category)},
                               {"content_type", type},
                               {"is_active", active},
                               {"tmdb_rating", QJsonValue::fromVariant(rating)}};
        };
        // Several rows exist for one edge case each: c3 has a comma in its title, c4 has no title,
        // c5 has no category and holds literal % and _ characters, and c7 is the inactive one.
        QJsonArray rows{row("c1", "Alpha News", "News", "live", QVariant()),
                        row("c2", "Beta Sports", "Sports", "live", QVariant()),
                        row("c3", "Zulu, The Movie", "Movies", "vod", 7.5),
                        row("c4", QVariant(), "Movies", "vod", 5.0),
                        row("c5", "100% Pure_Drama", QVariant(), "vod", 8.1),
                        row("c6", "Old Series Row", "Shows", "series", QVariant()),
                        row("c7", "Hidden", "News", "live", QVariant(), false)};
        // Rows with fewer columns than others: the missing ones are stored empty.
        rows.append(QJsonObject{{"user_id", s_userId},
                                {"channel_id", "c8"},
                                {"title", "Gamma Kids"},
                                {"content_type", "live"},
                                {"category", "Kids"},
                                {"is_active", true}});
        // All eight rows go in one insert although c8 has no stream_url or tmdb_rating, so this
        // also exercises a batch whose rows differ in their columns.
        await(s_client->from("user_playlists").insert(rows).execute());
    }
    static void TearDownTestSuite()
    {
        // The client was built on the store, so it goes first.
        delete s_client;
        delete s_store;
    }

    // Each call starts a new query, already narrowed to the suite's user and to the channel_id
    // column. It sets no order, so a test that cares about order must add one or sort the result.
    HostedQuery playlists()
    {
        return s_client->from("user_playlists").select("channel_id").eq("user_id", s_userId);
    }

    static inline MemorySecretStore* s_store = nullptr;
    static inline HostedBackendClient* s_client = nullptr;
    static inline QString s_userId;
};

TEST_F(HostedTablesTest, EachFilterKindSelectsItsRows)
{
    struct Case {
        const char* name;
        // Changes the query in place; whatever the filter call returns is ignored.
        std::function<void(HostedQuery&)> apply;
        QStringList expected;
    };
    // Rows without a rating drop out of the rating comparisons. With ratings 7.5, 5.0 and 8.1 for
    // c3, c4 and c5, gt 6 keeps c3 and c5, lt 8 keeps c3 and c4, and the nested gte 8 keeps c5
    // alone. In the escaped case the C++ text \\% reaches the server as \%, which matches a real
    // percent sign; the last % is still a wildcard.
    const QList<Case> cases = {
        {"eq", [](HostedQuery& q) { q.eq("content_type", "live"); }, {"c1", "c2", "c7", "c8"}},
        // A not-equal filter does not match a missing value.
        {"neq", [](HostedQuery& q) { q.neq("category", "Movies"); }, {"c1", "c2", "c6", "c7", "c8"}},
        {"gt", [](HostedQuery& q) { q.gt("tmdb_rating", 6); }, {"c3", "c5"}},
        {"in with a comma inside a value",
         [](HostedQuery& q) {
             q.in("title", {"Zulu, The Movie", "Alpha News", "nope"});
         },
         {"c1", "c3"}},
        {"ilike with %", [](HostedQuery& q) { q.ilike("title", "%NEWS%"); }, {"c1"}},
        {"ilike with *", [](HostedQuery& q) { q.ilike("title", "*sports*"); }, {"c2"}},
        {"ilike escaped wildcard", [](HostedQuery& q) { q.ilike("title", "100\\% pure\\_%"); }, {"c5"}},
        {"is null", [](HostedQuery& q) { q.is("title", QVariant()); }, {"c4"}},
        {"is false", [](HostedQuery& q) { q.is("is_active", false); }, {"c7"}},
        {"or group",
         [](HostedQuery& q) { q.orFilter("title.ilike.*alpha*,category.eq.Kids"); },
         {"c1", "c8"}},
        {"or with a nested and",
         [](HostedQuery& q) { q.orFilter("and(content_type.eq.vod,tmdb_rating.gte.8),channel_id.eq.c6"); },
         {"c5", "c6"}},
        {"not", [](HostedQuery& q) { q.notFilter("content_type", "in", "(live,vod)"); }, {"c6"}},
        {"two filters and-ed",
         [](HostedQuery& q) { q.eq("content_type", "vod").lt("tmdb_rating", 8); },
         {"c3", "c4"}},
    };
    for (const auto& c : cases) {
        HostedQuery query = playlists();
        c.apply(query);
        QStringList ids = column(await(query.execute()).rows, "channel_id");
        // No order was asked for, so the server may return the rows in any sequence; sorting makes
        // the comparison depend only on which rows matched.
        ids.sort();
        EXPECT_EQ(ids, c.expected) << c.name;
    }
}

TEST_F(HostedTablesTest, OrderingIsDescendingWithNullsLastAndKeysApplyInTurn)
{
    const auto titles = column(await(s_client->from("user_playlists")
                                         .select("title")
                                         .eq("user_id", s_userId)
                                         .eq("is_active", true)
                                         .order("title")
                                         .execute())
                                   .rows,
                               "title");
    // Hidden is missing because c7 is inactive. The empty title of c4 comes last even though the
    // order is descending, which in PostgreSQL puts nulls first unless told otherwise.
    EXPECT_EQ(titles, QStringList({"Zulu, The Movie", "Old Series Row", "Gamma Kids", "Beta Sports",
                                   "Alpha News", "100% Pure_Drama", "<null>"}));

    const auto twoKeys =
        column(await(playlists().eq("is_active", true).order("category").order("title").execute()).rows,
               "channel_id");
    // Categories run Sports, Shows, News, Movies, Kids, then the empty one of c5. Only Movies has
    // two active rows, so the second key decides there: c3 has a title and c4 has none, so c3
    // leads.
    EXPECT_EQ(twoKeys, QStringList({"c2", "c6", "c1", "c3", "c4", "c8", "c5"}));

    const auto ascending =
        column(await(playlists().in("channel_id", {"c1", "c2", "c3"}).order("title", true).execute()).rows,
               "channel_id");
    EXPECT_EQ(ascending, QStringList({"c1", "c2", "c3"}));
}

TEST_F(HostedTablesTest, RangeLimitAndExactCount)
{
    // Positions start at 0 and both ends count, so 2 to 4 are the third to fifth rows. The count
    // covers every row the filters match, not just the page, and includes the inactive c7.
    const HostedResult page = await(playlists().order("channel_id", true).range(2, 4).exactCount().execute());
    EXPECT_EQ(column(page.rows, "channel_id"), QStringList({"c3", "c4", "c5"}));
    EXPECT_EQ(page.count, 8);

    const HostedResult limited = await(playlists().order("channel_id", true).limit(2).execute());
    EXPECT_EQ(column(limited.rows, "channel_id"), QStringList({"c1", "c2"}));
    // The count is left unset, not zero, when exactCount was not called.
    EXPECT_FALSE(limited.count);

    // The limit trims the rows but not the count: c3, c4 and c5 are all vod.
    const HostedResult countOnly =
        await(playlists().eq("content_type", "vod").limit(1).exactCount().execute());
    EXPECT_EQ(countOnly.count, 3);

    // Beyond the end with a count: the server's 416.
    try {
        // Position 50 lies past the 8 matching rows. The call must throw; if it returns, FAIL ends
        // the test at once.
        await(playlists().range(50, 60).exactCount().execute());
        FAIL() << "expected a range error";
    } catch (const HostedError& error) {
        EXPECT_EQ(error.status(), 416);
        EXPECT_EQ(error.code(), "PGRST103");
    }
}

TEST_F(HostedTablesTest, SingleAndMaybeSingleReads)
{
    EXPECT_EQ(await(playlists().eq("channel_id", "c3").single()).value("channel_id").toString(), "c3");
    EXPECT_FALSE(await(playlists().eq("channel_id", "none").maybeSingle()));
    // Three reads that must be refused: single and maybeSingle each meet three vod rows, and
    // single meets none. An empty result is acceptable to maybeSingle alone. The std::function
    // wrappers give the lambdas one common type for the list.
    for (auto read :
         {std::function<void()>([&] { await(playlists().eq("content_type", "vod").single()); }),
          std::function<void()>([&] { await(playlists().eq("content_type", "vod").maybeSingle()); }),
          std::function<void()>([&] { await(playlists().eq("channel_id", "none").single()); })}) {
        try {
            read();
            // Unlike FAIL, this records the failure without leaving the test, so the remaining
            // reads still run.
            ADD_FAILURE() << "expected a single-row error";
        } catch (const HostedError& error) {
            EXPECT_EQ(error.status(), 406);
            EXPECT_EQ(error.code(), "PGRST116");
        }
    }
}

// The 1100 rows belong to a user created just for this test, so the counts that other tests expect
// for the shared user stay true.
TEST_F(HostedTablesTest, RepliesAreCappedAtOneThousandRows)
{
    MemorySecretStore store;
    auto client = makeClient(store);
    const QString user = createUser(*client, "cap").user.id;
    QJsonArray rows;
    for (int i = 0; i < 1100; ++i)
        rows.append(QJsonObject{{"user_id", user},
                                {"channel_id", QString::number(i)},
                                {"title", QString::number(i)},
                                {"content_type", "live"}});
    await(client->from("user_playlists").insert(rows).execute());
    const HostedResult all = await(client->from("user_playlists")
                                       .select("channel_id")
                                       .eq("user_id", user)
                                       .range(0, 99999)
                                       .exactCount()
                                       .execute());
    // The range asks for 100000 rows, yet only 1000 arrive and no error is raised. The exact count
    // of 1100 is what tells a caller that rows are still to be fetched.
    EXPECT_EQ(all.rows.size(), 1000);
    EXPECT_EQ(all.count, 1100);
    // The next page starts at position 1000 and holds the remaining 1100 - 1000 = 100 rows.
    // Neither page sets an order, so just the sizes are compared.
    const HostedResult rest = await(
        client->from("user_playlists").select("channel_id").eq("user_id", user).range(1000, 1999).execute());
    EXPECT_EQ(rest.rows.size(), 100);
}

TEST_F(HostedTablesTest, UpsertMergesOnTheConflictTargetAndKeepsTheKey)
{
    // Both calls send the same user_id and series_key, the pair named as conflict target, so the
    // second one meets the row of the first. The select makes the write return its row, which
    // single then unwraps.
    const auto upsert = [](const QString& title) {
        return await(s_client->from("series_metadata")
                         .upsert(QJsonObject{{"user_id", s_userId},
                                             {"title", title},
                                             {"series_key", "the_show"},
                                             {"is_active", true}},
                                 "user_id,series_key")
                         .select("series_id, title")
                         .single());
    };
    const QJsonObject first = upsert("The Show");
    const QJsonObject second = upsert("The Show (Remastered)");
    EXPECT_FALSE(first.value("series_id").toString().isEmpty());
    // An unchanged series_id shows that the row was updated in place and not replaced; rows that
    // refer to it by that key would otherwise lose their parent.
    EXPECT_EQ(second.value("series_id"), first.value("series_id"));
    EXPECT_EQ(second.value("title").toString(), "The Show (Remastered)");
    EXPECT_EQ(await(s_client->from("series_metadata")
                        .select("series_id")
                        .eq("user_id", s_userId)
                        .eq("series_key", "the_show")
                        .exactCount()
                        .execute())
                  .count,
              1);

    // Update and delete through filters, returning what they touched.
    const HostedResult updated = await(s_client->from("series_metadata")
                                           .update(QJsonObject{{"is_favorite", true}})
                                           .eq("series_id", first.value("series_id").toString())
                                           .select("is_favorite")
                                           .execute());
    // An ASSERT, because the next line takes the first row and an empty array has none.
    ASSERT_EQ(updated.rows.size(), 1);
    EXPECT_TRUE(updated.rows.first().toObject().value("is_favorite").toBool());
    // Besides testing the delete, this keeps the shared user free of series: the procedure test
    // below expects its own series to be the only one in the hierarchy.
    await(s_client->from("series_metadata")
              .remove()
              .eq("series_id", first.value("series_id").toString())
              .execute());
    EXPECT_FALSE(await(
        s_client->from("series_metadata").select("series_id").eq("series_key", "the_show").maybeSingle()));
}

TEST_F(HostedTablesTest, ProceduresAnswerTheirShapes)
{
    // A series with seasons written out of order: 2 then 1, episodes 3, 1, 2.
    const QString seriesId = await(s_client->from("series_metadata")
                                       .upsert(QJsonObject{{"user_id", s_userId},
                                                           {"title", "Zeta Saga"},
                                                           {"series_key", "zeta_saga"},
                                                           {"tmdb_poster_path", "/zeta.jpg"},
                                                           {"is_active", true}},
                                               "user_id,series_key")
                                       .select("series_id")
                                       .single())
                                 .value("series_id")
                                 .toString();
    const HostedResult seasons =
        await(s_client->from("series_seasons")
                  .upsert(QJsonArray{QJsonObject{{"series_id", seriesId}, {"season_number", 2}},
                                     QJsonObject{{"series_id", seriesId}, {"season_number", 1}}},
                          "series_id,season_number")
                  .select("season_id, season_number")
                  .execute());
    ASSERT_EQ(seasons.rows.size(), 2);
    // Season ids are looked up by number rather than by position, so the order in which the upsert
    // returns its rows does not matter.
    QHash<int, QString> seasonIds;
    for (const auto& row : seasons.rows)
        seasonIds.insert(row.toObject().value("season_number").toInt(),
                         row.toObject().value("season_id").toString());
    QJsonArray episodes;
    // Each pair is season, then episode. Season 2 gets episodes 3 and 1 with no episode 2, and
    // titles follow the pattern S2E3, so the later checks can read the order from the titles.
    for (const auto& [season, episode] : QList<QPair<int, int>>{{2, 3}, {2, 1}, {1, 2}, {1, 1}})
        episodes.append(QJsonObject{
            {"season_id", seasonIds.value(season)},
            {"episode_number", episode},
            {"title", QStringLiteral("S%1E%2").arg(season).arg(episode)},
            {"stream_url", QStringLiteral("http://streams.local/%1/%2").arg(season).arg(episode)}});
    await(s_client->from("series_episodes").insert(episodes).execute());

    // A reply that is not an array turns into an empty one here, and the size check below then
    // fails.
    const QJsonArray hierarchy =
        await(s_client->rpc("get_user_series_hierarchy", QJsonObject{{"p_user_id", s_userId}})).toArray();
    ASSERT_EQ(hierarchy.size(), 1);
    const QJsonObject series = hierarchy.first().toObject();
    // This checks that the keys are present, not that they have values: fields never set above,
    // such as the backdrop path, must still be there, if only as null.
    for (const char* key :
         {"series_id", "id", "title", "poster_url", "backdrop_url", "tmdb_poster_path", "tmdb_backdrop_path",
          "tmdb_overview", "tmdb_rating", "release_year", "genres_json", "cast_json", "seasons"})
        EXPECT_TRUE(series.contains(key)) << key;
    EXPECT_EQ(series.value("id"), series.value("series_id"));
    const QJsonArray seasonList = series.value("seasons").toArray();
    ASSERT_EQ(seasonList.size(), 2);
    EXPECT_EQ(seasonList[0].toObject().value("season_number").toInt(),
              1);  // ascending: the next episode follows
    // Index 1 is season 2, since seasons come in ascending order. Its episodes were written as 3,
    // 1 and must come back as 1, 3.
    const QJsonArray secondSeason = seasonList[1].toObject().value("episodes").toArray();
    ASSERT_EQ(secondSeason.size(), 2);
    EXPECT_EQ(secondSeason[0].toObject().value("episode_number").toInt(), 1);
    EXPECT_EQ(secondSeason[1].toObject().value("episode_number").toInt(), 3);
    for (const char* key : {"episode_id", "episode_number", "season_number", "title", "stream_url",
                            "thumbnail", "description", "duration", "release_date"})
        EXPECT_TRUE(secondSeason[0].toObject().contains(key)) << key;
    EXPECT_EQ(secondSeason[0].toObject().value("season_number").toInt(), 2);

    // Episodes with their season embedded, filtered and ordered by the season.
    const HostedResult joined = await(s_client->from("series_episodes")
                                          .select("*, series_seasons!inner(series_id, season_number)")
                                          .eq("series_seasons.series_id", seriesId)
                                          .order("series_seasons(season_number)", true)
                                          .order("episode_number", true)
                                          .execute());
    // The season decides first and the episode number second. Ordering by episode number alone
    // would mix the two seasons.
    EXPECT_EQ(column(joined.rows, "title"), QStringList({"S1E1", "S1E2", "S2E1", "S2E3"}));
    // The embedded season is a single object and not an array, because an episode belongs to one
    // season.
    EXPECT_EQ(joined.rows.first().toObject().value("series_seasons").toObject().value("series_id").toString(),
              seriesId);
    // The episode rows know their series and season, so reads by series need no join.
    EXPECT_EQ(await(s_client->from("series_episodes")
                        .select("episode_id")
                        .eq("series_id", seriesId)
                        .eq("season_number", 2)
                        .execute())
                  .rows.size(),
              2);

    // A lower-case query finds "Zulu, The Movie", so case is ignored, and the null content type
    // does not keep this vod row out.
    const QJsonArray found =
        await(s_client->rpc("search_user_content", QJsonObject{{"p_user_id", s_userId},
                                                               {"p_search_query", "zulu"},
                                                               {"p_content_type", QJsonValue::Null},
                                                               {"p_limit", 200},
                                                               {"p_offset", 0}}))
            .toArray();
    ASSERT_EQ(found.size(), 1);
    for (const char* key :
         {"id", "channel_id", "title", "stream_url", "logo_url", "category", "tvg_id", "content_type",
          "description", "release_year", "rating", "duration", "cast", "director", "tmdb_id",
          "tmdb_poster_path", "tmdb_backdrop_path", "tmdb_rating", "tmdb_overview"})
        EXPECT_TRUE(found.first().toObject().contains(key)) << key;
    // The limit and offset are left out here, so the procedure has to supply its own defaults. The
    // hit comes from the series table, yet it carries a content_type like the channel rows do.
    const QJsonArray seriesHits =
        await(s_client->rpc("search_user_content", QJsonObject{{"p_user_id", s_userId},
                                                               {"p_search_query", "ZETA"},
                                                               {"p_content_type", "series"}}))
            .toArray();
    ASSERT_EQ(seriesHits.size(), 1);
    EXPECT_EQ(seriesHits.first().toObject().value("content_type").toString(), "series");
    // Wildcards in a query are matched literally.
    EXPECT_EQ(await(s_client->rpc("search_user_content",
                                  QJsonObject{{"p_user_id", s_userId}, {"p_search_query", "%"}}))
                  .toArray()
                  .size(),
              1);

    // Suggestions are plain strings drawn from both the series and the playlist titles. The
    // comparison also pins their order, with Zeta before Zulu.
    const QJsonArray suggestions =
        await(s_client->rpc("get_search_suggestions",
                            QJsonObject{{"p_user_id", s_userId}, {"p_query", "z"}, {"p_limit", 10}}))
            .toArray();
    QStringList texts;
    for (const auto& s : suggestions)
        texts << s.toString();
    EXPECT_EQ(texts, QStringList({"Zeta Saga", "Zulu, The Movie"}));

    // An unknown name must surface as a HostedError with the server's own status and code, not as
    // an empty result.
    try {
        await(s_client->rpc("no_such_procedure"));
        FAIL() << "expected an unknown procedure";
    } catch (const HostedError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(error.code(), "PGRST202");
    }
}

}  // namespace
