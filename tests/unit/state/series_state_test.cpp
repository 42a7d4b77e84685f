// Series state: the series of the entries with their cached counts, one series' seasons and
// episodes from the hosted series cache or a panel reply, and what the cache is given.
#include "state_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

namespace state_test {
namespace {

// Checks how series entries become series with counts, seasons and episodes, at two levels. The
// plain tests call CatalogueLoader directly for parsing a panel reply, matching ids and building a
// cache row. The SeriesStateTest cases go through the provider: they show entries, usually call
// loadSeriesForUser to turn them into series, then fetch or import and compare the model with what
// the fake cache recorded. The entry built here carries no counts, so those seen later come from
// the cache, and its id is the panel's id behind a prefix that the cache rows leave out.
Channel seriesEntry(const QString& xtreamId, const QString& name, std::optional<QString> description,
                    std::optional<QString> overview)
{
    ChannelFields fields;
    fields.id = QStringLiteral("xtream_series_") + xtreamId;
    fields.name = name;
    fields.url = QStringLiteral("http://panel.test/series/") + xtreamId;
    fields.contentType = ContentType::series;
    fields.description = std::move(description);
    fields.tmdbOverview = std::move(overview);
    fields.releaseYear = QStringLiteral("2001");
    return Channel(fields);
}

class SeriesStateTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        accounts->userId = QStringLiteral("u1");
        // An account without a playlist address gives no Xtream credentials, so a series missing
        // from the cache cannot be asked of a panel.
        accounts->account = accountWith(QStringLiteral("u1"), std::nullopt);
        ChannelProviderServices s = services();
        s.hostedSeries = cache;
        provider = std::make_unique<ChannelProvider>(*storage, s);
    }

    // Shared with the provider through its services, so a test can fill it after the provider is
    // built and read back what was asked and saved.
    std::shared_ptr<FakeSeriesCache> cache = std::make_shared<FakeSeriesCache>();
};

// One episode of a panel reply. Its stream id is "9" followed by the number as text, so 2 and "3"
// give 92 and 93, and the id in an expected address tells which episode it came from.
QJsonObject replyEpisode(QJsonValue number, std::optional<QString> title = std::nullopt,
                         std::optional<QString> extension = std::nullopt)
{
    QJsonObject episode{{"id", "9" + number.toVariant().toString()}, {"episode_num", number}};
    // An Undefined number stands for a reply without the key; its text is empty, so the stream id
    // is just "9".
    if (number.isUndefined())
        episode.remove("episode_num");
    if (title)
        episode.insert("title", *title);
    if (extension)
        episode.insert("container_extension", *extension);
    return episode;
}

}  // namespace

TEST(SeriesFromXtreamInfo, SeasonsAndEpisodesOfAReply)
{
    const XtreamCodes codes(QStringLiteral("http://panel.test"), QStringLiteral("u"), QStringLiteral("p"));
    const Series known(Series::Fields{.id = QStringLiteral("xtream_series_7"),
                                      .title = QStringLiteral("Known"),
                                      .description = QStringLiteral("kept"),
                                      .releaseYear = QStringLiteral("1999")});
    // QJsonObject orders its keys as text, which puts "10" before "2", so the seasons come out in
    // number order only if they are sorted as numbers. Season 2 holds episode 3 twice, first as
    // text without a title and then as a number titled "Dup", and ends with an element that is not
    // an object.
    const QJsonObject reply{
        {"info", QJsonObject{{"name", "From reply"}, {"cover", "http://img/c.jpg"}, {"releaseDate", "19"}}},
        {"episodes",
         QJsonObject{
             {"10", QJsonArray{replyEpisode(1, "Ten")}},
             {"2", QJsonArray{replyEpisode(QJsonValue(QStringLiteral("3"))), replyEpisode(3, "Dup"),
                              replyEpisode(2, "Two", "mkv"), QJsonValue(QStringLiteral("junk"))}},
             {"1", QJsonArray{replyEpisode(QJsonValue(QJsonValue::Undefined), "Only")}},
             {"S1", QJsonArray{replyEpisode(5, "Bad season")}},
         }},
    };
    // The wanted id has no prefix and still has to find the known "xtream_series_7".
    const std::optional<Series> series =
        CatalogueLoader::seriesFromXtreamInfo(reply, codes, QStringLiteral("7"), {known});
    ASSERT_TRUE(series);
    // The known series is the base: its id, title and description stay; a two-character date
    // gives no year, so the base's stays.
    EXPECT_EQ(series->id(), "xtream_series_7");
    EXPECT_EQ(series->title(), "Known");
    EXPECT_EQ(series->description(), "kept");
    EXPECT_EQ(series->releaseYear(), "1999");
    EXPECT_EQ(series->posterUrl(), "http://img/c.jpg");

    // Flattened in model order, so the comparison covers the order of seasons and episodes as well
    // as their content. Episode ids are built from season and episode number, while the address
    // uses the panel's own stream id: season 2, episode 2 is ep_2_2 but plays 92.mkv.
    QStringList seen;
    for (const Season& season : series->seasons())
        for (const Episode& e : season.episodes())
            seen << QStringLiteral("%1|%2|%3|%4").arg(season.seasonNumber()).arg(e.id(), e.title(), e.url());
    // Seasons by number (the "S1" key skipped alone); an episode number sent as text is read
    // as its number (the first of a number stays); an absent one is 1; a missing extension is
    // mp4 and a missing title "Episode N".
    EXPECT_EQ(seen, QStringList({
                        "1|ep_1_1|Only|http://panel.test/series/u/p/9.mp4",
                        "2|ep_2_2|Two|http://panel.test/series/u/p/92.mkv",
                        "2|ep_2_3|Episode 3|http://panel.test/series/u/p/93.mp4",
                        "10|ep_10_1|Ten|http://panel.test/series/u/p/91.mp4",
                    }));

    // Without a known series: the reply's name; without episodes: none.
    const auto unknown = CatalogueLoader::seriesFromXtreamInfo(reply, codes, QStringLiteral("8"), {known});
    ASSERT_TRUE(unknown);
    // No known series matches 8, so the id stays as it was asked for, without the prefix.
    EXPECT_EQ(unknown->id(), "8");
    EXPECT_EQ(unknown->title(), "From reply");
    EXPECT_FALSE(CatalogueLoader::seriesFromXtreamInfo(QJsonObject{{"episodes", QJsonObject()}}, codes,
                                                       QStringLiteral("7"), {known}));
}

TEST(SeriesIds, MatchExactlyWithOrWithoutThePrefix)
{
    struct Case {
        const char* id;
        const char* wanted;
        bool matches;
    };
    // The pairs with 10 and 101 would pass a prefix or substring comparison, and the episodes of
    // one series would then land in another.
    for (const Case& c :
         {Case{"xtream_series_1", "1", true}, Case{"1", "1", true}, Case{"xtream_series_10", "1", false},
          Case{"xtream_series_1", "xtream_series_1", true}, Case{"101", "1", false}})
        EXPECT_EQ(CatalogueLoader::seriesIdMatches(c.id, c.wanted), c.matches) << c.id << " / " << c.wanted;
    EXPECT_EQ(CatalogueLoader::extractYearFromDate(QStringLiteral("2019-04-01")), "2019");
    EXPECT_FALSE(CatalogueLoader::extractYearFromDate(QStringLiteral("19")));
}

TEST(SeriesCacheRow, ARatingThatIsNotANumberIsStoredEmpty)
{
    // QJsonValue() is null, which differs from the Undefined that value() returns for an absent
    // key, so a rating that cannot be read must still leave its key in the row.
    for (const auto& [rating, stored] :
         {std::pair{"7.5", QJsonValue(7.5)}, std::pair{"good", QJsonValue()}}) {
        const Series series(Series::Fields{.id = QStringLiteral("xtream_series_4"),
                                           .title = QStringLiteral("The Show: Part 2"),
                                           .rating = QString::fromLatin1(rating)});
        const QJsonObject row = CatalogueLoader::seriesCacheRow(series.id(), series);
        EXPECT_EQ(row.value("tmdb_rating"), stored) << rating;
        EXPECT_EQ(row.value("xtream_series_id"), "4");
        // Lower case, with the colon and the space after it folded into a single underscore.
        EXPECT_EQ(row.value("series_key"), "the_show_part_2");
    }
}

TEST_F(SeriesStateTest, EntriesBecomeSeriesWithTheirCachedCounts)
{
    // Ids 1 and 10 share their first digit, and only 10 has cached counts, so a loose id match
    // would show up as counts on series 1.
    show({seriesEntry("1", "One", std::nullopt, QStringLiteral("overview")),
          seriesEntry("10", "Ten", QStringLiteral("own"), QStringLiteral("overview"))});
    cache->counts =
        QJsonArray{QJsonObject{{"xtream_series_id", "10"}, {"season_count", 2}, {"episode_count", 9}}};
    // Records the state at each notification, since the checking state has passed by the time the
    // load returns.
    QStringList states;
    QObject::connect(provider.get(), &ChannelProvider::changed,
                     [&] { states << provider->seriesImportStateText(); });

    ASSERT_TRUE(outcomeOf(provider->loadSeriesForUser()).ok());
    EXPECT_EQ(states.first(), "SeriesImportState.checking");
    EXPECT_EQ(provider->seriesImportState(), SeriesImportState::complete);
    const QList<Series>& series = provider->hierarchicalSeries();
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[0].description(), "overview");  // no description of its own
    EXPECT_FALSE(series[0].xtreamEpisodeCount());    // "1" is not series 10
    EXPECT_EQ(series[1].description(), "own");
    EXPECT_EQ(series[1].xtreamEpisodeCount(), 9);
    EXPECT_EQ(series[1].xtreamSeasonCount(), 2);

    // Series already there: checking, then complete, and nothing read.
    const int reads = cache->reads;
    states.clear();
    ASSERT_TRUE(outcomeOf(provider->loadSeriesForUser()).ok());
    EXPECT_EQ(states, QStringList({"SeriesImportState.checking", "SeriesImportState.complete"}));
    EXPECT_EQ(cache->reads, reads);
}

TEST_F(SeriesStateTest, NoSeriesEntriesLeaveTheStateIdle)
{
    show(items(3, ContentType::live, QStringLiteral("l")));
    ASSERT_TRUE(outcomeOf(provider->loadSeriesForUser()).ok());
    EXPECT_EQ(provider->seriesImportState(), SeriesImportState::idle);
    EXPECT_EQ(provider->seriesCount(), 0);
}

TEST_F(SeriesStateTest, ACachedSeriesReplacesTheShownOneAndCountsItsEntry)
{
    show({seriesEntry("5", "Five", QStringLiteral("mine"), std::nullopt)});
    // Puts the series into the model first, so that the fetch has a shown one to replace.
    ASSERT_TRUE(outcomeOf(provider->loadSeriesForUser()).ok());
    const QJsonArray episodes{
        QJsonObject{
            {"episode_id", "e1"}, {"episode_number", 1}, {"title", "A"}, {"stream_url", "http://s/1"}},
        QJsonObject{
            {"episode_id", "e2"}, {"episode_number", 2}, {"title", "B"}, {"stream_url", "http://s/2"}}};
    // No overview in the row: the shown description stays.
    cache->cached.insert(
        "5", QJsonObject{{"series_id", "uuid-5"},
                         {"title", "Five"},
                         {"release_year", "2004"},
                         {"seasons", QJsonArray{QJsonObject{{"season_number", 3}, {"episodes", episodes}}}}});

    // The row carries its own id, "uuid-5", and a release year, but the result has to keep the id
    // of the shown series, or later lookups by entry id would miss it.
    const auto fetched = outcomeOf(provider->fetchSeriesEpisodes(QStringLiteral("5")));
    ASSERT_TRUE(fetched.ok() && *fetched.value);
    const Series& series = **fetched.value;
    EXPECT_EQ(series.id(), "xtream_series_5");
    EXPECT_EQ(series.description(), "mine");
    EXPECT_EQ(series.releaseYear(), "2004");
    ASSERT_EQ(series.totalEpisodes(), 2);
    // Built from season 3 and episode 2; the row's own "e2" is not used.
    EXPECT_EQ(series.seasons()[0].episodes()[1].id(), "ep_3_2");
    EXPECT_EQ(provider->hierarchicalSeries()[0].totalEpisodes(), 2);
    // The catalogue entry gets the counts too: two episodes in one season.
    EXPECT_EQ(provider->channels()[0].episodeCount(), 2);
    EXPECT_EQ(provider->channels()[0].seasonCount(), 1);
    // A series served from the cache is not written back to it.
    EXPECT_TRUE(cache->saved.isEmpty());

    // A miss without Xtream credentials: none, nothing changed.
    const auto missed = outcomeOf(provider->fetchSeriesEpisodes(QStringLiteral("6")));
    ASSERT_TRUE(missed.ok());
    EXPECT_FALSE(*missed.value);
    // The cache was asked on the hit and on the miss, each time by the id without the prefix.
    EXPECT_EQ(cache->asked, QStringList({"5", "6"}));
}

TEST_F(SeriesStateTest, APlaylistImportReadsTheSeriesBackEveryFiftyAndAtTheEnd)
{
    ChannelProviderServices s = services();
    s.hostedSeries = cache;
    // The parsed item takes the address as its id, so the check on the imported item also proves
    // which address reached the parser.
    s.parsePlaylist = [](QString url) -> QCoro::Task<QList<Channel>> {
        co_return QList<Channel>{channel({url, ContentType::series})};
    };
    // The services are handed over at construction, so the provider from SetUp is replaced to get
    // the parser.
    provider = std::make_unique<ChannelProvider>(*storage, s);
    cache->progress = {{50, 120}, {60, 120}, {100, 120}, {120, 120}};
    ASSERT_TRUE(outcomeOf(provider->importSeriesFromM3U("u1", "http://list.test/a.m3u")).ok());
    ASSERT_EQ(cache->imported.size(), 1);
    EXPECT_EQ(cache->imported[0].id(), "http://list.test/a.m3u");
    // Of the four reports, 50 and 100 are multiples of fifty and 120 is the end, which makes three
    // reads.
    EXPECT_EQ(cache->hierarchyReads, 3);  // 60 of 120 reads nothing

    // A failure reaches the caller.
    cache->failImport = true;
    cache->progress.clear();
    EXPECT_FALSE(outcomeOf(provider->importSeriesFromM3U("u1", "http://list.test/a.m3u")).ok());
}

}  // namespace state_test
