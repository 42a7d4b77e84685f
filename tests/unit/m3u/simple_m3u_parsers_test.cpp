// The two whole-text readers: M3UParserService (through ChannelModel::fromM3U) and the lenient
// M3UFetchParserService, with the body decoding they share.
#include "core/error/exceptions.h"
#include "data/datasources/remote/m3u_parser_service.h"
#include "data/services/m3u/m3u_fetch_parser_service.h"
#include "data/services/m3u/test_streams.h"

#include "local_http.h"
#include "support/log_capture.h"
#include "support/texts_of.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::m3utest;

namespace {

// Reduces a result to its URLs, so that each case can state everything it expects as one list.
QStringList urlsOf(const QList<ChannelModel>& channels)
{
    return textsOf(channels, &Channel::url);
}

// A header is paired with the line right after it or dropped: with a blank or option line in
// between, the parser does not look on to the URL two lines down. The lenient reader tested in
// LenientDialect does skip such lines.
TEST(M3UParserServiceTest, OnlyTheVeryNextLineCanBeTheUrl)
{
    struct Case {
        const char* what;
        const char* text;
        QStringList urls;
    };
    // An empty list means that no entry came out at all; an entry with an empty URL would give a
    // list of one empty string and fail the comparison.
    const Case cases[] = {
        {"header and URL", "#EXTM3U\n#EXTINF:-1,A\nhttp://a\n", {"http://a"}},
        {"a blank line between", "#EXTINF:-1,A\n\nhttp://a\n", {}},
        {"an option line between", "#EXTINF:-1,A\n#EXTVLCOPT:x\nhttp://a\n", {}},
        {"indented marker and CRLF", "  #EXTINF:-1,A\r\n  http://a \r\n", {"http://a"}},
        {"a header at the end", "#EXTINF:-1,A", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(urlsOf(M3UParserService().parse(QString::fromUtf8(c.text))), c.urls);
    }
}

// The name is the trimmed text after the last comma, so "Name, Two" gives "Two". Attribute names
// are case-sensitive here: "Group-Title" does not replace the value "Later" of "group-title".
TEST(M3UParserServiceTest, NamesAttributesAndTheRecord)
{
    // Only the first piece needs the u prefix: adjacent literals are joined, and the whole text
    // becomes UTF-16.
    const QList<ChannelModel> channels =
        M3UParserService().parse(u"#EXTINF:-1 tvg-id=\"one\" group-title=\"News\" group-title=\"Later\" "
                                 u"Group-Title=\"Case\",Name, Two\n"
                                 "http://a/live/1.ts\n"
                                 "#EXTINF:-1 group-title=\"Movies\",\n"
                                 "http://a/movie/2.mp4\n"
                                 "#EXTINF:-1\n"
                                 "http://a/3.ts\n");
    ASSERT_EQ(channels.size(), 3);
    EXPECT_EQ(channels[0].name(), QStringLiteral("Two"));
    EXPECT_EQ(channels[0].group(), QStringLiteral("Later"));  // the last pair of the same name wins
    EXPECT_EQ(channels[0].tvgId(), QStringLiteral("one"));
    EXPECT_EQ(channels[1].name(), QString());  // the last "," ends the line
    // The fallback name is for a header without any comma; a comma with nothing behind it, as in
    // the entry before, leaves the name empty instead.
    EXPECT_EQ(channels[2].name(), QStringLiteral("Unknown Channel"));

    // A match may begin inside a longer key: of "tvg-chno-x" only "chno-x" is kept, the part with
    // a single hyphen that reaches up to the "=". The comma does not end the search for attributes
    // either.
    const QHash<QString, QString> attributes = M3UParserService::parseAttributes(
        u"#EXTINF:-1 tvg-chno-x=\"7\" a=\"no\" x-tvg-url=\"u\" tvg_id=\"i\",na=\"after\"");
    EXPECT_EQ(attributes.value(QStringLiteral("chno-x")), QStringLiteral("7"));
    EXPECT_FALSE(attributes.contains(QStringLiteral("a")));  // one character is not a name
    EXPECT_EQ(attributes.value(QStringLiteral("tvg-url")), QStringLiteral("u"));  // "x-tvg-url" has two
    EXPECT_EQ(attributes.value(QStringLiteral("na")), QStringLiteral("after"));   // after the last ","
    EXPECT_EQ(attributes.value(QStringLiteral("tvg_id")), QStringLiteral("i"));
}

TEST(M3UParserServiceTest, ReportsProgressEveryHundredLinesAndAtTheEnd)
{
    QString text;
    for (int i = 0; i < 250; ++i)
        text +=
            i % 2 == 0 ? QStringLiteral("#EXTINF:-1,E%1\n").arg(i) : QStringLiteral("http://h/%1\n").arg(i);
    // Split at "\n", the text would otherwise have a 251st, empty piece, and 100 / 251 is not the
    // 0.4 expected below.
    text.chop(1);  // 250 lines, no final line break
    QList<double> progress;
    const QList<ChannelModel> channels = M3UParserService().parse(text, [&](double p) { progress << p; });
    EXPECT_EQ(channels.size(), 125);
    // The doubles are compared exactly. That works for plain divisions, since 100 / 250 and 200 /
    // 250 round to the same values as the literals 0.4 and 0.8; a sum of small steps might miss
    // them.
    EXPECT_EQ(progress, (QList<double>{0.4, 0.8, 1.0}));
}

TEST(M3UParserServiceTest, DecodesTheBodyInItsCharset)
{
    // The byte E9 is "é" in Latin-1, but in UTF-8 it opens a three-byte sequence, which the line
    // break cuts off. This body is therefore malformed as UTF-8.
    const QByteArray latin1 = "#EXTINF:-1,Caf\xE9\n";
    const QByteArray utf8 = "#EXTINF:-1,Caf\xC3\xA9\n";
    const QString expected = QStringLiteral("#EXTINF:-1,Café\n");
    EXPECT_EQ(M3UParserService::decodeBody(utf8, "audio/x-mpegurl"), expected);
    EXPECT_EQ(M3UParserService::decodeBody(latin1, ""), expected);  // not UTF-8: read as Latin-1
    EXPECT_EQ(M3UParserService::decodeBody(latin1, "text/plain; charset=ISO-8859-1"), expected);
    EXPECT_EQ(M3UParserService::decodeBody(utf8, "text/plain; charset=\"utf-8\""), expected);
    // An unknown charset is no error: the body is read as if none had been named.
    EXPECT_EQ(M3UParserService::decodeBody(utf8, "text/plain; charset=no-such-set"), expected);
    // A charset that is named and known is binding: the bytes that fall back to Latin-1 without a
    // charset must throw here.
    EXPECT_THROW(M3UParserService::decodeBody(latin1, "text/plain; charset=utf-8"), ParseException);
}

// A URL without a header before it is dropped, and a second header replaces the first, so the
// entry is "Second" with the logo L2. Attribute names match in either case, and a bare "#EXTINF,"
// still counts as a header.
TEST(M3UFetchParserServiceTest, LenientDialect)
{
    const QList<Channel> channels = M3UFetchParserService::parseM3UContent(
        u"http://before-any-header\r"
        "#EXTINF:-1 tvg-logo=\"L1\",First\r\n"
        "#EXTINF:-1 TVG-LOGO=\"L2\" group-title=\"Kids\" tvg-country=\"FR\",Second\r\n"
        "\r\n"
        "#EXTVLCOPT:x\n"
        "  http://a  \n"
        "#EXTINF,\n"
        "http://b\n");
    ASSERT_EQ(channels.size(), 2);
    // Ids number the channels that come out, not the headers or URLs read: the dropped URL and
    // "First" use up no number.
    EXPECT_EQ(channels[0].id(), QStringLiteral("demo_0"));
    EXPECT_EQ(channels[0].name(), QStringLiteral("Second"));
    EXPECT_EQ(channels[0].url(), QStringLiteral("http://a"));
    EXPECT_EQ(channels[0].logo(), QStringLiteral("L2"));
    EXPECT_EQ(channels[0].group(), QStringLiteral("Kids"));
    EXPECT_EQ(channels[0].country(), QStringLiteral("FR"));
    EXPECT_FALSE(channels[0].contentType().has_value());
    EXPECT_FALSE(channels[0].isPremium());
    EXPECT_EQ(channels[1].id(), QStringLiteral("demo_1"));
    EXPECT_EQ(channels[1].name(), QStringLiteral("Unknown Channel"));
    EXPECT_EQ(channels[1].group(), QStringLiteral("General"));
    // The logo is an optional, and an empty optional is not equal to QString(). A missing logo is
    // thus expected as a present but empty text, while a missing country has no value.
    EXPECT_EQ(channels[1].logo(), QString());
    EXPECT_FALSE(channels[1].country().has_value());
}

TEST(M3UFetchParserServiceTest, EveryFailureIsAnEmptyList)
{
    LocalHttpServer http;
    // The playlist goes only to a request with exactly this User-Agent and others get an empty
    // body, so the one channel expected below also proves which header was sent.
    http.server.route(QStringLiteral("/ok.m3u"), [](const QHttpServerRequest& request) {
        const bool player = request.value("User-Agent") == "VLC/3.0.20 LibVLC/3.0.20";
        return QHttpServerResponse("audio/x-mpegurl",
                                   player ? QByteArray("#EXTINF:-1,A\nhttp://a\n") : QByteArray());
    });
    http.server.route(QStringLiteral("/fail.m3u"), [] {
        return QHttpServerResponse("text/plain", "no", QHttpServerResponse::StatusCode::InternalServerError);
    });
    SilentServer silent;
    // The short limits end the wait on the silent server quickly; the 300 appears again in the log
    // message expected below, so change both together.
    const M3UFetchParserService service(nullptr,
                                        {std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
    EXPECT_EQ(QCoro::waitFor(service.fetchAndParseM3U(http.url("/ok.m3u"))).size(), 1);

    LogCapture log;
    // waitFor rethrows what a task throws, so these calls also check that a failure reaches the
    // caller as an empty list and not as an exception.
    EXPECT_TRUE(QCoro::waitFor(service.fetchAndParseM3U(http.url("/fail.m3u"))).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("❌ Failed to fetch M3U: 500")));
    EXPECT_TRUE(QCoro::waitFor(service.fetchAndParseM3U(silent.url())).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("❌ Error fetching M3U: Connection timeout after 300ms")));
    EXPECT_TRUE(QCoro::waitFor(service.fetchAndParseM3U(refusedUrl())).isEmpty());
}

TEST(TestStreamsTest, FourSamplesInTheDemoGroup)
{
    const QList<Channel> channels = TestStreams::getTestChannels();
    ASSERT_EQ(channels.size(), 4);
    const char* names[] = {"Big Buck Bunny", "Elephant Dream", "For Bigger Blazes", "Sintel"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(channels[i].id(), QStringLiteral("test_%1").arg(i));
        EXPECT_EQ(channels[i].name(), QString::fromLatin1(names[i]));
        EXPECT_EQ(channels[i].group(), QStringLiteral("Demo"));
        EXPECT_TRUE(channels[i].url().startsWith(u"https://"));
        // The third sample, "For Bigger Blazes", is the one without a logo.
        EXPECT_EQ(channels[i].logo().has_value(), i != 2);
        EXPECT_FALSE(channels[i].isPremium());
    }
}

}  // namespace
