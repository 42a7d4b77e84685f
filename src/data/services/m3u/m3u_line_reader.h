#pragma once

#include "data/services/m3u/m3u_limits.h"
#include "data/services/m3u/m3u_lines.h"
#include "data/services/m3u/m3u_text.h"

#include <QByteArray>
#include <QByteArrayView>

namespace zuvelo {

// Turns the body of a playlist, in whatever pieces the network delivers it, into its non-blank
// lines: UTF-8 decoded as one stream, split at "\n" only. A line starts at its first character
// that is not white space (playlists are often indented) and keeps its end as it came (a "\r"
// stays on it). The last line, which no "\n" ends, is trimmed when the body ends. A line longer
// than maxLineBytes throws PlaylistLimitError as soon as it is seen to be, so the start of a line
// that never ends is never held beyond that.
class M3uLineReader {
public:
    explicit M3uLineReader(M3uLines& lines, qint64 maxLineBytes = PlaylistLimits{}.maxLineBytes)
        : m_lines(lines),
          m_maxLineBytes(maxLineBytes)
    {}

    // Appends the lines this piece completes; answers how many. The store keeps the piece (shared,
    // not copied) when its lines can point into it.
    qsizetype feed(const QByteArray& piece);
    // The body has ended: appends the carried last line when it is not blank.
    qsizetype finish();

private:
    qsizetype split(const QByteArray& text);
    void checkLength(qint64 bytes) const;

    M3uLines& m_lines;
    qint64 m_maxLineBytes;
    m3u::Utf8StreamDecoder m_decoder;
    QByteArray m_scratch;
    QByteArray m_tail;  // the start of a line that no "\n" has ended yet
};

}  // namespace zuvelo
