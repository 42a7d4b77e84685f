// The rules behind the history, favourites, country, category and explore pages, over a catalogue
// held in memory and a navigator that records where the pages go.
#include "fake_library_source.h"

#include "core/qml/root_instance.h"
#include "presentation/screens/library/category_controller.h"
#include "presentation/screens/library/country_controllers.h"
#include "presentation/screens/library/explore_feed.h"
#include "presentation/screens/library/library_rules.h"
#include "presentation/screens/library/library_services.h"
#include "presentation/screens/library/watch_history_controller.h"
#include "support/recording_navigator.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::library;
using library_test::FakeLibrarySource;

namespace {

// Builds a catalogue item whose url follows from its id. An empty group or country leaves the
// field unset instead of storing an empty text, and an empty name becomes "Item " and the id.
Channel item(const QString& id, std::optional<ContentType> type, const QString& group = {},
             const QString& country = {}, const QString& name = {})
{
    ChannelFields fields;
    fields.id = id;
    fields.name = name.isEmpty() ? QStringLiteral("Item ") + id : name;
    fields.url = QStringLiteral("http://panel.test/") + id;
    fields.contentType = type;
    if (!group.isEmpty())
        fields.group = group;
    if (!country.isEmpty())
        fields.country = country;
    return Channel(fields);
}

// The default time is evaluated at each call, so an entry made without one is dated now and falls
// under today. A total of 0 makes an entry without a length.
WatchHistory watched(const QString& id, int position, int total, QDateTime at = QDateTime::currentDateTime())
{
    return WatchHistory(id, QStringLiteral("Title ") + id, std::nullopt, std::nullopt, at, position, total);
}

// The episode "ep-7" of a series, named as the panel road names it.
Episode pilotEpisode(int season, int number)
{
    return Episode({.id = "ep-7",
                    .title = "Pilot",
                    .url = "http://panel.test/ep-7",
                    .episodeNumber = number,
                    .seasonNumber = season});
}

QDateTime at(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Runs pending events for a few rounds, since handling one event may queue another. It does not
// wait for time to pass, so work behind a timer needs QTest::qWait instead.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The controllers are built without arguments, so the services are registered here for them to
// find. Controllers made in a test body are destroyed before TearDown clears the registration,
// which matters for one that still has work to do as it goes.
class LibraryScreensTest : public ::testing::Test {
protected:
    void SetUp() override { RootInstance<LibraryServices>::set(&services); }
    void TearDown() override { RootInstance<LibraryServices>::set(nullptr); }

    // Needs at least one recorded call, because last() on an empty list is not allowed.
    const RecordingNavigator::Call& lastCall() const { return navigator.calls.last(); }

    FakeLibrarySource source;
    RecordingNavigator navigator;
    // Refers to the two members above, so it has to be declared after them.
    LibraryServices services{source, navigator};
};

// --- labels and texts ---

TEST(DayLabels, FollowTheCalendarThenTheWeekThenTheDate)
{
    // A fixed locale keeps the month and weekday names the same on machines set to other
    // languages.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime wednesday = at(2025, 3, 19, 10);
    struct Case {
        QDateTime watched;
        QDateTime now;
        DayLabel expected;
    };
    // The calendar day decides first, so 23:30 seen from 00:05 is yesterday although only 35
    // minutes have passed. After that, less than seven whole days gives the weekday, and anything
    // older the date, with the year added when it differs from the current one.
    const Case cases[] = {
        {at(2025, 3, 19, 9), wednesday, {DayLabel::Kind::today, {}}},
        {at(2025, 3, 18, 23), wednesday, {DayLabel::Kind::yesterday, {}}},
        {at(2025, 3, 13, 9), wednesday, {DayLabel::Kind::weekday, "Thursday"}},  // 6 days 1 hour
        {at(2025, 3, 12, 10), wednesday, {DayLabel::Kind::date, "March 12"}},    // 7 whole days
        {at(2025, 3, 5, 8), wednesday, {DayLabel::Kind::date, "March 5"}},
        {at(2024, 12, 30, 8), wednesday, {DayLabel::Kind::date, "December 30, 2024"}},
        // Just after midnight, late last evening is yesterday.
        {at(2025, 3, 18, 23, 30), at(2025, 3, 19, 0, 5), {DayLabel::Kind::yesterday, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dayLabel(c.watched, c.now, english), c.expected) << c.watched.toString().toStdString();
}

// Once there is a full hour the seconds are dropped: 3725 is 3600 + 120 + 5 and shows as 1h 2m.
// Zero minutes stay visible after an hour, as in 1h 0m, but are left out below one minute, as in
// 45s.
TEST(Durations, ShowHoursAndMinutesOrMinutesAndSeconds)
{
    const std::pair<int, const char*> cases[] = {
        {3725, "1h 2m"}, {125, "2m 5s"}, {45, "45s"}, {0, "0s"}, {3600, "1h 0m"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatDuration(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(HistoryFilters, SortEntriesByKindAndProgress)
{
    const auto movie = item("m", ContentType::vod);
    const auto show = item("s", ContentType::series);
    const auto channel = item("l", ContentType::live);
    struct Case {
        WatchHistory entry;
        std::optional<Channel> item;
        QStringList keeps;
    };
    // Progress is position over total: 600 of 6000 is 10 % and in progress, while 5900 of 6000 is
    // about 98 % and completed. Entries of the live kind have no length to measure, so they match
    // neither progress filter.
    const Case cases[] = {
        {watched("m", 600, 6000), movie, {"all", "movies", "inProgress"}},
        {watched("m", 5900, 6000), movie, {"all", "movies", "completed"}},
        {watched("s", 100, 1000), show, {"all", "series", "inProgress"}},
        // An episode is not in the catalogue.
        {watched("e", 990, 1000), std::nullopt, {"all", "series", "completed"}},
        {watched("l", 300, 0), channel, {"all", "live"}},
        // Without a length an entry is live, whatever its item says.
        {watched("m", 300, 0), movie, {"all", "live"}},
    };
    // The filters that match are collected in the order of the key list, so each expected list has
    // to name them in that same order.
    for (const Case& c : cases) {
        QStringList keeps;
        for (const char* key : {"all", "movies", "series", "live", "inProgress", "completed"}) {
            if (matchesFilter(*historyFilterFrom(key), c.entry, historyKind(c.entry, c.item)))
                keeps.append(key);
        }
        EXPECT_EQ(keeps, c.keeps) << c.entry.channelId().toStdString() << " " << c.entry.totalDuration();
    }
}

TEST(ExplorePlayers, AtMostThreePagesHoldOneAndOnlyTheShownOnePlays)
{
    for (int current = 0; current < 8; ++current) {
        int holding = 0;
        // Adding the bool results counts the pages that may hold a player.
        for (int page = 0; page < 8; ++page)
            holding += mayHoldPlayer(page, current);
        EXPECT_LE(holding, 3) << current;
        EXPECT_TRUE(mayHoldPlayer(current, current));
        EXPECT_FALSE(mayHoldPlayer(current + 2, current));
    }
}

// The window starts two pages before the current one, but not below 0: page 5 of 8 gives 3 to 7,
// and page 1 gives 0 to 4. Slots beyond the last page are filled with -1, as for page 7. With
// fewer than five pages the list is just those pages, without filling.
TEST(ExploreIndicator, ShowsFiveBarsAroundTheCurrentPage)
{
    EXPECT_EQ(indicatorItems(8, 5), (QList<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(indicatorItems(8, 7), (QList<int>{5, 6, 7, -1, -1}));
    EXPECT_EQ(indicatorItems(8, 1), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(indicatorItems(3, 0), (QList<int>{0, 1, 2}));
    EXPECT_EQ(indicatorItems(1, 0), (QList<int>{0}));
}

// Only the beginning is compared, so whatever follows "Download: " can change without breaking the
// test.
TEST(Share, TheMessageFollowsTheGroup)
{
    EXPECT_TRUE(
        ExploreFeed::shareMessage(item("1", ContentType::vod, "Action Movies", {}, "Heat"))
            .startsWith(
                "Discovering \"Heat\" right now! 🎬\n\nThis looks so good! Watch it on Zuvelo!\nDownload: "));
    EXPECT_TRUE(
        ExploreFeed::shareMessage(item("2", ContentType::series, "SERIES | Drama", {}, "Lost"))
            .startsWith("Binge-watching Lost! 🍿\n\nAmazing series! Join me on Zuvelo!\nDownload: "));
    EXPECT_TRUE(ExploreFeed::shareMessage(item("3", ContentType::live, {}, {}, "News"))
                    .startsWith("Watching News live on Zuvelo! 📺\n\nStream it with me!\nDownload: "));
}

// --- watch history ---

TEST_F(LibraryScreensTest, HistoryTapPlaysAtOnceOutsideTheResumeBandAndAsksInside)
{
    source.items = {item("live", ContentType::live), item("film", ContentType::vod),
                    item("show", ContentType::series)};
    source.history = {watched("live", 300, 0), watched("film", 30, 1000), watched("film2", 0, 0),
                      watched("show", 970, 1000)};
    source.items.append(item("film2", ContentType::vod));
    WatchHistoryController history;

    // A live entry: the item itself.
    EXPECT_EQ(history.play("live").value("action"), "played");
    ASSERT_EQ(lastCall().location, "/player");
    // A live item travels as a bare Channel, while the films and episodes below travel in a map
    // with a start position and a type.
    EXPECT_EQ(lastCall().extra.metaType(), QMetaType::fromType<Channel>());

    // 3 % and 97 %: from the start, no question.
    for (const char* id : {"film", "show"}) {
        EXPECT_EQ(history.play(id).value("action"), "played") << id;
        const QVariantMap extra = lastCall().extra.toMap();
        EXPECT_EQ(extra.value("startPosition").toInt(), 0) << id;
        EXPECT_EQ(extra.value("type").toString(), QString(id) == "film" ? "movie" : "episode");
    }

    // 50 %: the question, then the answer's position.
    source.history[1] = watched("film", 500, 1000);
    // Asking must not navigate, so the number of calls is kept for comparison. Only playFrom()
    // opens the player: true uses the saved position, false starts at 0.
    const int calls = int(navigator.calls.size());
    const QVariantMap ask = history.play("film");
    EXPECT_EQ(ask.value("action"), "ask");
    EXPECT_EQ(ask.value("position").toInt(), 500);
    EXPECT_EQ(navigator.calls.size(), calls);
    history.playFrom("film", true);
    EXPECT_EQ(lastCall().extra.toMap().value("startPosition").toInt(), 500);
    history.playFrom("film", false);
    EXPECT_EQ(lastCall().extra.toMap().value("startPosition").toInt(), 0);
}

TEST_F(LibraryScreensTest, HistoryEntryMissingFromTheCatalogueIsLookedUpInTheEpisodesOrReported)
{
    const Episode pilot = pilotEpisode(1, 1);
    Series::Fields fields{.id = "xtream_series_9", .title = "Show"};
    fields.seasons = {Season(1, {pilot}, std::nullopt)};
    const Series show(fields);
    Series::Fields other{.id = "xtream_series_4", .title = "Other"};
    other.seasons = {Season(1, {pilot}, std::nullopt)};
    // Both series contain an episode with the id ep-7, and the wrong one is listed first. A search
    // by episode id alone would stop at "Other"; the watch id or the series name kept in the entry
    // has to lead to "Show".
    source.series = {Series(other), show};
    source.items = {item("first", ContentType::live)};
    // As the player keeps them: under the episode's watch id; and under its own id, as earlier
    // versions did, with the name telling the series.
    const auto entry = [&](const QString& id, const QString& name) {
        // Position 10 of 1000 is 1 %, below the resume band, so these entries play without a
        // question.
        return WatchHistory(id, name, std::nullopt, std::nullopt, QDateTime::currentDateTime(), 10, 1000);
    };
    source.history = {entry(show.watchId(pilot), show.watchName(pilot)), entry("ep-7", "Show - Pilot"),
                      entry("ep-7x", "Show - Pilot"), watched("gone", 10, 1000)};
    WatchHistoryController history;

    for (const QString& id : {show.watchId(pilot), QStringLiteral("ep-7")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(history.play(id).value("action"), "played");
        const QVariantMap extra = lastCall().extra.toMap();
        // The cast is unchecked, so the variant must hold exactly an Episode. The pointer leads
        // into a temporary QVariant and has to be used within this same expression.
        EXPECT_EQ(static_cast<const Episode*>(extra.value("episode").constData())->id(), "ep-7");
        EXPECT_EQ(static_cast<const Series*>(extra.value("series").constData())->id(), "xtream_series_9");
        EXPECT_EQ(extra.value("type").toString(), "episode");
    }

    // Never the first item of the catalogue in its place.
    const qsizetype calls = navigator.calls.size();
    // The name fits "Show - Pilot" but the id does not, and a fitting name alone must not be
    // enough to play something.
    EXPECT_EQ(history.play("ep-7x").value("action"), "unavailable");
    EXPECT_EQ(history.play("gone").value("action"), "unavailable");
    EXPECT_EQ(navigator.calls.size(), calls);
}

TEST_F(LibraryScreensTest, AnEpisodeOfASeriesNotLoadedYetIsFetchedThenPlayed)
{
    const Episode pilot = pilotEpisode(3, 2);
    Series::Fields fields{.id = "xtream_series_9", .title = "Show"};
    // The catalogue gets the series before its seasons are filled in. The same fields with the
    // season added then make the loaded version, whose watch id the history entry carries.
    source.series = {Series(fields)};
    fields.seasons = {Season(3, {pilot}, std::nullopt)};
    const Series loaded(fields);
    source.history = {WatchHistory(loaded.watchId(pilot), loaded.watchName(pilot), std::nullopt, std::nullopt,
                                   QDateTime::currentDateTime(), 500, 1000)};
    WatchHistoryController history;
    QSignalSpy answered(&history, &WatchHistoryController::playAnswered);

    // Nothing to fetch: the series is gone from the catalogue.
    EXPECT_EQ(history.play(loaded.watchId(pilot)).value("action"), "loading");
    // The fake may finish the fetch within play() itself, so the signal can already be there.
    // wait() only notices new signals, which is why the count is looked at first.
    ASSERT_TRUE(answered.size() == 1 || answered.wait(2000));
    EXPECT_EQ(answered[0][1].toMap().value("action"), "unavailable");

    source.fetchable = {loaded};
    EXPECT_EQ(history.play(loaded.watchId(pilot)).value("action"), "loading");
    ASSERT_TRUE(answered.size() == 2 || answered.wait(2000));
    // Two equal ids show that the failed first fetch was not remembered and the second tap asked
    // again.
    EXPECT_EQ(source.fetchedIds, QStringList({"xtream_series_9", "xtream_series_9"}));
    const QVariantMap answer = answered[1][1].toMap();
    EXPECT_EQ(answer.value("action"), "ask");
    EXPECT_EQ(answer.value("position").toInt(), 500);
    // This works without another fetch because the fetched series has replaced the empty one in
    // the source.
    history.playFrom(loaded.watchId(pilot), true);
    const QVariantMap extra = lastCall().extra.toMap();
    EXPECT_EQ(static_cast<const Episode*>(extra.value("episode").constData())->id(), "ep-7");
    EXPECT_EQ(extra.value("startPosition").toInt(), 500);
}

TEST_F(LibraryScreensTest, RemovalWaitsForTheUndoOfferToEnd)
{
    source.history = {watched("a", 10, 100), watched("b", 10, 100)};
    {
        // The inner scope destroys the controller while the offer for b is still open, which is
        // what the last check relies on.
        WatchHistoryController history;
        history.remove("a");
        EXPECT_EQ(history.rows().size(), 2);  // one heading, one entry
        EXPECT_TRUE(source.deleted.isEmpty());
        history.undoRemoval();
        // After an undo there is nothing left to commit, so the store must stay untouched.
        history.commitRemoval();
        EXPECT_TRUE(source.deleted.isEmpty());
        // Both entries are back under their shared heading: one heading and two entries.
        EXPECT_EQ(history.rows().size(), 3);

        history.remove("a");
        history.remove("b");  // the first offer ends: its removal goes ahead
        settle();
        EXPECT_EQ(source.deleted, QStringList{"a"});
    }
    // Leaving the page ends the last offer too.
    settle();
    EXPECT_EQ(source.deleted, (QStringList{"a", "b"}));
}

TEST_F(LibraryScreensTest, HistoryStoreFailuresAreReported)
{
    source.history = {watched("a", 10, 100)};
    source.failDelete = true;
    source.failClear = true;
    WatchHistoryController history;
    QSignalSpy removalFailed(&history, &WatchHistoryController::removalFailed);
    QSignalSpy cleared(&history, &WatchHistoryController::cleared);
    QSignalSpy clearFailed(&history, &WatchHistoryController::clearFailed);
    // remove() only hides the entry and opens the undo offer; the store is asked to delete at
    // commitRemoval(), and that is where the failure arises.
    history.remove("a");
    history.commitRemoval();
    history.clearAll();
    settle();
    EXPECT_EQ(removalFailed.size(), 1);
    EXPECT_EQ(clearFailed.size(), 1);
    EXPECT_EQ(cleared.size(), 0);
    // The entry survives both failures, so the history still shows what the store holds.
    EXPECT_EQ(source.history.size(), 1);
}

TEST_F(LibraryScreensTest, HistoryRowsGroupByDayInTheOrderDaysFirstOccur)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The days alternate on purpose: a and c are from now, b and d from ten days earlier. Grouping
    // has to move c up beside a while keeping the order within each day.
    source.history = {watched("a", 1, 10, now), watched("b", 1, 10, now.addDays(-10)),
                      watched("c", 1, 10, now), watched("d", 1, 0, now.addDays(-10))};
    WatchHistoryController history;
    QStringList shape;
    for (const QVariant& row : history.rows()) {
        const QVariantMap map = row.toMap();
        shape.append(map.value("header").toBool() ? map.value("dayKind").toString()
                                                  : map.value("channelId").toString());
    }
    EXPECT_EQ(shape, (QStringList{"today", "a", "c", "date", "b", "d"}));
    history.setFilter("live");
    // Only d has no length and counts as live, so its heading and the entry itself remain.
    EXPECT_EQ(history.rows().size(), 2);
}

// --- favourites ---

TEST_F(LibraryScreensTest, FavouritesOpenSeriesInTheirDetailAndReportRefusedChanges)
{
    source.items = {item("xtream_series_4", ContentType::series), item("film", ContentType::vod)};
    source.favoriteList.setItems(source.items);
    // The loaded series is stored under "4" while the favourite's id is "xtream_series_4". Seeing
    // the title "Loaded" proves that the two were matched and the loaded series was opened, not
    // one made from the favourite.
    Series::Fields loaded{.id = "4", .title = "Loaded"};
    source.series = {Series(loaded)};

    services.openFavorite(0);
    EXPECT_EQ(lastCall().location, "/series-detail");
    EXPECT_EQ(static_cast<const Series*>(lastCall().extra.constData())->title(), "Loaded");
    services.openFavorite(1);
    EXPECT_EQ(lastCall().location, "/player");
    EXPECT_EQ(lastCall().extra.value<Channel>().id(), "film");

    QSignalSpy failed(&services, &LibraryServices::favoriteFailed);
    source.failFavorite = true;
    // The source answers false here, which must become one favoriteFailed signal carrying the
    // given title, with both favourites still in place.
    services.toggleFavorite("film", "Film");
    settle();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().first().toString(), "Film");
    EXPECT_EQ(source.favorites().size(), 2);
}

// --- countries ---

TEST_F(LibraryScreensTest, CountryListPutsAllFirstAndSortsTheRest)
{
    for (int i = 0; i < 3; ++i)
        source.items.append(item(QString("de%1").arg(i), ContentType::live, {}, "DE"));
    source.items.append(item("ke", ContentType::live, {}, "KE"));
    source.items.append(item("us", ContentType::live, {}, "US,XX"));
    source.items.append(item("none", ContentType::vod));
    CountriesController countries;
    // Reads the list anew at each call, so it shows the order after the latest setSortBy().
    const auto codes = [&] {
        QStringList list;
        for (const Country& c : countries.countries())
            list.append(c.countryCode);
        return list;
    };
    // Three DE items, one KE, one US,XX and one without a country make six. The item with two
    // codes counts once in the total although it appears under both countries.
    EXPECT_EQ(countries.countries().first().channelCount, 6);
    EXPECT_EQ(codes(),
              (QStringList{"ALL", "DE", "KE", "US", "XX"}));  // by name: Germany, Kenya, United States, XX
    countries.setSortBy("region");
    EXPECT_EQ(codes(), (QStringList{"ALL", "KE", "US", "DE", "XX"}));  // Africa, Americas, Europe, Other
    countries.setSortBy("channels");
    // Only two places are compared, because DE leads with three channels and the others tie at one
    // each.
    EXPECT_EQ(codes().mid(0, 2), (QStringList{"ALL", "DE"}));

    countries.open(0);
    EXPECT_EQ(lastCall().location, "/country/ALL");
    EXPECT_EQ(lastCall().extra.value<Country>().channelCount, 6);
}

TEST_F(LibraryScreensTest, CountryListLoadsOnceWhenNothingIsLoaded)
{
    CountriesController countries;
    source.loading = true;
    EXPECT_EQ(countries.view(), "loading");
    countries.start();
    // A second start() must not ask the source to load again.
    countries.start();
    EXPECT_EQ(source.smartLoads, 1);
    source.loading = false;
    EXPECT_EQ(countries.view(), "empty");
    // With an empty catalogue not even the ALL entry is listed.
    EXPECT_EQ(countries.countries().size(), 0);
}

TEST_F(LibraryScreensTest, CountryCardsCountEveryItemOfTheirKind)
{
    // The first 30 of the 250 live items are in a radio group, which splits them into 30 radio and
    // 220 live. Both the 220 and the total of 251 lie above the 200 items a category page shows at
    // first, so a count taken from one page would fail. There is no series item, hence no card for
    // series.
    for (int i = 0; i < 250; ++i)
        source.items.append(
            item(QString("l%1").arg(i), ContentType::live, i < 30 ? "Radio FM" : "News", "FR"));
    source.items.append(item("m", ContentType::vod, {}, "FR"));
    CountryDetailController detail;
    detail.setCountry(QVariant::fromValue(Country{"FR", "France", "🇫🇷", 7}));
    QStringList cards;
    for (const QVariant& card : detail.cards())
        cards.append(card.toMap().value("key").toString() + "=" + card.toMap().value("count").toString());
    EXPECT_EQ(cards, (QStringList{"live=220", "radio=30", "movies=1"}));
    EXPECT_EQ(detail.itemsAvailable(), 251);
    EXPECT_EQ(detail.channelCount(), 7);  // the count it was opened with

    detail.openCard("radio", "Radio");
    const QVariantMap extra = lastCall().extra.toMap();
    EXPECT_EQ(lastCall().location, "/category");
    EXPECT_EQ(extra.value("categoryName").toString(), "🇫🇷 Radio");
    EXPECT_EQ(extra.value("countryCode").toString(), "FR");
    // Radio is a group within live content, so the card opens with the live type and only the name
    // says radio.
    EXPECT_EQ(extra.value("contentType").toString(), "live");
}

// --- category ---

TEST_F(LibraryScreensTest, CountryCategoryGrowsByTwoHundredUntilTheEnd)
{
    for (int i = 0; i < 450; ++i)
        source.items.append(item(QString("v%1").arg(i), ContentType::vod, {}, "IT"));
    CategoryController category;
    category.setCategoryName("Movies");
    category.setCountryCode("IT");
    category.setContentType("movie");
    // The first 200 are there without a loadMore() call.
    EXPECT_EQ(category.items()->count(), 200);
    EXPECT_TRUE(category.hasMore());
    category.loadMore();
    // The new items are added at once while the flag stays set for a moment, so the list already
    // has 400 entries before the wait.
    EXPECT_TRUE(category.isLoadingMore());
    category.loadMore();  // already loading: nothing more
    EXPECT_EQ(category.items()->count(), 400);
    // The flag is cleared after a delay, so real time has to pass here; settle() would not be
    // enough.
    QTest::qWait(150);
    EXPECT_FALSE(category.isLoadingMore());
    category.loadMore();
    // The last step adds only the 50 items that are left, and hasMore() turns false with it.
    EXPECT_EQ(category.items()->count(), 450);
    EXPECT_FALSE(category.hasMore());
    QTest::qWait(150);
    category.loadMore();
    EXPECT_EQ(category.items()->count(), 450);
}

TEST_F(LibraryScreensTest, CategoryModesChooseTheirItemsAndHowTheyOpen)
{
    source.items = {item("a", ContentType::series, {}, "GB", "Show S01E02"),
                    item("b", ContentType::series, {}, "GB", "Show"),
                    item("c", ContentType::series, {}, "GB", "Season One"),
                    item("d", ContentType::vod, "Drama"), item("e", ContentType::vod, "drama")};
    source.movies = {item("d", ContentType::vod, "Drama")};
    CategoryController category;
    category.setCategoryName("🇬🇧 Series");
    category.setCountryCode("GB");
    category.setContentType("series");
    // Three series items belong to GB, two of them titled "Show" with and without an episode mark,
    // and the page lists two entries.
    EXPECT_EQ(category.items()->count(), 2);

    // From here on only the name is set, so the name alone decides the mode: an ordinary name is
    // taken as a group, while "Movies" and "Series" have their own ways of opening.
    CategoryController group;
    group.setCategoryName("Drama");
    ASSERT_EQ(group.items()->count(), 1);  // the exact name, letter case included
    group.open(0);
    EXPECT_EQ(lastCall().extra.metaType(), QMetaType::fromType<Channel>());

    CategoryController movies;
    movies.setCategoryName("Movies");
    movies.open(0);
    // The same film opened from its group travelled as a bare Channel; from the movies page it
    // travels in a map that names its type.
    EXPECT_EQ(lastCall().extra.toMap().value("type").toString(), "movie");

    Series::Fields fields{.id = "xtream_series_1", .title = "Loaded"};
    // The series has an episode count but no seasons yet, and must open its detail page all the
    // same.
    fields.xtreamEpisodeCount = 12;
    source.series = {Series(fields)};
    CategoryController series;
    series.setCategoryName("Series");
    series.open(0);
    EXPECT_EQ(lastCall().location, "/series-detail");
}

// --- explore ---

TEST_F(LibraryScreensTest, WatchingFromExploreReplacesTheFeedWithTheGuestPlayer)
{
    ExploreFeed feed;
    // Items 0 and 2 share the id "a", so whether a page is active has to be decided by its index.
    feed.setChannels(QVariant::fromValue(QList<Channel>{
        item("a", ContentType::live), item("b", ContentType::live), item("a", ContentType::live)}));
    // An item listed twice plays on the page shown, not on its other page too.
    feed.setCurrentIndex(2);
    EXPECT_TRUE(feed.isActive(2));
    EXPECT_FALSE(feed.isActive(0));
    feed.setCurrentIndex(0);
    EXPECT_FALSE(feed.isActive(2));
    feed.watch(1);
    // One call in total also shows that changing the page did not navigate.
    ASSERT_EQ(navigator.calls.size(), 1);
    // Replace and not push, so the feed does not stay beneath the player.
    EXPECT_EQ(lastCall().mode, RecordingNavigator::Mode::Replace);
    EXPECT_EQ(lastCall().location, "/player");
    const QVariantMap extra = lastCall().extra.toMap();
    EXPECT_EQ(extra.value("channel").value<Channel>().id(), "b");
    EXPECT_TRUE(extra.value("guestMode").toBool());
    // The player gets the channel and the guest flag only; unlike a film opened from the movies
    // page, no type is passed.
    EXPECT_FALSE(extra.contains("type"));
}

}  // namespace
