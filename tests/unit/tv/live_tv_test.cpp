/*
 * Tests the TV live channel tab from its parts up to its controller: the rules that pick live
 * items out of a catalogue, the country categories, the grid model, the name search, and then
 * loading, filtering and opening a channel. In the controller tests a fake catalogue sits in a
 * services object that the controller reaches through a global root instance, or is passed in
 * directly where a test also steers the hosted fetch. Later catalogue changes and long searches
 * reach the tab through the event loop, so tests wait for the result before they check it. A last
 * test covers sign-out, which must succeed before anything navigates.
 */
#include "core/qml/root_instance.h"
#include "domain/entities/live_tv_lists.h"
#include "fake_tv_catalogue.h"
#include "fake_tv_content_fetch.h"
#include "presentation/screens/tv/country_categories.h"
#include "presentation/screens/tv/live_channel_grid_model.h"
#include "presentation/screens/tv/live_tv_tab_controller.h"
#include "presentation/screens/tv/tv_services.h"
#include "support/recording_navigator.h"
#include "support/texts_of.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// The name doubles as the id, so expected lists can be written as names and looked up as keys. No
// content type is passed here; typed below sets one.
Channel item(const QString& name, const QString& url, const QString& country = {}, const QString& group = {},
             const QString& logo = {})
{
    return FakeTVCatalogue::channel(name, name, url, country, group, logo);
}

QStringList names(const QList<Channel>& channels)
{
    return textsOf(channels, &Channel::name);
}

QStringList ids(const QList<CountryCategory>& categories)
{
    QStringList out;
    for (const CountryCategory& c : categories)
        out.append(c.id);
    return out;
}

TEST(LiveTVListsTest, LiveTestsFollowAddressAndType)
{
    // The two tests disagree on purpose in some rows. A vod or episode address is kept out of the
    // grid but still counted, and /movie/live/ is shown in the grid but not counted, so the total
    // and the length of the grid can differ.
    struct Case {
        const char* url;
        bool grid;
        bool allCount;
    } cases[] = {
        {"http://x/LIVE/1.ts", true, true},        {"http://x/1.ts", true, true},
        {"http://x/Movie/1.mp4", false, true},  // the count's test is case-sensitive
        {"http://x/movie/1.mp4", false, false},    {"http://x/vod/1.mp4", false, true},
        {"http://x/series/1.mp4", false, false},   {"http://x/episode/1.mp4", false, true},
        {"http://x/movie/live/1.ts", true, false},  // a live path wins wherever it stands
    };
    for (const auto& c : cases) {
        const Channel channel = item("n", c.url);
        EXPECT_EQ(LiveTVLists::isLiveForGrid(channel), c.grid) << c.url;
        EXPECT_EQ(LiveTVLists::countsAsAllChannels(channel), c.allCount) << c.url;
    }
    // A declared live type outweighs the address: /movie/ alone would fail both tests, and with
    // the type set both pass.
    ChannelFields live;
    live.id = live.name = "t";
    live.url = "http://x/movie/9";
    live.contentType = ContentType::live;
    EXPECT_TRUE(LiveTVLists::isLiveForGrid(Channel(live)));
    EXPECT_TRUE(LiveTVLists::countsAsAllChannels(Channel(live)));
    // Both items have the same address, so only the group can make the answers differ.
    EXPECT_FALSE(LiveTVLists::isLiveByGroup(item("m", "http://x/1", {}, "Action Movies")));
    EXPECT_TRUE(LiveTVLists::isLiveByGroup(item("n", "http://x/1", {}, "News")));
}

// Sets the content type directly, for items whose type contradicts their address or group. The
// group is assigned only when one is given and otherwise keeps its default.
Channel typed(const QString& name, const QString& url, ContentType type, const QString& group = {})
{
    ChannelFields fields;
    fields.id = fields.name = name;
    fields.url = url;
    fields.contentType = type;
    if (!group.isEmpty())
        fields.group = group;
    return Channel(fields);
}

// The lists come from the catalogue's index, which feeds every item to them in catalogue order.
TEST(LiveTVListsTest, TheCatalogueIndexBuildsTheTabsLists)
{
    // The field live names the items expected in the grid's list, in catalogue order. The two
    // flags say whether at least one item passes the group test or the address test.
    struct Case {
        const char* what;
        QList<Channel> items;
        QStringList live;
        int allCount;
        bool byGroup;
        bool byAddress;
    };
    // The last row shows the rules apart. t and u are listed because of their type; v is counted
    // as well, since the count does not exclude /vod/, which makes 3. None of the groups looks
    // live, yet u lies at a live path, so only the address flag is set.
    const Case cases[] = {
        {"empty", {}, {}, 0, false, false},
        {"live only",
         {item("a", "http://x/live/1.ts", {}, "News"), item("b", "http://x/2.ts", {}, "Sport")},
         {"a", "b"},
         2,
         true,
         true},
        {"on-demand items in between keep the order",
         {item("a", "http://x/live/1.ts"), item("m", "http://x/movie/2.mp4", {}, "Movies"),
          item("b", "http://x/3.ts"), item("s", "http://x/series/4.mp4"), item("c", "http://x/5.ts")},
         {"a", "b", "c"},
         3,
         true,
         true},
        {"on-demand only",
         {item("m", "http://x/movie/1.mp4", {}, "Movies"), item("s", "http://x/series/2.mp4", {}, "Series")},
         {},
         0,
         false,
         false},
        {"live by type alone, the address fallback still read",
         {typed("t", "http://x/movie/1.mp4", ContentType::live, "Films"),
          typed("u", "http://x/live/2.ts", ContentType::live, "Cinema"),
          item("v", "http://x/vod/3.mp4", {}, "VOD")},
         {"t", "u"},
         3,
         false,
         true},
    };
    for (const Case& c : cases) {
        // A new source for each case, so no items carry over from the one before.
        FakeTVCatalogue source;
        source.setChannels(c.items);
        const LiveTVLists lists = source.liveTVLists();
        EXPECT_EQ(names(lists.liveChannels()), c.live) << c.what;
        EXPECT_EQ(lists.allChannelsCount(), c.allCount) << c.what;
        EXPECT_EQ(lists.hasLiveGroupItems(), c.byGroup) << c.what;
        EXPECT_EQ(lists.hasLiveAddressItems(), c.byAddress) << c.what;
    }
}

// The counts are keyed by country code and the expected list holds display names, so each row
// checks the order and the naming together.
struct OrderCase {
    const char* user;
    QList<std::pair<QString, int>> counts;
    QStringList expected;  // names after "All Channels"
};

TEST(CountryCategoriesTest, OrdersUserCountryNeighboursThenCountThenName)
{
    // In the first row Kenya leads as the user's country and Nigeria follows as a neighbour
    // despite its 3 channels. United Kingdom and United States tie at 40 and go by name, and
    // France comes last with 2. In the second row the neighbours are sorted by count among
    // themselves, and all of them stand before Germany with its 50. In the last row Spain has no
    // channels and gets no entry.
    const OrderCase cases[] = {
        {"KE",
         {{"KE", 5}, {"NG", 3}, {"US", 40}, {"GB", 40}, {"FR", 2}},
         {"Kenya", "Nigeria", "United Kingdom", "United States", "France"}},
        {"US", {{"CA", 1}, {"MX", 4}, {"DE", 50}, {"AU", 2}}, {"Mexico", "Australia", "Canada", "Germany"}},
        {"BR", {{"BR", 1}, {"DE", 9}, {"FR", 9}, {"IT", 20}}, {"Brazil", "Italy", "France", "Germany"}},
        {"BR", {{"AE", 3}, {"UG", 3}, {"XK", 3}, {"ES", 0}}, {"UAE", "Uganda", "XK"}},  // code-unit order
    };
    for (const auto& c : cases) {
        QStringList codes;
        QHash<QString, int> count;
        for (const auto& [code, n] : c.counts) {
            codes << code;
            count[code] = n;
        }
        // Sorting the codes removes the order of the table, so the result cannot come out right
        // just because the input already was.
        codes.sort();
        // The total for "All Channels" is handed in and not added up: the first row's counts sum
        // to 90, yet its first entry shows 77.
        const auto list = CountryCategories::build(
            codes, [&](const QString& code) { return count.value(code); }, 77, QString::fromLatin1(c.user));
        ASSERT_FALSE(list.isEmpty());
        EXPECT_EQ(list.front(), (CountryCategory{"all", "All Channels", std::nullopt, true, 77, false}));
        QStringList got;
        // Starts at 1, because entry 0 is "All Channels", which has just been checked.
        for (qsizetype i = 1; i < list.size(); ++i)
            got << list[i].name;
        EXPECT_EQ(got, c.expected) << c.user;
        // Ids are lower case while the codes passed in are upper case, hence toLower. Where the
        // user's country has no channels, as in the US row, no entry may carry the mark.
        for (qsizetype i = 1; i < list.size(); ++i)
            EXPECT_EQ(list[i].isUserCountry, list[i].id == QString::fromLatin1(c.user).toLower());
    }
}

TEST(CountryCategoriesTest, NamesAndFlags)
{
    // Codes are accepted in either case. One without a known name is shown as the code itself in
    // capitals, and its flag falls back to a globe.
    EXPECT_EQ(CountryCategories::countryName("ke"), "Kenya");
    EXPECT_EQ(CountryCategories::countryName("xk"), "XK");
    EXPECT_EQ(CountryCategories::countryFlag("ke"), QString::fromUtf8("\xF0\x9F\x87\xB0\xF0\x9F\x87\xAA"));
    EXPECT_EQ(CountryCategories::countryFlag("XK"), QString::fromUtf8("🌍"));
    const auto list = CountryCategories::build(
        {"KE"}, [](const QString&) { return 2; }, 2, "KE");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].id, "ke");
    EXPECT_EQ(list[1].flag, CountryCategories::countryFlag("KE"));
    // With no countries at all the list still holds "All Channels", so it is never empty.
    EXPECT_EQ(CountryCategories::build(
                  {}, [](const QString&) { return 0; }, 0, "KE")
                  .size(),
              1);
}

TEST(LiveChannelGridModelTest, LoadsLogosOnlyOverHttp)
{
    const struct {
        const char* logo;
        const char* loadable;
    } cases[] = {
        {"http://img.test/a.png", "http://img.test/a.png"},
        {"HTTPS://img.test/a.png", "https://img.test/a.png"},
        {"file:///etc/passwd", ""},
        {"qrc:/logo/app_icon.png", ""},
        {"javascript:alert(1)", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiveChannelGridModel::loadableLogo(item("n", "http://x", {}, {}, c.logo)), c.loadable)
            << c.logo;
    // The initials are the first two letters of the name, not the first letter of each word: "bbc
    // one" gives BB. A one-letter name gives one letter.
    EXPECT_EQ(LiveChannelGridModel::initials("bbc one"), "BB");
    EXPECT_EQ(LiveChannelGridModel::initials("x"), "X");
}

// A new list reaches the grid's views as the smallest change that holds it, so that a view keeps
// its tiles and place; only a list that is not the old one grown or refreshed resets the model,
// and only a catalogue notice asks the views to find their focused item again.
TEST(LiveChannelGridModelTest, NewListsChangeTheModelInPlaceWhereTheyCan)
{
    using Cause = KeyedListModel::Cause;
    // The ids "a" and "b" identify the tiles, so a list with the same ids and other urls counts as
    // the same items refreshed.
    const QList<Channel> shown{item("a", "u"), item("b", "u")};
    const struct {
        const char* name;
        QList<Channel> before;
        QList<Channel> after;
        Cause cause;
        // The signals expected from the second setChannels call. New content for the same ids
        // gives one dataChanged for the whole list, and growth at the end gives one insertion and
        // one dataChanged. The last row makes the same change as "an item in front", but as a
        // choice it resets without the replaced signal.
        int inserted, changed, resets, replaced;
    } cases[] = {
        {"the same list", shown, shown, Cause::notice, 0, 0, 0, 0},
        {"the same items anew", shown, {item("a", "u2"), item("b", "u2")}, Cause::notice, 0, 1, 0, 0},
        {"grown at the end", shown, shown + QList<Channel>{item("c", "u")}, Cause::notice, 1, 1, 0, 0},
        {"filled from empty", {}, shown, Cause::notice, 0, 0, 1, 1},
        {"an item in front", shown, QList<Channel>{item("z", "u")} + shown, Cause::notice, 0, 0, 1, 1},
        {"shrunk", shown, {item("a", "u")}, Cause::notice, 0, 0, 1, 1},
        {"a chosen list", shown, QList<Channel>{item("z", "u")} + shown, Cause::choice, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        LiveChannelGridModel model;
        // In fatal mode the tester ends the run as soon as the model's signals and its rows
        // disagree, which counting signals would not show.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setChannels(c.before);
        // The spies are attached after the first list is in place, so filling the model is not
        // counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy replaced(&model, &KeyedListModel::replaced);
        model.setChannels(c.after, c.cause);
        EXPECT_EQ(inserted.size(), c.inserted) << c.name;
        EXPECT_EQ(changed.size(), c.changed) << c.name;
        EXPECT_EQ(resets.size(), c.resets) << c.name;
        EXPECT_EQ(replaced.size(), c.replaced) << c.name;
        // Urls are compared because ids alone would not reveal that refreshed items had kept their
        // old content.
        EXPECT_EQ(textsOf(model.channels(), &Channel::url), textsOf(c.after, &Channel::url)) << c.name;
        // For the shrunk list "b" is gone and both sides give -1, so the key index must drop
        // removed items as well.
        EXPECT_EQ(model.indexOfKey("b"), textsOf(c.after, &Channel::id).indexOf("b")) << c.name;
    }
}

TEST(LiveTVSearchTest, MatchesNamesIgnoringCase)
{
    // "ñu" finds "Ñu TV", so ignoring case has to work beyond ASCII. An empty search keeps every
    // channel.
    const QList<Channel> channels{item("BBC One", "u"), item("Sky News", "u"), item("Ñu TV", "u")};
    EXPECT_EQ(names(LiveTVTabController::search(channels, "NEWS")), (QStringList{"Sky News"}));
    EXPECT_EQ(names(LiveTVTabController::search(channels, "ñu")), (QStringList{"Ñu TV"}));
    EXPECT_EQ(LiveTVTabController::search(channels, "").size(), 3);
    EXPECT_TRUE(LiveTVTabController::search(channels, "zzz").isEmpty());
}

// Gives each test its own catalogue, navigator and services, published through the root instance
// for controllers built without arguments.
class LiveTVControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.setSource(&source);
        RootInstance<TVServices>::set(&services);  // what the tab's controller reaches
    }
    // The root instance holds a plain pointer to a member of this fixture, so it must be cleared
    // before the fixture is destroyed.
    void TearDown() override { RootInstance<TVServices>::set(nullptr); }

    // Removes the settle delay and runs the event loop until loading has ended, for two seconds at
    // most. A failed ASSERT in here leaves only this helper, and the calling test goes on.
    void loadAndWait(LiveTVTabController& controller)
    {
        controller.setSettleDelay(0);
        controller.load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.loaded(); }, 2000));
    }

    // The services keep a pointer to the navigator. Members are destroyed in reverse order, so the
    // services go first and never outlive what they point to.
    FakeTVCatalogue source;
    RecordingNavigator navigator;
    TVServices services{&navigator, nullptr};
};

TEST_F(LiveTVControllerTest, EmptyCatalogueStaysEmptyUntilReopened)
{
    LiveTVTabController controller;
    loadAndWait(controller);
    // Loading ends even when there is nothing to show: both flags are false, which tells an empty
    // tab from one still loading.
    EXPECT_FALSE(controller.hasContent());
    EXPECT_FALSE(controller.showLoading());
    source.generate(10, {"KE"});
    EXPECT_FALSE(controller.hasContent());
    EXPECT_TRUE(controller.categoryList().isEmpty());
}

TEST_F(LiveTVControllerTest, OnlyOnDemandItemsGiveTheEmptyView)
{
    // The catalogue is not empty here, but neither item is live, and hasContent depends on live
    // items.
    source.add("Film", "http://x/movie/1.mp4", "KE", "Movies");
    source.add("Show", "http://x/series/2.mp4", "KE", "Series");
    LiveTVTabController controller;
    loadAndWait(controller);
    EXPECT_FALSE(controller.hasContent());
    EXPECT_EQ(controller.channels()->count(), 0);
}

// A catalogue with nothing live by its groups asks the signed-in user's hosted live channels
// whether the tab has anything to show; the grid still lists only the catalogue's channels. A
// failing fetch, or nobody signed in, leaves the address test to decide.
TEST_F(LiveTVControllerTest, NothingLiveByGroupAsksTheHostedChannels)
{
    // Typed live, but filed under a film group at a film-like address: only the type tells.
    source.addItem({{"id", "c1"},
                    {"name", "Cinema One"},
                    {"group", "Cinema"},
                    {"url", "http://iptv.test/movie/c1.ts"},
                    {"type", "live"}});
    // One fetch serves all the tabs below, so its request count runs on from tab to tab: 0, then
    // 1, then 2. It starts without a user id, which stands for nobody signed in.
    FakeTVContentFetch fetch;
    // Starts the load without waiting, unlike loadAndWait, because the test has to look at a tab
    // whose fetch is still open.
    const auto loadWith = [&](LiveTVTabController& tab) {
        tab.setSettleDelay(0);
        tab.load();
    };
    {
        LiveTVTabController tab(&source, &fetch, nullptr);
        loadWith(tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab.loaded(); }, 2000));
        EXPECT_EQ(fetch.property("liveFetches").toInt(), 0);  // nobody signed in
        EXPECT_FALSE(tab.hasContent());
    }
    fetch.setProperty("userId", "u1");
    LiveTVTabController tab(&source, &fetch, nullptr);
    loadWith(tab);
    // The answer can only be given once the request is open, so the test waits for the request
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.property("liveFetches").toInt() == 1; }, 2000));
    EXPECT_EQ(fetch.lastLiveUser, "u1");
    // The tab may not decide that it is empty while the hosted answer is outstanding.
    EXPECT_TRUE(tab.showLoading());
    fetch.answerLive({item("Hosted News", "http://hosted.test/live/n.ts", "KE", "News")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.loaded(); }, 2000));
    EXPECT_TRUE(tab.hasContent());
    // The hosted channel settles only whether there is content. The grid keeps the one catalogue
    // item, which is live by its type.
    EXPECT_EQ(names(tab.channels()->channels()), QStringList{"Cinema One"});

    LiveTVTabController failing(&source, &fetch, nullptr);
    loadWith(failing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.property("liveFetches").toInt() == 2; }, 2000));
    fetch.failLive("HTTP 503 from http://db.test/rest?apikey=secret");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failing.loaded(); }, 2000));
    // After the failure the address test decides, and the /movie/ address does not pass it.
    // Loading ends all the same, so the tab does not wait forever.
    EXPECT_FALSE(failing.hasContent());
    EXPECT_FALSE(failing.showLoading());

    // Something live by its group: nothing hosted is asked for.
    source.add("Sky News", "http://iptv.test/live/sky.ts", "GB", "News");
    LiveTVTabController plain(&source, &fetch, nullptr);
    loadWith(plain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain.loaded(); }, 2000));
    // The count is read after loading has ended, so a request by this tab would already be
    // included.
    EXPECT_EQ(fetch.property("liveFetches").toInt(), 2);
    EXPECT_TRUE(plain.hasContent());
}

// The tab closed while its hosted fetch runs drops the answer.
TEST_F(LiveTVControllerTest, AClosedTabDropsTheHostedAnswer)
{
    FakeTVContentFetch fetch;
    fetch.setProperty("userId", "u1");
    // Held by pointer so that the tab can be destroyed while its fetch is still running.
    auto tab = std::make_unique<LiveTVTabController>(&source, &fetch, nullptr);
    tab->setSettleDelay(0);
    tab->load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.property("liveFetches").toInt() == 1; }, 2000));
    tab.reset();
    fetch.answerLive({item("Hosted News", "http://hosted.test/live/n.ts", "KE", "News")});
    // Runs the event loop long enough for the answer to be delivered. There is no expectation,
    // because the test fails by crashing if the answer touches the destroyed tab.
    QTest::qWait(20);
}

TEST_F(LiveTVControllerTest, BuildsCategoriesAroundDefaultCountryAndFiltersTheGrid)
{
    // The countries repeat over the nine channels, giving three for US and six for KE. The movie
    // brings KE to 7 in the categories, while the grid stays at nine live channels.
    source.generate(9, {"US", "KE", "KE"});
    source.add("Movie", "http://x/movie/1.mp4", "KE", "Movies");
    LiveTVTabController controller;
    loadAndWait(controller);
    EXPECT_EQ(controller.userCountryCode(), "KE");  // no country service answers
    ASSERT_EQ(controller.categoryList().size(), 3);
    EXPECT_EQ(controller.categoryList()[1].id, "ke");
    EXPECT_EQ(controller.categoryList()[1].channelCount, 7);  // the movie counts for its country
    EXPECT_EQ(controller.channels()->count(), 9);             // but not in "All Channels"

    // The list is all, ke, us, so index 2 is the United States with its three channels. Index 7 is
    // out of range and leaves the selection where it was.
    controller.selectCategory(2);
    EXPECT_EQ(controller.channels()->count(), 3);
    controller.selectCategory(7);  // ignored
    EXPECT_EQ(controller.selectedIndex(), 2);

    // The search works on top of the chosen category: Channel 3 is one of the three US channels.
    controller.setSearchText("channel 3");
    EXPECT_EQ(names(controller.channels()->channels()), (QStringList{"Channel 3"}));
    controller.setSearchText("nothing");
    EXPECT_EQ(controller.channels()->count(), 0);
    EXPECT_TRUE(controller.hasContent());  // the search never hides the browsing view

    // Once loaded, the categories follow the catalogue: a country it no longer has falls back to
    // "All Channels".
    controller.setSearchText("");
    // The new catalogue holds neither KE nor US. The chosen country disappears, so the selection
    // returns to index 0 and all four French channels are shown.
    source.generate(4, {"FR"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.channels()->count() == 4; }, 2000));
    EXPECT_EQ(ids(controller.categoryList()), (QStringList{"all", "fr"}));
    EXPECT_EQ(controller.selectedIndex(), 0);
}

// A download's later batches bring their counts and countries to the categories; the chosen
// country stays chosen where the new counts put it.
TEST_F(LiveTVControllerTest, CategoriesFollowLaterBatchesKeepingTheChosenCountry)
{
    // Six channels shared by two countries make three each. KE is the default country and
    // therefore comes before US.
    source.generate(6, {"US", "KE"});
    LiveTVTabController controller;
    loadAndWait(controller);
    ASSERT_EQ(ids(controller.categoryList()), (QStringList{"all", "ke", "us"}));
    controller.selectCategory(2);
    // Attached after loading and choosing, so that only the later catalogue changes are counted.
    QSignalSpy categories(&controller, &LiveTVTabController::categoriesChanged);
    source.setProgress(0.5);  // a progress step changes no count
    for (int i = 0; i < 5; ++i)
        source.add(QString("Chaîne %1").arg(i), QString("http://x/live/fr%1.ts").arg(i), "FR");
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.categoryList().size() == 4; }, 2000));
    // France with 5 channels passes the United States with 3, which moves the chosen country from
    // index 2 to 3. Keeping the index instead of the country would have switched the grid to
    // France.
    EXPECT_EQ(ids(controller.categoryList()), (QStringList{"all", "ke", "fr", "us"}));
    // The six first channels and the five added ones.
    EXPECT_EQ(controller.categoryList()[0].channelCount, 11);
    EXPECT_EQ(controller.categoryList()[2].channelCount, 5);
    EXPECT_EQ(controller.selectedIndex(), 3);
    EXPECT_EQ(controller.channels()->count(), 3);
    EXPECT_EQ(categories.count(), 5);  // one per batch, none for the progress step
}

TEST_F(LiveTVControllerTest, OpensThePlayerWithTheChannelRecord)
{
    source.generate(3);
    LiveTVTabController controller;
    loadAndWait(controller);
    // The same request is watched twice, as the services' signal and as the navigator's call, and
    // both must carry the whole channel record.
    QSignalSpy spy(&services, &TVServices::navigationRequested);
    // The tiles are ch0 to ch2, so 99 is brought down to index 2.
    controller.openChannel(99);  // limited to the last tile
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), "/player");
    EXPECT_EQ(spy[0][1].value<Channel>().id(), "ch2");
    ASSERT_EQ(navigator.calls.size(), 1);  // the player goes on top of the shell
    EXPECT_EQ(navigator.calls[0].mode, RecordingNavigator::Mode::Push);
    EXPECT_EQ(navigator.calls[0].location, "/player");
    EXPECT_EQ(navigator.calls[0].extra.value<Channel>().id(), "ch2");
    // A list this short is searched at once, so the grid is already empty on the next line.
    controller.setSearchText("none");
    controller.openChannel(0);
    EXPECT_EQ(spy.size(), 1);  // no tiles, nothing opens
}

TEST_F(LiveTVControllerTest, LateSearchAnswerNeverOverwritesANewerOne)
{
    // Well above the limit for searching at once, so both searches below run in the background and
    // can overlap.
    source.generate(int(LiveTVTabController::kSyncSearchLimit) * 8);
    LiveTVTabController controller;
    loadAndWait(controller);
    QSignalSpy updated(&controller, &LiveTVTabController::gridUpdated);
    controller.setSearchText("channel");    // slow: matches every item
    // Set before the event loop runs again, so no answer to the first search can have reached the
    // grid yet.
    controller.setSearchText("channel 7");  // newer
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.size() >= 1; }, 5000));
    QTest::qWait(200);  // let any late answer arrive
    // One update for two searches: the answer to the older text is dropped, not shown and then
    // replaced.
    EXPECT_EQ(updated.size(), 1);
    const auto result = controller.channels()->channels();
    ASSERT_FALSE(result.isEmpty());
    // Channel 70 or 712 also contains the searched text, so the names are checked by their
    // beginning.
    for (const Channel& c : result)
        EXPECT_TRUE(c.name().startsWith("Channel 7")) << c.name().toStdString();
}

}  // namespace

namespace {

TEST(TVServicesTest, SignOutNavigatesOnlyAfterItSucceeded)
{
    // A session whose sign-out can be switched from failing to succeeding, so that one services
    // object goes through both cases.
    struct FailingSession final : TVSession {
        bool fail = true;
        QCoro::Task<> signOut() override
        {
            if (fail)
                throw std::runtime_error("offline");
            // The co_return makes this function a coroutine, so the exception above is stored in
            // the task and surfaces when the task is awaited, not at the call.
            co_return;
        }
        void saveNavigationState(const QString&, int) override {}
        QCoro::Task<std::optional<QString>> userCountryCode() override { co_return std::nullopt; }
    };
    FakeTVCatalogue source;
    source.generate(2);
    FailingSession session;
    RecordingNavigator navigator;
    TVServices services(&navigator, &session);
    services.setSource(&source);
    QSignalSpy failed(&services, &TVServices::signOutFailed);
    services.signOut();
    // Sign-out runs as a task, so its failure is waited for. Only then does the empty call list
    // prove that no navigation followed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.size() == 1; }, 1000));
    EXPECT_TRUE(navigator.calls.isEmpty());
    EXPECT_EQ(source.clearRequests(), 1);  // the catalogue is cleared first, as before any sign-out

    // The second attempt uses the same services, so a failed sign-out must not block another one.
    // Success leads to the login page with Go, where opening the player uses Push.
    session.fail = false;
    services.signOut();
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.calls.size() == 1; }, 1000));
    EXPECT_EQ(navigator.calls[0].mode, RecordingNavigator::Mode::Go);
    EXPECT_EQ(navigator.calls[0].location, QStringLiteral("/login"));
}

}  // namespace
