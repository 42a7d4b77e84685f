// Pages, filters and browse queries of the catalogue model, over catalogues put on screen through
// the memory-cache start.
#include "state_fixture.h"

#include "core/utils/string_hash.h"
#include "support/texts_of.h"

#include <QSignalSpy>

#include <QCoro/QCoroTimer>

using namespace state_test;

namespace {

// Checks what the catalogue model answers about pages, filters, countries, categories and history,
// and when it signals a change. A typical test builds a list of items, puts it on screen with
// show() and then queries the provider. Storage rows and stored favourites are seeded before
// show(), and signal spies are attached after it, so that only the signals of the step under test
// are counted. Time moves through the fixture's clock, which lets the throttle and account tests
// cross an interval without sleeping through it. The later tests go beneath or around the
// fixture's provider: one compares bare indexes grown in steps with indexes built in one go,
// others put a new provider in its place.
class BrowseTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        makeProvider();
        // The testers watch the models of the provider just made, so this has to follow
        // makeProvider().
        testModels();
    }

    static QStringList ids(const QList<Channel>& list) { return textsOf(list, &Channel::id); }
};

TEST_F(BrowseTest, LivePagesStopExactlyAtTheEndOfTheList)
{
    struct Case {
        int live;
        bool moreAfterFirstPage;
        int afterLoadMore;
    };
    // The page size is 200. A list of exactly 200 must not promise another page, 201 leaves one
    // item for the second page, and 30 does not fill the first. The 30 comes after the 201, so
    // that case also needs show() to replace the earlier list and its paging.
    for (const Case c : {Case{200, false, 200}, Case{201, true, 201}, Case{30, false, 30}}) {
        SCOPED_TRACE(c.live);
        show(items(c.live, ContentType::live, QStringLiteral("l")));
        EXPECT_EQ(provider->paginatedLiveTV().size(), std::min(c.live, 200));
        EXPECT_EQ(provider->hasMoreLiveTV(), c.moreAfterFirstPage);
        // Called even when nothing is left: for 200 and 30 items the size must stay as it was.
        provider->loadMoreLiveTV();
        EXPECT_EQ(provider->paginatedLiveTV().size(), c.afterLoadMore);
        EXPECT_FALSE(provider->hasMoreLiveTV());
    }
}

TEST_F(BrowseTest, MoviesGrowByPagesAndAFinishedListIgnoresLoadMore)
{
    QList<Channel> catalogue = items(450, ContentType::vod, QStringLiteral("m"), QStringLiteral("Drama"));
    // The live items share the catalogue so that the movie counts below prove the filter too:
    // allMovies() must give 450, not 480.
    catalogue += items(30, ContentType::live, QStringLiteral("l"));
    show(catalogue);
    EXPECT_EQ(provider->paginatedMovies().size(), 200);
    EXPECT_TRUE(provider->hasMoreMovies());

    // Attached after show(), so the signals of putting the catalogue on screen are not counted.
    QSignalSpy changed(provider.get(), &ChannelProvider::changed);
    provider->loadMoreMovies();
    EXPECT_EQ(changed.count(), 2);  // busy, then done
    EXPECT_EQ(provider->paginatedMovies().size(), 400);
    EXPECT_TRUE(provider->hasMoreMovies());
    provider->loadMoreMovies();
    EXPECT_EQ(provider->paginatedMovies().size(), 450);
    EXPECT_FALSE(provider->hasMoreMovies());
    // Pages count from zero: the first 200 are page 0, 400 is page 1, and the last 50 items make
    // page 2.
    EXPECT_EQ(provider->currentMoviesPage(), 2);
    EXPECT_EQ(provider->paginatedMovies().last().id(), QStringLiteral("m449"));

    // Zeroing the spy lets the next check show that loading past the end emits nothing, not even
    // the busy signal.
    changed.clear();
    provider->loadMoreMovies();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(provider->paginatedMovies().size(), 450);
    EXPECT_EQ(provider->allMovies().size(), 450);
}

// Each row states whether one item belongs to the live list and to the movie list. Many belong to
// neither: the content type alone does not decide, as group, address and name can each keep an
// item out. A vod item in "Talk Shows" is no movie, for example, and a live item in "Movies 24/7"
// is not listed as live.
TEST_F(BrowseTest, TheListFiltersSortEachItemIntoItsList)
{
    struct Case {
        Item item;
        bool live;
        bool movie;
    };
    // Used by the first row and by the radio row. Both are vod with the same address, so the radio
    // row's absence from the movies must come from its group or name.
    const QString movieUrl = QStringLiteral("http://panel.test/movie/u/p/9.mp4");
    const Case cases[] = {
        {{"vod-movie-url", ContentType::vod, "Drama", movieUrl}, false, true},
        {{"untyped-vod-url", std::nullopt, "Mixed", "http://p.test/VOD/1.mp4"}, false, false},
        {{"untyped-cinema", std::nullopt, "Cinema Classics"}, false, false},
        {{"untyped-news", std::nullopt, "UK | News"}, true, false},
        {{"live-in-movie-group", ContentType::live, "Movies 24/7"}, false, false},
        {{"untyped-episode-url", std::nullopt, "Kids", "http://p.test/episode/3.mkv"}, false, false},
        {{"vod-live-group", ContentType::vod, "LIVE Events"}, false, false},
        {{"vod-radio-name", ContentType::vod, "Music", movieUrl, "Radio Hits"}, false, false},
        {{"vod-show-group", ContentType::vod, "Talk Shows"}, false, false},
        {{"vod-series-url", ContentType::vod, "Drama", "http://p.test/series/u/p/1.mkv"}, false, false},
        {{"untyped-movie-group", std::nullopt, "Movies"}, false, false},
        {{"series", ContentType::series, "Drama"}, false, false},
        {{"untyped-episode-name", std::nullopt, "Drama", "http://p.test/7.mkv", "Show S01E02"}, true, false},
    };
    QList<Channel> catalogue;
    for (const Case& c : cases)
        catalogue.append(channel(c.item));
    // All rows are shown as one catalogue, so each item is sorted among the others and not alone.
    show(catalogue);
    const QStringList live = ids(provider->paginatedLiveTV());
    const QStringList movies = ids(provider->paginatedMovies());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.id.toStdString());
        EXPECT_EQ(live.contains(c.item.id), c.live);
        EXPECT_EQ(movies.contains(c.item.id), c.movie);
    }
    // Series entries, and entries whose names are episode names.
    EXPECT_EQ(ids(provider->paginatedSeries()), (QStringList{"series", "untyped-episode-name"}));
    // A live item without a country of its own counts under the one its group names.
    EXPECT_TRUE(provider->getAvailableCountries().contains(QStringLiteral("GB")));
    // The item gives no country; its group says "UK", which is looked up as GB. No other row may
    // end up under that code.
    EXPECT_EQ(ids(provider->getChannelsByCountry(QStringLiteral("GB"))), QStringList{"untyped-news"});
}

TEST_F(BrowseTest, CountryQueriesMatchEachListedCode)
{
    // These 800 items carry no country code. They add nothing to the list of countries, but they
    // count under "ALL" and push it past its list limit.
    QList<Channel> catalogue = items(800, ContentType::live, QStringLiteral("x"));
    // Codes are split at commas, trimmed and upper-cased, so " fr , de " puts this one item under
    // both FR and DE.
    catalogue.append(channel({"fr-de", ContentType::live, "News", {}, {}, " fr , de "}));
    catalogue.append(channel({"de", ContentType::vod, "Movies", {}, {}, "DE"}));
    // A lone comma splits into blanks only, which must not become a country with an empty name.
    catalogue.append(channel({"comma", ContentType::live, "News", {}, {}, ","}));
    catalogue.append(channel({"listed-all", ContentType::live, "News", {}, {}, "ALL"}));
    show(catalogue);

    // DE comes before FR although "fr" is met first in the catalogue, and "ALL" appears once even
    // though an item lists it as its own code.
    EXPECT_EQ(provider->getAvailableCountries(), (QStringList{"ALL", "DE", "FR"}));
    EXPECT_EQ(ids(provider->getChannelsByCountry("FR")), QStringList{"fr-de"});
    EXPECT_EQ(ids(provider->getChannelsByCountry("fr")), QStringList{"fr-de"});
    // Matches keep catalogue order and cross content types: the first is live, the second vod.
    EXPECT_EQ(ids(provider->getChannelsByCountry("DE")), (QStringList{"fr-de", "de"}));
    EXPECT_EQ(provider->getChannelCountByCountry("de"), 2);
    EXPECT_EQ(provider->getChannelCountByCountry("IT"), 0);
    EXPECT_TRUE(provider->getChannelsByCountry("IT").isEmpty());

    // "ALL" is every item; "all" is the code of items that list it.
    EXPECT_EQ(provider->getChannelsByCountry("ALL").size(), 500);
    EXPECT_EQ(provider->getChannelsByCountry("ALL").first().id(), QStringLiteral("x0"));
    // The count is not cut as the list above is: 800 plain items and the four appended ones give
    // 804, while the list stops at 500.
    EXPECT_EQ(provider->getChannelCountByCountry("ALL"), 804);
    EXPECT_EQ(ids(provider->getChannelsByCountry("all")), QStringList{"listed-all"});
}

TEST_F(BrowseTest, CountryAndTypeNarrowsByGroupWordsOnly)
{
    // The content types deliberately disagree with the groups: "vod" is typed live, "serie" is
    // typed vod and "film" has no type. The expected lists therefore hold only if the group text
    // decides.
    show({channel({"news", ContentType::live, "UK News", {}, {}, "UK"}),
          channel({"film", std::nullopt, "UK Films", {}, {}, "UK"}),
          channel({"vod", ContentType::live, "UK VOD", {}, {}, "UK"}),
          channel({"serie", ContentType::vod, "UK TV Series", {}, {}, "UK"}),
          channel({"sport", ContentType::live, "UK Sport", {}, {}, "UK"})});
    // "live" excludes movie, series, tv show and vod groups only: a film group stays in it.
    EXPECT_EQ(ids(provider->getChannelsByCountryAndType("UK", "live", 10)),
              (QStringList{"news", "film", "sport"}));
    // The lower-case code finds the same items. "serie" stays out although its type is vod,
    // because its group speaks of a series.
    EXPECT_EQ(ids(provider->getChannelsByCountryAndType("uk", "movie", 10)), (QStringList{"film", "vod"}));
    EXPECT_EQ(ids(provider->getChannelsByCountryAndType("UK", "series", 10)), QStringList{"serie"});
    // Another type text (a capital letter included) narrows nothing; the limit still holds.
    EXPECT_EQ(provider->getChannelsByCountryAndType("UK", "Live", 3).size(), 3);
    // Three of the items pass "live", so the single result shows that the limit applies to "ALL"
    // as well.
    EXPECT_EQ(provider->getChannelsByCountryAndType("ALL", "live", 1).size(), 1);
}

TEST_F(BrowseTest, CategoriesCountEachListByGroupInOrderOfAppearance)
{
    // Groups come out in the order their first items appear, so "UK News" must be category 0 and
    // "Sport" category 1 in the live list.
    show(items(3, ContentType::live, QStringLiteral("news"), QStringLiteral("UK News")) +
         items(2, ContentType::live, QStringLiteral("sport"), QStringLiteral("Sport")) +
         items(2, ContentType::vod, QStringLiteral("drama"), QStringLiteral("Drama")));
    const QList<Category> live = provider->getCategories(ContentType::live);
    ASSERT_EQ(live.size(), 2);
    // The id is derived from the group name, lower-cased and with the space turned into an
    // underscore, while the name keeps the original text.
    EXPECT_EQ(live[0].id, QStringLiteral("uk_news"));
    EXPECT_EQ(live[0].name, QStringLiteral("UK News"));
    EXPECT_EQ(live[0].channelCount, 3);
    EXPECT_EQ(live[1].channelCount, 2);
    EXPECT_EQ(provider->getCategories(ContentType::vod).size(), 1);
    EXPECT_TRUE(provider->getCategories(ContentType::series).isEmpty());
    // The third argument is a number of items to skip, not a page. Of sport0 and sport1, skipping
    // one leaves sport1; a second page of five would have been empty.
    EXPECT_EQ(ids(provider->getChannelsByCategory(ContentType::live, "Sport", 1, 5)), QStringList{"sport1"});
    // "Drama" exists, but only among the vod items, so asking for it in the live list finds
    // nothing.
    EXPECT_TRUE(provider->getChannelsByCategory(ContentType::live, "Drama", 0, 5).isEmpty());
}

TEST_F(BrowseTest, TrendingTakesTheFirstItemsWithLogoAndGroup)
{
    QList<Channel> catalogue;
    // A logo that is present but empty counts as none. This item and the next stand first in the
    // catalogue, so either would show up as the first result if it were let through.
    catalogue.append(channel({"empty-logo", ContentType::live, "News", {}, {}, {}, ""}));
    catalogue.append(channel({"no-group", ContentType::live, {}, {}, {}, {}, "http://img/1.png"}));
    // Twenty items qualify and the list holds at most 15, so t0 to t14 are expected and t15 to t19
    // are cut.
    for (int i = 0; i < 20; ++i)
        catalogue.append(channel(
            {QStringLiteral("t%1").arg(i), ContentType::live, "News", {}, {}, {}, "http://img/t.png"}));
    show(catalogue);
    const QList<Channel> trending = provider->getTrendingChannels();
    ASSERT_EQ(trending.size(), 15);
    EXPECT_EQ(trending.first().id(), QStringLiteral("t0"));
    EXPECT_EQ(trending.last().id(), QStringLiteral("t14"));
}

TEST_F(BrowseTest, ContinueWatchingShowsTheMostRecentLoadedItemsFirstAndOnce)
{
    const QDateTime base = QDateTime::currentDateTime();
    // Newest first: A, B, then C (not in the catalogue), then an older A.
    const struct {
        const char* id;
        int minutesAgo;
    } watched[] = {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}};
    for (const auto& w : watched) {
        const auto saved = outcomeOf(storage->saveWatchHistory(WatchHistoryModel(
            w.id, w.id, std::nullopt, std::nullopt, base.addSecs(-60 * w.minutesAgo), 10, 100)));
        ASSERT_TRUE(saved.ok());
    }
    // The catalogue order D, B, A is the reverse of the watch order, so the result below can only
    // follow the times in the history.
    show({channel({"D", ContentType::vod, "Drama"}), channel({"B", ContentType::vod, "Drama"}),
          channel({"A", ContentType::live, "News"})});
    // The history keeps the row of C even though the catalogue has no such item; only the list of
    // playable items leaves it out.
    EXPECT_EQ(provider->watchHistory().size(), 4);
    EXPECT_EQ(ids(provider->getContinueWatchingChannels()), (QStringList{"A", "B", "D"}));
}

TEST_F(BrowseTest, ClearingTheCatalogueKeepsFavouritesAndHistory)
{
    // Favourites come from the repository and history from storage. Both are filled before show(),
    // so they are there when the provider reads them.
    repository->stored = {channel({"f1", ContentType::live, "News"})};
    ASSERT_TRUE(outcomeOf(storage->saveWatchHistory(WatchHistoryModel("f1", "One", std::nullopt, std::nullopt,
                                                                      QDateTime::currentDateTime(), 5, 50)))
                    .ok());
    show(items(300, ContentType::live, QStringLiteral("l")) +
         QList<Channel>{channel({"f1", ContentType::live})});
    // Without a favourite loaded here, the check after clearing would say nothing about keeping
    // it.
    ASSERT_EQ(provider->favorites().size(), 1);

    QSignalSpy changed(provider.get(), &ChannelProvider::changed);
    provider->clearChannels();
    // Clearing empties several lists but must announce itself once, not once for each list.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(provider->channelCount(), 0);
    EXPECT_TRUE(provider->paginatedLiveTV().isEmpty());
    EXPECT_TRUE(provider->getAvailableCountries().isEmpty());
    EXPECT_EQ(provider->favorites().size(), 1);
    EXPECT_EQ(provider->watchHistory().size(), 1);
}

TEST_F(BrowseTest, ThrottledNotificationsComeAtOnceThenOnceAfterTheBurst)
{
    // The throttle reads time from the clock and waits with a timer of the configured length.
    ChannelProviderServices s = services();
    s.notifyThrottle = std::chrono::milliseconds(40);
    // A provider of its own, because the 40 ms interval is passed in with the services when it is
    // constructed.
    ChannelProvider throttled(*storage, s);
    QSignalSpy changed(&throttled, &ChannelProvider::changed);

    throttled.throttledNotifyListeners();  // first ever: at once
    EXPECT_EQ(changed.count(), 1);
    clock.advance(std::chrono::milliseconds(10));
    throttled.throttledNotifyListeners();
    throttled.throttledNotifyListeners();
    // Only 10 of the 40 ms have passed on the test clock, so both calls are held back. The
    // trailing timer needs the event loop, which first runs in the wait below.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(changed.wait(2000));  // one trailing notification for the burst
    EXPECT_EQ(changed.count(), 2);

    // Past the interval a call notifies at once, even with a trailing one pending.
    clock.advance(std::chrono::milliseconds(10));
    // The test clock now stands 20 ms after the first call, still inside the 40 ms whichever
    // earlier notification the interval is measured from.
    throttled.throttledNotifyListeners();  // pending
    clock.advance(std::chrono::milliseconds(100));
    throttled.throttledNotifyListeners();
    EXPECT_EQ(changed.count(), 3);
    // The immediate notification does not cancel the pending one: the timer started before it
    // still fires and brings the fourth signal.
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(BrowseTest, TheAccountIsFetchedAgainOnlyAfterTenMinutesOrAfterNone)
{
    accounts->userId = QStringLiteral("u1");
    accounts->account = accountWith("u1", QStringLiteral("http://p.test/get.php?username=a&password=b"));
    ASSERT_TRUE(outcomeOf(provider->getCachedUserAccount()).ok());
    // Nine minutes is within the lifetime, so the second read is answered from the kept row and
    // the fetch count stays at 1.
    clock.advance(std::chrono::minutes(9));
    ASSERT_TRUE(outcomeOf(provider->getCachedUserAccount()).ok());
    EXPECT_EQ(accounts->fetches, 1);
    // This brings the age to exactly ten minutes, which already counts as expired.
    clock.advance(std::chrono::minutes(1));
    ASSERT_TRUE(outcomeOf(provider->getCachedUserAccount()).ok());
    EXPECT_EQ(accounts->fetches, 2);

    accounts->account.reset();
    clock.advance(std::chrono::minutes(10));
    // The star unwraps the outcome and leaves an optional account, which is empty here. An empty
    // answer is not kept: the second read follows at once and still fetches, taking the count from
    // 2 to 4.
    EXPECT_FALSE(*outcomeOf(provider->getCachedUserAccount()).value);
    EXPECT_FALSE(*outcomeOf(provider->getCachedUserAccount()).value);
    EXPECT_EQ(accounts->fetches, 4);
}

// A's row was read a moment ago; whichever way B comes in, B is never answered with it.
TEST_F(BrowseTest, AnotherUserNeverReadsThePreviousUsersAccountRow)
{
    const auto accountOf = [](const char* id) {
        return accountWith(QString::fromLatin1(id), QStringLiteral("http://p.test/") + QLatin1String(id));
    };
    // Gives "none" both for a failed read and for one that succeeds without an account, so the
    // cases compare plain text.
    const auto idRead = [this] {
        const auto read = outcomeOf(provider->getCachedUserAccount());
        return read.ok() && *read.value ? (*read.value)->id().toStdString() : std::string("none");
    };
    struct Case {
        const char* name;
        bool signOut;        // the sign-out road forgets the row
        bool whileReadingA;  // B comes in while A's row is on its way
    };
    for (const Case c :
         {Case{"sign-out, then B", true, false}, Case{"B straight after A", false, false},
          Case{"sign-out and B during A's read", true, true}, Case{"B during A's read", false, true}}) {
        SCOPED_TRACE(c.name);
        testers.clear();  // they watch the models of the provider replaced here
        makeProvider();
        // The account source outlives the provider, so its counter has to be reset for each case.
        accounts->fetches = 0;
        accounts->userId = QStringLiteral("a");
        accounts->account = accountOf("a");
        // On the sign-out road the row is forgotten while A is still the current user. The user id
        // and the row then change together, so a later fetch gives B's row for B.
        const auto bComesIn = [&] {
            if (c.signOut)
                provider->forgetUserAccount();
            accounts->userId = QStringLiteral("b");
            accounts->account = accountOf("b");
        };
        if (c.whileReadingA) {
            // Runs the switch to B inside A's fetch, so A's row arrives when B is already the
            // current user. The read must then answer with no account rather than with A's.
            accounts->duringFetch = bComesIn;
            EXPECT_EQ(idRead(), "none");
            // Otherwise B's own fetch below would run the switch again and, in the sign-out case,
            // forget the row while it is being read.
            accounts->duringFetch = nullptr;
        } else {
            EXPECT_EQ(idRead(), "a");
            bComesIn();
        }
        // One minute is well inside the ten-minute lifetime, so B's fetch must be caused by the
        // change of user and not by an expired row.
        clock.advance(std::chrono::minutes(1));
        EXPECT_EQ(idRead(), "b");
        EXPECT_EQ(idRead(), "b");
        EXPECT_EQ(accounts->fetches, 2);  // A's read, then B's once: B's row is kept as before
    }
}

TEST(PlaylistHash, IsStableLowerCaseHexAndEmptyForNoUrl)
{
    // No address gives an empty text, not the hash of an empty string.
    EXPECT_EQ(ChannelProvider::hashPlaylistUrl(QString()), QString());
    const QString url = QStringLiteral("http://panel.test/get.php?username=a&password=b");
    const QString hash = ChannelProvider::hashPlaylistUrl(url);
    // Fixes the exact form, the string hash written in base 16. Cache metadata keeps this value to
    // recognise a playlist, so another form would make stored catalogues look foreign.
    EXPECT_EQ(hash, QString::number(stringHash(url), 16));
    EXPECT_EQ(hash, hash.toLower());
    EXPECT_NE(hash, ChannelProvider::hashPlaylistUrl(url + QStringLiteral("&x=1")));
}

}  // namespace

namespace {

// Everything a screen can ask of an index, as text, so two indexes compare in one line.
QStringList answersOf(const CatalogueIndex& index)
{
    // Turns positions in the catalogue into ids, so a wrong position shows up as a wrong id in the
    // text.
    const auto idsAt = [&](const std::vector<int>& positions) {
        return textsOf(index.slice(positions, 0, qsizetype(positions.size())), &Channel::id).join(u',');
    };
    QStringList out;
    out << idsAt(index.live()) << idsAt(index.movies()) << idsAt(index.series());
    for (const ContentType list : {ContentType::live, ContentType::vod, ContentType::series}) {
        for (const Category& category : index.categories(list))
            out << category.id + u'|' + category.name + u'|' + QString::number(category.channelCount) + u'|' +
                       textsOf(index.byCategory(list, category.name, 0, 1000), &Channel::id).join(u',');
    }
    out << index.countries().join(u',');
    // "ALL" is added by hand so that the whole-catalogue answers are compared whatever countries()
    // lists.
    for (const QString& code : index.countries() + QStringList{QStringLiteral("ALL")}) {
        out << code + QString::number(index.countByCountry(code)) +
                   textsOf(index.byCountry(code, 1000), &Channel::id).join(u',') +
                   textsOf(index.byCountryAndType(code, QStringLiteral("movie"), 1000), &Channel::id)
                       .join(u',');
    }
    out << textsOf(index.trending(), &Channel::id).join(u',');
    const LiveTVLists& liveTV = index.liveTV();
    out << textsOf(liveTV.liveChannels(), &Channel::id).join(u',') + u'|' +
               QString::number(liveTV.allChannelsCount()) + u'|' +
               QString::number(liveTV.hasLiveGroupItems()) + QString::number(liveTV.hasLiveAddressItems());
    // Asked once per item, including those whose id repeats, so both indexes must settle on the
    // same position for a shared id. -1 stands for an id that is not found.
    for (const Channel& item : index.catalogue())
        out << QString::number(index.positionOf(item.id()).value_or(-1));
    return out;
}

// Answers each read after its own delay, so a test can make an older read end last.
class DelayedHostedSeries : public HostedSeries {
public:
    // The delay in milliseconds and the rows to return, one pair for each call in order.
    QList<std::pair<int, QJsonArray>> answers;
    int calls = 0;

    QCoro::Task<QJsonArray> fetchSeriesHierarchical(QString) override
    {
        // The pair is taken and the counter raised before the wait, so overlapping calls each keep
        // their own answer. A call beyond the list gets a default pair: no delay and no rows.
        const auto [delay, rows] = answers.value(calls++);
        co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        co_return rows;
    }
};

// One series row with a single season holding a single episode. The ids are built from the title
// as given, so "New" and " New " differ in their ids and can only be joined by the trimmed title.
QJsonObject seriesRow(const QString& title, int season)
{
    const QJsonObject episode{{"episode_id", title + "-ep"},
                              {"episode_number", 1},
                              {"title", "Pilot"},
                              {"stream_url", "http://h/" + title}};
    return QJsonObject{
        {"series_id", title},
        {"title", title},
        {"seasons", QJsonArray{QJsonObject{{"season_number", season}, {"episodes", QJsonArray{episode}}}}}};
}

}  // namespace

TEST(CatalogueIndexGrowth, AGrownIndexAnswersAsAFullRebuildAndTheEarlierOneStaysAsItWas)
{
    // Groups, countries, logos and kinds that first appear in later chunks; the first movie
    // address comes after a run of live items (the live grid's list stops being the catalogue).
    QList<Channel> catalogue;
    for (int i = 0; i < 120; ++i) {
        // The first movie is item 48. Where both rules match, as for item 68, the movie wins in
        // the choice of type below.
        const bool movie = i >= 45 && i % 4 == 0;
        const bool series = i % 9 == 5;
        catalogue.append(channel({QStringLiteral("i%1").arg(i % 97),  // a few ids repeat
                                  movie    ? std::optional(ContentType::vod)
                                  : series ? std::optional(ContentType::series)
                                           : std::nullopt,
                                  QStringLiteral("Group %1%2").arg(i / 30).arg(movie ? " Movies" : ""),
                                  movie ? QStringLiteral("http://p/movie/u/p/%1.mp4").arg(i) : QString(),
                                  {},
                                  i % 7 == 0 ? QString() : QStringLiteral("C%1,D%2").arg(i / 25).arg(i % 3),
                                  i % 5 == 0 ? QStringLiteral("http://img/%1.png").arg(i) : QString()}));
    }
    const auto seriesFilter = [](const Channel& item) { return item.contentType() == ContentType::series; };
    // Each list gives the catalogue lengths at which an index is built. They cover a single build,
    // growth from one item, several small steps with the first movie arriving between 46 and 100,
    // and a step from 60 to 60 that adds nothing. Ids start to repeat at item 97, so the step to
    // 100 also brings duplicates.
    const std::vector<std::vector<qsizetype>> splits{
        {120}, {1, 120}, {40, 44, 45, 46, 100, 120}, {60, 60, 120}};
    for (const auto& ends : splits) {
        SCOPED_TRACE(ends.front());
        std::vector<std::shared_ptr<const CatalogueIndex>> steps;
        for (const qsizetype end : ends) {
            const QList<Channel> prefix = catalogue.first(end);
            // A grown index takes the previous one together with the whole longer prefix, not just
            // the new items.
            steps.push_back(
                steps.empty() ? std::make_shared<const CatalogueIndex>(prefix, seriesFilter)
                              : std::make_shared<const CatalogueIndex>(*steps.back(), prefix, seriesFilter));
        }
        // Compared only after every step is built, so a later growth that altered an earlier index
        // would be caught here.
        for (std::size_t k = 0; k < steps.size(); ++k)
            EXPECT_EQ(answersOf(*steps[k]), answersOf(CatalogueIndex(catalogue.first(ends[k]), seriesFilter)))
                << "after " << ends[k] << " items";
    }
}

TEST_F(BrowseTest, AnOlderSeriesRefreshEndingLastIsDroppedAndTitlesMerge)
{
    auto hostedSeries = std::make_shared<DelayedHostedSeries>();
    // The first refresh takes the 300 ms answer and the second the 10 ms one, so the older request
    // ends last.
    hostedSeries->answers = {
        {300, QJsonArray{seriesRow("Old", 1)}},
        // Two rows of one title (blanks aside) come out as one series with both seasons.
        {10, QJsonArray{seriesRow("New", 2), seriesRow(" New ", 1), seriesRow("New", 2)}},
    };
    ChannelProviderServices s = services();
    s.hostedSeries = hostedSeries;
    provider = std::make_unique<ChannelProvider>(*storage, s);

    QCoro::Task<void> older = provider->refreshHierarchicalSeries(QStringLiteral("u1"));
    QCoro::Task<void> newer = provider->refreshHierarchicalSeries(QStringLiteral("u1"));
    ASSERT_TRUE(outcomeOf(std::move(newer)).ok());
    // Waiting for the older one as well gives its late answer the chance to overwrite the newer
    // list; the checks below would then find "Old".
    ASSERT_TRUE(outcomeOf(std::move(older)).ok());

    ASSERT_EQ(provider->seriesCount(), 1);
    const QVariantMap series = provider->seriesAt(0);
    EXPECT_EQ(series.value("title").toString(), "New");
    const QVariantList seasons = series.value("seasons").toList();
    // Three rows give two seasons: the repeated season 2 is joined, and season 1 sorts first
    // although it arrived after season 2.
    ASSERT_EQ(seasons.size(), 2);
    EXPECT_EQ(seasons[0].toMap().value("seasonNumber").toInt(), 1);
    EXPECT_EQ(seasons[1].toMap().value("seasonNumber").toInt(), 2);
    const QVariantList episodes = seasons[0].toMap().value("episodes").toList();
    ASSERT_EQ(episodes.size(), 1);
    EXPECT_EQ(episodes[0].toMap().value("title").toString(), "Pilot");
    // A position past the end gives an empty map.
    EXPECT_TRUE(provider->seriesAt(1).isEmpty());
}
