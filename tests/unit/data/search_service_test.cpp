// The pure steps of the hosted search: how a query becomes a table pattern, and how result rows
// become items.
#include "core/error/exceptions.h"
#include "core/utils/tmdb_image.h"
#include "data/services/search/optimized_search_service.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

using Search = OptimizedSearchService;

TEST(SearchPatternTest, QueriesNormaliseToAsciiWordsAndEscapeWildcards)
{
    // Letters are lowered and lose their accents, other signs become spaces, and runs of white
    // space shrink to one with the ends trimmed. Words in a script without ASCII letters vanish,
    // so a query can come out empty. The underscore is kept, which is why the pattern step below
    // has to escape it.
    const std::pair<const char*, const char*> normalized[] = {
        {"Breaking Bad!", "breaking bad"},
        {"  café\tau   lait ", "caf au lait"},
        {"under_score", "under_score"},
        {", ) ' * ;", ""},
        {"Новости", ""},
        {"a-b/c", "a b c"},
    };
    for (const auto& [query, expected] : normalized)
        EXPECT_EQ(Search::_normalizeForSearch(QString::fromUtf8(query)), QString::fromUtf8(expected))
            << query;

    // The percent sign, the underscore and the backslash each get a backslash in front, so they
    // match literally. The star becomes a bare underscore, which in a LIKE pattern stands for any
    // one character.
    EXPECT_EQ(Search::_escapeSearchPattern(R"(100% a_b \ c*)"), R"(100\% a\_b \\ c_)");
}

TEST(SearchRowTest, CatalogueRowsMapToItems)
{
    // Both sources of a value are present here to show which wins: the poster over logo_url,
    // "rich" over "plain", 7.5 over "6.1". Numbers become text where the item holds text, as 17
    // becomes "17", and the kind is read in any case.
    const QJsonObject full{{"id", 17},
                           {"title", "Film"},
                           {"stream_url", "http://s/1"},
                           {"logo_url", "http://logo"},
                           {"tmdb_poster_path", "/p.jpg"},
                           {"category", "Movies"},
                           {"content_type", "MoVie"},
                           {"description", "plain"},
                           {"tmdb_overview", "rich"},
                           {"release_year", 1999},
                           {"rating", "6.1"},
                           {"tmdb_rating", 7.5},
                           {"tmdb_id", 603}};
    const Channel film = Search::_mapRowToChannel(full);
    EXPECT_EQ(film.id(), "17");
    EXPECT_EQ(film.logo(), tmdbImageAddress(QLatin1StringView("/t/p/w500"), "/p.jpg"));
    EXPECT_EQ(film.contentType(), ContentType::vod);
    EXPECT_EQ(film.description(), "rich");
    EXPECT_EQ(film.releaseYear(), "1999");
    EXPECT_EQ(film.rating(), "7.5");
    EXPECT_EQ(film.tmdbId(), 603);
    EXPECT_TRUE(film.isPremium());

    // With both ids present, channel_id is taken. A missing title becomes "Unknown", and an
    // unfamiliar kind leaves the content type unset without failing the row.
    const Channel bare = Search::_mapRowToChannel(
        {{"channel_id", "c9"}, {"id", 3}, {"content_type", "radio"}, {"logo_url", "http://logo"}});
    EXPECT_EQ(bare.id(), "c9");
    EXPECT_EQ(bare.name(), "Unknown");
    EXPECT_EQ(bare.url(), "");
    EXPECT_EQ(bare.logo(), "http://logo");
    EXPECT_EQ(bare.contentType(), std::nullopt);

    // Absent fields have fallbacks, but a present one of the wrong type throws.
    EXPECT_THROW(Search::_mapRowToChannel({{"title", 5}}), JsonReadError);
    EXPECT_THROW(Search::_mapRowToChannel({{"tmdb_id", "x"}}), JsonReadError);
}

TEST(SearchRowTest, SeriesRowsMapToSeriesItems)
{
    // The group is a fixed word, not read from the row, while the favourite flag does come from
    // the row.
    const Channel series =
        Search::_mapSeriesRowToChannel({{"series_id", "s-1"}, {"title", "Show"}, {"is_favorite", true}});
    EXPECT_EQ(series.id(), "s-1");
    EXPECT_EQ(series.group(), "Series");
    EXPECT_EQ(series.contentType(), ContentType::series);
    EXPECT_EQ(series.logo(), std::nullopt);
    EXPECT_TRUE(series.isFavorite());
}

}  // namespace
