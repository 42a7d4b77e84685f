#pragma once

#include <QByteArray>

#include <optional>

namespace zuvelo {

// The text with every malformed UTF-8 sequence replaced as QString::fromUtf8 replaces it (and, as
// it does, without a leading byte order mark when anything had to be replaced); valid text comes
// back as it is. Converts piece by piece, pieces of about chunkBytes cut where the decoder is
// between two characters, so only the input and the output are held, not a UTF-16 copy.
QByteArray replaceInvalidUtf8(QByteArray text, qsizetype chunkBytes = 1024 * 1024);

// The text with every raw control character (below U+0020: tab, line feed, NUL ...) inside a
// JSON string written as its escape, which is what panels that put them in names and plots mean;
// none when there is no such character. A string runs from a quote to the next quote that no
// backslash escapes, as a JSON reader sees it.
std::optional<QByteArray> escapeControlCharactersInStrings(const QByteArray& text);

// The textual repairs of the usual panel JSON faults (missing commas and colons, unquoted keys,
// trailing and doubled commas), applied in a fixed order over the whole text, malformed UTF-8
// replaced first. Works on the bytes: the result is held with the text only while a step runs,
// and the text is released as soon as a step has changed it, so pass it by move when it is not
// needed after.
QByteArray repairXtreamJson(QByteArray text);

}  // namespace zuvelo
