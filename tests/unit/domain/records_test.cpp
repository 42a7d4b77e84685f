/*
 * Checks the watch history, playlist, category and country records as plain values, along with the
 * JSON models of the first two. Small builders supply a valid baseline record, and a test changes
 * one part of it to see whether equality, a derived value or the JSON follows. The JSON tests go
 * both ways: a model is written, read back and compared, then texts with a missing or mistyped key
 * are expected to throw JsonReadError. No state is shared beyond one constant timestamp, so the
 * tests can run in any order.
 */
#include "core/error/exceptions.h"
#include "data/models/playlist_model.h"
#include "data/models/watch_history_model.h"
#include "domain/entities/category.h"
#include "domain/entities/country.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// Malformed text does not fail here: Qt returns a null document, whose object() is empty. A typo
// in one of the failing texts below would therefore still throw, but for its missing keys and not
// for the reason the text was meant to show.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The 250 ms are there to show that milliseconds survive the JSON, and the UTC spec is what puts
// the "Z" at the end of the written time.
const QDateTime kWatched(QDate(2024, 6, 1), QTime(20, 15, 30, 250), Qt::UTC);

// Only the two durations and the time vary between tests. The nullopt is the channel group, which
// the JSON test expects to see as null.
WatchHistory entry(int watched, int total, QDateTime at = kWatched)
{
    return WatchHistory(QStringLiteral("42"), QStringLiteral("Film"), QStringLiteral("http://l"),
                        std::nullopt, std::move(at), watched, total);
}

TEST(WatchHistory, Progress)
{
    struct Case {
        int watched, total;
        double expected;
    };
    // The ratio is clamped to 0..1: 150/120 would be 1.25 and gives 1.0, while -5/120 gives 0.0. A
    // total of 0 gives 0.0 instead of a division by zero.
    for (const Case c :
         {Case{10, 0, 0.0}, Case{60, 120, 0.5}, Case{150, 120, 1.0}, Case{0, 120, 0.0}, Case{-5, 120, 0.0}}) {
        EXPECT_DOUBLE_EQ(entry(c.watched, c.total).progress(), c.expected) << c.watched << "/" << c.total;
    }
}

TEST(WatchHistory, EqualityAndHashCoverEveryFieldAndTheZone)
{
    EXPECT_EQ(entry(60, 120), entry(60, 120));
    // Equal entries must hash alike, or a QSet would keep duplicates.
    EXPECT_EQ(qHash(entry(60, 120)), qHash(entry(60, 120)));
    EXPECT_NE(entry(61, 120), entry(60, 120));
    EXPECT_NE(entry(60, 121), entry(60, 120));
    // The same instant, one in UTC and one in local time, is not the same value.
    EXPECT_NE(entry(60, 120, kWatched.toLocalTime()), entry(60, 120));
    // A model equals the entry it carries.
    EXPECT_EQ(WatchHistoryModel(entry(60, 120)), entry(60, 120));
    // The set needs both qHash and ==: the two (1, 2) entries collapse into one and (2, 2) stays,
    // which makes 2.
    EXPECT_EQ(QSet<WatchHistory>({entry(1, 2), entry(1, 2), entry(2, 2)}).size(), 2);
}

TEST(WatchHistoryModelJson, RoundTripDefaultsAndOrder)
{
    const WatchHistoryModel model(entry(60, 120));
    const QJsonObject json = model.toJson();
    // The unset channel group still counts among the 7 keys, because it is written as null and not
    // left out.
    EXPECT_EQ(json.size(), 7);
    EXPECT_EQ(json.value("lastWatched"), QJsonValue("2024-06-01T20:15:30.250Z"));
    EXPECT_EQ(json.value("channelGroup"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(WatchHistoryModel::fromJson(json), model);
    // QJsonObject sorts its keys, so the order of the fields can only be checked on the text. The
    // comparison is byte for byte, without white space.
    EXPECT_EQ(
        model.toJsonText(),
        QByteArray(R"({"channelId":"42","channelName":"Film","channelLogo":"http://l","channelGroup":null,)"
                   R"("lastWatched":"2024-06-01T20:15:30.250Z","watchDuration":60,"totalDuration":120})"));

    // Three keys are left out and the time has no zone. The missing total becomes 0, so progress
    // is 0.0, and the time is taken as local. It is written back without a "Z" but with ".000",
    // and that form must read back to the same value.
    const WatchHistoryModel local = WatchHistoryModel::fromJson(parse(
        R"({"channelId":"1","channelName":"N","lastWatched":"2024-06-01T20:15:30","watchDuration":5})"));
    EXPECT_EQ(local.totalDuration(), 0);
    EXPECT_EQ(local.progress(), 0.0);
    EXPECT_EQ(local.lastWatched().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.toJson().value("lastWatched"), QJsonValue("2024-06-01T20:15:30.000"));
    EXPECT_EQ(WatchHistoryModel::fromJson(local.toJson()), local);
}

TEST(WatchHistoryModelJson, FailsAsAWhole)
{
    // Missing required keys, an unreadable date and wrong types all throw. Numbers are not
    // converted: "5" and 5.5 are both refused as a duration. The logo may be absent, but a logo of
    // the wrong type fails the whole entry.
    const char* failing[] = {
        R"({"channelName":"N","lastWatched":"2024-06-01T20:15:30Z","watchDuration":5})",
        R"({"channelId":"1","channelName":"N","watchDuration":5})",
        R"({"channelId":"1","channelName":"N","lastWatched":"2024-06-01T20:15:30Z"})",
        R"({"channelId":"1","channelName":"N","lastWatched":"June 1st","watchDuration":5})",
        R"({"channelId":"1","channelName":"N","lastWatched":"2024-06-01T20:15:30Z","watchDuration":"5"})",
        R"({"channelId":"1","channelName":"N","lastWatched":"2024-06-01T20:15:30Z","watchDuration":5.5})",
        R"({"channelId":1,"channelName":"N","lastWatched":"2024-06-01T20:15:30Z","watchDuration":5})",
        R"({"channelId":"1","channelName":"N","channelLogo":3,"lastWatched":"2024-06-01T20:15:30Z","watchDuration":5})",
    };
    for (const char* json : failing)
        EXPECT_THROW(WatchHistoryModel::fromJson(parse(json)), JsonReadError) << json;
}

// Baseline for an account with server, user and password. The m3u address, channel count and last
// update stay unset, so tests can fill them in themselves.
Playlist::Fields xtream()
{
    return Playlist::Fields{
        .id = QStringLiteral("p1"),
        .name = QStringLiteral("Home"),
        .type = PlaylistType::xtreamCodes,
        .serverUrl = QStringLiteral("http://srv:8080"),
        .username = QStringLiteral("user"),
        .password = QStringLiteral("pass"),
        .createdAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC),
    };
}

TEST(Playlist, GetUrl)
{
    EXPECT_EQ(Playlist(xtream()).getUrl(),
              QStringLiteral("http://srv:8080/get.php?username=user&password=pass&type=m3u_plus&output=ts"));
    Playlist::Fields special = xtream();
    // Each of these characters would change the meaning of the query if left raw: "&" ends the
    // parameter, "#" starts the fragment and "+" may be read as a space. They become %26, %23 and
    // %2B.
    special.password = QStringLiteral("a&b#c+d");
    EXPECT_EQ(Playlist(special).getUrl(),
              QStringLiteral(
                  "http://srv:8080/get.php?username=user&password=a%26b%23c%2Bd&type=m3u_plus&output=ts"));

    // Without a type the playlist uses its m3u address as it stands, and without that address the
    // result is an empty string.
    EXPECT_EQ(Playlist(Playlist::Fields{.id = QStringLiteral("m")}).getUrl(), QString());
    EXPECT_EQ(Playlist(Playlist::Fields{.m3uUrl = QStringLiteral("http://h/l.m3u")}).getUrl(),
              QStringLiteral("http://h/l.m3u"));
}

TEST(Playlist, EqualityAndCopyWith)
{
    const Playlist playlist(xtream());
    const PlaylistModel model = PlaylistModel::fromEntity(playlist);
    // A playlist and a model with the same data are not equal, unlike a watch history entry and
    // its model. Convert with toEntity() before comparing.
    EXPECT_FALSE(playlist == model);
    EXPECT_EQ(model.toEntity(), playlist);
    Playlist::Fields renamed = xtream();
    renamed.name = QStringLiteral("Other");
    // The name takes no part in equality, so a renamed playlist is still the same playlist.
    EXPECT_EQ(Playlist(renamed), playlist);

    const QDateTime loaded(QDate(2024, 2, 2), QTime(2, 2), Qt::UTC);
    const Playlist copy = playlist.copyWith(500, loaded);
    EXPECT_EQ(copy.channelCount(), 500);
    EXPECT_EQ(copy.lastUpdated(), loaded);
    // An argument left out of copyWith keeps the present value, so the 500 survives a call without
    // arguments.
    EXPECT_EQ(copy.copyWith().channelCount(), 500);
    EXPECT_EQ(playlist.channelCount(), std::nullopt);
}

TEST(PlaylistModelJson, RoundTripTypeTextAndDefaults)
{
    Playlist::Fields fields = xtream();
    fields.lastUpdated = QDateTime(QDate(2024, 2, 2), QTime(2, 2), Qt::UTC);
    fields.channelCount = 3;
    fields.isActive = false;
    const PlaylistModel model(fields);
    const QJsonObject json = model.toJson();
    EXPECT_EQ(json.size(), 11);
    EXPECT_EQ(json.value("type"), QJsonValue("PlaylistType.xtreamCodes"));
    const PlaylistModel back = PlaylistModel::fromJson(json);
    // The JSON is compared, not the models, since equality passes over fields such as the name and
    // would miss a lost one.
    EXPECT_EQ(back.toJson(), json);
    EXPECT_EQ(back.fields().password, QStringLiteral("pass"));
    EXPECT_TRUE(
        model.toJsonText().startsWith(R"({"id":"p1","name":"Home","type":"PlaylistType.xtreamCodes",)"));

    // The type text needs its "PlaylistType." prefix. A bare "xtreamCodes" is not recognized and
    // falls back to m3u without an error, just as a missing type does.
    const PlaylistModel bare = PlaylistModel::fromJson(
        parse(R"({"id":"p","name":"N","type":"xtreamCodes","created_at":"2024-01-01T00:00:00Z"})"));
    EXPECT_EQ(bare.type(), PlaylistType::m3u);
    EXPECT_TRUE(bare.isActive());
    EXPECT_EQ(bare.m3uUrl(), std::nullopt);
    EXPECT_EQ(PlaylistModel::fromJson(parse(R"({"id":"p","name":"N","created_at":"2024-01-01"})")).type(),
              PlaylistType::m3u);

    // Optional keys may be absent but must have the right type when present. Unknown type text is
    // tolerated above, yet a type that is a number throws. Month 13 counts as an unreadable date.
    const char* failing[] = {
        R"({"name":"N","created_at":"2024-01-01T00:00:00Z"})",
        R"({"id":"p","name":"N"})",
        R"({"id":"p","name":"N","created_at":"2024-13-01T00:00:00Z"})",
        R"({"id":"p","name":"N","created_at":"2024-01-01T00:00:00Z","is_active":"yes"})",
        R"({"id":"p","name":"N","created_at":"2024-01-01T00:00:00Z","channel_count":"3"})",
        R"({"id":"p","name":"N","created_at":"2024-01-01T00:00:00Z","last_updated":"soon"})",
        R"({"id":"p","name":"N","created_at":"2024-01-01T00:00:00Z","type":0})",
    };
    for (const char* json : failing)
        EXPECT_THROW(PlaylistModel::fromJson(parse(json)), JsonReadError) << json;
}

TEST(CategoryAndCountry, EqualByKey)
{
    // Only the first field decides: names and counts differ here and the records are still equal.
    EXPECT_EQ((Category{"news", "News", 1}), (Category{"news", "NEWS", 9}));
    EXPECT_NE((Category{"news", "News", 1}), (Category{"sport", "News", 1}));
    EXPECT_EQ((Country{"GB", "United Kingdom", "", 1}), (Country{"GB", "x", "y", 2}));
    EXPECT_NE((Country{"GB", "", "", 1}), (Country{"US", "", "", 1}));
}

}  // namespace
