/*
 * Checks how a user account, its credentials and its preferences become JSON objects, and how the
 * first two are read back. Most tests pass a short JSON text through parse() and fromJson and look
 * at the getters; the round trips then write with toJson and read that result again. Reads take a
 * clock, which dates what the JSON leaves undated, so a fixed clock makes those dates comparable.
 * A row that cannot be read must throw JsonReadError and not give a half-filled account.
 */
#include "core/error/exceptions.h"
#include "core/utils/clock.h"
#include "domain/entities/user_account.h"
#include "domain/entities/user_preferences.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// Text that is not valid JSON, or whose top level is not an object, gives an empty object here, so
// a slip in a test row shows as absent keys and not as a parse error.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

const ManualClock kClock;  // 1'700'000'000 s after the epoch

// Must name the same instant as kClock; if the clock's start changes, this changes with it.
QDateTime clockTime()
{
    return QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::LocalTime);
}

TEST(UserAccountRow, DefaultsForAbsentKeys)
{
    // Without auth_id the account's authId falls back to id, and the unknown key "extra" does not
    // stop the read.
    const UserAccount account =
        UserAccount::fromJson(parse(R"({"id":"u1","email":"a@b.c","name":"A","extra":1})"), kClock);
    EXPECT_EQ(account.authId(), QStringLiteral("u1"));
    EXPECT_EQ(account.status(), QStringLiteral("pending"));
    EXPECT_TRUE(account.isPending());
    EXPECT_FALSE(account.isActive());
    EXPECT_EQ(account.createdAt(), clockTime());
    // QDateTime's == compares instants and not zones, so the zone needs a check of its own.
    EXPECT_EQ(account.createdAt().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(account.updatedAt(), clockTime());
    EXPECT_EQ(account.credentials(), std::nullopt);
    EXPECT_EQ(account.phone(), std::nullopt);
    EXPECT_EQ(account.credentialsUpdatedAt(), std::nullopt);
}

TEST(UserAccountRow, StatusTestsAreExact)
{
    // A present status is kept as it stands, without trimming or case folding. Each of these
    // therefore leaves the account neither active nor pending; the "pending" default is for an
    // absent key.
    for (const char* status : {"Active", "banned", " active"}) {
        QJsonObject row = parse(R"({"id":"u","email":"e","name":"n"})");
        row.insert("status", QString::fromUtf8(status));
        const UserAccount account = UserAccount::fromJson(row, kClock);
        EXPECT_FALSE(account.isActive()) << status;
        EXPECT_FALSE(account.isPending()) << status;
    }
    EXPECT_TRUE(
        UserAccount::fromJson(parse(R"({"id":"u","email":"e","name":"n","status":"active"})")).isActive());
}

TEST(UserAccountRow, FullRowRoundTripsAndZonesAreKept)
{
    // The row has 15 top-level keys, two of them null, and shows three ways a date can state its
    // zone: an offset, nothing, and Z.
    const QJsonObject row = parse(R"({"id":"u1","auth_id":"a1","email":"a@b.c","name":"A","phone":"+1",
        "country":"GB","status":"active","created_at":"2024-01-15T10:30:00.123456+02:00",
        "updated_at":"2024-01-16T08:00:00","credentials_updated_at":"2024-01-17T00:00:00Z",
        "telegram_handle":"@a","telegram_chat_id":"99","telegram_linked_at":null,"password_reset_at":null,
        "credentials":{"m3u_url":"http://h/get.php?username=u&password=p","provider":"x","added_by":"me",
                       "added_at":"2024-01-01T00:00:00Z",
                       "xtream_codes":{"server_url":"http://h","username":"u","password":"p"}}})");
    const UserAccount account = UserAccount::fromJson(row, kClock);
    // 10:30 at +02:00 is 08:30 UTC, and .123456 is cut to .123 because QDateTime holds
    // milliseconds.
    EXPECT_EQ(account.createdAt(), QDateTime(QDate(2024, 1, 15), QTime(8, 30, 0, 123), Qt::UTC));
    EXPECT_EQ(account.createdAt().timeSpec(), Qt::UTC);
    // A date without a zone is local time and has to stay so: it is written below without a Z, and
    // reading that gives local time again.
    EXPECT_EQ(account.updatedAt().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(account.credentials()->xtreamCodes()->password(), QStringLiteral("p"));

    const QJsonObject written = account.toJson();
    // The two null dates are counted too, since a null is written as a key and not dropped.
    EXPECT_EQ(written.size(), 15);
    EXPECT_EQ(written.value("created_at"), QJsonValue("2024-01-15T08:30:00.123Z"));
    EXPECT_EQ(written.value("updated_at"), QJsonValue("2024-01-16T08:00:00.000"));
    EXPECT_EQ(written.value("telegram_linked_at"), QJsonValue(QJsonValue::Null));

    // Everything written reads back the same, credentials included.
    const UserAccount back = UserAccount::fromJson(written, kClock);
    // The first write has already brought the dates to milliseconds and UTC, so a second write
    // must match it exactly; the original row would not.
    EXPECT_EQ(back.toJson(), written);
    EXPECT_EQ(back.credentials()->xtreamCodes(), account.credentials()->xtreamCodes());
    EXPECT_EQ(back.credentials()->addedBy(), QStringLiteral("me"));
}

TEST(UserAccountRow, FailsAsAWhole)
{
    // Each row breaks one rule: id missing, id null, email missing, name missing, a number where
    // text belongs, an unreadable date, a day that does not exist (30 February), credentials that
    // are no object, and an Xtream block without its password, which fails the whole account.
    const char* failing[] = {
        R"({"email":"e","name":"n"})",
        R"({"id":null,"email":"e","name":"n"})",
        R"({"id":"u","name":"n"})",
        R"({"id":"u","email":"e"})",
        R"({"id":"u","email":"e","name":"n","phone":5})",
        R"({"id":"u","email":"e","name":"n","created_at":"yesterday"})",
        R"({"id":"u","email":"e","name":"n","created_at":"2024-02-30T00:00:00Z"})",
        R"({"id":"u","email":"e","name":"n","credentials":"x"})",
        R"({"id":"u","email":"e","name":"n","credentials":{"xtream_codes":{"server_url":"s","username":"u"}}})",
    };
    for (const char* json : failing)
        EXPECT_THROW(UserAccount::fromJson(parse(json), kClock), JsonReadError) << json;

    // The error names the key, never the value: the storage layer logs it.
    try {
        // A try block is used because EXPECT_THROW checks only the type of the exception, and here
        // its message matters.
        UserCredentials::fromJson(
            parse(R"({"xtream_codes":{"server_url":"s","username":"u","password":987654}})"), kClock);
        FAIL() << "a numeric password must not read";
    } catch (const JsonReadError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("password")));
        EXPECT_FALSE(error.message().contains(QStringLiteral("987654")));
    }
}

TEST(UserCredentialsJson, KeyFallbacksAndHasM3u)
{
    EXPECT_EQ(UserCredentials::fromJson(parse(R"({"m3uUrl":"http://a"})"), kClock).m3uUrl(), "http://a");
    EXPECT_EQ(UserCredentials::fromJson(parse(R"({"m3u_url":"","m3uUrl":"http://a"})"), kClock).m3uUrl(), "");
    EXPECT_EQ(UserCredentials::fromJson(parse(R"({"m3u_url":null,"m3uUrl":"http://a"})"), kClock).m3uUrl(),
              "http://a");
    const auto camel = UserCredentials::fromJson(parse(R"({"addedAt":"2024-03-01T12:00:00Z"})"), kClock);
    EXPECT_EQ(camel.addedAt(), QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(camel.provider(), QStringLiteral("unknown"));
    EXPECT_EQ(camel.addedBy(), QStringLiteral("admin"));
    EXPECT_EQ(UserCredentials::fromJson(QJsonObject(), kClock).addedAt(), clockTime());

    // hasM3u asks for a text that is not empty and does not trim it, so a single space counts.
    EXPECT_FALSE(UserCredentials::fromJson(QJsonObject(), kClock).hasM3u());
    EXPECT_FALSE(UserCredentials::fromJson(parse(R"({"m3u_url":""})"), kClock).hasM3u());
    EXPECT_TRUE(UserCredentials::fromJson(parse(R"({"m3u_url":" "})"), kClock).hasM3u());
}

TEST(UserCredentialsJson, WrittenCredentialsReadBackWhole)
{
    // The password holds an &, which separates parameters in a URL; it must come back as the same
    // plain text.
    const UserCredentials credentials(UserCredentials::Fields{
        .m3uUrl = QStringLiteral("http://h/list.m3u"),
        .xtreamCodes = XtreamCodes(QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p&q")),
        .provider = QStringLiteral("prov"),
        .addedBy = QStringLiteral("user"),
        .addedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC),
    });
    const QJsonObject written = credentials.toJson();
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order they were
    // inserted in.
    EXPECT_EQ(written.keys(), (QStringList{"added_at", "added_by", "m3u_url", "provider", "xtream_codes"}));
    const UserCredentials back = UserCredentials::fromJson(written, kClock);
    EXPECT_EQ(back.m3uUrl(), credentials.m3uUrl());
    EXPECT_EQ(back.xtreamCodes(), credentials.xtreamCodes());
    EXPECT_EQ(back.provider(), QStringLiteral("prov"));
    EXPECT_EQ(back.addedBy(), QStringLiteral("user"));
    EXPECT_EQ(back.addedAt(), credentials.addedAt());
    EXPECT_EQ(back.toJson(), written);
}

TEST(UserPreferencesJson, KeysAndCopy)
{
    // copyWith(true) sets onboardingCompleted and has to carry hdOnly and the languages along;
    // copyWith() without an argument keeps the old value, here false. The region that was never
    // set is still written, as null.
    const UserPreferences preferences(UserPreferences::Fields{.languages = {"en"}, .hdOnly = true});
    const QJsonObject json = preferences.copyWith(true).toJson();
    EXPECT_EQ(json.size(), 7);
    EXPECT_EQ(json.value("onboardingCompleted"), QJsonValue(true));
    EXPECT_EQ(json.value("hdOnly"), QJsonValue(true));
    EXPECT_EQ(json.value("region"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(json.value("languages").toArray().first(), QJsonValue("en"));
    EXPECT_FALSE(preferences.copyWith().onboardingCompleted());
}

}  // namespace
