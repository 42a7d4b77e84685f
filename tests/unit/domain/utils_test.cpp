/*
 * Pins exact results of the small text helpers: hashing, series keys, country flags and names, ISO
 * date-times and JSON writing. The hash and key tests walk tables of inputs and expected results.
 * The tests share no state, so they can run in any order. The date and JSON tests also feed
 * written text back into a parser, which keeps the output readable as well as fixed.
 */
#include "core/utils/country_helper.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/json_text_writer.h"
#include "core/utils/series_key.h"
#include "core/utils/string_hash.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// The UTF-16 and UTF-8 overloads must agree on the same text. The emoji tests this hardest, being
// a surrogate pair of two units in UTF-16 but four bytes in UTF-8.
TEST(StringHash, StableValues)
{
    // Expected values come from an independent implementation of the algorithm.
    struct Case {
        const char16_t* text;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {u"", 0},
        {u"a", 170824770},
        {u"http://example.com/live/1.ts", 743522781},
        {u"http://provider.tv:8080/series/u/p/123.mkv", 726661911},
        {u"Zuvelo – ß 😀", 1051354417},
        {u"https://x.test/playlist.m3u?username=u&password=p", 103255862},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(stringHash(text), c.hash) << text.toStdString();
        const QByteArray utf8 = text.toUtf8();
        EXPECT_EQ(stringHash(QUtf8StringView(utf8)), c.hash) << text.toStdString();
        EXPECT_EQ(stringHashText(text), QString::number(c.hash));
        EXPECT_LT(c.hash, 1u << 30);
    }
}

TEST(SeriesKey, NormalisesTitles)
{
    // Capitals are lowered, characters other than a-z, 0-9 and whitespace vanish, and a run of
    // whitespace becomes one underscore. In the second title the hyphen goes, so the spaces on its
    // two sides count as one run. Accented letters are dropped, not folded to plain ones.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Breaking Bad", u"breaking_bad"},
        {u"The Office (US) - 2005", u"the_office_us_2005"},
        {u"  Lost\t\tIn  Space ", u"_lost_in_space_"},
        {u"Élite: S01", u"lite_s01"},
        {u"Señor-Ávila", u"seorvila"},
        {u"", u""},
        {u"Ａ Show", u"_show"},  // full-width letters are not a-z
    };
    for (const auto& [title, key] : cases)
        EXPECT_EQ(seriesKey(QString::fromUtf16(title)), QString::fromUtf16(key))
            << QString::fromUtf16(title).toStdString();
}

// A two-letter code works in either letter case. One without a known name comes back in capitals,
// as zz gives ZZ.
TEST(CountryHelper, FlagsAndNames)
{
    EXPECT_EQ(CountryHelper::codeToFlag(u"us"), QStringLiteral("🇺🇸"));
    EXPECT_EQ(CountryHelper::codeToFlag(u"US"), QStringLiteral("🇺🇸"));
    EXPECT_EQ(CountryHelper::codeToFlag(u"ALL"), QStringLiteral("🌍"));
    EXPECT_EQ(CountryHelper::codeToFlag(u""), QStringLiteral("🌍"));
    EXPECT_EQ(CountryHelper::codeToFlag(u"GBR"), QStringLiteral("🏳️"));
    EXPECT_EQ(CountryHelper::codeToFlag(u"g"), QStringLiteral("🏳️"));
    EXPECT_EQ(CountryHelper::codeToFlag(u"all"),
              QStringLiteral("🏳️"));  // only exactly "ALL" is the globe

    EXPECT_EQ(CountryHelper::codeToName(u"us"), QStringLiteral("United States"));
    EXPECT_EQ(CountryHelper::codeToName(u"BA"), QStringLiteral("Bosnia and Herzegovina"));
    EXPECT_EQ(CountryHelper::codeToName(u"pr"), QStringLiteral("Puerto Rico"));
    EXPECT_EQ(CountryHelper::codeToName(u""), QStringLiteral("Unknown"));
    EXPECT_EQ(CountryHelper::codeToName(u"ALL"), QStringLiteral("ALL"));
    EXPECT_EQ(CountryHelper::codeToName(u"zz"), QStringLiteral("ZZ"));
}

TEST(IsoDateTime, ZonesFractionsAndRejects)
{
    // The offset is taken off: 10:30 at +02:00 and 05:00 at -03:30 are both 08:30 UTC. QDateTime
    // equality compares instants, so the time spec needs a check of its own.
    const QDateTime utc(QDate(2024, 1, 15), QTime(8, 30, 0, 123), Qt::UTC);
    EXPECT_EQ(parseIsoDateTime(u"2024-01-15T10:30:00.123456+02:00"), utc);
    EXPECT_EQ(parseIsoDateTime(u"2024-01-15 08:30:00.123Z"), utc);
    EXPECT_EQ(parseIsoDateTime(u"2024-01-15T05:00:00.123-0330"), utc);
    EXPECT_EQ(parseIsoDateTime(u"2024-01-15T08:30:00.123Z")->timeSpec(), Qt::UTC);
    EXPECT_EQ(parseIsoDateTime(u"20240115T083000.123 z"), utc);
    EXPECT_EQ(parseIsoDateTime(u"2024-01-15T10+02"), QDateTime(QDate(2024, 1, 15), QTime(8, 0), Qt::UTC));

    const auto local = parseIsoDateTime(u"2024-01-15T10:30:00.5");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local->time(), QTime(10, 30, 0, 500));
    EXPECT_EQ(parseIsoDateTime(u"2024-01-15")->time(), QTime(0, 0));

    // These cover a day and an hour that do not exist, a one-digit month, an offset of a whole
    // day, trailing text, a zone without a time and a small t.
    for (const char16_t* bad :
         {u"", u"yesterday", u"2024-02-30T00:00:00Z", u"2024-01-15T25:00:00", u"2024-1-15",
          u"2024-01-15T10:30:00+24:00", u"2024-01-15T10:30:00Zjunk", u"2024-01-15Z", u"2024-01-15t10:30"})
        EXPECT_EQ(parseIsoDateTime(bad), std::nullopt) << QString::fromUtf16(bad).toStdString();

    EXPECT_EQ(isoDateTimeText(utc), QStringLiteral("2024-01-15T08:30:00.123Z"));
    // A local time is printed without a zone, which is why reading it back gives local time again.
    EXPECT_EQ(isoDateTimeText(*local), QStringLiteral("2024-01-15T10:30:00.500"));
    EXPECT_EQ(parseIsoDateTime(isoDateTimeText(*local)), local);
}

TEST(JsonTextWriter, EscapesAndKeepsOrder)
{
    QByteArray out;
    json::TextWriter writer(out);
    writer.beginObject();
    writer.key("z");
    writer.string(QStringView(u"a\"b\\c\n\x01é"));
    writer.key("a");
    writer.beginArray();
    writer.integer(1);
    writer.number(0.1);
    writer.null();
    writer.boolean(false);
    writer.endArray();
    writer.endObject();
    EXPECT_EQ(out, QByteArray("{\"z\":\"a\\\"b\\\\c\\n\\u0001\xc3\xa9\",\"a\":[1,0.1,null,false]}"));
    QJsonParseError error;
    QJsonDocument::fromJson(out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
}

}  // namespace
