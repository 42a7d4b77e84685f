#pragma once

#include <QByteArray>

namespace zuvelo {

// The text with every malformed UTF-8 sequence replaced as QString::fromUtf8 replaces it (and, as
// it does, without a leading byte order mark when anything had to be replaced); valid text comes
// back as it is. Converts piece by piece, pieces of about chunkBytes cut where the decoder is
// between two characters, so only the input and the output are held, not a UTF-16 copy.
QByteArray replaceInvalidUtf8(QByteArray text, qsizetype chunkBytes = 1024 * 1024);

// The textual repairs of the usual panel JSON faults (missing commas and colons, unquoted keys,
// trailing and doubled commas), applied in a fixed order over the whole text, malformed UTF-8
// replaced first. Works on the bytes: the result is held with the text only while a step runs,
// and the text is released as soon as a step has changed it, so pass it by move when it is not
// needed after.
QByteArray repairXtreamJson(QByteArray text);

}  // namespace zuvelo
