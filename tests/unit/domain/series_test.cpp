/*
 * Exercises a series as a tree of seasons and episodes: its counts, the steps from one episode to
 * the next, its cast and genre lists, and its two JSON readers. Builder functions make the tree
 * from the bottom up, with ids that name season and episode, so an expected neighbour can be read
 * from its id. Series::fromJson reads the camelCase form that toJson writes and is strict about
 * it. SeriesModel::fromJson reads snake_case rows and fills many gaps with defaults, but still
 * throws JsonReadError for keys it cannot do without.
 */
#include "core/config/build_settings.h"
#include "core/error/exceptions.h"
#include "data/models/series_model.h"
#include "domain/entities/series.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// Malformed text gives an empty object, not an error. The strict reader rejects that, while the
// row reader accepts it as a series with defaults.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Title and address are derived from the id. The episode number defaults to 1, so the episodes
// passed to the navigation tests often carry a number that does not fit their id.
Episode episode(const QString& id, int season, int number = 1)
{
    return Episode(Episode::Fields{
        .id = id, .title = id, .url = "http://h/" + id, .episodeNumber = number, .seasonNumber = season});
}

// A season numbered `number` holding `count` episodes with ids "<number>x<i>".
Season season(int number, int count)
{
    QList<Episode> episodes;
    for (int i = 1; i <= count; ++i)
        episodes.append(episode(QStringLiteral("%1x%2").arg(number).arg(i), number, i));
    return Season(number, episodes);
}

// The two optional counts are those reported by the server; nullopt means that it reported none.
Series series(QList<Season> seasons, std::optional<int> episodes = std::nullopt,
              std::optional<int> seasonCount = std::nullopt)
{
    return Series(Series::Fields{.id = QStringLiteral("s"),
                                 .title = QStringLiteral("Show"),
                                 .seasons = std::move(seasons),
                                 .xtreamEpisodeCount = episodes,
                                 .xtreamSeasonCount = seasonCount});
}

TEST(SeriesCounts, EpisodesAndSeasonsWithServerCounts)
{
    // Loaded episodes win over the server's count: 10 + 12 = 22, not 30. The server's count is
    // used when there are no episodes, or when the one loaded episode is a placeholder. Without a
    // server count the placeholder is counted as 1.
    EXPECT_EQ(series({}, 24).totalEpisodes(), 24);
    EXPECT_EQ(series({season(1, 10), season(2, 12)}, 30).totalEpisodes(), 22);
    EXPECT_EQ(series({Season(1, {episode("placeholder_1", 1)})}, 30).totalEpisodes(), 30);
    EXPECT_EQ(series({Season(1, {episode("placeholder_1", 1)})}).totalEpisodes(), 1);
    EXPECT_EQ(series({season(1, 0), season(2, 0)}).totalEpisodes(), 0);
    EXPECT_EQ(series({season(1, 0)}, 7).totalEpisodes(), 7);
    EXPECT_EQ(series({}).totalEpisodes(), 0);

    // Seasons have no placeholder rule: one loaded season gives 1 even though the server says 5,
    // and the server's count is used only for an empty list.
    EXPECT_EQ(series({Season(1, {episode("placeholder_1", 1)})}, 30, 5).totalSeasons(), 1);
    EXPECT_EQ(series({}, std::nullopt, 5).totalSeasons(), 5);
    EXPECT_EQ(series({}).totalSeasons(), 0);
}

TEST(SeriesNavigation, NextAndPreviousAcrossSeasonsByNumber)
{
    const Series show = series({season(1, 3), season(2, 2)});
    EXPECT_EQ(show.getNextEpisode(episode("1x1", 1))->id(), QStringLiteral("1x2"));
    // The lookup goes by id, not by episode number: this probe has number 1 but is found as the
    // third and last episode, so the step leads into season 2.
    EXPECT_EQ(show.getNextEpisode(episode("1x3", 1))->id(), QStringLiteral("2x1"));
    EXPECT_EQ(show.getNextEpisode(episode("2x2", 2)), std::nullopt);
    // Stepping back over a season border lands on the last episode of the earlier season, not its
    // first.
    EXPECT_EQ(show.getPreviousEpisode(episode("2x1", 2))->id(), QStringLiteral("1x3"));
    EXPECT_EQ(show.getPreviousEpisode(episode("1x1", 1)), std::nullopt);
    EXPECT_EQ(show.getPreviousEpisode(episode("2x2", 2))->id(), QStringLiteral("2x1"));

    // Seasons 1 and 3: no next across the gap, and no previous either.
    const Series gap = series({season(1, 2), season(3, 1)});
    EXPECT_EQ(gap.getNextEpisode(episode("1x2", 1)), std::nullopt);
    EXPECT_EQ(gap.getPreviousEpisode(episode("3x1", 3)), std::nullopt);
    // An empty next season gives nothing.
    EXPECT_EQ(series({season(1, 1), season(2, 0)}).getNextEpisode(episode("1x1", 1)), std::nullopt);

    // Unknown id: nothing; unknown season number: the first season is searched.
    EXPECT_EQ(show.getNextEpisode(episode("nope", 1)), std::nullopt);
    EXPECT_EQ(show.getPreviousEpisode(episode("nope", 1)), std::nullopt);
    // There is no season 9, so the first season is searched and "1x1" is found there.
    EXPECT_EQ(show.getNextEpisode(episode("1x1", 9))->id(), QStringLiteral("1x2"));
    EXPECT_EQ(series({}).getNextEpisode(episode("1x1", 1)), std::nullopt);
}

TEST(SeriesLists, BestCastAndGenres)
{
    Series::Fields fields{.id = QStringLiteral("s"), .title = QStringLiteral("t")};
    fields.cast = QStringLiteral("A, B ,C");
    fields.genre = QStringLiteral("Drama,,Crime");
    Series show(fields);
    // The text is split at commas and the parts are trimmed, so "B " loses its space.
    EXPECT_EQ(show.bestCast(), (QStringList{"A", "B", "C"}));
    // An empty part between two commas is kept, which leaves the list with three entries.
    EXPECT_EQ(show.bestGenres(), (QStringList{"Drama", "", "Crime"}));
    // A cast list takes precedence over the comma-separated text, which is still set here.
    fields.castJson = QStringList{"X"};
    EXPECT_EQ(Series(fields).bestCast(), QStringList{"X"});
    // With neither source the result is nullopt, not an empty list.
    EXPECT_EQ(Series(Series::Fields{}).bestCast(), std::nullopt);
}

TEST(SeriesRecord, CopyWithEqualityAndCamelCaseRoundTrip)
{
    Series::Fields fields{.id = QStringLiteral("s1"), .title = QStringLiteral("Show")};
    fields.seasons = {season(1, 2)};
    fields.posterUrl = QStringLiteral("p");
    fields.isFavorite = true;
    fields.tmdbVoteCount = 5;
    fields.castJson = QStringList{"A"};
    const Series show(fields);

    // Fields not named in the argument keep their value: the poster and the seasons come from the
    // original.
    const Series copy = show.copyWith({.backdropUrl = QStringLiteral("b"), .xtreamSeasonCount = 2});
    EXPECT_EQ(copy.posterUrl(), QStringLiteral("p"));
    EXPECT_EQ(copy.backdropUrl(), QStringLiteral("b"));
    EXPECT_EQ(copy.xtreamSeasonCount(), 2);
    EXPECT_EQ(copy.seasons().size(), 1);
    // The copy has another backdrop and season count and is still equal, while a different id
    // makes a series unequal.
    EXPECT_EQ(copy, show);
    EXPECT_NE(Series(Series::Fields{.id = QStringLiteral("s2")}), show);

    const Series back = Series::fromJson(show.toJson());
    // The JSON is compared because equality would not notice a changed backdrop or count.
    EXPECT_EQ(back.toJson(), show.toJson());
    EXPECT_EQ(back.seasons().first().episodes().at(1).url(), QStringLiteral("http://h/1x2"));
    // An unset field is written as null and not left out, so the reader has to accept null for it.
    EXPECT_EQ(show.toJson().value("description"), QJsonValue(QJsonValue::Null));
}

TEST(SeriesRecord, CamelCaseReaderIsStrict)
{
    // Null is allowed for optional fields, including the favourite flag.
    const char* ok = R"({"id":"s","title":"T","seasons":[{"seasonNumber":1,"episodes":[
        {"id":"e","title":"E","url":"u","episodeNumber":1,"seasonNumber":1,"thumbnail":null}]}],
        "isFavorite":null,"posterUrl":null})";
    EXPECT_EQ(Series::fromJson(parse(ok)).totalEpisodes(), 1);

    // Seasons are required even when empty, and their elements must be objects. The season number
    // is required on the season and again on the episode. The rating must be text, so 7 throws,
    // and a cast list may not hold numbers.
    const char* failing[] = {
        R"({"title":"T","seasons":[]})",
        R"({"id":"s","title":"T"})",
        R"({"id":"s","title":"T","seasons":[1]})",
        R"({"id":"s","title":"T","seasons":[],"rating":7})",
        R"({"id":"s","title":"T","seasons":[{"episodes":[]}]})",
        R"({"id":"s","title":"T","seasons":[{"seasonNumber":1,"episodes":[{"id":"e","title":"E","url":"u","episodeNumber":1}]}]})",
        R"({"id":"s","title":"T","seasons":[],"castJson":[1]})",
    };
    for (const char* json : failing)
        EXPECT_THROW(Series::fromJson(parse(json)), JsonReadError) << json;
}

TEST(SeriesModelRows, HostedHierarchyMapping)
{
    // Taken from the settings so that the expected addresses follow the configured image host.
    const QString base = QString::fromLatin1(settings::kTmdbImageBase);
    const Series show = SeriesModel::fromJson(parse(R"({
        "id": 7, "series_id": "abc", "title": "Show", "poster_url": "", "tmdb_poster_path": "/p.jpg",
        "tmdb_backdrop_path": "http://cdn/b.jpg", "description": "plain", "tmdb_overview": "rich",
        "release_year": 2019, "tmdb_rating": 7.25, "is_favorite": true, "tmdb_vote_count": 12,
        "cast_json": ["a","b","c","d","e","f","g"], "genres_json": ["Drama", 3],
        "seasons": [{"season_number": 2, "poster_url": "sp", "episodes": [
            {"episode_number": 5, "season_number": 2, "stream_url": "u5", "thumbnail": "/t.jpg"},
            {"episode_id": 991, "episode_number": 6, "stream_url": "u6", "title": "Six"}]}]})"));
    // The series_id is preferred to the row's own id of 7.
    EXPECT_EQ(show.id(), QStringLiteral("abc"));
    // An empty poster_url counts as absent, so the TMDB path is used and gets the host and size
    // put in front. A full address, like the backdrop's, is kept as it is.
    EXPECT_EQ(show.posterUrl(), base + "/t/p/w500/p.jpg");
    EXPECT_EQ(show.backdropUrl(), QStringLiteral("http://cdn/b.jpg"));
    // The TMDB overview wins over the plain description.
    EXPECT_EQ(show.description(), QStringLiteral("rich"));
    EXPECT_EQ(show.tmdbOverview(), QStringLiteral("rich"));
    // Year and rating arrive as numbers and are stored as text.
    EXPECT_EQ(show.releaseYear(), QStringLiteral("2019"));
    EXPECT_EQ(show.rating(), QStringLiteral("7.25"));
    // The display text takes the first five names, while the list keeps all seven.
    EXPECT_EQ(show.cast(), QStringLiteral("a, b, c, d, e"));
    EXPECT_EQ(show.castJson()->size(), 7);
    // Elements that are not strings are converted, so the 3 becomes "3" both in the text and in
    // the list.
    EXPECT_EQ(show.genre(), QStringLiteral("Drama, 3"));
    EXPECT_EQ(show.genresJson(), (QStringList{"Drama", "3"}));
    EXPECT_TRUE(show.isFavorite());
    EXPECT_EQ(show.tmdbVoteCount(), 12);
    EXPECT_EQ(show.xtreamEpisodeCount(), std::nullopt);

    const Season& season = show.seasons().first();
    EXPECT_EQ(season.seasonNumber(), 2);
    EXPECT_EQ(season.posterUrl(), QStringLiteral("sp"));
    const Episode& fifth = season.episodes().at(0);
    // Without an episode_id the id is built from season and episode number, here 2 and 5, and the
    // missing title is made from the episode number.
    EXPECT_EQ(fifth.id(), QStringLiteral("ep_2_5"));
    EXPECT_EQ(fifth.title(), QStringLiteral("Episode 5"));
    EXPECT_EQ(fifth.thumbnail(), base + "/t/p/w500/t.jpg");
    const Episode& sixth = season.episodes().at(1);
    EXPECT_EQ(sixth.id(), QStringLiteral("991"));
    EXPECT_EQ(sixth.seasonNumber(), 1);  // absent in the row
    EXPECT_EQ(sixth.title(), QStringLiteral("Six"));
    EXPECT_EQ(sixth.thumbnail(), std::nullopt);
}

TEST(SeriesModelRows, DefaultsAndFailures)
{
    const Series bare = SeriesModel::fromJson(parse(R"({"id":"x","cast_json":"A, B","genres_json":null})"));
    EXPECT_EQ(bare.title(), QStringLiteral("Unknown Series"));
    EXPECT_TRUE(bare.seasons().isEmpty());
    // A cast_json that is a string and not an array serves as the display text and leaves the list
    // unset.
    EXPECT_EQ(bare.cast(), QStringLiteral("A, B"));
    EXPECT_EQ(bare.castJson(), std::nullopt);
    EXPECT_EQ(bare.genre(), std::nullopt);
    EXPECT_EQ(bare.posterUrl(), std::nullopt);
    EXPECT_EQ(SeriesModel::fromJson(QJsonObject()).id(), QString());

    const Series noSeason = SeriesModel::fromJson(
        parse(R"({"seasons":[{"season_number":1,"episodes":[{"episode_number":4,"stream_url":"u"}]}]})"));
    // The made-up id uses the episode's own season number. That is absent here, so "null" stands
    // in its place, and the 1 of the enclosing season is not used.
    EXPECT_EQ(noSeason.seasons().first().episodes().first().id(), QStringLiteral("ep_null_4"));

    // A season needs its number, and an episode needs its number and stream address. The title may
    // be absent but not a number, and seasons must be an array.
    const char* failing[] = {
        R"({"seasons":[{"episodes":[]}]})",
        R"({"seasons":[{"season_number":1,"episodes":[{"stream_url":"u"}]}]})",
        R"({"seasons":[{"season_number":1,"episodes":[{"episode_number":1}]}]})",
        R"({"title":5})",
        R"({"seasons":{}})",
    };
    for (const char* json : failing)
        EXPECT_THROW(SeriesModel::fromJson(parse(json)), JsonReadError) << json;
}

}  // namespace
