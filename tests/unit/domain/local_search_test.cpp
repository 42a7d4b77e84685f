// Relevance ranking of items in memory: the score of each kind of match, which items are listed
// and in what order, and that a changed catalogue is searched as it is now.
#include "domain/search/local_search_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

using namespace zuvelo;

namespace {

// The cases below fill this by position, with {} for no value, so inserting or moving a field
// shifts what they mean. The type defaults to vod, but a case that goes on to later fields has to
// name it, since {} in that place means an item without a type.
struct Item {
    QString name;
    std::optional<QString> group = {};
    std::optional<ContentType> type = ContentType::vod;
    std::optional<QString> cast = {};
    std::optional<QStringList> castJson = {};
    std::optional<QString> director = {};
    std::optional<QStringList> genres = {};
    std::optional<QString> overview = {};
    std::optional<QString> description = {};
    std::optional<QString> year = {};
    std::optional<int> tmdbId = {};
    std::optional<double> tmdbRating = {};
};

// The name serves as the id unless one is given, so items that share a name need ids of their own
// to be told apart.
Channel make(const Item& item, const QString& id = {})
{
    ChannelFields fields;
    fields.id = id.isEmpty() ? item.name : id;
    fields.name = item.name;
    fields.url = "http://h/" + fields.id;
    fields.group = item.group;
    fields.contentType = item.type;
    fields.cast = item.cast;
    fields.castJson = item.castJson;
    fields.director = item.director;
    fields.genresJson = item.genres;
    fields.tmdbOverview = item.overview;
    fields.description = item.description;
    fields.releaseYear = item.year;
    fields.tmdbId = item.tmdbId;
    fields.tmdbRating = item.tmdbRating;
    return Channel(fields);
}

// Scores one item without going through a search. The query is passed on as it stands, neither
// trimmed nor folded, which is why the table below writes its queries in lower case. The scorer
// needs both the whole query and its words, because it rewards each separately.
int score(const Item& item, const QString& query)
{
    return LocalSearchService::_calculateRelevanceScore(make(item), query,
                                                        query.split(u' ', Qt::SkipEmptyParts));
}

QStringList namesOf(const QList<Channel>& items)
{
    QStringList names;
    for (const Channel& item : items)
        names << item.name();
    return names;
}

// Puts the given name in twentieth place, behind 19 fillers that share no word with the query, so
// that only its position affects the score.
QStringList twentyMembersEndingWith(const QString& last)
{
    QStringList cast;
    for (int i = 0; i < 19; ++i)
        cast << QStringLiteral("Actor %1").arg(i);
    return cast << last;
}

struct ScoreCase {
    const char* label;
    Item item;
    QString query;
    int expected;
};

// A name earns points for its best kind of match only: 10,000 when equal, 5,000 at its start,
// 3,000 for a whole word further on and 1,500 inside a word. The start counts before the word, so
// "Newsroom" gets 5,000 although news is not a word of its own there.
TEST(LocalSearchTest, EachKindOfMatchEarnsItsPoints)
{
    // Points of different kinds add up. For "the matrix", "The Matrix Reloaded" earns 5,000 for
    // its start, 200 for each of the two words and 2,000 for holding both, while "Matrix
    // Revisited" holds one word and earns 200. A cast member counts for less further down: 2,000
    // in first place, 1,050 in twentieth. When a score is below 100, single words add a little:
    // film in the group 20, cat in the description 10. The 10,008 is an equal name plus 5 for a
    // TMDB id and 3 for a rating above 7.
    const ScoreCase cases[] = {
        {"name equals", {"News"}, "news", 10'000},
        {"name begins with", {"News 24"}, "news", 5'000},
        {"name ends with a word", {"Sky News"}, "news", 3'000},
        {"name holds a word", {"Sky News Live"}, "news", 3'000},
        {"name begins inside a word", {"Newsroom"}, "news", 5'000},
        {"name contains", {"Sports Newsday"}, "news", 1'500},
        {"words in the name", {"The Matrix Reloaded"}, "the matrix", 5'000 + 200 + 200 + 2'000},
        {"some words in the name", {"Matrix Revisited"}, "the matrix", 200},
        {"cast text without a list", {"X", {}, ContentType::vod, "Tom Hanks, Meg Ryan"}, "meg ryan", 800},
        {"first cast member equals",
         {"X", {}, ContentType::vod, {}, QStringList{"Meg Ryan", "B"}},
         "meg ryan",
         2'000},
        {"twentieth member equals",
         {"X", {}, ContentType::vod, {}, twentyMembersEndingWith("Meg Ryan")},
         "meg ryan",
         1'050},
        {"member holds every word",
         {"X", {}, ContentType::vod, {}, QStringList{"Ryan, Meg"}},
         "meg ryan",
         800},
        {"a list hides the cast text",
         {"X", {}, ContentType::vod, "Meg Ryan", QStringList{"Someone"}},
         "meg ryan",
         0},
        {"director equals, no boost", {"X", {}, ContentType::vod, {}, {}, "Nolan"}, "nolan", 1'500},
        {"director contains", {"X", {}, ContentType::vod, {}, {}, "Chris Nolan"}, "nolan", 600},
        {"genre equals",
         {"X", {}, ContentType::vod, {}, {}, {}, QStringList{"Drama", "Comedy"}},
         "comedy",
         500},
        {"genre contains",
         {"X", {}, ContentType::vod, {}, {}, {}, QStringList{"Romantic Comedy"}},
         "comedy",
         200},
        {"group equals", {"X", "Kids"}, "kids", 400},
        {"group contains", {"X", "UK | Kids"}, "kids", 150},
        {"overview thrice",
         {"X", {}, ContentType::vod, {}, {}, {}, {}, "Spy meets spy; spy wins"},
         "spy",
         100 + 3 * 20},
        // Below 100 the weak-match boost adds 10 for the word in the description.
        {"description only", {"X", {}, ContentType::vod, {}, {}, {}, {}, {}, "a spy story"}, "spy", 50 + 10},
        {"year equals", {"X", {}, ContentType::vod, {}, {}, {}, {}, {}, {}, "1999"}, "1999", 300},
        {"weak match: group", {"X", "Film Noir"}, "cat film", 20},
        {"weak match: group and description",
         {"X", "Film Noir", ContentType::vod, {}, {}, {}, {}, {}, "a cat"},
         "cat film",
         30},
        {"TMDB bonus adds to a match",
         {"News", {}, ContentType::vod, {}, {}, {}, {}, {}, {}, {}, 42, 7.5},
         "news",
         10'008},
        {"non-Latin name, any case", {"Новости 24"}, "новости", 5'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(score(c.item, c.query), c.expected) << c.label;
}

TEST(LocalSearchTest, CountsNonOverlappingOccurrences)
{
    // Counting goes on after the end of each match: "aaaa" holds "aa" at 0 and at 2, while "aaa"
    // has a single letter left after the first. An empty needle counts as 0; it needs a rule of
    // its own, since stepping on by its length would never advance.
    EXPECT_EQ(LocalSearchService::_countOccurrences(u"aaaa", u"aa"), 2);
    EXPECT_EQ(LocalSearchService::_countOccurrences(u"aaa", u"aa"), 1);
    EXPECT_EQ(LocalSearchService::_countOccurrences(u"abc", u""), 0);
}

TEST(LocalSearchTest, ListsOnlyMatchesBestFirst)
{
    const QList<Channel> catalogue{
        make({"Sports Newsday"}),
        make({"Rated film", {}, ContentType::vod, {}, {}, {}, {}, {}, {}, {}, 7, 9.0}),  // TMDB data only
        make({"News 24"}),
        make({"Sky News"}),
        make({"NEWS"}),
        make({"Weather", "UK | News"}),
        make({"Newsreel", {}, ContentType::vod}, "second-newsreel"),
    };
    // The query is trimmed and its case ignored. The order follows the scores: 10,000 for the
    // equal name, 5,000 for the two that begin with it, in catalogue order, then 3,000, 1,500, and
    // 150 for the group of "Weather". "Rated film" has only its TMDB bonus and no match, so it is
    // not listed.
    EXPECT_EQ(namesOf(LocalSearchService::searchChannels(catalogue, "  NeWs ")),
              (QStringList{"NEWS", "News 24", "Newsreel", "Sky News", "Sports Newsday", "Weather"}));
    // A blank query lists nothing, not the whole catalogue.
    for (const QString blank : {"", "   "})
        EXPECT_TRUE(LocalSearchService::searchChannels(catalogue, blank).isEmpty());
    EXPECT_TRUE(LocalSearchService::searchChannels(catalogue, "zzz").isEmpty());
}

TEST(LocalSearchTest, ContentTypeKeepsOnlyThatType)
{
    const QList<Channel> catalogue{make({"News live", {}, ContentType::live}), make({"News film"}),
                                   make({"News untyped", {}, std::nullopt}),
                                   make({"News show", {}, ContentType::series})};
    // The filter asks for an equal type, so the untyped item drops out along with the live and
    // series ones; without a filter all four are listed.
    EXPECT_EQ(namesOf(LocalSearchService::searchChannels(catalogue, "news", ContentType::vod)),
              QStringList{"News film"});
    EXPECT_EQ(LocalSearchService::searchChannels(catalogue, "news").size(), 4);
}

TEST(LocalSearchTest, AMatchOnlyInACastMemberIsFound)
{
    // The member holds both words but not in the order of the query, and neither word is in a
    // name, so the item can only be found through the separate words of its cast.
    const QList<Channel> catalogue{make({"Film A", {}, ContentType::vod, {}, QStringList{"Ryan Meg"}}),
                                   make({"Film B"})};
    EXPECT_EQ(namesOf(LocalSearchService::searchChannels(catalogue, "meg ryan")), QStringList{"Film A"});
}

TEST(LocalSearchTest, FindsAWordWhereverItFallsInTheTexts)
{
    // The word at every offset from the start of the texts to their very end, in both lengths the
    // scan treats apart (one byte, several), in short texts and in texts long enough for the
    // widest scan; alone, and as the last of two words of a cast member (words scanned together).
    std::vector<int> pads(40);
    std::iota(pads.begin(), pads.end(), 0);
    // Together with 0 to 39 these make 120 offsets for each word.
    for (int pad = 250; pad < 330; ++pad)
        pads.push_back(pad);
    for (const QString word : {"q", "zq", "zzq"}) {
        for (const int pad : pads) {
            // The first item is padding: it holds only x's, which no query contains, and its
            // length moves the place where the second item's texts begin. The remainder puts 0 to
            // 6 w's before the word, so its position inside its own text varies too.
            const QList<Channel> catalogue{
                make({QString(pad, u'x')}),
                make({"Y", {}, ContentType::vod, {}, {}, {}, QStringList{QString(pad % 7, u'w') + word}})};
            const QList<Channel> found = LocalSearchService::searchChannels(catalogue, word);
            // ASSERT ends the test on a wrong count, because first() must not be called on an
            // empty list.
            ASSERT_EQ(found.size(), 1) << word.toStdString() << " after " << pad;
            EXPECT_EQ(found.first().name(), "Y");
            const QList<Channel> cast{
                make({QString(pad, u'x')}),
                make({"Y", {}, ContentType::vod, {}, QStringList{QString(pad % 7, u'w') + "vv " + word}})};
            // The cast has "vv" before the word and the query has it after, so the phrase matches
            // nowhere and both words have to be found on their own.
            const QList<Channel> both = LocalSearchService::searchChannels(cast, word + " vv");
            ASSERT_EQ(both.size(), 1) << word.toStdString() << " vv after " << pad;
            EXPECT_EQ(both.first().name(), "Y");
        }
    }
}

TEST(LocalSearchTest, ReturnsTheThousandBestOfMoreMatches)
{
    QList<Channel> catalogue;
    for (int i = 0; i < 1'500; ++i)
        catalogue << make({QStringLiteral("Show %1").arg(i)});
    catalogue << make({"Show"});
    const QList<Channel> found = LocalSearchService::searchChannels(catalogue, "show");
    // 1,501 items match. "Show" equals the query and comes first; the others only begin with it
    // and tie, so the 999 places left go to "Show 0" up to "Show 998".
    ASSERT_EQ(found.size(), LocalSearchService::kMaxResults);
    EXPECT_EQ(found.first().name(), "Show");
    // Equal scores keep catalogue order.
    EXPECT_EQ(found[1].name(), "Show 0");
    EXPECT_EQ(found.last().name(), "Show 998");
}

TEST(LocalSearchTest, ALargeCatalogueGivesWhatScoringEveryItemGives)
{
    // Enough items for the index to split them, with texts drawn from a few words so that every
    // query matches many items in several fields and scores tie. Few names match, so the other
    // fields decide most of the order.
    const QStringList words{"the", "lake", "anna", "drama", "night", "ann", "a", "2001", "river", "e"};
    // No query below occurs in these words, not even the single letters a and e, so a name made of
    // them earns nothing.
    const QStringList otherWords{"bo", "ku", "zo", "pum"};
    quint32 seed = 7;
    // The fixed seed makes each run search the same catalogue, and unsigned overflow wraps by
    // definition. The low eight bits are shifted out because in a generator of this kind they
    // repeat after short cycles. The result lies between 0 and below - 1, so below must not be 0.
    const auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(below));
    };
    // A count of 0 gives an empty text. Fields filled from phrase(next(n)) are therefore sometimes
    // present but empty, which must score like no match.
    const auto phrase = [&](int count) {
        QStringList picked;
        for (int i = 0; i < count; ++i)
            picked << words[next(int(words.size()))];
        return picked.join(u' ');
    };
    QList<Channel> catalogue;
    for (int i = 0; i < 60'000; ++i) {
        // About one name in 50 is drawn from the words the queries use.
        Item item{next(50) == 0 ? phrase(1 + next(3)) : otherWords[next(4)] + ' ' + otherWords[next(4)]};
        item.type = std::array{ContentType::live, ContentType::vod, ContentType::series}[next(3)];
        if (next(2))
            item.group = phrase(1 + next(2));
        // About a third of the items get a cast list, a third a plain cast text and the rest
        // neither, so both sources of cast points are covered and no item has the two together.
        if (next(3) == 0)
            item.castJson = QStringList{phrase(2), phrase(1), phrase(2)};
        else if (next(2))
            item.cast = phrase(3);
        if (next(2))
            item.director = phrase(next(3));
        if (next(2))
            item.genres = QStringList{phrase(1), phrase(1)};
        if (next(2))
            item.overview = phrase(next(12));
        if (next(2))
            item.description = phrase(next(6));
        // A word few items hold, most of them only in the description, where it earns least.
        if (next(40) == 0)
            item.description = item.description.value_or(QString()) + " dusk";
        else if (next(300) == 0)
            item.overview = item.overview.value_or(QString()) + " dusk dusk";
        // The years run from 1990 to 2009, so "2001" can be an item's year as well as a word in
        // its texts.
        if (next(2))
            item.year = QString::number(1990 + next(20));
        if (next(2))
            item.tmdbId = i;
        if (next(2))
            item.tmdbRating = next(10);
        // The id is the position in the catalogue, which lets the results be compared with the
        // expected positions further down.
        catalogue << make(item, QString::number(i));
    }
    // A search with the default limit goes through the service; one with a limit of its own is put
    // to the index directly.
    struct Search {
        QString query;
        std::optional<ContentType> type = std::nullopt;
        qsizetype limit = LocalSearchService::kMaxResults;
    };
    // The queries include words that sit inside others ("ann" in "anna", "e" in "the"), several
    // words at once, a year, and "-", which no item contains, so an empty result is compared too.
    const Search searches[] = {{"a"},
                               {"e"},
                               {"the"},
                               {"the lake"},
                               {"ann"},
                               {"drama"},
                               {"2001"},
                               {"night river a"},
                               {"2"},
                               {"e a"},
                               {"-"},
                               {"dusk"},
                               {"a", ContentType::vod},
                               {"2", ContentType::series},
                               {"ann", ContentType::live},
                               // Deeper than a search screen lists.
                               {"a", std::nullopt, 1'500},
                               {"ann", std::nullopt, 1'500}};
    const LocalSearchIndex index(catalogue);
    for (const auto& [query, type, limit] : searches) {
        struct Scored {
            int score;
            int index;
        };
        // The expected list is worked out the slow way: score each item of the wanted type, keep
        // the matches, sort them and cut the list. The searches must give the same ids in the same
        // order.
        std::vector<Scored> expected;
        const QStringList queryWords = query.split(u' ', Qt::SkipEmptyParts);
        for (int i = 0; i < catalogue.size(); ++i) {
            const Channel& item = catalogue[i];
            if (type && item.contentType() != type)
                continue;
            // TMDB data alone must not list an item, so its score has to exceed this bonus. With
            // an id and a rating of 9 the bonus is 8, and a score of 8 means nothing matched. A
            // rating of exactly 7 adds nothing.
            const int bonus = (item.tmdbId() ? 5 : 0) + (item.tmdbRating().value_or(0) > 7.0 ? 3 : 0);
            const int score = LocalSearchService::_calculateRelevanceScore(item, query, queryWords);
            if (score > bonus)
                expected.push_back({score, i});
        }
        // The sort has to be stable: equal scores keep catalogue order in the results, and a plain
        // sort could leave ties in another order and fail the comparison.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Scored& a, const Scored& b) { return a.score > b.score; });
        // The cut comes after the sort, so the best are kept, and std::min makes sure that resize
        // only shortens the list and adds no blank entries.
        expected.resize(std::min(expected.size(), std::size_t(limit)));
        QStringList expectedIds;
        for (const Scored& one : expected)
            expectedIds << QString::number(one.index);
        QStringList foundIds;
        const QList<Channel> found = limit == LocalSearchService::kMaxResults
                                         ? LocalSearchService::searchChannels(catalogue, query, type)
                                         : index.search(query, type, limit);
        for (const Channel& item : found)
            foundIds << item.id();
        EXPECT_EQ(foundIds, expectedIds) << query.toStdString() << (type ? " of one type" : "");
    }
}

TEST(LocalSearchTest, AnItemWithVeryLongTextsIsScoredWhole)
{
    // Past 64 KiB an item's texts are read whole when scored, the cast after the long plot and the
    // group from the texts the items share.
    const QString plot = QStringLiteral("a slow plot ").repeated(6'000);
    // The plot is 12 characters repeated 6,000 times, 72,000 bytes and so past 64 KiB. None of its
    // words occur in the queries, so it adds no points of its own.
    const QList<Channel> catalogue{
        make({"Long", "Kids", ContentType::vod, {}, QStringList{"Meg Ryan"}, {}, {}, plot}),
        make({"Short", "Kids", ContentType::vod, {}, {}, "Meg Ryan"}),
        make({"Other", "Kids", ContentType::series})};
    // The first cast member equals the query (2000) above a director who does (1500).
    EXPECT_EQ(namesOf(LocalSearchService::searchChannels(catalogue, "meg ryan")),
              (QStringList{"Long", "Short"}));
    // All three have the group "Kids", which equals the query and earns each the same points, so
    // they come in catalogue order. An item cut off at its long plot would lose its place here.
    EXPECT_EQ(namesOf(LocalSearchService::searchChannels(catalogue, "kids")),
              (QStringList{"Long", "Short", "Other"}));
    EXPECT_EQ(namesOf(LocalSearchService::searchChannels(catalogue, "kids", ContentType::series)),
              QStringList{"Other"});
}

TEST(LocalSearchTest, AChangedCatalogueIsSearchedAsItIsNow)
{
    QList<Channel> catalogue{make({"Alpha"}), make({"Beta"})};
    EXPECT_EQ(namesOf(LocalSearchService::searchChannels(catalogue, "alpha")), QStringList{"Alpha"});
    // Replacing an item leaves the number of items as it was, so a search that noticed changes by
    // the count alone would still find "Alpha".
    catalogue[0] = make({"Gamma"});
    EXPECT_TRUE(LocalSearchService::searchChannels(catalogue, "alpha").isEmpty());
    // Now the list has grown as well, and the new item, whose name begins with the query, must be
    // found at once.
    catalogue.append(make({"Alphabet"}));
    EXPECT_EQ(namesOf(LocalSearchService::searchChannels(catalogue, "alpha")), QStringList{"Alphabet"});
}

}  // namespace
