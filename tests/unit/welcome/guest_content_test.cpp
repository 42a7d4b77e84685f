// The guest catalogue: how a guest row becomes an item, what a load keeps or falls back to, and
// the explore pick's invariants under fixed seeds.
#include "presentation/state/demo_channels_provider.h"
#include "support/task_outcome.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSet>

#include <stdexcept>

using namespace zuvelo;

namespace {

// Stands in for the table of guest rows. It returns everything in rows whatever limit is asked
// for, so a test of the cap exercises the provider's own cut and not the source's.
class FakeGuestSource final : public GuestContentSource {
public:
    QJsonArray rows;
    bool fail = false;
    // Keeps the limit of the latest fetch, so a test can check what the provider asked for.
    int askedLimit = 0;
    QCoro::Task<QJsonArray> fetchActiveRows(int limit) override
    {
        askedLimit = limit;
        // The co_return makes this function a coroutine, so the exception is held in the task and
        // reaches the provider when it awaits the result, as a failed network call would.
        if (fail)
            throw std::runtime_error("offline");
        QJsonArray out = rows;
        co_return out;
    }
};

// Builds a complete row, with the three texts an item cannot do without; the title and address
// derive from the id, so distinct ids give distinct items.
QJsonObject row(const QString& id, const QString& category, const QString& type = QStringLiteral("live"))
{
    return {{"id", id},
            {"title", "Title " + id},
            {"stream_url", "http://x/" + id + ".ts"},
            {"category", category},
            {"content_type", type}};
}

// Text that is not valid JSON gives an empty object instead of an error. An empty object makes no
// item either, so the texts in the checks that expect no item must be valid JSON for those checks
// to mean anything.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

}  // namespace

// The type is compared without regard to case, and a missing or unknown one leaves the item
// untyped instead of rejecting it. A category that is absent or null becomes "General".
TEST(GuestRowMapping, TypesAndFieldsFollowTheTable)
{
    struct Case {
        const char* name;
        const char* json;
        std::optional<ContentType> type;
        std::optional<QString> group;
    };
    const Case cases[] = {
        {"live", R"({"id":"a","title":"A","stream_url":"u","content_type":"live","category":"News"})",
         ContentType::live, QStringLiteral("News")},
        {"vod", R"({"id":"a","title":"A","stream_url":"u","content_type":"vod"})", ContentType::vod,
         QStringLiteral("General")},
        {"Movie in capitals", R"({"id":"a","title":"A","stream_url":"u","content_type":"Movie"})",
         ContentType::vod, QStringLiteral("General")},
        {"SERIES", R"({"id":"a","title":"A","stream_url":"u","content_type":"SERIES"})", ContentType::series,
         QStringLiteral("General")},
        {"unknown type", R"({"id":"a","title":"A","stream_url":"u","content_type":"radio"})", std::nullopt,
         QStringLiteral("General")},
        {"no type", R"({"id":"a","title":"A","stream_url":"u","category":null})", std::nullopt,
         QStringLiteral("General")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = DemoChannelsProvider::channelFromGuestRow(parse(c.json));
        // Stops before the optional is dereferenced below, which would be undefined for an empty
        // one.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->contentType(), c.type);
        EXPECT_EQ(item->group(), c.group);
        EXPECT_FALSE(item->isFavorite());
        EXPECT_FALSE(item->isPremium());
    }
}

// Numbers are treated differently by column: release_year 2024 and the cast entry 7 turn into
// text, but a numeric id is not converted, so the row with id 5 gives no item.
TEST(GuestRowMapping, MetadataAndListColumns)
{
    const auto item = DemoChannelsProvider::channelFromGuestRow(parse(
        R"({"id":"m1","title":"Film","stream_url":"http://x/m1.mp4","logo_url":"http://x/l.png",
            "content_type":"vod","description":"d","release_year":2024,"tmdb_id":55,
            "tmdb_poster_path":"/p.jpg","tmdb_backdrop_path":"/b.jpg","tmdb_rating":8,
            "tmdb_vote_count":120,"tmdb_overview":"o","cast_json":["Ann",7],"genres_json":["Drama"]})"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id(), "m1");
    EXPECT_EQ(item->name(), "Film");
    EXPECT_EQ(item->url(), "http://x/m1.mp4");
    EXPECT_EQ(item->logo(), "http://x/l.png");
    EXPECT_EQ(item->releaseYear(), "2024");  // a number becomes its text
    EXPECT_EQ(item->tmdbId(), 55);
    EXPECT_EQ(item->tmdbPosterPath(), "/p.jpg");
    EXPECT_EQ(item->tmdbBackdropPath(), "/b.jpg");
    // The row holds the whole number 8; the rating is read as a floating-point value.
    EXPECT_EQ(item->tmdbRating(), 8.0);
    EXPECT_EQ(item->tmdbVoteCount(), 120);
    EXPECT_EQ(item->tmdbOverview(), "o");
    EXPECT_EQ(item->description(), "d");
    // Entries of a list that are not text are kept as their text, not dropped, so the order and
    // length of the cast stay.
    EXPECT_EQ(item->castJson(), (QStringList{"Ann", "7"}));
    EXPECT_EQ(item->genresJson(), QStringList{"Drama"});

    // A cast that is not a list keeps the item, without a cast list.
    const auto odd = DemoChannelsProvider::channelFromGuestRow(parse(
        R"({"id":"m2","title":"F","stream_url":"u","cast_json":{"lead":"Ann"},"release_year":"1999"})"));
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->castJson());
    EXPECT_EQ(odd->releaseYear(), "1999");

    // Without one of the three required texts there is no item.
    for (const char* json : {R"({"title":"F","stream_url":"u"})", R"({"id":"x","stream_url":"u"})",
                             R"({"id":"x","title":"F"})", R"({"id":5,"title":"F","stream_url":"u"})"})
        EXPECT_FALSE(DemoChannelsProvider::channelFromGuestRow(parse(json))) << json;
}

// The source hands over 1501 rows: one without an id, then ids 0 to 1499. The broken row does not
// use up a place, so the 1000 items kept are ids 0 to 999.
TEST(GuestLoad, KeepsAtMostAThousandRowsAndSkipsBrokenOnes)
{
    FakeGuestSource source;
    source.rows.append(QJsonObject{{"title", "no id"}, {"stream_url", "u"}});
    // Even ids are live and odd ids are films, which splits the 1000 items kept into 500 channels
    // and 500 films, and makes id 1 the first film.
    for (int i = 0; i < 1500; ++i)
        source.rows.append(row(QString::number(i), "News", i % 2 ? "vod" : "live"));
    DemoChannelsProvider provider(&source);
    int notifications = 0;
    QObject::connect(&provider, &DemoChannelsProvider::changed, [&] { ++notifications; });
    ASSERT_TRUE(outcomeOf(provider.loadGuestContent()).ok());
    EXPECT_EQ(source.askedLimit, 1000);
    EXPECT_EQ(provider.allItems().size(), 1000);
    EXPECT_EQ(provider.allItems().first().id(), "0");  // the broken row is skipped, not the load
    // The two lists together cover all items, so no item is lost between them or listed in both.
    EXPECT_EQ(provider.guestChannels().size() + provider.guestMovies().size(), 1000);
    EXPECT_EQ(provider.guestMovies().first().id(), "1");
    // The quick start is a short extract: 5 of the 500 channels.
    EXPECT_EQ(provider.quickStartChannels().size(), 5);
    EXPECT_FALSE(provider.isLoading());
    // Only a lower bound, so an extra notice during a load does not fail the test.
    EXPECT_GE(notifications, 2);
}

// A failing source is not passed on to the caller: the load still ends well and gives the same
// samples as an empty table. Four samples are fewer than the quick start's five, so it shows all
// of them.
TEST(GuestLoad, EmptyTableOrFailureGivesTheFourSamples)
{
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failure" : "empty table");
        FakeGuestSource source;
        source.fail = fail;
        // A new provider for each pass, so the samples seen come from this load and not from the
        // one before.
        DemoChannelsProvider provider(&source);
        ASSERT_TRUE(outcomeOf(provider.loadGuestContent()).ok());
        EXPECT_TRUE(provider.hasChannels());
        EXPECT_EQ(provider.quickStartChannels().size(), 4);
        EXPECT_EQ(provider.guestMovies().size(), 0);  // the samples carry no type
        // Items without a type are listed as channels, which is why all four samples appear here.
        EXPECT_EQ(provider.guestChannels().size(), 4);
        EXPECT_EQ(provider.allItems().first().group(), "Demo");
        EXPECT_FALSE(provider.isLoading());
    }
}

// Nine groups of four items give 36. The quotas 3 + 3 + 2 + 3 + 3 + 2 + 2 make the 18 expected
// below, so nothing is left over for Cooking and Documentary, which match no keyword.
TEST(ExplorePick, InvariantsOverManySeeds)
{
    FakeGuestSource source;
    const char* groups[] = {"Sports",        "World News", "Movies",  "Series",     "Kids TV",
                            "Entertainment", "Music",      "Cooking", "Documentary"};
    int n = 0;
    for (const char* group : groups)
        for (int i = 0; i < 4; ++i)
            source.rows.append(row(QString::number(n++), group));
    DemoChannelsProvider provider(&source);
    ASSERT_TRUE(outcomeOf(provider.loadGuestContent()).ok());
    // The group is lowered but the keyword is not, so keywords must be given in lower case. The
    // group is dereferenced unchecked, which holds because every row here has a category.
    const auto count = [](const QList<Channel>& pick, const char* keyword) {
        return std::count_if(pick.begin(), pick.end(), [&](const Channel& item) {
            return item.group()->toLower().contains(QLatin1String(keyword));
        });
    };
    for (quint32 seed = 1; seed <= 50; ++seed) {
        provider.seedRandom(seed);
        const QList<Channel> pick = provider.exploreChannels();
        // A set drops duplicates, so it is smaller than the pick as soon as one item was drawn
        // twice.
        QSet<QString> ids;
        for (const Channel& item : pick)
            ids.insert(item.id());
        EXPECT_EQ(ids.size(), pick.size()) << "seed " << seed << ": an item repeats";
        // Every keyword pool is larger than its quota.
        EXPECT_EQ(pick.size(), 18);
        // No group name here contains two of the keywords, so each item counts towards one quota
        // only and the counts can be exact.
        EXPECT_EQ(count(pick, "sport"), 3);
        EXPECT_EQ(count(pick, "news"), 3);
        EXPECT_EQ(count(pick, "movie"), 2);
        EXPECT_EQ(count(pick, "series"), 3);
        EXPECT_EQ(count(pick, "tv"), 3);
        EXPECT_EQ(count(pick, "entertainment"), 2);
        EXPECT_EQ(count(pick, "music"), 2);
        EXPECT_EQ(count(pick, "cooking") + count(pick, "documentary"), 0);
    }
    provider.seedRandom(7);
    const QList<Channel> first = provider.exploreChannels();
    // The first draw has moved the generator on; without seeding again the second pick would
    // continue from there.
    provider.seedRandom(7);
    EXPECT_EQ(provider.exploreChannels(), first);  // a fixed seed draws the same pick
}

// With too few keyword matches the pick is filled up from the other items, so Cooking and Travel
// appear although no keyword asks for them.
TEST(ExplorePick, FewItemsWithoutKeywordsAreAllShownOnce)
{
    FakeGuestSource source;
    source.rows = {row("a", "Cooking"), row("b", "Travel"), row("c", "Sports TV")};
    DemoChannelsProvider provider(&source);
    ASSERT_TRUE(outcomeOf(provider.loadGuestContent()).ok());
    for (quint32 seed = 1; seed <= 20; ++seed) {
        provider.seedRandom(seed);
        QStringList ids;
        for (const Channel& item : provider.exploreChannels())
            ids.append(item.id());
        // The order of the pick depends on the seed, so the ids are sorted before they are
        // compared.
        ids.sort();
        // "Sports TV" matches "sport" and "tv" but is shown once.
        EXPECT_EQ(ids, (QStringList{"a", "b", "c"}));
    }
    // A provider without a source that has loaded nothing must give an empty pick, not draw from
    // an empty list.
    DemoChannelsProvider empty(nullptr);
    EXPECT_TRUE(empty.exploreChannels().isEmpty());
}
