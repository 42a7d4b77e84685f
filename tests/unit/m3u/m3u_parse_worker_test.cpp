// The background worker's body, the whole-file parse in pieces and the catalogue tool's summary.
#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_file_parse.h"
#include "data/services/m3u/m3u_file_summary.h"
#include "data/services/m3u/m3u_line_reader.h"
#include "data/services/m3u/m3u_parse_worker.h"

#include "playlist_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::m3utest;

namespace {

std::shared_ptr<M3uLines> linesOf(const QByteArray& body)
{
    auto lines = std::make_shared<M3uLines>();
    M3uLineReader reader(*lines);
    reader.feed(body);
    reader.finish();
    return lines;
}

// Every field the entry rules fill, entry by entry.
void expectSameRecords(const QList<Channel>& got, const QList<Channel>& want, const std::string& label)
{
    ASSERT_EQ(got.size(), want.size()) << label;
    for (qsizetype i = 0; i < want.size(); ++i) {
        const Channel& a = got[i];
        const Channel& b = want[i];
        ASSERT_EQ(std::tuple(a.id(), a.name(), a.url(), a.logo(), a.group(), a.country(), a.contentType(),
                             a.isPremium(), a.kind()),
                  std::tuple(b.id(), b.name(), b.url(), b.logo(), b.group(), b.country(), b.contentType(),
                             b.isPremium(), b.kind()))
            << "entry " << i << ", " << label;
    }
}

QList<ParsedChunk> runWorker(const WorkerInput& input, bool stopAtOnce = false)
{
    QList<ParsedChunk> chunks;
    const std::atomic<bool> stop{stopAtOnce};
    M3uParseWorker::parseInWorker(
        input, [&](WorkerMessage message) { chunks << std::get<ParsedChunk>(std::move(message)); }, stop);
    return chunks;
}

TEST(M3uParseWorkerTest, SendsChunksOfTheGivenSizeWithProgress)
{
    const auto lines = linesOf(regularPlaylist(17'000));  // 34,001 lines
    const QList<ParsedChunk> chunks = runWorker({lines, 201, 7500});
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].channels.size(), 7500);
    EXPECT_EQ(chunks[0].currentIndex, 201 + 15'000);
    EXPECT_NEAR(chunks[0].progressPercent, 15'201 * 100.0 / 34'001, 1e-9);
    EXPECT_FALSE(chunks[0].isComplete);
    EXPECT_EQ(chunks[2].channels.size(), 17'000 - 100 - 15'000);
    EXPECT_TRUE(chunks[2].isComplete);
    EXPECT_DOUBLE_EQ(chunks[2].progressPercent, 100.0);

    const QList<ParsedChunk> nothingLeft = runWorker({lines, 34'001, 7500});
    ASSERT_EQ(nothingLeft.size(), 1);
    EXPECT_TRUE(nothingLeft[0].channels.isEmpty());
    EXPECT_TRUE(nothingLeft[0].isComplete);
    EXPECT_DOUBLE_EQ(nothingLeft[0].progressPercent, 100.0);

    EXPECT_TRUE(runWorker({lines, 0, 7500}, /*stopAtOnce=*/true).isEmpty());
}

// Chunks without entries are sent only when they are the last.
TEST(M3uParseWorkerTest, TrailingLinesWithoutEntriesEndInOneCompleteChunk)
{
    const auto lines = linesOf(regularPlaylist(3) + QByteArray("#C\n").repeated(50));
    const QList<ParsedChunk> chunks = runWorker({lines, 0, 2});
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0].channels.size(), 2);
    EXPECT_EQ(chunks[1].channels.size(), 1);
    EXPECT_TRUE(chunks[1].isComplete);
}

// Pieces parsed apart must give the records of one pass over the body, wherever the cuts fall:
// entries with option lines, a header that takes the next header as an option line, indented
// lines (Unicode spaces too), blank and junk lines, malformed UTF-8, CRLF, a header without a
// URL at the end, a last line without "\n".
TEST(M3uFileParseTest, PiecesGiveTheRecordsOfOnePass)
{
    const QList<QByteArray> snippets{
        "#EXTINF:-1 tvg-id=\"a.tv\" group-title=\"UK | News\",News\r\n#EXTVLCOPT:x=1\r\nhttp://h/1\r\n",
        "#EXTINF:-1,First\n#EXTINF:-1,Second\nhttp://h/2\n",
        "  \t#EXTINF:-1 group-title=\"Séries\",Show S01E02\n\xC2\xA0 http://h/series/3 \n",
        "\n  \r\n\xE3\x80\x80\n",
        "junk line\n#comment\n",
        "#EXTINF:-1 tvg-logo=\"l\xC3\",Bad \xFF name\n\xFF\xFEhttp://h/4\n",
        "\xE3\x80\x80#EXTINF:-1 tvg-country=\"GR\",Ελληνικά\n#EXTVLCOPT:y\n\n   http://h/5\n",
    };
    std::mt19937 random(7);
    QByteArray body = "#EXTM3U\n";
    for (int i = 0; i < 100; ++i)
        body += snippets[random() % snippets.size()];
    for (const QByteArray& end :
         {QByteArray("#EXTINF:-1,No url\n#EXTVLCOPT:z\n"), QByteArray("http://h/last")}) {
        const QByteArray whole = body + end;
        M3uEntryParser parser;
        const QList<Channel> expected = parser.parse(*linesOf(whole), 0, 1 << 20, true).channels;
        ASSERT_GT(expected.size(), 50);
        for (const std::size_t pieces : {1, 2, 3, 7, 40, 1000}) {
            const M3uParsedBody parsed = parseM3uBody(whole, pieces);
            ASSERT_EQ(parsed.channels.size(), expected.size()) << pieces;
            EXPECT_EQ(parsed.lines, linesOf(whole)->size()) << pieces;
            expectSameRecords(parsed.channels, expected, std::to_string(pieces) + " pieces");
        }
    }
}

// A playlist as large providers write it, with what goes wrong in them: CRLF and LF, option
// lines, each header's attributes in a random order and case, names in several scripts, headers
// without a URL, blank and indented lines, malformed UTF-8, and lines cut short.
QByteArray providerPlaylist(std::mt19937& random, int entries)
{
    static const char* const kNames[] = {"News 24",    "Первый канал", "Ελληνική",  "الجزيرة",
                                         "中央电视台", "Drama S02E11", "Show 3x04", "Ciné \xFF broken"};
    static const char* const kGroups[] = {"UK | News", "RU | Общие", "Series | Drama", "TV Shows", ""};
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    QByteArray out = "#EXTM3U\r\n";
    QList<QByteArray> attributes(5);
    for (int i = 0; i < entries; ++i) {
        const QByteArray eol = chance(70) ? "\r\n" : "\n";
        const QByteArray n = QByteArray::number(i);
        const QByteArray name = QByteArray(kNames[random() % 8]) + ' ' + n;
        attributes[0] = "tvg-id=\"" + (chance(40) ? QByteArray() : chance(5) ? "null" : "ch" + n) + '"';
        attributes[1] = QByteArray(chance(10) ? "TVG-LOGO=\"" : "tvg-logo=\"") + "http://img.tv/" + n + ".png\"";
        attributes[2] = QByteArray("group-title=\"") + kGroups[random() % 5] + '"';
        attributes[3] = QByteArray("tvg-country=\"") + (chance(50) ? "GB" : "") + '"';
        attributes[4] = "tvg-name=\"" + name + '"';
        std::shuffle(attributes.begin(), attributes.end(), random);
        if (chance(3))
            out += "\n \t" + eol;
        out += (chance(5) ? "  " : "") + QByteArray("#EXTINF:-1 ") + attributes.join(' ') + ',' + name + eol;
        if (chance(50))
            out += "#EXTVLCOPT:http-user-agent=VLC/3.0" + eol;
        if (chance(3))
            continue;  // no URL
        if (chance(2))
            out += "#EXTINF:-1 tvg-id=\"cut" + n;  // a header cut short, running into the URL line
        out +=
            "http://tv.example/" + QByteArray(chance(20) ? "series" : "movie") + "/u/p/" + n + ".mkv" + eol;
    }
    return out;
}

// Generated playlists parsed in pieces, and from a file, give the records of one pass over the
// body in order, field by field.
TEST(M3uFileParseTest, GeneratedPlaylistsGiveTheSameRecordsInPiecesAndFromAFile)
{
    QTemporaryDir dir;
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        const QByteArray body = seed == 3 ? irregularPlaylist(random, 3000) : providerPlaylist(random, 3000);
        M3uEntryParser parser;
        const QList<Channel> expected = parser.parse(*linesOf(body), 0, 1 << 20, true).channels;
        ASSERT_GT(expected.size(), 2000);
        for (const std::size_t pieces : {1, 5, 64}) {
            const M3uParsedBody parsed = parseM3uBody(body, pieces);
            expectSameRecords(parsed.channels, expected,
                              "seed " + std::to_string(seed) + ", " + std::to_string(pieces) + " pieces");
        }
        const QString path = dir.filePath(QStringLiteral("list%1.m3u").arg(seed));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        const M3uParsedFile fromFile = parseM3uFile(path);
        ASSERT_FALSE(fromFile.error.has_value());
        EXPECT_EQ(fromFile.bytes, body.size());
        expectSameRecords(fromFile.parsed.channels, expected, "file of seed " + std::to_string(seed));
    }
}

// Records of a whole-file parse share slabs: they outlive the parse, a copy made from one is a
// record of its own, and freeing them in any order frees the slabs.
TEST(M3uFileParseTest, RecordsOutliveTheParseAndTheirCopies)
{
    const QByteArray body = regularPlaylist(40'000);
    QList<Channel> copies;
    QList<Channel> kept;
    {
        M3uParsedBody parsed = parseM3uBody(body, 3);
        ASSERT_EQ(parsed.channels.size(), 40'000);
        for (qsizetype i = 0; i < parsed.channels.size(); i += 997) {
            copies.append(parsed.channels[i].copyWith(ContentType::series, 3));
            kept.append(parsed.channels[i]);
        }
    }
    for (qsizetype i = 0; i < kept.size(); ++i)
        EXPECT_EQ(copies[i].url(), kept[i].url());
    kept.clear();  // the last records of their slabs
    for (qsizetype i = 0; i < copies.size(); ++i)
        EXPECT_EQ(copies[i].name(), QStringLiteral("Entry %1").arg(i * 997));
    copies.clear();
}

TEST(M3uFileSummaryTest, CountsEntriesByKind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.m3u"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(regularPlaylist(5) +
               "#EXTINF:-1 group-title=\"Series | Drama\",Show S01E01\nhttp://h/s/1.mp4\n");
    file.close();
    const M3uFileSummary summary = parseM3uFileForTool(path);
    EXPECT_FALSE(summary.error.has_value());
    EXPECT_EQ(summary.entries, 6);
    EXPECT_EQ(summary.vod, 5);
    EXPECT_EQ(summary.series, 1);
    EXPECT_EQ(summary.live, 0);
    EXPECT_EQ(summary.lines, 13);
    EXPECT_EQ(summary.bytes, file.size());
    EXPECT_TRUE(parseM3uFileForTool(dir.filePath(QStringLiteral("missing.m3u"))).error.has_value());
}

}  // namespace
