#include "data/services/m3u/m3u_file_parse.h"

#include "core/utils/parallel_slices.h"
#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_line_reader.h"
#include "data/services/m3u/m3u_text.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

namespace zuvelo {

namespace {

constexpr qsizetype kMinPiece = 1 << 20;
// Lines address their piece with 32-bit offsets.
constexpr qsizetype kMaxPiece = qsizetype(1) << 30;

std::size_t cores()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// The index just after the first line from `from` on that ends any open entry (neither blank nor
// a "#" line), or the body's size; a line cut by `from` does not count. The bytes are not decoded
// yet, which does not change the answer: a malformed sequence is neither white space nor "#".
qsizetype pieceStart(QByteArrayView body, qsizetype from)
{
    const char* data = body.data();
    const qsizetype size = body.size();
    bool lineStart = from == 0 || data[from - 1] == '\n';
    for (qsizetype at = from; at < size;) {
        const void* found = std::memchr(data + at, '\n', std::size_t(size - at));
        if (!found)
            break;
        const qsizetype end = static_cast<const char*>(found) - data;
        if (lineStart) {
            const QUtf8StringView line = m3u::trimmedFront(QUtf8StringView(data + at, end - at));
            if (!line.isEmpty() && line.front() != '#')
                return end + 1;
        }
        lineStart = true;
        at = end + 1;
    }
    return size;
}

M3uParsedBody parsePiece(const QByteArray& body, qsizetype begin, qsizetype end, ChannelArena& arena,
                         qint64 maxLineBytes)
{
    M3uLines lines;
    M3uLineReader reader(lines, maxLineBytes);
    // A view of the body, not a copy: the records are made before the body goes.
    reader.feed(QByteArray::fromRawData(body.constData() + begin, end - begin));
    reader.finish();
    M3uEntryParser parser(&arena);
    ChunkResult result = parser.parse(lines, 0, std::numeric_limits<qsizetype>::max(), true);
    return {std::move(result.channels), lines.size()};
}

}  // namespace

M3uParsedBody parseM3uBody(const QByteArray& body, std::size_t pieces, qint64 maxLineBytes)
{
    const qsizetype size = body.size();
    if (pieces == 0)
        pieces = std::size_t(std::clamp<qsizetype>(size / kMinPiece, 1, qsizetype(cores() * 4)));
    pieces = std::max(pieces, std::size_t(size / kMaxPiece + 1));
    std::vector<qsizetype> starts{0};
    for (std::size_t i = 1; i < pieces; ++i) {
        const auto target = qsizetype(double(size) * double(i) / double(pieces));
        const qsizetype at = pieceStart(body, std::max(starts.back(), target));
        if (at >= size)
            break;
        starts.push_back(at);
    }
    starts.push_back(size);

    const std::size_t count = starts.size() - 1;
    std::vector<M3uParsedBody> parts(count);
    std::atomic<std::size_t> next = 0;
    std::vector<std::exception_ptr> failures(count);
    // Pieces are taken one at a time, so a thread with a slow piece does not hold the others up.
    // The records of a whole playlist live and go together: their blocks come from slabs.
    runInSlices(std::min(count, cores()), 1, [&](std::size_t, std::size_t) {
        ChannelArena arena;
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                parts[i] = parsePiece(body, starts[i], starts[i + 1], arena, maxLineBytes);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    });
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }

    M3uParsedBody out;
    qsizetype total = 0;
    for (const M3uParsedBody& part : parts)
        total += part.channels.size();
    out.channels.reserve(total);
    for (M3uParsedBody& part : parts) {
        out.channels.append(std::move(part.channels));
        out.lines += part.lines;
    }
    return out;
}

namespace {

M3uParsedFile parseFile(const QString& path, qint64 maxLineBytes)
{
    M3uParsedFile out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        out.error = file.errorString();
        return out;
    }
    if (!file.isSequential() && file.size() > 0) {
        // The file's pages as they lie in the page cache: no copy of the bytes and no fresh pages
        // to fault in, and the pieces' threads touch their own parts of it. The records copy their
        // texts, so nothing points into the mapping once the parse is done.
        if (uchar* mapped = file.map(0, file.size())) {
            out.bytes = file.size();
            const auto unmap = qScopeGuard([&] { file.unmap(mapped); });
            out.parsed = parseM3uBody(
                QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(out.bytes)), 0,
                maxLineBytes);
            return out;
        }
    }
    const QByteArray body = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        out.error = file.errorString();
        return out;
    }
    out.bytes = body.size();
    out.parsed = parseM3uBody(body, 0, maxLineBytes);
    return out;
}

}  // namespace

M3uParsedFile parseM3uFile(const QString& path, qint64 maxLineBytes)
{
    M3uParsedFile out;
    try {
        out = parseFile(path, maxLineBytes);
    } catch (const PlaylistLimitError& e) {
        out.parsed = {};
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

}  // namespace zuvelo
