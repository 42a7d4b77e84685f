#pragma once

#include "data/services/common/parallel_slices.h"

#include <QList>

#include <simdjson.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace zuvelo {

// Parses a large JSON array as several smaller arrays of its elements, one per thread, so that
// parsing runs in parallel as well as mapping. The text is cut after a "}," that is followed by
// "{"; a cut that falls inside a string or a nested value is caught because its piece then fails
// to parse as one array on its own (an open string or bracket reaches the end). Whenever a piece
// does not parse, or holds no element, the whole attempt answers false and the caller parses the
// text the usual way, so errors and repairs keep one road.
class JsonArrayPieces {
    static constexpr std::size_t kMaxPieceBytes = 256 * 1024;

    // One thread's parser and the padded copy of its piece with the brackets around it.
    struct Slot {
        simdjson::dom::parser parser;
        std::unique_ptr<char[]> buffer;
        std::size_t capacity = 0;

        simdjson::simdjson_result<simdjson::dom::element> parse(std::string_view piece)
        {
            const std::size_t size = piece.size() + 2;
            if (capacity < size + simdjson::SIMDJSON_PADDING) {
                capacity = size + simdjson::SIMDJSON_PADDING;
                buffer.reset(new char[capacity]);
            }
            buffer[0] = '[';
            std::memcpy(buffer.get() + 1, piece.data(), piece.size());
            buffer[size - 1] = ']';
            std::memset(buffer.get() + size, ' ', simdjson::SIMDJSON_PADDING);
            return parser.parse(buffer.get(), size, false);
        }
    };

public:
    // Maps the elements of a large array text, piece by piece on several threads:
    // mapPiece(rows, out) appends the records of one piece's rows to out. None when the text is
    // not worth cutting (under two pieces of minPieceBytes, or not an array), or any piece fails;
    // the caller then parses the whole text itself. Parsers are kept as parse() says.
    template <typename Item, typename MapPiece>
    static std::optional<QList<Item>> map(std::string_view text, std::size_t minPieceBytes,
                                          std::size_t keepUpTo, MapPiece&& mapPiece)
    {
        const std::vector<std::string_view> pieces = cut(text, minPieceBytes);
        if (pieces.empty())
            return std::nullopt;
        std::vector<QList<Item>> parts(pieces.size());
        const bool parsed = parse(pieces, keepUpTo, [&](std::size_t index, simdjson::dom::array rows) {
            parts[index].reserve(qsizetype(rows.size()));
            mapPiece(rows, parts[index]);
        });
        if (!parsed)
            return std::nullopt;
        return joined(parts);
    }

    // The parts one after the other.
    template <typename Item> static QList<Item> joined(std::vector<QList<Item>>& parts)
    {
        qsizetype total = 0;
        for (const QList<Item>& part : parts)
            total += part.size();
        QList<Item> out;
        out.reserve(total);
        for (QList<Item>& part : parts) {
            out.append(std::move(part));
            part = QList<Item>();  // freed as it goes: the parts and the whole are not held twice
        }
        return out;
    }

private:
    // The element runs of text, or none when it is not worth cutting (small, or not an array).
    static std::vector<std::string_view> cut(std::string_view text, std::size_t minPieceBytes)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        if (text.size() < 2 * minPieceBytes || text.front() != '[' || text.back() != ']')
            return {};
        std::string_view inner = text.substr(1, text.size() - 2);
        // One piece per thread, but none much larger than kMaxPieceBytes: a parsed piece takes
        // several times its size (an index entry per structural character, a tape entry per value),
        // and only one piece per thread is held at a time.
        const std::size_t wanted =
            std::max(std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()),
                                           inner.size() / minPieceBytes),
                     inner.size() / kMaxPieceBytes);
        const std::size_t step = inner.size() / std::max<std::size_t>(wanted, 1);
        std::vector<std::string_view> pieces;
        while (pieces.size() + 1 < wanted && inner.size() > step) {
            const std::size_t cut = nextBoundary(inner, step);
            if (cut == std::string_view::npos)
                break;
            pieces.push_back(inner.substr(0, cut));
            inner.remove_prefix(cut + 1);
        }
        if (pieces.empty())
            return {};
        pieces.push_back(inner);
        return pieces;
    }

    // Parses every piece on a thread of its own and hands its elements to body(index, array) on
    // that thread. False when a piece does not parse as a non-empty array, or body threw; body
    // may then have run for some pieces. The parsers and piece buffers belong to the calling
    // thread and are kept for its next call (a reload does not fault in fresh memory), unless the
    // pieces add up to more than keepUpTo bytes.
    template <typename Body>
    static bool parse(const std::vector<std::string_view>& pieces, std::size_t keepUpTo, Body&& body)
    {
        thread_local std::vector<Slot> kept;
        // One slot per thread, used for its pieces in turn. The helper threads must reach this
        // thread's slots, not their own.
        const std::size_t threads =
            std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), pieces.size());
        if (kept.size() < threads)
            kept.resize(threads);
        Slot* const own = kept.data();
        std::atomic<std::size_t> nextSlot = 0;
        std::size_t total = 0;
        for (const std::string_view piece : pieces)
            total += piece.size();
        std::atomic<bool> failed = false;
        runInSlices(pieces.size(), (pieces.size() + threads - 1) / threads,
                    [&](std::size_t begin, std::size_t end) {
                        Slot& slot = own[nextSlot++];
                        for (std::size_t i = begin; i < end && !failed; ++i) {
                            simdjson::dom::array elements;
                            if (slot.parse(pieces[i]).get_array().get(elements) != simdjson::SUCCESS ||
                                elements.size() == 0) {
                                failed = true;
                                return;
                            }
                            try {
                                body(i, elements);
                            } catch (...) {
                                failed = true;
                                return;
                            }
                        }
                    });
        if (total > keepUpTo)
            kept.clear();
        return !failed;
    }

    // The offset of the "," of the first "},{" (blanks allowed around the comma) at or after from.
    static std::size_t nextBoundary(std::string_view text, std::size_t from)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        for (std::size_t at = text.find('}', from); at != std::string_view::npos;
             at = text.find('}', at + 1)) {
            std::size_t i = at + 1;
            while (i < text.size() && blank(text[i]))
                ++i;
            if (i >= text.size() || text[i] != ',')
                continue;
            const std::size_t comma = i++;
            while (i < text.size() && blank(text[i]))
                ++i;
            if (i < text.size() && text[i] == '{')
                return comma;
        }
        return std::string_view::npos;
    }
};

}  // namespace zuvelo
