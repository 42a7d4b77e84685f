/*
 * Splits decoded body pieces at "\n" and passes each non-blank line to the line store: by
 * reference when it lies whole in one piece, by copy when it began in an earlier one. Text after
 * the last "\n" waits in m_tail, and the decoder holds back a cut character. Pieces must therefore
 * arrive in stream order, with finish() after the last.
 */
#include "data/services/m3u/m3u_line_reader.h"

#include <cstring>

namespace zuvelo {

qsizetype M3uLineReader::feed(const QByteArray& piece)
{
    const QByteArrayView decoded = m_decoder.decode(piece, m_scratch);
    if (decoded.isEmpty())
        return 0;
    if (decoded.data() == piece.constData())  // valid as it came: keep the piece itself
        return split(piece);
    // Moving the scratch out lets the store keep this buffer while the next decode() fills
    // another.
    return split(std::exchange(m_scratch, QByteArray()));
}

qsizetype M3uLineReader::split(const QByteArray& text)
{
    qsizetype added = 0;
    const char* data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    // Retained at the first line that needs it, so a piece with only blank lines or tail text is
    // not kept alive.
    std::uint32_t retained = UINT32_MAX;
    while (start < size) {
        const void* found = std::memchr(data + start, '\n', std::size_t(size - start));
        if (!found) {
            // Checked before the append, so m_tail never grows past the limit here.
            checkLength(m_tail.size() + (size - start));
            m_tail.append(data + start, size - start);
            break;
        }
        const qsizetype end = static_cast<const char*>(found) - data;
        checkLength(m_tail.size() + (end - start));
        const QUtf8StringView piece(data + start, end - start);
        if (m_tail.isEmpty()) {
            const QUtf8StringView line = m3u::trimmedFront(piece);
            if (!line.isEmpty()) {
                if (retained == UINT32_MAX)
                    retained = m_lines.retain(text);
                m_lines.appendIn(retained, line.data() - data, line.size());
                ++added;
            }
        } else {
            // Both halves are whole characters, so each can be trimmed on its own.
            const QUtf8StringView head = m3u::trimmedFront(QUtf8StringView(m_tail));
            // A blank tail means the indentation runs on: tail "  " and piece " x" give "x".
            const QUtf8StringView rest = head.isEmpty() ? m3u::trimmedFront(piece) : piece;
            if (!head.isEmpty() || !rest.isEmpty()) {
                m_lines.append(QByteArrayView(head.data(), head.size()),
                               QByteArrayView(rest.data(), rest.size()));
                ++added;
            }
            m_tail.clear();
        }
        start = end + 1;
    }
    return added;
}

void M3uLineReader::checkLength(qint64 bytes) const
{
    if (bytes > m_maxLineBytes)
        throw PlaylistLimitError(PlaylistLimitError::Kind::line, m_maxLineBytes);
}

qsizetype M3uLineReader::finish()
{
    m_tail.append(m_decoder.finish());
    // The decoder's replacement character may have lengthened the tail, hence another check.
    checkLength(m_tail.size());
    const QUtf8StringView last = m3u::trimmed(QUtf8StringView(m_tail));
    qsizetype added = 0;
    if (!last.isEmpty()) {
        m_lines.append(QByteArrayView(last.data(), last.size()));
        added = 1;
    }
    m_tail.clear();
    return added;
}

}  // namespace zuvelo
