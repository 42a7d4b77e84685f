// The entry rules of the chunked reader, over lines as the download makes them.
#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_line_reader.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <random>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

M3uLines linesOf(const QByteArray& text)
{
    M3uLines lines;
    M3uLineReader reader(lines);
    reader.feed(text);
    // Tells the reader that no more bytes follow, so a last line without a line break is in the
    // result as well.
    reader.finish();
    return lines;
}

// The limit of 1'000'000 entries is far above what these texts hold, so a parse runs to the end of
// the lines. With linesFinal true, a trailing header without a URL is dropped instead of waiting
// for more. The lines and the parser are gone once this returns, so the channels in the result
// must not depend on either object staying alive.
ChunkResult parseAll(const QByteArray& text, bool linesFinal = true)
{
    M3uEntryParser parser;
    return parser.parse(linesOf(text), 0, 1'000'000, linesFinal);
}

TEST(M3uEntryParserTest, HeaderFieldsBecomeTheRecord)
{
    const ChunkResult result =
        parseAll("#EXTM3U\n"
                 "#EXTINF:-1 tvg-id=\"\" tvg-logo=\"L\" group-title=\"News\",Channel, One\n"
                 "http://host/a.ts\n");
    ASSERT_EQ(result.channels.size(), 1);
    const Channel& c = result.channels[0];
    // The name starts after the last comma, so "Channel, One" gives "One".
    EXPECT_EQ(c.name(), QStringLiteral("One"));
    EXPECT_EQ(c.url(), QStringLiteral("http://host/a.ts"));
    EXPECT_EQ(c.logo(), QStringLiteral("L"));
    EXPECT_EQ(c.group(), QStringLiteral("News"));
    EXPECT_EQ(c.country(), QString());  // present and empty when the header has none
    // The header does have a tvg-id, but an empty one, which counts as no id. The id checked below
    // is therefore a digest.
    EXPECT_FALSE(c.tvgId().has_value());
    EXPECT_TRUE(c.isPremium());
    EXPECT_FALSE(c.isFavorite());
    EXPECT_EQ(c.contentType(), ContentType::vod);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ch_[0-9a-f]{16}$")).match(c.id()).hasMatch())
        << c.id().toStdString();
    EXPECT_EQ(result.endIndex, 3);
    EXPECT_TRUE(result.isComplete);
}

TEST(M3uEntryParserTest, IdIsTheTvgIdOrAStableDigestOfUrlAndName)
{
    M3uEntryParser parser;
    EXPECT_EQ(parser.generateUniqueId("http://h/1", "One", "bbc.uk"), QStringLiteral("bbc.uk"));
    const QString hashed = parser.generateUniqueId("http://h/1", "One", "");
    // The digest covers the URL, a "|" and the name. Its first 16 hex digits, which are 8 of the
    // 16 MD5 bytes, follow the "ch_" prefix.
    EXPECT_EQ(hashed,
              QStringLiteral("ch_") +
                  QString::fromLatin1(
                      QCryptographicHash::hash("http://h/1|One", QCryptographicHash::Md5).toHex().left(16)));
    // The literal text "null" as a tvg-id is treated like an empty one, so unrelated channels
    // carrying it do not end up sharing an id.
    EXPECT_EQ(parser.generateUniqueId("http://h/1", "One", "null"), hashed);
    EXPECT_NE(parser.generateUniqueId("http://h/1", "Two", ""), hashed);
}

// The eight-lane digest against Qt's, over every padding case (lengths 0 to 200, one to four
// blocks) and lanes of unequal lengths.
TEST(M3uEntryParserTest, LaneDigestsEqualMd5)
{
    std::mt19937 rng(5);
    QList<QByteArray> texts;
    // MD5 appends at least 9 bytes and fills up to a multiple of 64, so the block count changes
    // between lengths 55 and 56, 119 and 120, and 183 and 184. The range crosses all three steps.
    for (int length = 0; length <= 200; ++length) {
        QByteArray text(length, Qt::Uninitialized);
        for (char& c : text)
            c = char(std::uniform_int_distribution(0, 255)(rng));
        texts << text;
    }
    Md5Lanes md5;
    // Batches start five texts apart but hold up to kLanes, so they overlap. With eight lanes the
    // first takes texts 0 to 7 and the second 5 to 12, which puts texts 5 to 7 through two
    // different lanes. The last batch starts at 200 and has a single message, so partly filled
    // batches are covered too.
    for (qsizetype first = 0; first < texts.size(); first += 5) {
        const int count = int(std::min<qsizetype>(Md5Lanes::kLanes, texts.size() - first));
        Md5Lanes::Message messages[Md5Lanes::kLanes];
        for (int lane = 0; lane < count; ++lane) {
            const QByteArray& text = texts[first + lane];
            // A message is given as three parts digested as one text. Length 200 is cut into 66, 0
            // and 134 bytes, so the empty middle part must add nothing. The parts are views into
            // texts, which has to stay unchanged until digest returns.
            const qsizetype cut = text.size() / 3;  // the parts join
            messages[lane] = {{QByteArrayView(text).first(cut), QByteArrayView(text).sliced(cut, 0),
                               QByteArrayView(text).sliced(cut)}};
        }
        Md5Lanes::Digest digests[Md5Lanes::kLanes];
        md5.digest(messages, count, digests);
        for (int lane = 0; lane < count; ++lane) {
            const QByteArray expected =
                QCryptographicHash::hash(texts[first + lane], QCryptographicHash::Md5);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digests[lane].data()), 16), expected)
                << "length " << texts[first + lane].size();
        }
    }
}

// The wide path (where the processor has it) and the portable one give the same digests as Qt's
// MD5, for full batches of messages of unequal lengths.
TEST(M3uEntryParserTest, EveryLanePathDigestsAlike)
{
    std::mt19937 rng(9);
    QList<QByteArray> texts;
    // Three times kLanes texts make exactly three full batches, so the loop below can index each
    // lane without checking for the end. Lengths up to 150 need one to three blocks, so lanes of
    // one batch can finish at different blocks.
    for (int i = 0; i < 3 * Md5Lanes::kLanes; ++i) {
        QByteArray text(std::uniform_int_distribution(0, 150)(rng), Qt::Uninitialized);
        for (char& c : text)
            c = char(std::uniform_int_distribution(0, 255)(rng));
        texts << text;
    }
    for (const Md5Lanes::Path path : {Md5Lanes::Path::portable, Md5Lanes::Path::best}) {
        SCOPED_TRACE(path == Md5Lanes::Path::portable ? "portable" : "best");
        Md5Lanes md5(path);
        for (qsizetype first = 0; first < texts.size(); first += Md5Lanes::kLanes) {
            Md5Lanes::Message messages[Md5Lanes::kLanes];
            for (int lane = 0; lane < Md5Lanes::kLanes; ++lane)
                messages[lane] = {{QByteArrayView(texts[first + lane]), {}, {}}};
            Md5Lanes::Digest digests[Md5Lanes::kLanes];
            md5.digest(messages, Md5Lanes::kLanes, digests);
            for (int lane = 0; lane < Md5Lanes::kLanes; ++lane)
                EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digests[lane].data()), 16),
                          QCryptographicHash::hash(texts[first + lane], QCryptographicHash::Md5))
                    << "length " << texts[first + lane].size();
        }
    }
}

TEST(M3uEntryParserTest, NameAndAttributeRules)
{
    struct Case {
        const char* header;
        const char* name;
        const char* group;  // nullptr: none
    };
    // Attribute names match in either case and the first of two equal ones wins. A quoted empty
    // value is present but empty, while an unquoted or unclosed value counts as none. A header
    // with no comma, or nothing after it, gets the name "Unknown Channel". Trimming the name also
    // removes a no-break space.
    const Case cases[] = {
        {"#EXTINF:-1 group-title=\"A\",", "Unknown Channel", "A"},
        {"#EXTINF:-1 group-title=\"A\"", "Unknown Channel", "A"},
        {"#EXTINF:-1,   Spaced Name \t", "Spaced Name", nullptr},
        {"#EXTINF:-1 GROUP-TITLE=\"Upper\",x", "x", "Upper"},
        {"#EXTINF:-1 group-title=\"\",x", "x", ""},
        {"#EXTINF:-1 group-title=\"first\" group-title=\"second\",x", "x", "first"},
        {"#EXTINF:-1 group-title=unquoted,x", "x", nullptr},
        {"#EXTINF:-1 group-title=\"open,x", "x", nullptr},
        {"#EXTINF:-1,Café \xC2\xA0", "Café", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(M3uEntryParser::extractChannelName(QUtf8StringView(c.header)), QUtf8StringView(c.name));
        const auto group = M3uEntryParser::extractAttribute(QUtf8StringView(c.header), "group-title");
        // Compares presence first, so that an empty group and a missing one stay distinct. It also
        // ends the test on a mismatch, before a null c.group could be compared as text.
        ASSERT_EQ(group.has_value(), c.group != nullptr);
        if (group) {
            EXPECT_EQ(*group, QUtf8StringView(c.group));
        }
    }
}

TEST(M3uEntryParserTest, ContentTypeRules)
{
    struct Case {
        const char* name;
        const char* group;
        const char* url;
        ContentType expected;
    };
    // A name means series when it has S and E numbers, digits around a lower-case "x", or "season"
    // or "episode" followed by white space and a number. That is why "1920x1080" counts as series
    // but "Season3" and "Seasons 3" do not. The later rows leave the name plain and let the group
    // or a "/series/" in the URL decide, in either case.
    const Case cases[] = {
        {"Show S01E02", "", "http://h/1.mp4", ContentType::series},
        {"show s1  e2", "", "http://h/1.mp4", ContentType::series},
        {"Clip 1920x1080", "", "http://h/1.mp4", ContentType::series},
        {"Clip 1920X1080", "", "http://h/1.mp4", ContentType::vod},  // "x" keeps its case
        {"SEASON 3", "", "http://h/1.mp4", ContentType::series},
        {"Season\xC2\xA0\xE3\x80\x80"
         "3",
         "", "http://h/1.mp4", ContentType::series},  // wide spaces
        {"Café 2", "", "http://h/1.mp4", ContentType::vod},
        {"Seasons 3", "", "http://h/1.mp4", ContentType::vod},
        {"S1E", "", "http://h/1.mp4", ContentType::vod},
        {"1080x", "", "http://h/1.mp4", ContentType::vod},
        {"Top 10 2x3", "", "http://h/1.mp4", ContentType::series},
        {"Season3", "", "http://h/1.mp4", ContentType::vod},
        {"episode  12", "", "http://h/1.mp4", ContentType::series},
        {"Film", "Sports TV", "http://h/1.mp4", ContentType::series},
        {"Film", "Reality SHOWS", "http://h/1.mp4", ContentType::series},
        {"Film", "Series | Drama", "http://h/1.mp4", ContentType::series},
        {"Film", "Movies", "http://h/SERIES/1.mp4", ContentType::series},
        {"Film", "Movies", "http://h/movie/1.mp4", ContentType::vod},
        {"BBC One", "UK | News", "http://h/live/1.ts", ContentType::vod},  // never live
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.group + " / " + c.url);
        EXPECT_EQ(M3uEntryParser::detectContentType(QUtf8StringView(c.name), QUtf8StringView(c.group),
                                                    QUtf8StringView(c.url)),
                  c.expected);
    }
}

// The header, name, group and URL are searched many bytes at a time: each rule must still hold
// with its text at every offset, in short texts and across the end of a block.
TEST(M3uEntryParserTest, RulesHoldAtEveryOffset)
{
    // Many arguments are temporaries built with +. They live until the calling expression ends,
    // which is long enough because the result is an enum and not a view.
    const auto kind = [](QByteArrayView name, QByteArrayView group, QByteArrayView url) {
        return M3uEntryParser::detectContentType(QUtf8StringView(name), QUtf8StringView(group),
                                                 QUtf8StringView(url));
    };
    // Pad and tail always add up to 41 bytes, so the text being looked for moves one byte per
    // round while the total length stays the same. The tail keeps at least one "z", so "/series"
    // is never last in its URL.
    for (int offset = 0; offset <= 40; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        const QByteArray pad(offset, 'a');
        const QByteArray tail(41 - offset, 'z');
        EXPECT_EQ(kind("", "", "h:" + pad + "/SERIES/" + tail), ContentType::series);
        EXPECT_EQ(kind("", "", "h:" + pad + "/series" + tail), ContentType::vod);
        EXPECT_EQ(kind("", "", pad + "/serie/" + tail), ContentType::vod);
        // Here the match is the very end of the text, so a search in blocks must not skip the last
        // few bytes.
        EXPECT_EQ(kind("", pad + "Tv", ""), ContentType::series);
        EXPECT_EQ(kind("", pad + "t v" + tail, ""), ContentType::vod);
        EXPECT_EQ(kind(pad + " S01 E02", "", ""), ContentType::series);
        EXPECT_EQ(kind(pad + " Season " + tail + "7", "", ""), ContentType::vod);  // "z" between
        EXPECT_EQ(kind(pad + " 2024", "", ""), ContentType::vod);

        // The group value contains a comma, which must end neither the value nor the header
        // fields. At offset 2 the group is "G,aa" and the text after the first unquoted comma is
        // "aaName, " plus 39 "z", of which the name is just the "z" part.
        const QByteArray header = "#EXTINF:-1 x=\"" + pad + "\" GROUP-title=\"G," + pad +
                                  "\" tvg-id=\"\" tvg-logo=\"L\"," + pad + "Name, " + tail;
        EXPECT_EQ(M3uEntryParser::extractAttribute(QUtf8StringView(header), "group-title"),
                  QUtf8StringView("G," + pad));
        EXPECT_EQ(M3uEntryParser::extractAttribute(QUtf8StringView(header), "tvg-logo"),
                  QUtf8StringView("L"));
        // Runs the same header through the line reader and the full parse, so the record is
        // checked as well as the separate rule functions.
        const ChunkResult parsed = parseAll(header + "\nhttp://h/" + pad + "\n");
        ASSERT_EQ(parsed.channels.size(), 1);
        const Channel& channel = parsed.channels[0];
        EXPECT_EQ(channel.nameUtf8(), QUtf8StringView(tail));
        EXPECT_EQ(channel.groupUtf8(), QUtf8StringView("G," + pad));
        EXPECT_EQ(channel.utf8(ChannelText::logo), QUtf8StringView("L"));
        EXPECT_TRUE(channel.id().startsWith(u"ch_"));
    }
}

// Which lines make entries: the marker at the first character after any white space, the URL the
// first later line not beginning with "#".
TEST(M3uEntryParserTest, WhichLinesMakeEntries)
{
    struct Case {
        const char* what;
        QByteArray text;
        QStringList urls;
    };
    // An empty URL list means the text makes no entry. When two headers come in a row, the URL
    // belongs to the second, so A gets no record.
    const Case cases[] = {
        {"blank lines anywhere", "\n\n#EXTINF:-1,A\n\n   \nhttp://a\n\n", {"http://a"}},
        {"CRLF line ends",
         "#EXTINF:-1,A\r\nhttp://a\r\n#EXTINF:-1,B\r\nhttp://b\r\n",
         {"http://a", "http://b"}},
        {"option lines before the URL",
         "#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=x\n#KODIPROP:y\nhttp://a\n",
         {"http://a"}},
        {"a lower-case marker is no header", "#extinf:-1,A\nhttp://a\n", {}},
        {"white space before the marker and the URL",
         " \t#EXTINF:-1,A\n  \t#EXTVLCOPT:x\n\thttp://a\n",
         {"http://a"}},
        {"a header without URL is dropped", "#EXTINF:-1,A\n#EXTVLCOPT:x\n", {}},
        {"a second header before the URL is passed over",
         "#EXTINF:-1,A\n#EXTINF:-1,B\nhttp://b\n",
         {"http://b"}},
        {"the last line needs no line break", "#EXTINF:-1,A\n  http://a  ", {"http://a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChunkResult result = parseAll(c.text);
        QStringList urls;
        for (const Channel& channel : result.channels)
            urls << channel.url();
        EXPECT_EQ(urls, c.urls);
        EXPECT_TRUE(result.isComplete);
    }
    // The line reader leaves the carriage return on a line that ends in CRLF, so the parser has to
    // strip it from the name.
    const ChunkResult crlf = parseAll("#EXTINF:-1 tvg-id=\"x\",Name\r\nhttp://a\r\n");
    ASSERT_EQ(crlf.channels.size(), 1);
    EXPECT_EQ(crlf.channels[0].name(), QStringLiteral("Name"));
}

TEST(M3uEntryParserTest, AHeaderWhoseUrlHasNotArrivedWaitsForTheNextParse)
{
    const M3uLines lines = linesOf("#EXTINF:-1,A\nhttp://a\n#EXTINF:-1,B\n#EXTVLCOPT:x\n");
    M3uEntryParser parser;
    const ChunkResult partial = parser.parse(lines, 0, 100, false);
    EXPECT_EQ(partial.channels.size(), 1);
    EXPECT_EQ(partial.endIndex, 2);  // at B's header
    EXPECT_FALSE(partial.isComplete);

    const ChunkResult final = parser.parse(lines, 0, 100, true);
    EXPECT_EQ(final.channels.size(), 1);
    EXPECT_EQ(final.endIndex, 4);
    EXPECT_TRUE(final.isComplete);
}

TEST(M3uEntryParserTest, StopsAtTheEntryLimitAndResumesThere)
{
    QByteArray text;
    for (int i = 0; i < 5; ++i)
        text += "#EXTINF:-1,E" + QByteArray::number(i) + "\nhttp://h/" + QByteArray::number(i) + "\n";
    const M3uLines lines = linesOf(text);
    M3uEntryParser parser;
    const ChunkResult first = parser.parse(lines, 0, 2, true);
    ASSERT_EQ(first.channels.size(), 2);
    EXPECT_EQ(first.endIndex, 4);
    // Although the lines are final, the result is not complete while entries remain beyond the
    // limit.
    EXPECT_FALSE(first.isComplete);
    const ChunkResult rest = parser.parse(lines, first.endIndex, 100, true);
    ASSERT_EQ(rest.channels.size(), 3);
    EXPECT_EQ(rest.channels[0].name(), QStringLiteral("E2"));
    EXPECT_TRUE(rest.isComplete);
}

TEST(M3uEntryParserTest, PiecesOfAnyLengthMakeWhatOnePassMakes)
{
    // Random playlists with option lines, comments, headers without a URL and a dangling last
    // header, read in pieces of a few entries (as the lines may still grow), then to the end.
    std::mt19937 random(7);
    // The order matters: the first two are tag lines that may also be put between a header and its
    // URL further down. The last is a header that the next entry's header replaces.
    const char* const extras[] = {"#EXTVLCOPT:http-user-agent=x", "#EXTGRP:News", "# comment", "   ",
                                  "#EXTINF:-1,No url"};
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        QByteArray text = "#EXTM3U\n";
        for (int i = 0; i < 60; ++i) {
            if (random() % 4 == 0)
                text += QByteArray(extras[random() % std::size(extras)]) + "\n";
            // About half the entries get an empty tvg-id, so both kinds of id are compared at the
            // end.
            text += "#EXTINF:-1 tvg-id=\"" + (random() % 2 ? QByteArray::number(i) : QByteArray()) +
                    "\" group-title=\"G\",Entry " + QByteArray::number(i) + "\n";
            if (random() % 5 == 0)
                text += QByteArray(extras[random() % 2]) + "\n";
            // Roughly one entry in ten gets no URL, so its header must give way to the next one,
            // even when a piece ends nearby.
            if (random() % 10)
                text += "  http://h/" + QByteArray::number(i) + "  \n";
        }
        if (round % 2)
            text += "#EXTINF:-1,Dangling\n";
        const M3uLines lines = linesOf(text);
        const ChunkResult whole = M3uEntryParser().parse(lines, 0, 1'000, true);

        M3uEntryParser parser;
        QList<Channel> pieces;
        qsizetype at = 0;
        while (true) {
            // The limit can be 0. Such a piece holds no channels, which is not fewer than wanted,
            // so the loop goes on from the index it returned.
            const qsizetype wanted = qsizetype(random() % 5);
            ChunkResult piece = parser.parse(lines, at, wanted, false);
            // Taken before the channels are moved out, as the size of the moved list no longer
            // tells how many were found. Fewer than wanted means the parser ran out of finished
            // entries.
            const bool stoppedShort = piece.channels.size() < wanted;
            pieces.append(std::move(piece.channels));
            at = piece.endIndex;
            if (stoppedShort)
                break;
        }
        // Final now, so a dangling header left waiting at this index is dropped and the end index
        // must match that of the single pass.
        const ChunkResult rest = parser.parse(lines, at, 1'000, true);
        pieces.append(rest.channels);
        EXPECT_EQ(rest.endIndex, whole.endIndex);
        ASSERT_EQ(pieces.size(), whole.channels.size());
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].id(), whole.channels[i].id());
            EXPECT_EQ(pieces[i].name(), whole.channels[i].name());
            EXPECT_EQ(pieces[i].url(), whole.channels[i].url());
            EXPECT_EQ(pieces[i].group(), whole.channels[i].group());
        }
    }
}

}  // namespace
