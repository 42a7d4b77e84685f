// Feeds arbitrary bytes through the chunked reader's line splitting and entry rules, cut into
// pieces and parsed in steps as a download would be, and checks what must hold whatever the
// input: the pieces change no line, every line is valid UTF-8, and the stepwise parse makes the
// same entries, in the same order, as one parse over all lines.
#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_line_reader.h"
#include "data/services/m3u/m3u_text.h"
#include "fuzz_check.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace zuvelo;

namespace {

bool validUtf8(QUtf8StringView line)
{
    const QByteArray bytes(line.data(), line.size());
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The kind rules written as the patterns they stand for, to check the hand-made matchers. White
// space and letters are spelled out: the case-less mode of the pattern engine would also fold
// non-ASCII letters such as "ſ" into "s".
ContentType referenceKind(const QString& name, const QByteArray& group, const QByteArray& url)
{
    static const QString space = QStringLiteral(
        "[\\t\\n\\x{0b}\\f\\r "
        "\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]");
    static const QRegularExpression episode(
        QStringLiteral("[sS][0-9]+%1*[eE][0-9]|[0-9]x[0-9]|[sS][eE][aA][sS][oO][nN]%1+[0-9]|"
                       "[eE][pP][iI][sS][oO][dD][eE]%1+[0-9]")
            .arg(space));
    const QByteArray lowerGroup = group.toLower();  // ASCII only for QByteArray
    if (episode.match(name).hasMatch() || lowerGroup.contains("series") || lowerGroup.contains("shows") ||
        lowerGroup.contains("tv") || url.toLower().contains("/series/"))
        return ContentType::series;
    return ContentType::vod;
}

QStringList keys(const QList<Channel>& channels)
{
    QStringList out;
    for (const Channel& channel : channels)
        out << channel.id() + u'|' + channel.name() + u'|' + channel.url() + u'|' +
                   channel.groupUtf8().toString();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the piece size and the entries per step.
    const qsizetype pieceSize = 1 + data[0] % 64;
    const qsizetype stepEntries = 1 + data[1] % 8;
    const QByteArray body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    M3uLines whole;
    {
        M3uLineReader reader(whole);
        reader.feed(body);
        reader.finish();
    }
    for (qsizetype i = 0; i < whole.size(); ++i) {
        check(validUtf8(whole.at(i)), "lines are valid UTF-8");
        check(m3u::trimmedFront(whole.at(i)).size() == whole.at(i).size() && !whole.at(i).isEmpty(),
              "lines start at their first non-blank character");
    }
    M3uEntryParser parser;
    const QList<Channel> all = parser.parse(whole, 0, 1 << 30, true).channels;
    for (const Channel& channel : all)
        check(channel.contentType() == referenceKind(channel.name(), channel.groupUtf8().toString().toUtf8(),
                                                     channel.urlUtf8().toString().toUtf8()),
              "kind rules agree with their patterns");
    const QStringList expected = keys(all);

    // The same body in pieces, parsed after every piece from where the last step stopped.
    M3uLines lines;
    M3uLineReader reader(lines);
    QList<Channel> stepwise;
    qsizetype next = 0;
    const auto step = [&](bool final) {
        while (true) {
            ChunkResult result = parser.parse(lines, next, stepEntries, final);
            check(result.endIndex >= next && result.endIndex <= lines.size(), "end index within the lines");
            check(result.isComplete == (result.endIndex == lines.size()),
                  "complete means every line consumed");
            stepwise.append(result.channels);
            const bool progressed = result.endIndex > next || !result.channels.isEmpty();
            next = result.endIndex;
            if (result.isComplete || !progressed || result.channels.size() < stepEntries)
                return;
        }
    };
    for (qsizetype at = 0; at < body.size(); at += pieceSize) {
        reader.feed(body.mid(at, pieceSize));
        step(false);
    }
    reader.finish();
    step(true);
    while (next < lines.size())
        step(true);

    check(lines.size() == whole.size(), "pieces change no line count");
    for (qsizetype i = 0; i < whole.size(); ++i)
        check(lines.at(i) == whole.at(i), "pieces change no line");
    check(keys(stepwise) == expected, "stepwise entries equal one parse");
    return 0;
}
