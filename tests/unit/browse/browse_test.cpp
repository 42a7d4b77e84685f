/*
 * Checks how the movies, series and search models turn catalogue lists into what is shown.
 * Filtering, sorting and genre rules are static functions fed with small handmade lists. Paging
 * and searching run on real model objects over a fake source, which records the calls it gets and
 * can be told to fail. Those tests let the event loop run before they look at results, because the
 * models do part of their work after the triggering call has returned.
 */
#include "fake_browse_source.h"
#include "presentation/screens/browse/movies_tab_model.h"
#include "presentation/screens/browse/search_screen_model.h"
#include "presentation/screens/browse/series_tab_model.h"
#include "presentation/state/catalogue_loader.h"
#include "support/texts_of.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// The name doubles as id and as the end of the url, so two movies with one name would share an id.
// An empty group leaves the field unset.
Channel movie(const QString& name, const QString& group = {},
              std::optional<ContentType> type = ContentType::vod)
{
    ChannelFields fields;
    fields.id = name;
    fields.name = name;
    fields.url = "http://x/" + name;
    if (!group.isEmpty())
        fields.group = group;
    fields.contentType = type;
    return Channel(fields);
}

// A year or rating of nullopt stands for a missing value, which the sort tests keep apart from
// text that is no number.
Series series(const QString& title, std::optional<QString> year, std::optional<QString> rating = {})
{
    Series::Fields fields;
    fields.id = title;
    fields.title = title;
    fields.releaseYear = year;
    fields.rating = rating;
    return Series(fields);
}

QStringList titles(const QList<Series>& list)
{
    return textsOf(list, &Series::title);
}

TEST(MoviesTabModelTest, GenresAreTheDistinctGroupsInCodeUnitOrder)
{
    // Upper-case letters come before lower-case ones in code units, so "action" ends up last and
    // stays distinct from "Action". "Zoo" belongs to the live item alone and must not show up as a
    // genre.
    const QList<Channel> catalogue{movie("a", "action"),
                                   movie("b", "Drama"),
                                   movie("c", "Action"),
                                   movie("d", ""),
                                   movie("e"),
                                   movie("f", "Drama"),
                                   movie("live", "Zoo", ContentType::live),
                                   movie("g", "All")};
    const QList<Channel> movies = MoviesTabModel::moviesOf(catalogue);
    EXPECT_EQ(movies.size(), 7);  // the live item is not a movie
    // An empty or missing group gives no chip; a group named "All" is a second "All" chip.
    EXPECT_EQ(MoviesTabModel::genresOf(movies), (QStringList{"All", "Action", "All", "Drama", "action"}));
    EXPECT_EQ(MoviesTabModel::genresOf({}), QStringList{"All"});
}

TEST(MoviesTabModelTest, YearsAndOrders)
{
    // A year is exactly four digits enclosed in parentheses, and the first such group wins: "A
    // (2001) (2020)" gives 2001. Three digits, five digits or a bare 1999 give none.
    struct Case {
        const char* name;
        std::optional<int> year;
    } cases[] = {{"Heat (1995)", 1995},       {"A (2001) (2020)", 2001}, {"Clip", std::nullopt},
                 {"Year 1999", std::nullopt}, {"(123)", std::nullopt},   {"x(20201)", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(MoviesTabModel::extractYear(c.name), c.year) << c.name;

    const QList<Channel> list{movie("Heat (1995)"), movie("Clip"), movie("Up (2009)"), movie("beta"),
                              movie("Alpha")};
    // Newest first, with names that hold no year after all those that do.
    EXPECT_EQ(textsOf(MoviesTabModel::sortMovies(list, SortOption::year), &Channel::name),
              (QStringList{"Up (2009)", "Heat (1995)", "Clip", "beta", "Alpha"}));  // no year keeps its order
    // Case is ignored, so "beta" comes before "Clip", which plain code-unit order would reverse.
    EXPECT_EQ(textsOf(MoviesTabModel::sortMovies(list, SortOption::alphabetical), &Channel::name),
              (QStringList{"Alpha", "beta", "Clip", "Heat (1995)", "Up (2009)"}));
    EXPECT_EQ(MoviesTabModel::sortMovies(list, SortOption::rating), list);  // cannot be chosen: no order
}

// A to Z orders by the lower-cased name in code-unit order, equal names as they came: checked
// against that rule spelled out, over names that share long starts, differ only in case, lower-case
// to more code units ("İ"), lie outside the basic plane or hold a NUL.
TEST(MoviesTabModelTest, AToZFollowsLowerCasedCodeUnitOrder)
{
    // The emoji is stored as a surrogate pair starting at 0xD83D, so it sorts before U+FFFD
    // although its code point is higher. A comparison by code point would fail here. The NUL is a
    // QString of length one, so code that stops at a terminator would lose what follows it.
    const QStringList parts{"The ",       "the ",
                            "THE",        "Last",
                            "last night", "Émile",
                            "émile",      "Ärger",
                            "ß",          "İstanbul",
                            "istanbul",   "東京",
                            "😀",          "\uFFFD",
                            "a",          "ab",
                            "abc",        "abcd",
                            "abcde",      "",
                            " ",          "Z",
                            "z",          "_",
                            "1",          QString(QChar(0)),
                            "ABCD"};
    QList<Channel> list;
    // A fixed seed gives the same 3000 names on each run, so a failure can be repeated.
    std::uint32_t state = 7;
    // A linear congruential step that wraps at 32 bits. The low 16 bits are dropped because they
    // repeat with short periods, leaving 0 to 65535. From seed 7 the first draw is 52332, and
    // 52332 % 4 is 0, so the first name is empty.
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 3000; ++i) {
        QString name;
        // Joins zero to three parts. Short names repeat often across 3000 items, which gives the
        // ties that the stability check needs.
        for (std::uint32_t n = next() % 4; n > 0; --n)
            name += parts[qsizetype(next() % std::uint32_t(parts.size()))];
        // Built by hand and not with movie(), which would give equal names equal ids; here the id
        // is the position in the input.
        ChannelFields fields;
        fields.id = QString::number(i);
        fields.name = name;
        fields.url = "http://x/" + fields.id;
        fields.contentType = ContentType::vod;
        list.append(Channel(fields));
    }
    QList<Channel> expected = list;
    // The stable sort matters: names that are equal after lower-casing must keep their input order
    // in the reference list too.
    std::stable_sort(expected.begin(), expected.end(), [](const Channel& a, const Channel& b) {
        return a.name().toLower() < b.name().toLower();
    });
    // Ids are compared because two equal names swapped by the sort would look the same by name.
    EXPECT_EQ(textsOf(MoviesTabModel::sortMovies(list, SortOption::alphabetical), &Channel::id),
              textsOf(expected, &Channel::id));
}

TEST(MoviesTabModelTest, ComputeFiltersByGenreButCountsEveryMovie)
{
    const QList<Channel> catalogue{movie("B (2001)", "Drama"), movie("A (2010)", "Drama"),
                                   movie("C", "Action"), movie("Live", "Drama", ContentType::live)};
    const MoviesView drama = MoviesTabModel::compute(catalogue, "Drama", SortOption::year);
    // The count covers A, B and C whatever genre is chosen; the live item stays out although its
    // group is "Drama".
    EXPECT_EQ(drama.movieCount, 3);
    EXPECT_EQ(textsOf(drama.shown, &Channel::name), (QStringList{"A (2010)", "B (2001)"}));
    EXPECT_TRUE(MoviesTabModel::compute(catalogue, "Gone", SortOption::none).shown.isEmpty());
}

TEST(SeriesTabModelTest, SortOrdersPutMissingValuesLast)
{
    const QList<Series> list{series("none", std::nullopt), series("Beta", "2019", "7.5"),
                             series("odd", "n/a", "x"), series("alpha", "2021", "8.1"),
                             series("unrated", "2020")};
    // Unreadable text ranks below real values but above a missing one: "odd" with year "n/a"
    // precedes "none", though "none" came first in the list. Ratings follow the same rule, and
    // items that both lack a rating keep their input order.
    EXPECT_EQ(titles(SeriesTabModel::sortSeries(list, SeriesSortOption::year)),
              (QStringList{"alpha", "unrated", "Beta", "odd", "none"}));
    EXPECT_EQ(titles(SeriesTabModel::sortSeries(list, SeriesSortOption::rating)),
              (QStringList{"alpha", "Beta", "odd", "none", "unrated"}));
    EXPECT_EQ(titles(SeriesTabModel::sortSeries(list, SeriesSortOption::alphabetical)),
              (QStringList{"alpha", "Beta", "none", "odd", "unrated"}));
    EXPECT_EQ(titles(SeriesTabModel::sortSeries(list, SeriesSortOption::none)), titles(list));
}

TEST(SeriesTabModelTest, PagingStartsOnceAndAsksForMoreNearTheEnd)
{
    FakeBrowseSource source(nullptr);
    SeriesTabModel model(&source, nullptr);
    // Lets pending work run, so that a start without items would be seen here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(source.calls().contains("initializeSeriesPagination"));  // no items yet
    source.setChannels({movie("x")});
    // Two changes arrive before the event loop runs again, and together they may start paging just
    // once.
    source.setChannels({movie("x"), movie("y")});
    QCoreApplication::processEvents();
    EXPECT_EQ(source.calls().count("initializeSeriesPagination"), 1);

    // The arguments are the scroll position and its maximum. At 499 of 1000 there are 501 left and
    // nothing is asked; at 501 there are 499 left and the next page is requested.
    model.onScroll(1000 - 501, 1000);
    EXPECT_FALSE(source.calls().contains("loadMoreSeries"));
    model.onScroll(1000 - 499, 1000);
    EXPECT_EQ(source.calls().count("loadMoreSeries"), 1);
}

TEST(SearchScreenModelTest, FilterAndSortTheHeldResults)
{
    // A null rating or year leaves the field unset, while "bad" and "x" are set but cannot be read
    // as numbers.
    auto rated = [](const QString& name, ContentType type, const char* rating, const char* year) {
        ChannelFields fields;
        fields.id = name;
        fields.name = name;
        fields.contentType = type;
        if (rating)
            fields.rating = QString::fromLatin1(rating);
        if (year)
            fields.releaseYear = QString::fromLatin1(year);
        return Channel(fields);
    };
    const QList<Channel> all{
        rated("b", ContentType::vod, "7.1", "2001"), rated("C", ContentType::live, nullptr, nullptr),
        rated("a", ContentType::series, "bad", "2020"), rated("d", ContentType::vod, "8", "x")};
    // Relevance keeps the order in which the results came.
    EXPECT_EQ(textsOf(SearchScreenModel::filterAndSort(all, {}, SearchSortOption::relevance), &Channel::name),
              (QStringList{"b", "C", "a", "d"}));
    EXPECT_EQ(textsOf(SearchScreenModel::filterAndSort(all, {}, SearchSortOption::nameAsc), &Channel::name),
              (QStringList{"a", "b", "C", "d"}));
    EXPECT_EQ(textsOf(SearchScreenModel::filterAndSort(all, {}, SearchSortOption::nameDesc), &Channel::name),
              (QStringList{"d", "C", "b", "a"}));
    EXPECT_EQ(
        textsOf(SearchScreenModel::filterAndSort(all, {}, SearchSortOption::ratingDesc), &Channel::name),
        (QStringList{"d", "b", "C", "a"}));  // missing and unreadable count as 0
    // "C" has no year and "d" an unreadable one; neither outranks the other, so they keep their
    // input order.
    EXPECT_EQ(textsOf(SearchScreenModel::filterAndSort(all, {}, SearchSortOption::yearDesc), &Channel::name),
              (QStringList{"a", "b", "C", "d"}));
    EXPECT_EQ(textsOf(SearchScreenModel::filterAndSort(all, ContentType::vod, SearchSortOption::nameDesc),
                      &Channel::name),
              (QStringList{"d", "b"}));
}

TEST(SearchScreenModelTest, RecentSearchesMoveToTheFrontAndKeepTen)
{
    EXPECT_EQ(SearchScreenModel::withRecent({"a", "b", "c"}, "b"), (QStringList{"b", "a", "c"}));
    // Holds "0" to "9", newest first. Adding "new" would make eleven, so the oldest entry, "9",
    // drops off the end.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QString::number(i);
    const QStringList after = SearchScreenModel::withRecent(ten, "new");
    EXPECT_EQ(after.size(), 10);
    EXPECT_EQ(after.first(), "new");
    EXPECT_FALSE(after.contains("9"));
    EXPECT_EQ(SearchScreenModel::withRecent({"Heat"}, "heat "), (QStringList{"heat ", "Heat"}));  // as typed
}

// The catalogue lists each series as an entry, as the loader makes them; the loaded series are
// the same ones, under the panel's id or without its prefix. A search lists each series once, a
// loaded series the catalogue lacks included, and reads the catalogue itself rather than a copy.
TEST(SearchScreenModelTest, ASeriesIsListedOnce)
{
    const auto grouped = [](const QString& id, const QString& title) {
        Series::Fields fields;
        fields.id = id;
        fields.title = title;
        fields.genre = QStringLiteral("Drama");
        return Series(fields);
    };
    // The prefix is missing on opposite sides: 7 has it in the catalogue and 8 in the loaded list,
    // so matching has to work both ways. Series 9 is loaded but has no catalogue entry.
    const QList<Series> listed{grouped("xtream_series_7", "Silent Harbor"), grouped("8", "Harbor Lights")};
    QList<Channel> catalogue = CatalogueLoader::seriesEntriesOf(listed);
    catalogue.prepend(movie("Harbor Film"));
    FakeBrowseSource source(nullptr);
    source.setChannels(catalogue);
    source.setSeries({grouped("7", "Silent Harbor"), grouped("xtream_series_8", "Harbor Lights"),
                      grouped("9", "Harbor Police")});
    SearchScreenModel model(&source, nullptr);
    model.setQuery("harbor");
    // Runs the event loop until the search ends, for three seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.searching(); }, 3000));
    QStringList found = textsOf(model.allResults(), &Channel::name);
    // Sorted so that the check covers which items were found and not their order.
    found.sort();
    EXPECT_EQ(found, (QStringList{"Harbor Film", "Harbor Lights", "Harbor Police", "Silent Harbor"}));
    // The filter narrows results() to the three series; allResults() still holds the film, so the
    // lookup below is unaffected.
    model.setContentTypeFilter(int(ContentType::series));
    EXPECT_EQ(model.results()->count(), 3);
    // The catalogue's own entry stands for the series: with its group.
    const auto silent = std::find_if(model.allResults().cbegin(), model.allResults().cend(),
                                     [](const Channel& c) { return c.name() == "Silent Harbor"; });
    ASSERT_NE(silent, model.allResults().cend());
    EXPECT_EQ(silent->group(), "Drama");

    // Every series with its entry: the search reads the catalogue's own list, query after query.
    source.setSeries(listed);
    for (const char* query : {"silent", "lights"}) {
        model.setQuery(query);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.searching(); }, 3000));
        EXPECT_EQ(model.allResults().size(), 1) << query;
        // Equal data pointers prove that both lists share one buffer, as an implicitly shared
        // QList does until it is changed. constData() is used because data() could detach and so
        // break the sharing under test.
        EXPECT_EQ(source.lastSearched().constData(), catalogue.constData()) << query;
    }
}

// The hosted fallback: pages of 200 ask for more, a shorter page ends the paging, and a failing
// page clears the busy flags and asks again at the same offset next time.
TEST(SearchScreenModelTest, HostedPagingAndItsFailure)
{
    FakeBrowseSource source(nullptr);
    QList<Channel> items;
    // 399 items make one full page of 200 and one of 199, just short enough to end the paging.
    for (int i = 0; i < 399; ++i)
        items.append(movie(QString("Film %1").arg(i)));
    source.setChannels(items);
    // With the local search failing, the model falls back to the hosted one, whose paging is
    // tested here.
    source.setProperty("failing", QStringList{"local"});
    SearchScreenModel model(&source, nullptr);
    QSignalSpy messages(&model, &SearchScreenModel::message);

    model.setQuery("film");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.searching(); }, 3000));
    EXPECT_EQ(model.results()->count(), 200);
    EXPECT_TRUE(model.moreAvailable());

    // Now the hosted search fails too, so the request for the second page ends in an error.
    source.setProperty("failing", QStringList{"local", "hosted"});
    model.loadMoreResults();
    // The busy flag is set before loadMoreResults returns, so the wait below cannot pass merely
    // because loading has not begun.
    EXPECT_TRUE(model.loadingMore());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loadingMore(); }, 3000));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "browse.search_failed");
    EXPECT_TRUE(messages[0][2].toBool());
    EXPECT_EQ(model.results()->count(), 200);  // what was shown stays

    source.setProperty("failing", QStringList{"local"});
    model.loadMoreResults();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loadingMore(); }, 3000));
    EXPECT_EQ(model.results()->count(), 399);
    EXPECT_FALSE(model.moreAvailable());
    // The failed request did not move the offset: the retry still starts at 200, right after the
    // items already held.
    EXPECT_EQ(source.calls().filter("searchAllContent").last(), "searchAllContent(film,200)");
    model.loadMoreResults();  // nothing left to ask for
    EXPECT_FALSE(model.loadingMore());
}

}  // namespace
