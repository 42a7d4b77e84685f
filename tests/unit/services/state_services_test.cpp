/*
 * Takes the two state services through a save, a wait and a read, over one preference store in a
 * temporary directory. Time moves when a test advances the manual clock, so the age limits are hit
 * to the second without sleeping. Tests look at the answer a service gives and also at the keys
 * left in the store, because a refused record is erased in some cases and kept in others. A save
 * has to come before the advance, since the age is counted from it.
 */
#include "services/navigation_state_service.h"
#include "services/player_state_service.h"

#include "platform/storage/box_store.h"
#include "platform/storage/value_cipher.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zuvelo;

namespace {

class StateServices : public ::testing::Test {
protected:
    // Declaration order is construction order: the store needs the directory, and both services
    // need the store's preferences and the clock, so they stay last.
    QTemporaryDir dir;
    BoxStore store{dir.path()};
    ManualClock clock;
    std::shared_ptr<const ValueCipher> cipher = std::make_shared<ValueCipher>(QByteArray(32, 'k'));
    NavigationStateService navigation{store.preferences(), clock};
    PlayerStateService player{store.preferences(), cipher, clock};

    static Channel item(std::optional<ContentType> type, std::optional<QString> name = QStringLiteral("Film"))
    {
        ChannelFields fields;
        fields.id = QStringLiteral("42");
        fields.name = name.value_or(QString());
        fields.url = QStringLiteral("http://p.tv/movie/alice/s3cret/42.mkv");
        fields.contentType = type;
        fields.releaseYear = QStringLiteral("2019");
        return Channel(fields);
    }
};

TEST_F(StateServices, NavigationStateIsRestoredUnder31WholeMinutes)
{
    navigation.saveNavigationState(QStringLiteral("/home/movies"), 2);
    // 30 min 59 s counts as 30 whole minutes, so the state is still returned; one more second
    // makes it 31.
    clock.advance(30min + 59s);
    const auto state = navigation.getLastNavigationState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->tabIndex, 2);
    EXPECT_EQ(state->route, QStringLiteral("/home/movies"));
    clock.advance(1s);  // 31 minutes
    EXPECT_FALSE(navigation.getLastNavigationState());
    EXPECT_FALSE(store.preferences().contains(QStringLiteral("last_active_tab")));
}

TEST_F(StateServices, IncompleteNavigationStateIsIgnoredButKept)
{
    navigation.saveNavigationState(QStringLiteral("/home"), 1);
    store.preferences().remove(QStringLiteral("last_active_route"));
    // Two hours is far past the age limit, yet the tab key survives: an incomplete pair is turned
    // away before expiry gets to erase anything.
    clock.advance(2h);
    EXPECT_FALSE(navigation.getLastNavigationState());
    EXPECT_TRUE(store.preferences().contains(QStringLiteral("last_active_tab")));
}

TEST_F(StateServices, PlayerStateAgeAndPositionRules)
{
    LogCapture log;
    player.savePlayerState(QStringLiteral("u1"), item(ContentType::series), 300.9);
    EXPECT_TRUE(log.contains(QStringLiteral("💾 Player state saved: Film at 5m 0s")));
    // 24 h 59 min is 24 whole hours and is accepted; at 25 the read refuses the state and erases
    // it. The position 300.9 was cut to 300, not rounded.
    clock.advance(24h + 59min);
    const auto state = player.getLastPlayerState(QStringLiteral("u1"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->positionSeconds, 300);
    EXPECT_EQ(state->channel.contentType(), ContentType::series);
    EXPECT_EQ(state->channel.url(), QStringLiteral("http://p.tv/movie/alice/s3cret/42.mkv"));
    EXPECT_EQ(state->channel.releaseYear(), QStringLiteral("2019"));
    clock.advance(1min);  // 25 hours
    EXPECT_FALSE(player.getLastPlayerState(QStringLiteral("u1")));
    EXPECT_FALSE(store.preferences().contains(QStringLiteral("last_watched_channel")));

    // 299 is one second below the position accepted above. This refusal leaves the record in the
    // store, unlike the one for age.
    player.savePlayerState(QStringLiteral("u1"), item(std::nullopt, std::nullopt), 299);
    EXPECT_FALSE(player.getLastPlayerState(QStringLiteral("u1")));
    EXPECT_TRUE(store.preferences().contains(QStringLiteral("last_watched_channel")));
    player.savePlayerState(QStringLiteral("u1"), item(std::nullopt, std::nullopt), 75.9);
    EXPECT_EQ(store.preferences().get<qint64>(QStringLiteral("last_playback_position")), 75);
}

TEST_F(StateServices, PlayerStateBelongsToItsUserAndKeepsTheAddressEncrypted)
{
    player.savePlayerState(QStringLiteral("u1"), item(ContentType::vod), 900);
    EXPECT_FALSE(player.getLastPlayerState(QStringLiteral("u2")));
    EXPECT_FALSE(player.wasRecentlyWatching(QStringLiteral("u2")));
    // The dereference relies on the refused reads for u2 having left u1's record in place.
    const QString stored = *store.preferences().get<QString>(QStringLiteral("last_watched_channel"));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(stored.contains(QStringLiteral("\"content_type\":\"ContentType.vod\"")));
    player.clearPlayerState();
    EXPECT_FALSE(player.getLastPlayerState(QStringLiteral("u1")));
}

TEST_F(StateServices, StoredItemKeepsItsKeyOrder)
{
    player.savePlayerState(QStringLiteral("u1"), item(ContentType::vod), 900);
    const QString stored = *store.preferences().get<QString>(QStringLiteral("last_watched_channel"));
    QStringList keys;
    // Matches a quoted name followed by a colon, so values are passed over. Fields that item()
    // does not set, such as logo and rating, are still expected as keys.
    static const QRegularExpression key(QStringLiteral(R"re("([a-z_]+)":)re"));
    for (auto it = key.globalMatch(stored); it.hasNext();)
        keys << it.next().captured(1);
    EXPECT_EQ(keys, (QStringList{"id", "name", "url", "logo", "group", "content_type", "description",
                                 "release_year", "rating"}));
}

TEST_F(StateServices, StoredItemIsReadByItsRules)
{
    player.savePlayerState(QStringLiteral("u1"), item(ContentType::live), 600);
    auto prefs = store.preferences();
    // Replaces the item alone; user, time and the position 600 from the save stay valid, so the
    // outcome depends on how the item is parsed.
    prefs.set(QStringLiteral("last_watched_channel"),
              QStringLiteral(R"({"id":"7","name":null,"url":null,"content_type":"CONTENTTYPE.SERIES"})"));
    auto state = player.getLastPlayerState(QStringLiteral("u1"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->channel.name(), QStringLiteral("Unknown"));
    EXPECT_EQ(state->channel.contentType(), ContentType::series);
    prefs.set(QStringLiteral("last_watched_channel"), QStringLiteral("[1,2]"));
    EXPECT_FALSE(player.getLastPlayerState(QStringLiteral("u1")));
}

TEST_F(StateServices, RecentlyWatchingMeansUnderSixWholeMinutes)
{
    EXPECT_FALSE(player.wasRecentlyWatching(QStringLiteral("u1")));
    // Position 10 would be too short to resume, but this question looks at user and age alone.
    player.savePlayerState(QStringLiteral("u1"), item(ContentType::live), 10);
    clock.advance(5min + 59s);
    EXPECT_TRUE(player.wasRecentlyWatching(QStringLiteral("u1")));
    clock.advance(1s);
    EXPECT_FALSE(player.wasRecentlyWatching(QStringLiteral("u1")));
}

}  // namespace
