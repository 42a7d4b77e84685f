/*
 * Checks how ContentRotationService sorts channels into movies and live channels, fills titled
 * sections from them and avoids repeating what was shown before. The static functions take the
 * items, the watch history and the shown ids as arguments, so their tests need no storage. The
 * StoredRotation tests run the service over a BoxStore in a temporary directory, where the ids
 * saved by one rotation steer the next. Section contents are checked by size, group counts and
 * excluded ids, not by an exact selection.
 */
#include "services/content_rotation_service.h"

#include "platform/storage/box_store.h"
#include "support/task_outcome.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// Without a type, classification has only the group, name and url to go by; the default name and
// url contain none of the words the tests look for.
Channel item(const QString& id, std::optional<QString> group, std::optional<ContentType> type,
             const QString& name = QStringLiteral("Item"),
             const QString& url = QStringLiteral("http://p.tv/x.ts"))
{
    ChannelFields fields;
    fields.id = id;
    fields.name = name;
    fields.url = url;
    fields.group = std::move(group);
    fields.contentType = type;
    return Channel(fields);
}

// Ids are the prefix plus an index, so calls whose results are joined in one list need different
// prefixes to keep the ids unique.
QList<Channel> movies(int count, const QString& group = QStringLiteral("Action"),
                      const QString& prefix = QStringLiteral("m"))
{
    QList<Channel> list;
    for (int i = 0; i < count; ++i)
        list.append(item(prefix + QString::number(i), group, ContentType::vod));
    return list;
}

// Returns a pointer into the given list, valid only as long as that list lives unchanged, or null
// when no section has the title.
const RotatedSection* section(const QList<RotatedSection>& sections, const char* title)
{
    for (const RotatedSection& s : sections)
        if (s.title == QLatin1StringView(title))
            return &s;
    return nullptr;
}

QStringList titles(const QList<RotatedSection>& sections)
{
    QStringList names;
    for (const RotatedSection& s : sections)
        names.append(s.title);
    return names;
}

// Items without a group are counted together under "Unknown".
QHash<QString, int> perGroup(const QList<Channel>& items)
{
    QHash<QString, int> counts;
    for (const Channel& c : items)
        ++counts[c.group().value_or(QStringLiteral("Unknown"))];
    return counts;
}

}  // namespace

TEST(ContentRotation, ClassifiesMoviesAndLiveChannels)
{
    // The two flags are independent: a series is neither, and the untyped item with a VOD url and
    // no group is both. A given type outranks the group, so "Movies 24/7" typed as live is no
    // movie, while "radio" in the name or group rules out live, whatever its case.
    struct Case {
        const char* what;
        Channel channel;
        bool movie;
        bool live;
    };
    const QString url = QStringLiteral("http://p.tv/1.ts");
    const Case cases[] = {
        {"vod type", item("1", QStringLiteral("News"), ContentType::vod), true, false},
        {"series type", item("2", QStringLiteral("Drama"), ContentType::series), false, false},
        {"live type", item("3", QStringLiteral("Movies 24/7"), ContentType::live), false, true},
        {"live type, radio name",
         item("4", QStringLiteral("Music"), ContentType::live, QStringLiteral("Jazz RADIO")), false, false},
        {"untyped cinema group", item("5", QStringLiteral("Cinema Classics"), std::nullopt), true, false},
        {"untyped vod url",
         item("6", std::nullopt, std::nullopt, QStringLiteral("X"), QStringLiteral("http://p/VOD/1")), true,
         true},
        {"untyped tv shows", item("7", QStringLiteral("TV Shows"), std::nullopt), false, false},
        {"untyped series url",
         item("8", QStringLiteral("Kids"), std::nullopt, QStringLiteral("X"),
              QStringLiteral("http://p/series/1")),
         false, false},
        {"untyped no group", item("9", std::nullopt, std::nullopt), false, true},
        {"untyped radio group", item("10", QStringLiteral("Radio FM"), std::nullopt), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentRotationService::isMovie(c.channel), c.movie) << c.what;
        EXPECT_EQ(ContentRotationService::isLiveChannel(c.channel), c.live) << c.what;
    }
}

TEST(ContentRotation, WithoutHistoryMakesTheFiveSectionsAndSpreadsPicksOverGroups)
{
    // Gives 46 movies in four groups, 20 live channels in a single group and one series.
    QList<Channel> items = movies(40, QStringLiteral("Action"));
    items += movies(2, QStringLiteral("Drama"), QStringLiteral("d"));
    items += movies(2, QStringLiteral("Comedy"), QStringLiteral("c"));
    items += movies(2, QStringLiteral("Horror"), QStringLiteral("h"));
    for (int i = 0; i < 20; ++i)
        items.append(
            item(QStringLiteral("l") + QString::number(i), QStringLiteral("News"), ContentType::live));
    items.append(item(QStringLiteral("s1"), QStringLiteral("Drama"), ContentType::series));

    const auto sections = ContentRotationService::rotate(items, {}, {});
    // The comparison covers order as well as names. "Continue Watching Movies" is absent because
    // there is no history.
    EXPECT_EQ(titles(sections), (QStringList{"New Movies", "Trending Movies", "You Might Like",
                                             "Popular Channels", "Featured Channels"}));
    for (const RotatedSection& s : sections) {
        // These two sections limit how many items one group may give, so they can end below 15;
        // the others fill up from the same items without that limit.
        if (s.title != u"You Might Like" && s.title != u"Featured Channels") {
            EXPECT_EQ(s.items.size(), 15) << s.title.toStdString();
        }
        // rotate() makes no section for series, so the series item must not slip into any other.
        for (const Channel& c : s.items)
            EXPECT_NE(c.id(), QStringLiteral("s1"));
    }
    // Three groups of two and a large one: every small item, and the large group stops at 7.
    const auto picks = section(sections, "You Might Like")->items;
    EXPECT_EQ(picks.size(), 13);
    EXPECT_EQ(perGroup(picks).value(QStringLiteral("Action")), 7);
    // Every channel is in "News": the picks stop at that group's 7.
    EXPECT_EQ(section(sections, "Featured Channels")->items.size(), 7);
}

TEST(ContentRotation, SmartPicksStopWhenNoGroupRemains)
{
    QList<Channel> items;
    for (const char* group : {"A", "B", "C"})
        items += movies(2, QString::fromLatin1(group), QString::fromLatin1(group));
    // picks is a copy of the items, so it outlives the temporary list of sections. Three groups of
    // two give 6 items, and the call must return although 15 cannot be reached.
    const auto picks = section(ContentRotationService::rotate(items, {}, {}), "You Might Like")->items;
    EXPECT_EQ(picks.size(), 6);
}

TEST(ContentRotation, HistoryOfOneGroupLimitsItsPicks)
{
    QList<Channel> items = movies(30, QStringLiteral("Action"));
    items += movies(20, QStringLiteral("Drama"), QStringLiteral("d"));
    items += movies(20, QStringLiteral("Comedy"), QStringLiteral("c"));
    // m1 is listed twice, yet "Continue Watching Movies" is expected to hold two items: a repeated
    // id counts once.
    const QStringList history{QStringLiteral("m0"), QStringLiteral("m1"), QStringLiteral("m1")};
    const auto sections = ContentRotationService::rotate(items, history, {});

    const auto resume = section(sections, "Continue Watching Movies");
    ASSERT_TRUE(resume);
    EXPECT_EQ(resume->items.size(), 2);
    const auto trending = section(sections, "Trending Movies")->items;
    EXPECT_EQ(trending.size(), 2);  // the watched ids that the pool holds
    const auto picks = section(sections, "You Might Like")->items;
    EXPECT_EQ(picks.size(), 15);
    // Action is the only watched group. With 28 unwatched Action movies in stock, the ceiling of 7
    // comes from the limit and not from a shortage, and at least 8 of the 15 picks must come from
    // Drama and Comedy.
    EXPECT_LE(perGroup(picks).value(QStringLiteral("Action")), 7);
    EXPECT_GE(perGroup(picks).value(QStringLiteral("Action")), 5);
    for (const Channel& c : picks)
        EXPECT_FALSE(history.contains(c.id()));
    for (const Channel& c : section(sections, "New Movies")->items)
        EXPECT_FALSE(history.contains(c.id()));
}

TEST(ContentRotation, PrefersItemsNotShownAndFallsBackToAllWhenEveryOneWas)
{
    const QList<Channel> items = movies(20);
    QSet<QString> shown;
    // Marks m0 to m16 as shown, which leaves m17, m18 and m19.
    for (int i = 0; i < 17; ++i)
        shown.insert(QStringLiteral("m") + QString::number(i));
    for (const Channel& c : section(ContentRotationService::rotate(items, {}, shown), "New Movies")->items)
        EXPECT_FALSE(shown.contains(c.id()));
    // Now all twenty have been shown. Leaving shown items out would empty the section, so a full
    // 15 means the whole list is in use again.
    for (int i = 17; i < 20; ++i)
        shown.insert(QStringLiteral("m") + QString::number(i));
    EXPECT_EQ(section(ContentRotationService::rotate(items, {}, shown), "New Movies")->items.size(), 15);
}

TEST(ContentRotation, FallbackHasTheOnlySeriesSections)
{
    QList<Channel> items = movies(20);
    items.append(item(QStringLiteral("s1"), QStringLiteral("Drama"), ContentType::series));
    items.append(item(QStringLiteral("l1"), QStringLiteral("News"), ContentType::live));
    const auto sections = ContentRotationService::fallbackSections(items);
    EXPECT_EQ(titles(sections), (QStringList{"Featured Movies", "Popular Movies", "Featured Series",
                                             "Popular Series", "Featured Channels", "Popular Channels"}));
    // The 20 movies are split without overlap in number: 15 go to the first section and the
    // remaining 5 to the second. The one series fills "Featured Series", and "Popular Series" is
    // still returned, only empty.
    EXPECT_EQ(sections[0].items.size(), 15);
    EXPECT_EQ(sections[1].items.size(), 5);
    EXPECT_EQ(sections[2].items.size(), 1);
    EXPECT_TRUE(sections[3].items.isEmpty());
}

class StoredRotation : public ::testing::Test {
protected:
    // The order of these members matters: store needs the path of dir when it is built, and it is
    // destroyed before dir removes the directory.
    QTemporaryDir dir;
    BoxStore store{dir.path()};
    // Preferences are fetched through the callable, so the service sees what a test has written
    // straight to the store.
    ContentRotationService service{[this] { return store.preferences(); }};

    // Reads the key directly instead of asking the service, so the tests see what was really
    // stored. A missing value reads as an empty list.
    QStringList remembered() const
    {
        return store.preferences()
            .get<QStringList>(QString::fromLatin1(ContentRotationService::kShownKey))
            .value_or(QStringList());
    }
};

TEST_F(StoredRotation, RemembersWhatItShowedAndShowsOtherItemsNextTime)
{
    // With only movies and no history there are three sections of at most 15, so the first
    // rotation uses up to 45 ids. At least 45 of the 90 stay unseen, enough to fill "New Movies"
    // the second time without a repeat.
    const QList<Channel> items = movies(90);
    QList<Channel> input = items;
    const auto first = outcomeOf(service.getRotatedContent(input, {}));
    ASSERT_TRUE(first.value);
    // Copied before the second rotation, which stores ids of its own under the same key.
    QStringList shown = remembered();
    EXPECT_FALSE(shown.isEmpty());
    // An upper bound only, because one movie may appear in several sections and is then remembered
    // once.
    EXPECT_LE(shown.size(), 45);
    EXPECT_TRUE(store.preferences().contains(QString::fromLatin1(ContentRotationService::kLastRotationKey)));

    const auto second = outcomeOf(service.getRotatedContent(input, {}));
    ASSERT_TRUE(second.value);
    for (const Channel& c : section(*second.value, "New Movies")->items)
        EXPECT_FALSE(shown.contains(c.id())) << c.id().toStdString();
}

// The remembered list keeps the most recent ids: with 400 stored, the newly shown ones go in at
// the end and the oldest drop out, so the rotation keeps moving.
TEST_F(StoredRotation, KeepsTheMostRecentFourHundredIds)
{
    QStringList old;
    for (int i = 0; i < 400; ++i)
        old.append(QStringLiteral("old") + QString::number(i));
    old.append(QStringLiteral("m0"));  // shown before, shown again below
    store.preferences().set(QString::fromLatin1(ContentRotationService::kShownKey), old);

    const QList<Channel> items = movies(3);
    // Called directly instead of through a rotation, so the ids and their order are known exactly.
    service.recordShownChannels({{QStringLiteral("New Movies"), items}});
    const QStringList stored = remembered();
    // The store held 401 ids: old0 to old399 and m0. Recording m0, m1 and m2 moves m0 to the end
    // and adds two, which makes 403 different ids; dropping the oldest three leaves old3 in front
    // and the new ids at 397 to 399.
    ASSERT_EQ(stored.size(), 400);
    EXPECT_EQ(stored.mid(397), (QStringList{"m0", "m1", "m2"}));
    EXPECT_EQ(stored.count(QStringLiteral("m0")), 1);
    EXPECT_EQ(stored.first(), QStringLiteral("old3"));
}

TEST_F(StoredRotation, AStoreThatCannotBeReadRemembersNothingAndStillRotates)
{
    // Stores a plain string where a list is expected, so the read finds a value of the wrong type
    // instead of no value.
    store.preferences().set(QString::fromLatin1(ContentRotationService::kShownKey),
                            QStringLiteral("not a list"));
    EXPECT_TRUE(service.shownChannelIds().isEmpty());
    QList<Channel> input = movies(5);
    const auto outcome = outcomeOf(service.getRotatedContent(input, {}));
    ASSERT_TRUE(outcome.value);
    // All five movies appear, since with nothing remembered none is held back.
    EXPECT_EQ(section(*outcome.value, "New Movies")->items.size(), 5);
}
