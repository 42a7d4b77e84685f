#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QUtf8StringView>

namespace zuvelo::m3u {

// White space as the playlist readers trim it: ASCII tab to carriage return and space, and the
// Unicode spaces (U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000,
// U+FEFF). Texts are valid UTF-8.
bool isTrimSpace(char32_t codePoint);
QUtf8StringView trimmed(QUtf8StringView text);
// The text from its first character that is not white space (empty for a blank text).
QUtf8StringView trimmedFront(QUtf8StringView text);
bool isBlank(QUtf8StringView text);

// Decodes a byte stream as UTF-8 piece by piece: a sequence cut by a piece boundary is completed
// from the next piece, a malformed sequence becomes U+FFFD. The output is valid UTF-8.
class Utf8StreamDecoder {
public:
    // The decoded text of `piece`; a view of `piece` itself when nothing had to change (the usual
    // case), otherwise of `scratch`. Valid until the next call or until `piece` or `scratch` change.
    QByteArrayView decode(QByteArrayView piece, QByteArray& scratch);
    // What a cut sequence left at the end of the stream (U+FFFD, or nothing).
    QByteArrayView finish();

private:
    char m_carry[4] = {};
    int m_carrySize = 0;
};

}  // namespace zuvelo::m3u
