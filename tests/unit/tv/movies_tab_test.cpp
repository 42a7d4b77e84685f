#include "core/utils/genre_label.h"
#include "fake_tv_catalogue.h"
#include "fake_tv_content_fetch.h"
#include "presentation/screens/tv/movies_tab_controller.h"
#include "support/texts_of.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

Channel movie(const QString& name, const QString& group = {}, const QString& releaseYear = {},
              std::optional<ContentType> type = ContentType::vod, const QString& url = "http://x/movie/1.mp4")
{
    ChannelFields fields;
    fields.id = fields.name = name;
    fields.url = url;
    if (!group.isEmpty())
        fields.group = group;
    if (!releaseYear.isEmpty())
        fields.releaseYear = releaseYear;
    fields.contentType = type;
    return Channel(fields);
}

QList<Channel> many(int count, const QString& group)
{
    QList<Channel> list;
    for (int i = 0; i < count; ++i)
        list.append(movie(group + QString::number(i), group));
    return list;
}

QStringList ids(const QList<MovieCategory>& categories)
{
    QStringList out;
    for (const auto& c : categories)
        out.append(c.id);
    return out;
}

TEST(MoviesTabTest, YearComesFromTheFirstRuleThatYieldsOne)
{
    struct Case {
        const char* name;
        const char* releaseYear;
        std::optional<int> year;
    } cases[] = {
        {"Heat (1995) 2010", "", 1995},
        {"Metropolis (1927)", "2001", std::nullopt},  // 1927 decides and is out of range
        {"Dune 2021  ", "", 2021},
        {"2012 Apocalypse", "", 2012},
        {"Room 1408", "", std::nullopt},
        {"Plain", "2019-05-01", std::nullopt},
        {"Plain", "2019", 2019},
        {"Far Ahead (2099)", "", std::nullopt},
        {"Hero2001", "", std::nullopt},  // not a word of its own
    };
    for (const auto& c : cases) {
        const auto release = *c.releaseYear ? std::optional<QString>(c.releaseYear) : std::nullopt;
        EXPECT_EQ(MoviesTabController::yearOf(c.name, release, 2026), c.year) << c.name;
    }
}

TEST(MoviesTabTest, FiltersListYearsThenTheCommonGenres)
{
    QList<Channel> movies = many(12, "Drama") + many(12, "Action") + many(9, "Horror") + many(15, "Movies") +
                            many(11, "VOD") + many(10, "movies");
    movies.append(movie("Old (1999)", "Drama"));
    movies.append(movie("New (2024)"));
    const MovieShelf shelf = MoviesTabController::shelve(movies, 2026);
    // Equal counts go by name; "Movies" and "VOD" are not genres, lower-case "movies" is.
    EXPECT_EQ(ids(shelf.categories),
              (QStringList{"all", "year_2024", "year_1999", "genre_drama", "genre_action", "genre_movies"}));
    EXPECT_EQ(shelf.categories[0].count, movies.size());
    EXPECT_EQ(shelf.categories[3].count, 13);
    EXPECT_EQ(shelf.categories[3].icon, "theater_comedy");
    EXPECT_EQ(MoviesTabController::filter(shelf, "year_1999").size(), 1);
    EXPECT_EQ(MoviesTabController::filter(shelf, "year_x").size(), movies.size());

    QList<Channel> wide;
    for (int g = 0; g < 25; ++g)
        wide += many(10 + g, QStringLiteral("G%1").arg(g, 2, 10, QLatin1Char('0')));
    const auto categories = MoviesTabController::shelve(wide, 2026).categories;
    EXPECT_EQ(categories.size(), 1 + MoviesTabController::kMaxGenres);
    EXPECT_EQ(categories[1].name, "G24");
    EXPECT_EQ(categories.last().name, "G05");
}

// Genres with equal counts keep one order from one start to the next: by name.
TEST(MoviesTabTest, GenresWithEqualCountsGoByName)
{
    const auto categories =
        MoviesTabController::shelve(many(10, "Zed") + many(10, "Alpha") + many(11, "Mid"), 2026).categories;
    EXPECT_EQ(ids(categories), (QStringList{"all", "genre_mid", "genre_alpha", "genre_zed"}));
}

TEST(MoviesTabTest, GenreFilterTakesGroupsThatHoldItsKey)
{
    const QList<Channel> movies = many(10, "Action") + QList<Channel>{movie("a", "Action & Adventure"),
                                                                      movie("b", "Drama"), movie("c")};
    const MovieShelf shelf = MoviesTabController::shelve(movies, 2026);
    EXPECT_EQ(MoviesTabController::filter(shelf, "genre_action").size(), 11);
    EXPECT_EQ(MoviesTabController::genreIcon("Sci-Fi & Fantasy"), "rocket_launch");
    EXPECT_EQ(MoviesTabController::genreIcon("Romantic Comedy"), "sentiment_very_satisfied");
    EXPECT_EQ(MoviesTabController::genreIcon("Westerns"), "movie");
}

// A provider's group names its catalogue first ("Movies | Horror"): the filter shows the genre.
TEST(MoviesTabTest, GenreFiltersShowTheGenreWithoutTheCataloguesName)
{
    const struct {
        const char* group;
        const char* label;
    } cases[] = {
        {"Movies | Horror", "Horror"},  {"VOD - Action & Adventure", "Action & Adventure"},
        {"films: Drama", "Drama"},      {"Movies", "Movies"},
        {"EN | Comedy", "EN | Comedy"}, {"Horror", "Horror"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(genreLabel(c.group), c.label) << c.group;
    const MovieShelf shelf = MoviesTabController::shelve(many(10, "Movies | Horror"), 2026);
    ASSERT_EQ(shelf.categories.size(), 2);
    EXPECT_EQ(shelf.categories[1].name, "Horror");
    EXPECT_EQ(MoviesTabController::filter(shelf, shelf.categories[1].id).size(), 10);
}

TEST(MoviesTabTest, MoviesAreVodItemsElseMovieLikeOnes)
{
    const QList<Channel> typed{movie("m", {}, {}), movie("live", {}, {}, ContentType::live)};
    EXPECT_EQ(textsOf(MoviesTabController::moviesOf(typed), &Channel::name), QStringList{"m"});
    const QList<Channel> untyped{movie("a", "Films", {}, std::nullopt, "http://x/1"),
                                 movie("b", {}, {}, std::nullopt, "http://x/movie/2"),
                                 movie("c", "News", {}, std::nullopt, "http://x/3")};
    EXPECT_EQ(textsOf(MoviesTabController::moviesOf(untyped), &Channel::name), (QStringList{"a", "b"}));
}

TEST(MoviesTabTest, SearchNarrowsTheSelectedFilterAndLoadWaitsForTheCatalogue)
{
    FakeTVCatalogue catalogue;
    catalogue.setLoading(true);
    MoviesTabController tab(&catalogue, nullptr);
    tab.load();
    EXPECT_FALSE(tab.loaded());  // nothing to show yet: no empty view for good
    catalogue.setChannels(many(12, "Drama") + QList<Channel>{movie("The Matrix", "Action")});
    catalogue.setLoading(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.loaded(); }));
    EXPECT_EQ(tab.movies()->count(), 13);
    tab.setSearchText("  MATRIX ");
    EXPECT_EQ(tab.searchText(), "matrix");
    EXPECT_EQ(tab.movies()->count(), 1);
    tab.selectCategory(1);  // Drama keeps the search
    EXPECT_EQ(tab.movies()->count(), 0);
    tab.selectCategory(9);
    EXPECT_EQ(tab.selectedIndex(), 1);
}

// An empty catalogue falls back to the hosted movies of the signed-in user; nobody signed in, or a
// failing fetch, leaves the empty view.
TEST(MoviesTabTest, EmptyCatalogueTakesTheHostedMoviesOfTheSignedInUser)
{
    FakeTVCatalogue catalogue;
    FakeTVContentFetch fetch;
    {
        MoviesTabController tab(&catalogue, &fetch, nullptr);
        tab.load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab.loaded(); }));
        EXPECT_EQ(fetch.property("movieFetches").toInt(), 0);  // nobody signed in
        EXPECT_EQ(tab.movieCount(), 0);
    }
    fetch.setProperty("userId", "u1");
    MoviesTabController tab(&catalogue, &fetch, nullptr);
    tab.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.property("movieFetches").toInt() == 1; }));
    EXPECT_EQ(fetch.lastMovieLimit, 5000);
    EXPECT_EQ(fetch.lastMovieUser, "u1");
    EXPECT_TRUE(tab.showLoading());
    fetch.answerMovies(many(3, "Drama"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.loaded(); }));
    EXPECT_EQ(tab.movieCount(), 3);
    EXPECT_EQ(tab.movies()->count(), 3);

    MoviesTabController failing(&catalogue, &fetch, nullptr);
    failing.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.property("movieFetches").toInt() == 2; }));
    fetch.failMovies("HTTP 500 from http://db.test/rest?apikey=secret");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failing.loaded(); }));
    EXPECT_EQ(failing.movieCount(), 0);
    EXPECT_FALSE(failing.showLoading());
}

// While the hosted movies are awaited, no second fetch starts; when the catalogue fills meanwhile,
// its movies win and the late hosted answer is dropped.
TEST(MoviesTabTest, LateHostedAnswerNeverReplacesTheCatalogueMovies)
{
    FakeTVCatalogue catalogue;
    FakeTVContentFetch fetch;
    fetch.setProperty("userId", "u1");
    MoviesTabController tab(&catalogue, &fetch, nullptr);
    tab.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.property("movieFetches").toInt() == 1; }));
    tab.load();
    QTest::qWait(20);
    EXPECT_EQ(fetch.property("movieFetches").toInt(), 1);
    catalogue.setChannels(many(4, "Action"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.loaded(); }));
    EXPECT_EQ(tab.movieCount(), 4);
    fetch.answerMovies(many(9, "Drama"));
    QTest::qWait(20);
    EXPECT_EQ(tab.movieCount(), 4);
    EXPECT_EQ(tab.movies()->count(), 4);
}

// Once loaded, later catalogues are taken in place: the chosen filter stays by its id, or falls
// back to "All Movies" when a refresh leaves too few of its movies; a catalogue emptied for a
// reload keeps the shelf.
TEST(MoviesTabTest, LaterCataloguesKeepTheChosenFilterWhileItLasts)
{
    FakeTVCatalogue catalogue;
    catalogue.setChannels(many(12, "Drama") + many(3, "Action"));
    MoviesTabController tab(&catalogue, nullptr);
    tab.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.loaded(); }));
    ASSERT_EQ(ids(tab.categoryList()), (QStringList{"all", "genre_drama"}));
    tab.selectCategory(1);
    QSignalSpy replaced(&tab, &MoviesTabController::shelfReplaced);

    catalogue.setChannels(catalogue.channels() + QList<Channel>{movie("Heat (1995)", "Drama")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.movies()->count() == 13; }));
    EXPECT_EQ(ids(tab.categoryList()), (QStringList{"all", "year_1995", "genre_drama"}));
    EXPECT_EQ(tab.selectedIndex(), 2);
    EXPECT_EQ(tab.categoryList()[0].count, 16);

    catalogue.setChannels(many(3, "Drama") + many(3, "Action"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.movies()->count() == 6; }));
    EXPECT_EQ(tab.selectedIndex(), 0);
    EXPECT_EQ(tab.movieCount(), 6);

    catalogue.setChannels({});
    QTest::qWait(50);
    EXPECT_EQ(tab.movieCount(), 6);
    EXPECT_EQ(tab.movies()->count(), 6);
    EXPECT_EQ(replaced.count(), 0);
}

// A download notifies several times a second while the tab shelves its first catalogue. The tab
// shows that shelf all the same, and a batch that came meanwhile follows in place.
TEST(MoviesTabTest, NoticesDuringTheFirstLoadNeitherRestartNorHoldIt)
{
    FakeTVCatalogue catalogue;
    catalogue.setChannels(many(20000, "Drama"));
    MoviesTabController tab(&catalogue, nullptr);
    QSignalSpy replaced(&tab, &MoviesTabController::shelfReplaced);
    QTimer progress;  // the download's progress steps, far more often than a shelving takes
    progress.setInterval(1);
    int step = 0;
    QObject::connect(&progress, &QTimer::timeout, [&] { catalogue.setProgress(++step / 1e6); });
    progress.start();
    tab.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.loaded(); }, 10000)) << step << " notices, still loading";
    EXPECT_EQ(tab.movies()->count(), 20000);
    catalogue.setChannels(catalogue.channels() + many(5, "Action"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.movies()->count() == 20005; }, 10000));
    progress.stop();
    EXPECT_EQ(replaced.count(), 0);

    // The next batch comes while the first load runs, and no notice after it.
    MoviesTabController other(&catalogue, nullptr);
    other.load();
    catalogue.setChannels(catalogue.channels() + many(7, "Comedy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.movies()->count() == 20012; }, 10000));
    EXPECT_EQ(other.movieCount(), 20012);
}

// Hosted movies stand in for a catalogue without any; its own movies take their place once they come.
TEST(MoviesTabTest, TheCataloguesMoviesReplaceTheHostedOnes)
{
    FakeTVCatalogue catalogue;
    FakeTVContentFetch fetch;
    fetch.setProperty("userId", "u1");
    MoviesTabController tab(&catalogue, &fetch, nullptr);
    QSignalSpy replaced(&tab, &MoviesTabController::shelfReplaced);
    tab.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.property("movieFetches").toInt() == 1; }));
    fetch.answerMovies(many(3, "Drama"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.loaded(); }));
    catalogue.setChannels(many(4, "Action"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.movieCount() == 4; }));
    EXPECT_EQ(tab.movies()->count(), 4);
    EXPECT_EQ(replaced.count(), 1);
}

}  // namespace
