#pragma once

#include "data/services/m3u/m3u_limits.h"
#include "domain/entities/channel.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

namespace zuvelo {

// Every entry of a whole playlist, in playlist order, as the chunked reader's rules make them.
struct M3uParsedBody {
    QList<Channel> channels;
    qint64 lines = 0;  // non-blank lines
};

// Parses a whole playlist body in `pieces` pieces on up to as many threads (0: a few per core).
// A piece begins only after a line that is neither blank nor a "#" line: such a line ends any
// entry that is open, so each piece starts where one pass over the body would be, and the records
// and their order are those of one pass. Throws PlaylistLimitError for a line longer than
// maxLineBytes.
M3uParsedBody parseM3uBody(const QByteArray& body, std::size_t pieces = 0,
                           qint64 maxLineBytes = PlaylistLimits{}.maxLineBytes);

struct M3uParsedFile {
    M3uParsedBody parsed;
    qint64 bytes = 0;
    std::optional<QString> error;  // the file could not be read, or a line is over the limit
};

// Maps a playlist file (reads it whole where it cannot be mapped) and parses it with parseM3uBody().
M3uParsedFile parseM3uFile(const QString& path, qint64 maxLineBytes = PlaylistLimits{}.maxLineBytes);

}  // namespace zuvelo
