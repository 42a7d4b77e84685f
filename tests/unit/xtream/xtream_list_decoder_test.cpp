/*
 * Tests decodeXtreamList(), which turns the body of a panel's list reply into Channel objects for
 * live, vod and series rows. Field tests go through one(), which wraps a single row in an array,
 * and failure tests through errorOf(), which gives the error text and kind. Other tests feed whole
 * bodies, from a few bytes to several megabytes, and expect the size to make no difference to the
 * result. kBase supplies the server and credentials that show in the expected stream addresses.
 * The last test covers parseXtreamFileForTool(), which counts the items of a saved list.
 */
#include "data/services/xtream/xtream_list_decoder.h"

#include "core/error/exceptions.h"
#include "data/services/xtream/xtream_file_summary.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace zuvelo;

namespace {

const XtreamStreamBase kBase = XtreamStreamBase::of(XtreamCodes("http://panel.test:8080", "u", "p"));

Channel one(XtreamListKind kind, const QByteArray& row, const XtreamStreamBase& base = kBase)
{
    const QList<Channel> items = decodeXtreamList(kind, "[" + row + "]", base);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. For an empty list
    // value(0) gives a default Channel, so the caller's checks fail without a crash.
    EXPECT_EQ(items.size(), 1);
    return items.value(0);
}

// Decodes a body that should fail and gives the text of the error, or an empty text if nothing was
// thrown. kindOut is written only when an XtreamError arrives, so a variable reused between calls
// keeps its former kind otherwise. Other exceptions pass through to the test.
QString errorOf(XtreamListKind kind, const QByteArray& body, XtreamError::Kind* kindOut = nullptr)
{
    try {
        decodeXtreamList(kind, body, kBase);
    } catch (const XtreamError& e) {
        if (kindOut)
            *kindOut = e.kind();
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST(XtreamListDecoder, LiveRowsTakeTheirFieldsExtensionAndCountry)
{
    const Channel full = one(XtreamListKind::live, R"({"num":1,"name":"uk: Channel One","stream_type":"live",
        "stream_id":123,"stream_icon":"http://logo/1.png","epg_channel_id":"one.uk","category_name":"UK | News"})");
    EXPECT_EQ(full.id(), "live_123");
    EXPECT_EQ(full.name(), "uk: Channel One");
    EXPECT_EQ(full.url(), "http://panel.test:8080/live/u/p/123.m3u8");
    EXPECT_EQ(full.logo(), "http://logo/1.png");
    EXPECT_EQ(full.group(), "UK | News");
    EXPECT_EQ(full.tvgId(), "one.uk");
    EXPECT_EQ(full.country(), "UK");
    EXPECT_TRUE(full.isPremium());
    EXPECT_EQ(full.contentType(), ContentType::live);

    // An id sent as text gives the same form of id and address as a number does. A missing icon
    // reads as an empty text, but a missing epg_channel_id as no value.
    const Channel bare = one(XtreamListKind::live, R"({"stream_id":"7"})");
    EXPECT_EQ(bare.name(), "Unknown Channel");
    EXPECT_EQ(bare.logo(), "");
    EXPECT_EQ(bare.group(), "General");
    EXPECT_EQ(bare.tvgId(), std::nullopt);
    EXPECT_EQ(bare.url(), "http://panel.test:8080/live/u/p/7.m3u8");

    // stream_type becomes the extension: TS turns into ts and created_live is taken as it is,
    // while live, an empty text and null give m3u8. The country comes from two letters at the
    // start of the name when a dash or a blank follows, so de-Sport gives DE; UK| with no blank
    // gives none.
    struct Case {
        const char* fields;
        const char* url;
        std::optional<QString> country;
    } cases[] = {
        {R"("stream_type":"created_live","name":"Channel One")",
         "http://panel.test:8080/live/u/p/1.created_live", std::nullopt},
        {R"("stream_type":"","name":"UK|Channel One")", "http://panel.test:8080/live/u/p/1.m3u8",
         std::nullopt},
        {R"("stream_type":"TS","name":"de-Sport")", "http://panel.test:8080/live/u/p/1.ts",
         QStringLiteral("DE")},
        {R"("stream_type":null,"name":"FR Info")", "http://panel.test:8080/live/u/p/1.m3u8",
         QStringLiteral("FR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const Channel channel = one(XtreamListKind::live, QByteArray(R"({"stream_id":1,)") + c.fields + "}");
        EXPECT_EQ(channel.url(), QString::fromUtf8(c.url));
        EXPECT_EQ(channel.country(), c.country);
    }
}

TEST(XtreamListDecoder, VodRowsTakeYearsRatingsListsAndTolerateOddTypes)
{
    const Channel movie =
        one(XtreamListKind::vod, R"({"stream_id":456,"name":"Film","container_extension":"mkv",
        "stream_icon":"i.png","category_name":"Action","plot":"A plot","releasedate":"2021-05-01","rating":"7.5",
        "cast":"Ann, Bob","director":"Dee","genre":"Drama, ,Action ","tmdb":"603","backdrop_path":"b.jpg"})");
    EXPECT_EQ(movie.id(), "vod_456");
    EXPECT_EQ(movie.url(), "http://panel.test:8080/movie/u/p/456.mkv");
    EXPECT_EQ(movie.description(), "A plot");
    EXPECT_EQ(movie.tmdbOverview(), "A plot");
    EXPECT_EQ(movie.releaseYear(), "2021");
    EXPECT_EQ(movie.rating(), "7.5");
    EXPECT_EQ(movie.tmdbRating(), 7.5);
    EXPECT_EQ(movie.castJson(), QStringList({"Ann", "Bob"}));
    // Split at commas, trimmed, and the blank piece between the two commas dropped: three pieces,
    // two genres.
    EXPECT_EQ(movie.genresJson(), QStringList({"Drama", "Action"}));
    EXPECT_EQ(movie.tmdbId(), 603);
    EXPECT_EQ(movie.tmdbBackdropPath(), "b.jpg");
    EXPECT_EQ(movie.contentType(), ContentType::vod);

    // A date too short to hold a year, such as 21, gives none, while 2021-05-01 above gives 2021.
    // A rating that is not a number keeps its text and has no numeric value, as N/A shows. A tmdb
    // id is taken from a number or from digits in a text, so tt123 gives none.
    struct Case {
        const char* fields;
        std::optional<QString> year;
        std::optional<QString> rating;
        std::optional<double> tmdbRating;
        std::optional<int> tmdbId;
    } cases[] = {
        {R"("releasedate":"21")", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"("release_date":"1999")", QStringLiteral("1999"), std::nullopt, std::nullopt, std::nullopt},
        {R"("releasedate":2004,"rating":8)", QStringLiteral("2004"), QStringLiteral("8"), 8.0, std::nullopt},
        {R"("rating":"N/A","tmdb":"tt123")", std::nullopt, QStringLiteral("N/A"), std::nullopt, std::nullopt},
        {R"("rating":null,"tmdb":77)", std::nullopt, std::nullopt, std::nullopt, 77},
        // Far beyond any integer: its text is the shortest form, not an integer's (found by fuzzing).
        {R"("rating":1e99,"tmdb":-1e99)", std::nullopt, QStringLiteral("1e+99"), 1e99, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const Channel channel = one(XtreamListKind::vod, QByteArray(R"({"stream_id":1,)") + c.fields + "}");
        EXPECT_EQ(channel.releaseYear(), c.year);
        EXPECT_EQ(channel.rating(), c.rating);
        EXPECT_EQ(channel.tmdbRating(), c.tmdbRating);
        EXPECT_EQ(channel.tmdbId(), c.tmdbId);
        // No row here has a container_extension, so the address falls back to mp4.
        EXPECT_EQ(channel.url(), "http://panel.test:8080/movie/u/p/1.mp4");
    }

    // Each row's lists are its own, whatever the rows before held.
    const QList<Channel> rows = decodeXtreamList(
        XtreamListKind::vod,
        R"([{"cast":"A, B, C","genre":"X"},{"cast":"D"},{"genre":"Y, Z"},{"cast":"Ü, E","genre":"X"}])",
        kBase);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].castJson(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(rows[1].castJson(), QStringList({"D"}));
    EXPECT_EQ(rows[1].genresJson(), std::nullopt);
    EXPECT_EQ(rows[2].castJson(), std::nullopt);
    EXPECT_EQ(rows[2].genresJson(), QStringList({"Y", "Z"}));
    EXPECT_EQ(rows[3].castJson(), QStringList({"Ü", "E"}));
    EXPECT_EQ(rows[3].genresJson(), QStringList({"X"}));

    // Panels send numbers where texts belong: the row keeps its text form instead of failing the
    // whole list; an object there is ignored.
    const Channel odd =
        one(XtreamListKind::vod, R"({"stream_id":2,"name":1984,"plot":{"x":1},"genre":["A","B"]})");
    EXPECT_EQ(odd.name(), "1984");
    EXPECT_EQ(odd.description(), std::nullopt);
    EXPECT_EQ(odd.genresJson(), QStringList({"A", "B"}));
}

TEST(XtreamListDecoder, RatingTextsReadAsTheDecimalTheyWrite)
{
    // Every value must be the double nearest the decimal, whichever way it is read.
    struct Case {
        // A minus, blanks around the number, leading zeros, an exponent and a point with digits on
        // one side only are accepted. A plus, two points, a comma for the point, or no digit at
        // all give no value. 123456789012345678 is above 2^53, where a double no longer holds each
        // integer, so it tests the rounding.
        const char* rating;
        std::optional<double> value;
    } cases[] = {
        {"7.5", 7.5},
        {"0.1", 0.1},
        {" 8.25 ", 8.25},
        {"-.5", -0.5},
        {"7.", 7.0},
        {"007.30", 7.3},
        {"999999999999999", 999999999999999.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"123456789012345678", 123456789012345678.0},
        {"2.5e1", 25.0},
        {"+7", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"7,5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        const Channel channel =
            one(XtreamListKind::vod, QByteArray(R"({"stream_id":1,"rating":")") + c.rating + R"("})");
        EXPECT_EQ(channel.tmdbRating(), c.value);
    }
    // -0.0 and 0.0 compare equal, so the table above could not tell them apart; the sign bit can.
    const std::optional<double> negativeZero =
        one(XtreamListKind::vod, R"({"stream_id":1,"rating":"-0"})").tmdbRating();
    ASSERT_TRUE(negativeZero.has_value());
    EXPECT_TRUE(std::signbit(*negativeZero));
}

TEST(XtreamListDecoder, SeriesRowsUseSafeTexts)
{
    // Both spellings of the release date are present with different years, and releaseDate wins:
    // 2020, not 1990. The empty cover and plot show which members keep an empty text and which
    // become missing. Empty names in the cast array are dropped before the rest are joined.
    const Channel show = one(XtreamListKind::series, R"({"series_id":789,"name":"Show","cover":"","plot":"",
        "cast":["Ann","","Bob"],"genre":"Drama","releaseDate":"2020-01-01","release_date":"1990",
        "rating":"8","backdrop_path":["b1.jpg","b2.jpg"],"tmdb":1399,"category_name":"Series | Drama"})");
    EXPECT_EQ(show.id(), "xtream_series_789");
    EXPECT_EQ(show.url(), "http://panel.test:8080/series/u/p/789.mp4");
    EXPECT_EQ(show.logo(), "");
    EXPECT_EQ(show.tmdbPosterPath(), std::nullopt);
    EXPECT_EQ(show.description(), std::nullopt);
    EXPECT_EQ(show.cast(), "Ann, Bob");
    EXPECT_EQ(show.castJson(), QStringList({"Ann", "Bob"}));
    EXPECT_EQ(show.releaseYear(), "2020");
    EXPECT_EQ(show.tmdbBackdropPath(), "b1.jpg, b2.jpg");
    EXPECT_EQ(show.tmdbId(), 1399);
    EXPECT_EQ(show.contentType(), ContentType::series);

    const Channel bare =
        one(XtreamListKind::series, R"({"series_id":"5","cover":"c.jpg","release_date":"1999-02-03"})");
    EXPECT_EQ(bare.name(), "Unknown Series");
    EXPECT_EQ(bare.group(), "Series");
    EXPECT_EQ(bare.logo(), "c.jpg");
    EXPECT_EQ(bare.tmdbPosterPath(), "c.jpg");
    EXPECT_EQ(bare.releaseYear(), "1999");
}

TEST(XtreamListDecoder, StreamUrlsDropOneTrailingSlashAndEncodeCredentials)
{
    // One slash at the end of the server is dropped before the path is added, so // leaves one and
    // the address keeps a double slash. A slash in the password has to become %2F, or it would
    // split the path; @ and ! may stand in a path as they are.
    const auto base = XtreamStreamBase::of(XtreamCodes("http://panel.test/", "us er", "p/w#1"));
    EXPECT_EQ(one(XtreamListKind::vod, R"({"stream_id":1})", base).url(),
              "http://panel.test/movie/us%20er/p%2Fw%231/1.mp4");
    const auto plain = XtreamStreamBase::of(XtreamCodes("http://panel.test//", "user.name-1", "Pa_ss@2!"));
    EXPECT_EQ(one(XtreamListKind::live, R"({"stream_id":1})", plain).url(),
              "http://panel.test//live/user.name-1/Pa_ss@2!/1.m3u8");
}

TEST(XtreamListDecoder, RepairsMalformedJsonAndFailsClearlyOtherwise)
{
    // A quoted key followed straight by its text, and trailing commas, as the broken panel sends.
    const QList<Channel> repaired = decodeXtreamList(
        XtreamListKind::live,
        R"([{"stream_id":1,"name""One","stream_type":"live",},{"stream_id":2,"name":"Two"},])", kBase);
    ASSERT_EQ(repaired.size(), 2);
    EXPECT_EQ(repaired[0].name(), "One");
    EXPECT_EQ(repaired[1].id(), "live_2");

    XtreamError::Kind kind{};
    EXPECT_TRUE(errorOf(XtreamListKind::series, "<html><body>502 Bad Gateway</body></html>", &kind)
                    .startsWith("The series list is not valid JSON"));
    EXPECT_EQ(kind, XtreamError::Kind::decode);
    EXPECT_TRUE(
        errorOf(XtreamListKind::vod, R"([{"stream_id":1,"name":"Cut)", &kind).contains("not valid JSON"));
    // An object in place of the list is a refusal here because user_info.auth is 0; the object
    // below, without it, is a decode error that names the list.
    EXPECT_EQ(errorOf(XtreamListKind::live, R"({"user_info":{"auth":0}})", &kind),
              "The server rejected the user name or password");
    EXPECT_EQ(kind, XtreamError::Kind::refused);
    EXPECT_EQ(errorOf(XtreamListKind::live, R"({"error":"x"})", &kind),
              "The live_streams list is an object, not a JSON array");
    EXPECT_EQ(kind, XtreamError::Kind::decode);
}

// A number no double or 64-bit integer holds costs its own field, not the list.
TEST(XtreamListDecoder, ANumberOutOfRangeReadsAsMissing)
{
    // The long integer is above 18446744073709551615, the largest 64-bit value, and 1e999 is above
    // the largest double, about 1.8e308. The fourth row set holds the same digits inside a text,
    // which must stay as they are, and the last one also lacks a comma, so both corrections have
    // to work on one body.
    struct Case {
        const char* what;
        QByteArray rows;
    } cases[] = {
        {"huge integer",
         R"({"num":99999999999999999999,"stream_id":1,"name":"A"},{"stream_id":2,"name":"B"})"},
        {"huge exponent", R"({"stream_id":1,"name":"A","rating":1e999},{"stream_id":2,"name":"B"})"},
        {"huge negative", R"({"stream_id":1,"name":"A","tmdb":-1.5E+400},{"stream_id":2,"name":"B"})"},
        {"next to text that looks alike",
         R"({"stream_id":1,"name":"A 1e999 \"99999999999999999999"},{"stream_id":2,"name":"B","x":[1e999]})"},
        {"and a repair", R"({"stream_id":1"name":"A","num":1e999},{"stream_id":2,"name":"B",})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Channel> items = decodeXtreamList(XtreamListKind::vod, "[" + c.rows + "]", kBase);
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].id(), "vod_1");
        EXPECT_EQ(items[1].name(), "B");
        EXPECT_FALSE(items[0].rating().has_value());
        EXPECT_FALSE(items[0].tmdbId().has_value());
    }
    const Channel huge = one(XtreamListKind::live, R"({"stream_id":99999999999999999999,"name":"A"})");
    EXPECT_EQ(huge.id(), "live_");
    EXPECT_EQ(one(XtreamListKind::vod, R"({"stream_id":1,"name":"A 1e999 \"99999999999999999999"})").name(),
              QStringLiteral("A 1e999 \"99999999999999999999"));
}

TEST(XtreamListDecoder, RepairStepsRunInOrder)
{
    // In the last case the blanks between key and text give way to a colon, two commas become one,
    // and the commas before ] and } go. In the third, keys without their opening quote get it and
    // lose the blank in front.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"a":null"b":true"c":false"d":1})", R"({"a":null,"b":true,"c":false,"d":1})"},
        {R"({"a":{}"b":[]"c":5"d":"x"})", R"({"a":{},"b":[],"c":5,"d":"x"})"},
        {R"({ a":1, b":2})", R"({"a":1,"b":2})"},
        {R"({"a"12,"b""t"})", R"({"a":12,"b":"t"})"},
        {R"({"a"  "t",,"b":[1,],})", R"({"a":"t","b":[1]})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repairXtreamJson(c.in), QByteArray(c.out)) << c.in;
}

TEST(XtreamListDecoder, KeepsRowOrderSkipsNonObjectsAndReplacesBadUtf8)
{
    QByteArray body = "[";
    constexpr int kRows = 40'000;  // several slices
    for (int i = 0; i < kRows; ++i)
        body += "{\"stream_id\":" + QByteArray::number(i) + ",\"name\":\"N" + QByteArray::number(i) + "\"},";
    // The loop leaves a comma after its last row, so these two follow directly. null is skipped
    // and the row after it counts, which makes 40,001 items.
    body += "null,{\"stream_id\":\"last\",\"name\":\"bad \xff byte\"}]";
    const QList<Channel> items = decodeXtreamList(XtreamListKind::live, body, kBase);
    ASSERT_EQ(items.size(), kRows + 1);
    for (int i = 0; i < kRows; i += 997)
        ASSERT_EQ(items[i].id(), QStringLiteral("live_%1").arg(i));
    EXPECT_EQ(items.last().name(), QStringLiteral("bad \uFFFD byte"));
}

TEST(XtreamListDecoder, LargeListsDecodeAsEachRowAlone)
{
    // Several megabytes of movie rows, some with texts and nested values that look like the seam
    // between two rows, odd value types, and rows that are not objects.
    QList<QByteArray> rows;
    for (int i = 0; i < 12'000; ++i) {
        QByteArray row = "{\"stream_id\":" + QByteArray::number(i) + ",\"name\":\"Film " +
                         QByteArray::number(i) + " \xC3\xA9\",\"rating\":" + QByteArray::number(i % 10) +
                         ".5,\"genre\":\"Drama, Action\",\"cast\":\"A, B\",\"plot\":\"" +
                         QByteArray(200, 'p') + "\"";
        // Repeats the plot key with a text that reads like the end of one row and the start of the
        // next. A splitter that ignores quotes would cut here.
        if (i % 101 == 0)
            row += ",\"plot\":\"},{\\\"stream_id\\\":1},{\"";
        // Here },{ is real JSON, but inside a nested array, so depth has to be followed as well as
        // quotes.
        if (i % 103 == 0)
            row += ",\"director\":[{\"a\":1},{\"b\":[2]}]";
        rows << row + "}";
        if (i % 997 == 0)
            rows << "null";
    }
    const auto body = [&rows](const QByteArray& tail) { return "[" + rows.join(",\n ") + tail + "]"; };
    QList<Channel> alone;
    for (const QByteArray& row : rows)
        if (row != "null")
            alone << one(XtreamListKind::vod, row);

    for (const QByteArray& tail : {QByteArray(), QByteArray(",")}) {  // a trailing comma is repaired
        const QList<Channel> items = decodeXtreamList(XtreamListKind::vod, body(tail), kBase);
        ASSERT_EQ(items.size(), alone.size());
        for (qsizetype i = 0; i < alone.size(); ++i)
            ASSERT_EQ(items[i].fields(), alone[i].fields()) << i;
    }
}

// Panels put raw control characters in names and plots; a row that cannot be read at all costs
// that row alone, in a small reply and in one large enough to be parsed in pieces.
TEST(XtreamListDecoder, ABadRowCostsOnlyItselfAndRawControlCharactersReadAsMeant)
{
    // The brackets are balanced, so it is the 2,000 levels of nesting that make the row
    // unreadable.
    const QByteArray deep = QByteArray(2'000, '[') + QByteArray(2'000, ']');
    for (const int rows : {1'000, 40'000}) {
        SCOPED_TRACE(rows);
        QList<QByteArray> parts;
        for (int i = 0; i < rows; ++i) {
            QByteArray name = "Channel " + QByteArray::number(i);
            // JSON does not allow a bare tab in a text, yet the row has to be kept with the tab in
            // its name.
            if (i == 10)
                name = "Tab\there";  // a raw tab
            if (i == 20)
                name = "Deep";
            QByteArray row = "{\"stream_id\":" + QByteArray::number(i) + ",\"name\":\"" + name + "\"";
            if (i == 20)
                row += ",\"plot\":" + deep;
            parts << row + ",\"category_name\":\"News\"}";
        }
        const QList<Channel> items =
            decodeXtreamList(XtreamListKind::live, "[" + parts.join(',') + "]", kBase);
        // Only row 20 is lost, so from index 20 on each item sits one place ahead of its number:
        // index 20 holds live_21.
        ASSERT_EQ(items.size(), rows - 1);
        EXPECT_EQ(items[10].name(), QStringLiteral("Tab\there"));
        EXPECT_EQ(items[20].id(), "live_21");
        EXPECT_EQ(items.last().name(), QStringLiteral("Channel %1").arg(rows - 1));
        // Rows read one by one are read as the panel sent them, not through the text repair that
        // would put a comma after every digit before a quote.
        EXPECT_EQ(items[0].name(), "Channel 0");
    }

    // The NUL is added as a QByteArray of length 1, since a literal converted from a char pointer
    // would end at it. The control character after the first row spoils that row, leaving B. In
    // the last case the first row gains its missing comma, the second cannot be mended and is
    // dropped, and the third stays: two kept, with A first.
    struct Case {
        const char* what;
        QByteArray rows;
        qsizetype kept;
        QString firstName;
    } cases[] = {
        {"line break and NUL in texts", "{\"stream_id\":1,\"name\":\"A\nB\\\"" + QByteArray(1, '\0') + "\"}",
         1, QStringLiteral("A\nB\"") + QChar(0)},
        {"a control character outside texts is no text of a row",
         "{\"stream_id\":1,\"name\":\"A\"}\x01,{\"stream_id\":2,\"name\":\"B\"}", 1, "B"},
        {"a row broken beyond repair", R"({"stream_id":1,"name":tru},{"stream_id":2,"name":"B"})", 1, "B"},
        {"a row the repair mends, beside a bad one",
         R"({"stream_id":1"name":"A"},{"stream_id":2,"name":"B","x":[}],{"stream_id":3,"name":"C"})", 2, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Channel> items = decodeXtreamList(XtreamListKind::live, "[" + c.rows + "]", kBase);
        ASSERT_EQ(items.size(), c.kept);
        EXPECT_EQ(items[0].name(), c.firstName);
    }
    // A list of nothing but bad rows is no list.
    EXPECT_TRUE(errorOf(XtreamListKind::live, "[" + deep + "," + deep + "]").contains("not valid JSON"));
}

// Large replies of any shape take the road in pieces and answer as a small one of the same shape.
TEST(XtreamListDecoder, LargeRepliesOfAnyShapeDecodeAsSmallOnes)
{
    // Repeats whole units until the text reaches 3,000,000 bytes. The unit {}, has three bytes, so
    // it comes out exactly 1,000,000 times, the row count expected below.
    const auto many = [](QByteArrayView unit) {
        QByteArray out;
        while (out.size() < 3'000'000)
            out += unit;
        return out;
    };
    const QByteArray rows = many(R"(1,"a",{"stream_id":1,"name":"A"},)");
    const qsizetype rowCount = rows.count("stream_id");
    // An empty object still counts as a row, hence rowCount + 1 after the byte order mark. A list
    // cut short fails as a whole, even though its rows are complete. The two objects differ only
    // in auth: 0 is a refusal, 1 a decode error.
    struct Case {
        const char* what;
        QByteArray body;
        qsizetype rows;  // -1: a decode error, -2: refused
    } cases[] = {
        {"empty rows, trailing comma", "[" + many("{},") + "]", 1'000'000},
        {"empty arrays", "[" + many("[],") + "[]]", 0},
        {"rows among scalars", "[" + rows + "null]", rowCount},
        {"a byte order mark", "\xEF\xBB\xBF[" + rows + "{}]", rowCount + 1},
        {"cut short", "[" + many(R"({"stream_id":1,"name":"A"},)"), -1},
        {"too deep", QByteArray(1'500'000, '[') + QByteArray(1'500'000, ']'), -1},
        {"commas", many(","), -1},
        {"a long text", "\"" + many("a") + "\"", -1},
        {"an unclosed text", "[\"" + many("a") + "]", -1},
        {"a refusal", R"({"user_info":{"auth":0},"x":[)" + many("1,") + "1]}", -2},
        {"an object", R"({"user_info":{"auth":1},"x":[)" + many("1,") + "1]}", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XtreamError::Kind kind{};
        if (c.rows >= 0) {
            EXPECT_EQ(decodeXtreamList(XtreamListKind::live, c.body, kBase).size(), c.rows);
            continue;
        }
        errorOf(XtreamListKind::live, c.body, &kind);
        EXPECT_EQ(kind, c.rows == -2 ? XtreamError::Kind::refused : XtreamError::Kind::decode);
    }
}

}  // namespace

namespace {

TEST(XtreamFileSummary, CountsTheItemsOfASavedListByKind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vod_streams.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([{"stream_id":1,"stream_type":"movie","container_extension":"mkv"},{"stream_id":2}])");
    // Closing flushes the buffer, so the summary, which is given only the path, finds all the
    // bytes.
    file.close();
    const XtreamFileSummary summary = parseXtreamFileForTool(path);
    EXPECT_TRUE(summary.error.isEmpty()) << summary.error.toStdString();
    // The second row has nothing but an id and still counts as vod.
    EXPECT_EQ(summary.vod, 2);
    EXPECT_EQ(summary.live + summary.series, 0);
    EXPECT_GE(summary.parseMs, 0.0);
    EXPECT_FALSE(parseXtreamFileForTool(dir.filePath(QStringLiteral("missing.json"))).error.isEmpty());
}

}  // namespace
