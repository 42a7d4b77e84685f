// Search in the hosted catalogue against the development stack: the procedures and the table
// fallback find items by name and suggest titles, hostile and non-Latin queries are sent as data
// (they neither fail nor widen the search), and a found series reads back with its seasons.
#include "devstack_support.h"

#include "data/services/search/optimized_search_service.h"
#include "platform/storage/secret_store.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;

namespace {

// Punctuation with a meaning in filter or pattern syntax, and not one letter or digit. It is also
// part of a stored title, so a search for it has a true match to find.
const QString kHostile = QStringLiteral(", ) ' * ;");

// The id also ends the stream address, which keeps the addresses distinct. Any type but "live"
// gets the film category.
QJsonObject row(const QString& id, const QString& title, const QString& type, const QString& userId)
{
    return {{"user_id", userId},    {"channel_id", id},
            {"title", title},       {"stream_url", "http://s.local/" + id},
            {"content_type", type}, {"category", type == "live" ? "UK | News" : "Movies"}};
}

// Sorted, so that a comparison checks which items were found and not the order the search returned
// them in.
QStringList namesOf(const QList<Channel>& items)
{
    QStringList names;
    for (const Channel& item : items)
        names << item.name();
    names.sort();
    return names;
}

// One user with a small catalogue, shared by the tests of this file.
class SearchTest : public ::testing::Test {
protected:
    // Runs once for the suite, and the order matters: the client needs the store, the rows need
    // the new user's id. The tests only read this catalogue, so they can run in any order.
    static void SetUpTestSuite()
    {
        s_store = new MemorySecretStore;
        s_client = makeClient(*s_store).release();
        s_userId = createUser(*s_client, "search").user.id;
        // The titles are chosen as near misses. Underxscore differs from Under_Score just where a
        // pattern would let the underscore stand for any character, and Bad Live Feed shares a
        // word with Breaking Bad but not its type.
        QJsonArray rows{
            row("c1", "Breaking Bad (Remastered)", "vod", s_userId),
            row("c2", "Новости 24", "live", s_userId),
            row("c3", "Odd " + kHostile + " Title", "live", s_userId),
            row("c4", "Under_Score", "vod", s_userId),
            row("c5", "Underxscore", "vod", s_userId),
            row("c6", "Bad Live Feed", "live", s_userId),
        };
        // Has "Bad" in the cast and not in the title, so a match on it proves that the cast is
        // searched.
        QJsonObject cast = row("c7", "Quiet Film", "vod", s_userId);
        cast.insert("cast", "Meg Bad Actor");
        rows.append(cast);
        // 230 is more than one page of 200, which leaves a second page of 30.
        for (int i = 0; i < 230; ++i)
            rows.append(
                row(QStringLiteral("m%1").arg(i), QStringLiteral("Match %1").arg(i), "vod", s_userId));
        await(s_client->from("user_playlists").insert(rows).execute());

        // A series whose episode rows come back in no useful order.
        const QJsonObject series = await(s_client->from("series_metadata")
                                             .insert(QJsonObject{{"user_id", s_userId},
                                                                 {"title", "Harbor Bad Lights"},
                                                                 {"series_key", "harbor_bad_lights"},
                                                                 {"tmdb_overview", "Boats"}})
                                             .select("series_id")
                                             .single());
        // Read back from the insert, because the season rows below must refer to it.
        s_seriesId = series.value("series_id").toString();
        // Season 2 goes in before season 1 and the higher episode first: S2E3, S2E1, S1E2, S1E1.
        // That is the exact reverse of the order the read must give.
        for (int season : {2, 1}) {
            const QJsonObject inserted =
                await(s_client->from("series_seasons")
                          .insert(QJsonObject{{"series_id", s_seriesId}, {"season_number", season}})
                          .select("season_id")
                          .single());
            const QString seasonId = inserted.value("season_id").toString();
            QJsonArray episodes;
            for (int episode : season == 2 ? QList<int>{3, 1} : QList<int>{2, 1}) {
                episodes.append(QJsonObject{{"season_id", seasonId},
                                            {"episode_number", episode},
                                            {"title", QStringLiteral("S%1E%2").arg(season).arg(episode)},
                                            {"stream_url", "http://s.local/e"}});
            }
            await(s_client->from("series_episodes").insert(episodes).execute());
        }
        // Two series of one title: a read by that title cannot choose.
        for (const char* key : {"twin_a", "twin_b"})
            await(s_client->from("series_metadata")
                      .insert(QJsonObject{{"user_id", s_userId}, {"title", "Twin"}, {"series_key", key}})
                      .execute());
    }
    static void TearDownTestSuite()
    {
        // The client goes before the store it was made with, the reverse of their creation.
        delete s_client;
        delete s_store;
    }

    static void failNextCall(const QString& procedure)
    {
        // The 0 lets no matching request through first, so the very next call of the procedure
        // fails. The user id ties the fault to this suite's user.
        injectRestFault("rpc/" + procedure, "POST", 0, s_userId);
    }

    static inline MemorySecretStore* s_store = nullptr;
    static inline HostedBackendClient* s_client = nullptr;
    static inline QString s_userId;
    static inline QString s_seriesId;
};

TEST_F(SearchTest, TheProcedureFindsByNameAndPagesThroughEveryMatch)
{
    OptimizedSearchService search(*s_client);
    // Spaces around the query and the case of its letters make no difference.
    EXPECT_EQ(namesOf(await(search.searchAllContent("  BREAKING bad ", s_userId))),
              QStringList{"Breaking Bad (Remastered)"});
    EXPECT_EQ(namesOf(await(search.searchAllContent("новости", s_userId))), QStringList{"Новости 24"});
    EXPECT_EQ(namesOf(await(search.searchAllContent(kHostile, s_userId))),
              QStringList{"Odd " + kHostile + " Title"});
    // Breaking Bad matches the word too but is a film, so the type filter has to remove it.
    EXPECT_EQ(namesOf(await(search.searchAllContent("bad", s_userId, ContentType::live))),
              QStringList{"Bad Live Feed"});
    EXPECT_TRUE(await(search.searchAllContent("   ", s_userId)).isEmpty());

    // Collecting ids in a set shows up both faults of paging: a row repeated on the second page in
    // place of another would leave 229 instead of 230.
    QSet<QString> matches;
    for (int offset : {0, 200}) {
        for (const Channel& item :
             await(search.searchAllContent("match", s_userId, ContentType::vod, offset)))
            matches.insert(item.id());
    }
    EXPECT_EQ(matches.size(), 230);
}

TEST_F(SearchTest, TheTableFallbackFindsWhatTheProcedureWould)
{
    OptimizedSearchService search(*s_client);
    // A fault serves one request, so it is set again before every search; otherwise the second
    // query would be answered by the procedure and the fallback would go untested.
    const auto fallback = [&](const QString& query, std::optional<ContentType> type = std::nullopt,
                              int offset = 0) {
        failNextCall("search_user_content");
        return namesOf(await(search.searchAllContent(query, s_userId, type, offset)));
    };
    // Words joined by a wildcard; cast and the series' title match too.
    EXPECT_EQ(fallback("Breaking Bad!"), QStringList{"Breaking Bad (Remastered)"});
    // Two of these match by title, Quiet Film by its cast, and Harbor Bad Lights comes from the
    // series table.
    EXPECT_EQ(fallback("bad"),
              (QStringList{"Bad Live Feed", "Breaking Bad (Remastered)", "Harbor Bad Lights", "Quiet Film"}));
    EXPECT_EQ(fallback("bad", ContentType::live), QStringList{"Bad Live Feed"});
    EXPECT_EQ(fallback("bad", ContentType::series), QStringList{"Harbor Bad Lights"});
    // An underscore is itself, not any character.
    EXPECT_EQ(fallback("under_score"), QStringList{"Under_Score"});
    // Nothing searchable is left of these: no results rather than every row.
    EXPECT_TRUE(fallback(kHostile).isEmpty());
    // The procedure does find this title, so the empty result here belongs to the fallback alone.
    EXPECT_TRUE(fallback("новости").isEmpty());
    // Pages of 200 from the offset.
    EXPECT_EQ(fallback("match", ContentType::vod).size(), 200);
    // Starting at 200, only 30 of the 230 matches remain.
    EXPECT_EQ(fallback("match", ContentType::vod, 200).size(), 30);
    // Syntax characters around a word stay data.
    EXPECT_EQ(fallback("odd" + kHostile), QStringList{"Odd " + kHostile + " Title"});
}

TEST_F(SearchTest, SuggestionsComeFromTheProcedureOrFromTitles)
{
    OptimizedSearchService search(*s_client);
    EXPECT_EQ(await(search.getSearchSuggestions("brea", s_userId)), QStringList{"Breaking Bad (Remastered)"});
    EXPECT_EQ(await(search.getSearchSuggestions("нов", s_userId)), QStringList{"Новости 24"});
    EXPECT_EQ(await(search.getSearchSuggestions("odd " + kHostile, s_userId)),
              QStringList{"Odd " + kHostile + " Title"});
    // One letter between spaces suggests nothing, although Breaking Bad begins with it.
    EXPECT_TRUE(await(search.getSearchSuggestions(" b ", s_userId)).isEmpty());

    // Set again before each of the calls below, since each call uses one fault up.
    failNextCall("get_search_suggestions");
    EXPECT_EQ(await(search.getSearchSuggestions("odd " + kHostile, s_userId)),
              QStringList{"Odd " + kHostile + " Title"});
    failNextCall("get_search_suggestions");
    // Read as a pattern, the underscore would bring in Underxscore as well.
    EXPECT_EQ(await(search.getSearchSuggestions("under_", s_userId)), QStringList{"Under_Score"});
    failNextCall("get_search_suggestions");
    // Wildcards alone must not turn into a request for every title.
    EXPECT_TRUE(await(search.getSearchSuggestions("**", s_userId)).isEmpty());
}

TEST_F(SearchTest, AFoundSeriesReadsBackWithItsSeasonsInOrder)
{
    OptimizedSearchService search(*s_client);
    // Flattens a series into one list of titles, so a single comparison checks the order of the
    // seasons and of the episodes within them.
    const auto episodes = [](const Series& series) {
        QStringList titles;
        for (const Season& season : series.seasons())
            for (const Episode& episode : season.episodes())
                titles << episode.title();
        return titles;
    };
    const std::optional<Series> byId = await(search.fetchSeriesById(s_seriesId, s_userId));
    // The optional must hold a series before the lines below dereference it.
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->id(), s_seriesId);
    EXPECT_EQ(byId->title(), "Harbor Bad Lights");
    // Sorted by season and then by episode, whatever order the rows were inserted in. Season 2 has
    // no episode 2, and the gap is kept rather than renumbered.
    EXPECT_EQ(episodes(*byId), (QStringList{"S1E1", "S1E2", "S2E1", "S2E3"}));

    const std::optional<Series> byTitle = await(search.fetchSeriesByTitle("Harbor Bad Lights", s_userId));
    ASSERT_TRUE(byTitle);
    EXPECT_EQ(episodes(*byTitle), episodes(*byId));

    // A series that cannot be found, or not singled out by its title, comes back as an empty
    // optional and not as an error.
    EXPECT_FALSE(await(search.fetchSeriesById("no-such-series", s_userId)));
    EXPECT_FALSE(await(search.fetchSeriesByTitle("Twin", s_userId)));
    EXPECT_FALSE(await(search.fetchSeriesByTitle("Nothing", s_userId)));
}

}  // namespace
