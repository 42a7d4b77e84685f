// Splitting a body that arrives in arbitrary pieces into decoded, non-blank lines.
#include "data/services/m3u/m3u_line_reader.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using namespace zuvelo;

namespace {

QStringList readInPieces(const QByteArray& body, const QList<qsizetype>& cuts)
{
    M3uLines lines;
    M3uLineReader reader(lines);
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        reader.feed(body.mid(from, cut - from));
        from = cut;
    }
    reader.feed(body.mid(from));
    reader.finish();
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        out << lines.at(i).toString();
    return out;
}

TEST(M3uLineReaderTest, KeepsNonBlankLinesFromTheirFirstCharacterAndTrimsTheLast)
{
    const QByteArray body = "a\r\n\n  \r\n\t b \n\xE3\x80\x80\n\xC2\xA0x\n  \tlast  ";
    const QStringList whole{"a\r", "b ", "x", "last"};  // U+3000 alone is blank
    EXPECT_EQ(readInPieces(body, {}), whole);
    for (qsizetype cut = 1; cut < body.size(); ++cut)  // indentation split from its line
        EXPECT_EQ(readInPieces(body, {cut}), whole) << "cut at " << cut;
}

TEST(M3uLineReaderTest, AMultiByteCharacterCutByAPieceBoundaryArrivesWhole)
{
    const QByteArray body = "#EXTINF:-1,Caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x93\xBA\nhttp://a\n";
    const QStringList whole = readInPieces(body, {});
    ASSERT_EQ(whole.size(), 2);
    EXPECT_EQ(whole[0], QStringLiteral("#EXTINF:-1,Café 中 📺"));
    for (qsizetype cut = 1; cut < body.size(); ++cut)
        EXPECT_EQ(readInPieces(body, {cut}), whole) << "cut at " << cut;
    // Every byte alone.
    QList<qsizetype> everyByte;
    for (qsizetype i = 1; i < body.size(); ++i)
        everyByte << i;
    EXPECT_EQ(readInPieces(body, everyByte), whole);
}

TEST(M3uLineReaderTest, MalformedBytesBecomeReplacementCharacters)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const QString r(QChar(0xFFFD));
    const Case cases[] = {
        {"a\xFFz", "a" + r + "z"},
        {"a\xC3z", "a" + r + "z"},                  // lead byte without its continuation
        {"a\xE4\xB8z", "a" + r + "z"},              // one replacement for the cut sequence
        {"a\xED\xA0\x80z", "a" + r + r + r + "z"},  // a surrogate is not UTF-8
        {"a\xC0\xAFz", "a" + r + r + "z"},          // over-long form
        {"end\xE4\xB8", "end" + r},                 // cut by the end of the body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(readInPieces(c.bytes, {}), QStringList{c.text});
        for (qsizetype cut = 1; cut < c.bytes.size(); ++cut)
            EXPECT_EQ(readInPieces(c.bytes, {cut}), QStringList{c.text}) << "cut at " << cut;
    }
}

// ASCII runs are checked many bytes at a time: a character at any offset of a long line, and so
// at every place in such a block and across its end, is still seen and decoded alone.
TEST(M3uLineReaderTest, ACharacterAnywhereInALongAsciiRunIsDecoded)
{
    struct Case {
        QByteArray bytes;
        QByteArray decoded;
    };
    const Case cases[] = {
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE5\xAF\x8C", "\xE5\xAF\x8C"},
        {"\xFF", "\xEF\xBF\xBD"},
        {"\xE4\xB8", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        for (int offset = 0; offset <= 70; ++offset) {
            SCOPED_TRACE(c.bytes.toHex().toStdString() + " at " + std::to_string(offset));
            const QByteArray line = QByteArray(offset, 'a') + c.bytes + QByteArray(70 - offset, 'b');
            const QByteArray expected = QByteArray(offset, 'a') + c.decoded + QByteArray(70 - offset, 'b');
            EXPECT_EQ(readInPieces(line + "\n", {}), QStringList{QString::fromUtf8(expected)});
        }
    }
}

// Random bodies of text, line breaks and stray bytes read the same whatever the pieces.
TEST(M3uLineReaderTest, PiecesNeverChangeTheLines)
{
    std::mt19937 rng(7);
    const char* alphabet[] = {"a",    "\n",   "\r\n", " ", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x93\xBA",
                              "\xFF", "\xE4", "#"};
    for (int round = 0; round < 200; ++round) {
        QByteArray body;
        const int parts = std::uniform_int_distribution(0, 60)(rng);
        for (int i = 0; i < parts; ++i)
            body += alphabet[std::uniform_int_distribution(0, 9)(rng)];
        QList<qsizetype> cuts;
        for (qsizetype at = 0; at < body.size();) {
            at += std::uniform_int_distribution(1, 5)(rng);
            if (at < body.size())
                cuts << at;
        }
        ASSERT_EQ(readInPieces(body, cuts), readInPieces(body, {})) << body.toHex().toStdString();
    }
}

}  // namespace

// A reader that has passed lines lets their text go: the pieces and blocks holding only earlier
// lines are released, a piece that still holds a later line stays, and the later lines read the
// same.
TEST(M3uLineReaderTest, TextBeforeALineIsReleasedAndTheRestStays)
{
    M3uLines lines;
    M3uLineReader reader(lines);
    QStringList all;
    for (int piece = 0; piece < 40; ++piece) {
        QByteArray text;
        for (int i = 0; i < 50; ++i) {
            all << QStringLiteral("line %1-%2").arg(piece).arg(i);
            text += all.last().toUtf8() + '\n';
        }
        // Every piece ends inside a line, so the line it cuts is copied into a block.
        reader.feed(text.left(text.size() - 3));
        reader.feed(text.right(3));
    }
    reader.finish();
    ASSERT_EQ(lines.size(), all.size());
    const std::size_t before = lines.memoryUsage();

    const qsizetype passed = 1'000;
    const std::size_t released = lines.releaseBefore(passed);
    EXPECT_GT(released, 0u);
    EXPECT_EQ(lines.memoryUsage(), before - released);
    EXPECT_EQ(lines.size(), all.size());
    for (qsizetype i = passed; i < lines.size(); ++i)
        ASSERT_EQ(lines.at(i).toString(), all[i]) << i;
    EXPECT_EQ(lines.releaseBefore(passed), 0u);  // nothing twice

    lines.releaseBefore(lines.size());
    EXPECT_LT(lines.memoryUsage(), before - released);
    EXPECT_EQ(lines.size(), all.size());
}
