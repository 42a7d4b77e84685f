#pragma once

#include <QByteArrayView>
#include <QString>

#include <stdexcept>

namespace zuvelo {

// How much of a playlist is read. A provider's endless stream or endless line would otherwise be
// held whole (and a long line costs many times its size to parse): past either limit the read
// ends with PlaylistLimitError, and whatever was stored before stays as it was.
struct PlaylistLimits {
    qint64 maxBytes{qint64(512) << 20};
    qint64 maxLineBytes{qint64(1) << 20};
};

// A playlist over one of its limits. The message names the limit and never the address.
class PlaylistLimitError : public std::runtime_error {
public:
    enum class Kind { size, line };
    PlaylistLimitError(Kind kind, qint64 limit);
    Kind kind() const { return m_kind; }
    qint64 limit() const { return m_limit; }

private:
    Kind m_kind;
    qint64 m_limit;
};

// "512 MB", "64 KB" for whole multiples, otherwise "1000 bytes".
QString byteSizeText(qint64 bytes);

// Throws PlaylistLimitError when a line of `body` (split at "\n") is longer than maxLineBytes:
// for the readers that take a whole body at once, before they parse it.
void checkLineLengths(QByteArrayView body, qint64 maxLineBytes);

}  // namespace zuvelo
