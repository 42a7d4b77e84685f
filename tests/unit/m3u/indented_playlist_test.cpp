// Playlists as editors and panels write them: lines indented with spaces and tabs. Every reader
// of the format finds the same six entries in the same indented text.
#include "data/datasources/remote/m3u_parser_service.h"
#include "data/services/m3u/chunked_m3u_parser_service.h"
#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_fetch_parser_service.h"
#include "data/services/m3u/m3u_line_reader.h"

#include "playlist_fixtures.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>

using namespace zuvelo;
using namespace zuvelo::m3utest;

namespace {

// Header then address for each entry, indented every way but the usual one.
const QByteArray kIndented = "#EXTM3U\n"
                             "  #EXTINF:-1 tvg-id=\"a\" group-title=\"News\",Alpha\n"
                             "  http://h/1.ts\n"
                             "\t#EXTINF:-1,Bravo\n"
                             "\thttp://h/2.m3u8  \n"
                             " \t #EXTINF:-1,Charlie\r\n"
                             "   http://h/3.ts\r\n"
                             "#EXTINF:-1,Delta\n"
                             "    http://h/4.ts\n"
                             "    #EXTINF:-1,Echo\n"
                             "http://h/5.ts\n"
                             "\t\t#EXTINF:-1,Foxtrot\n"
                             "\t\thttp://h/6.ts\t";

const QStringList kEntries = {"Alpha|http://h/1.ts", "Bravo|http://h/2.m3u8", "Charlie|http://h/3.ts",
                              "Delta|http://h/4.ts", "Echo|http://h/5.ts",    "Foxtrot|http://h/6.ts"};

template <typename List> QStringList entriesOf(const List& channels)
{
    QStringList out;
    for (const auto& channel : channels)
        out << channel.name() + u'|' + channel.url();
    return out;
}

// The entry parser over the lines exactly as they are, indentation and all.
QStringList entryParser(const QByteArray& text)
{
    M3uLines lines;
    for (const QByteArray& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    return entriesOf(M3uEntryParser().parse(lines, 0, 100, true).channels);
}

// The line reader fed a few bytes at a time, then the entry parser over its lines.
QStringList lineReader(const QByteArray& text)
{
    M3uLines lines;
    M3uLineReader reader(lines);
    for (qsizetype at = 0; at < text.size(); at += 3)
        reader.feed(text.mid(at, 3));
    reader.finish();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QUtf8StringView line = lines.at(i);
        EXPECT_FALSE(line.front() == ' ' || line.front() == '\t') << line.toString().toStdString();
    }
    return entriesOf(M3uEntryParser().parse(lines, 0, 100, true).channels);
}

QStringList chunkedParse(const QByteArray& text)
{
    ChunkedM3UParserOptions options;
    options.instantBatchPause = std::chrono::milliseconds(0);
    ChunkedM3UParse parse(
        [&] {
            return std::make_unique<PiecesSource>(text, QList<qsizetype>{5, 40, 90}, 200);
        },
        {}, options);
    QList<Channel> channels;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        while (auto step = co_await parse.next())
            channels << step->channels;
    }());
    return entriesOf(channels);
}

QStringList fetchParser(const QByteArray& text)
{
    return entriesOf(M3UFetchParserService::parseM3UContent(QString::fromUtf8(text)));
}

QStringList simpleReader(const QByteArray& text)
{
    return entriesOf(M3UParserService().parse(QString::fromUtf8(text)));
}

TEST(IndentedPlaylistTest, EveryReaderIgnoresTheIndentation)
{
    const struct {
        const char* reader;
        std::function<QStringList(const QByteArray&)> read;
    } readers[] = {
        {"entry parser", entryParser}, {"line reader", lineReader},     {"chunked parse", chunkedParse},
        {"fetch parser", fetchParser}, {"simple reader", simpleReader},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.reader);
        EXPECT_EQ(reader.read(kIndented), kEntries);
    }
}

}  // namespace
