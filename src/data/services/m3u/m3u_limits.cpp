/*
 * Enforces the line limit on a body held in memory and words the error for either limit. The error
 * builds its message once, on construction, from the limit that was passed, so what() can be shown
 * as it is.
 */
#include "data/services/m3u/m3u_limits.h"

#include <cstring>

namespace zuvelo {

namespace {

QString limitMessage(PlaylistLimitError::Kind kind, qint64 limit)
{
    return kind == PlaylistLimitError::Kind::size
               ? QStringLiteral("The playlist is larger than %1").arg(byteSizeText(limit))
               : QStringLiteral("The playlist has a line longer than %1").arg(byteSizeText(limit));
}

}  // namespace

PlaylistLimitError::PlaylistLimitError(Kind kind, qint64 limit)
    : std::runtime_error(limitMessage(kind, limit).toStdString()),
      m_kind(kind),
      m_limit(limit)
{}

QString byteSizeText(qint64 bytes)
{
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = kKilo * 1024;
    // Only exact multiples use the larger unit, so nothing is rounded: 1048576 gives "1 MB",
    // 1572864 gives "1536 KB" and 1500 gives "1500 bytes".
    if (bytes >= kMega && bytes % kMega == 0)
        return QStringLiteral("%1 MB").arg(bytes / kMega);
    if (bytes >= kKilo && bytes % kKilo == 0)
        return QStringLiteral("%1 KB").arg(bytes / kKilo);
    return QStringLiteral("%1 bytes").arg(bytes);
}

void checkLineLengths(QByteArrayView body, qint64 maxLineBytes)
{
    const char* data = body.data();
    const qsizetype size = body.size();
    qsizetype start = 0;
    while (start < size) {
        const void* found = std::memchr(data + start, '\n', std::size_t(size - start));
        const qsizetype end = found ? static_cast<const char*>(found) - data : size;
        // The length leaves out the "\n" but counts a "\r" before it; a line of exactly
        // maxLineBytes passes.
        if (end - start > maxLineBytes)
            throw PlaylistLimitError(PlaylistLimitError::Kind::line, maxLineBytes);
        start = end + 1;
    }
}

}  // namespace zuvelo
