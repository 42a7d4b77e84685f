#pragma once

#include "core/utils/parallel_slices.h"

#include <QList>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace zuvelo {

// Parses a large JSON array (or object) as several smaller ones, one per thread, so that parsing
// runs in parallel as well as mapping and the parser never holds the whole text: a parsed text
// takes several times its size (an index entry per structural character, a tape entry per value),
// and only one piece per thread is held at a time. A byte scan that follows strings, escapes and
// nesting cuts the text at the commas between its top-level elements (or members). The pieces all
// parse exactly when the whole text does, each wrapped in the brackets of the whole: a fault of a
// piece is the text's fault, named without a parse of the whole text.
class JsonArrayPieces {
    static constexpr std::size_t kMaxPieceBytes = 64 * 1024;

    // One thread's parser and the padded copy of its piece with the brackets around it.
    struct Slot {
        simdjson::dom::parser parser;
        std::unique_ptr<char[]> buffer;
        std::size_t capacity = 0;

        // Room for a piece of pieceBytes, made on the calling thread: sized once for every piece,
        // so that no parse in a helper thread allocates anew (its allocator would keep both).
        void reserve(std::size_t pieceBytes)
        {
            const std::size_t size = pieceBytes + 2;
            if (capacity < size + simdjson::SIMDJSON_PADDING) {
                capacity = size + simdjson::SIMDJSON_PADDING;
                buffer.reset(new char[capacity]);
            }
            if (parser.capacity() < size) [[maybe_unused]]
                const auto error = parser.allocate(size);  // a failure shows in the parse
        }

        simdjson::simdjson_result<simdjson::dom::element> parse(std::string_view piece, char open, char close)
        {
            const std::size_t size = piece.size() + 2;
            reserve(piece.size());
            buffer[0] = open;
            std::memcpy(buffer.get() + 1, piece.data(), piece.size());
            buffer[size - 1] = close;
            std::memset(buffer.get() + size, ' ', simdjson::SIMDJSON_PADDING);
            return parser.parse(buffer.get(), size, false);
        }
    };

public:
    // A large text cut for parsing.
    struct Cut {
        char open = '[';                       // '[' an array, '{' an object
        std::vector<std::string_view> pieces;  // the runs between the top-level commas cut at
        std::vector<char> tooDeep;             // per piece: nests deeper than a parser goes
        // SUCCESS, or a fault seen while cutting (the text does not end with its closing bracket).
        simdjson::error_code fault = simdjson::SUCCESS;
    };

    // What mapping a text in pieces gave.
    template <typename Item> struct Outcome {
        enum State { notCut, mapped, failed } state = notCut;
        QList<Item> items;                               // mapped
        simdjson::error_code error = simdjson::SUCCESS;  // failed: the fault, as a whole parse names it
    };

    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // Whether the text (blanks around it aside) is long enough to be cut: at least two pieces of
    // minPieceBytes.
    static bool large(std::string_view text, std::size_t minPieceBytes)
    {
        return trimmed(text).size() >= 2 * minPieceBytes;
    }

    // A large array text cut the quick way, the way the usual list is cut: after a "}," that is
    // followed by "{" (blanks allowed), found by a search instead of a look at every byte. Such a
    // cut may fall inside a string or a nested value; its pieces then fail, and the text takes the
    // exact cut. None when the text is small or not an array, or a piece would be much larger than
    // wanted (the seam is rare).
    static std::optional<Cut> quickCut(std::string_view text, std::size_t minPieceBytes)
    {
        text = trimmed(text);
        if (text.size() < 2 * minPieceBytes || text.front() != '[' || text.back() != ']')
            return std::nullopt;
        std::string_view inner = text.substr(1, text.size() - 2);
        const std::size_t step = stepOf(inner.size(), minPieceBytes);
        Cut out;
        while (inner.size() > step) {
            const std::size_t at = nextBoundary(inner, step);
            if (at == std::string_view::npos)
                break;
            if (at > 4 * step)
                return std::nullopt;
            out.pieces.push_back(inner.substr(0, at));
            inner.remove_prefix(at + 1);
        }
        if (inner.size() > 4 * step)
            return std::nullopt;
        out.pieces.push_back(inner);
        out.tooDeep.assign(out.pieces.size(), false);
        return out;
    }

    // The pieces of a large array or object text; none when the text is small or starts with
    // neither "[" nor "{".
    static std::optional<Cut> cut(std::string_view text, std::size_t minPieceBytes)
    {
        // The pieces' parsers keep the default nesting limit.
        constexpr std::size_t maxDepth = simdjson::DEFAULT_MAX_DEPTH;
        text = trimmed(text);
        if (text.size() < 2 * minPieceBytes || (text.front() != '[' && text.front() != '{'))
            return std::nullopt;
        Cut out;
        out.open = text.front();
        const char close = out.open == '[' ? ']' : '}';
        if (text.back() != close) {
            out.fault = simdjson::TAPE_ERROR;
            return out;
        }
        const std::string_view inner = text.substr(1, text.size() - 2);
        const std::size_t step = stepOf(inner.size(), minPieceBytes);
        const char* const begin = inner.data();
        const char* const end = begin + inner.size();
        const char* start = begin;   // of the current piece
        std::ptrdiff_t depth = 0;    // inside the text's own brackets
        std::ptrdiff_t deepest = 0;  // of the current piece
        const auto endPiece = [&](const char* at) {
            out.pieces.emplace_back(start, std::size_t(at - start));
            out.tooDeep.push_back(std::size_t(deepest) + 1 > maxDepth);
            deepest = 0;
        };
        for (const char* at = begin; at < end; ++at) {
            switch (*at) {
            case '"':
                at = std::min(stringEnd(at, end), end - 1);
                break;
            case '[':
            case '{':
                deepest = std::max(deepest, ++depth);
                break;
            case ']':
            case '}':
                --depth;
                break;
            case ',':
                if (depth == 0 && std::size_t(at - start) >= step) {
                    endPiece(at);
                    start = at + 1;
                }
                break;
            default:
                break;
            }
        }
        endPiece(end);
        return out;
    }

    // The top-level elements of an array text, blanks around each kept, cut at the commas between
    // them by the same byte scan; none when the text is not one array whose strings all close and
    // whose brackets all pair, since a bad element could then not be told from its neighbours.
    static std::optional<std::vector<std::string_view>> elements(std::string_view text)
    {
        text = trimmed(text);
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);  // a byte order mark, which a parse passes over too
        if (text.size() < 2 || text.front() != '[' || text.back() != ']')
            return std::nullopt;
        const std::string_view inner = text.substr(1, text.size() - 2);
        const char* const begin = inner.data();
        const char* const end = begin + inner.size();
        const char* start = begin;
        std::ptrdiff_t depth = 0;
        std::vector<std::string_view> out;
        for (const char* at = begin; at < end; ++at) {
            switch (*at) {
            case '"':
                at = stringEnd(at, end);
                if (at == end)
                    return std::nullopt;
                break;
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                if (--depth < 0)
                    return std::nullopt;
                break;
            case ',':
                if (depth == 0) {
                    out.emplace_back(start, std::size_t(at - start));
                    start = at + 1;
                }
                break;
            default:
                break;
            }
        }
        if (depth != 0)
            return std::nullopt;
        out.emplace_back(start, std::size_t(end - start));
        return out;
    }

    // Whether the text (blanks around it aside) is one string or one bare token (a number, a
    // literal): the only texts other than an array or object that can be valid JSON.
    static bool oneValue(std::string_view text)
    {
        text = trimmed(text);
        if (text.empty())
            return false;
        const char* const end = text.data() + text.size();
        if (text.front() == '"')
            return stringEnd(text.data(), end) == end - 1;
        for (const char c : text)
            if (blank(c) || std::string_view("[]{},:\"").find(c) != std::string_view::npos)
                return false;
        return true;
    }

    // For a body to call once per element it maps: reads a few more cache lines of the piece this
    // thread will likely parse next, so that the copy of that piece finds it in the cache instead
    // of waiting on memory, with the reads spread over the mapping. Does nothing outside a body.
    static void readAhead()
    {
        ReadAhead& ahead = readAheadState();
        for (std::size_t line = 0; line < ahead.linesPerCall && ahead.left > 0; ++line) {
            __builtin_prefetch(ahead.at);
            const std::size_t step = std::min(ahead.left, kLineBytes);
            ahead.at += step;
            ahead.left -= step;
        }
    }

    // Parses every piece of a cut (on threads of their own) and hands each one's root, an array or
    // object as the cut's text, to body(index, root) on its thread. Answers SUCCESS, or the fault
    // that a parse of the whole text reports; body then no longer runs once a piece has failed.
    // An exception of body is rethrown. The parsers and piece buffers belong to the calling thread
    // and are kept for its next call (a reload does not fault in fresh memory), unless the pieces
    // add up to more than keepUpTo bytes.
    template <typename Body>
    static simdjson::error_code parse(const Cut& cut, std::size_t keepUpTo, Body&& body)
    {
        if (cut.fault != simdjson::SUCCESS)
            return cut.fault;
        const std::vector<std::string_view>& pieces = cut.pieces;
        const char close = cut.open == '[' ? ']' : '}';
        thread_local std::vector<Slot> kept;
        // One slot per thread, used for its pieces in turn. The helper threads must reach this
        // thread's slots, not their own.
        const std::size_t threads = std::min<std::size_t>(usableCores(), pieces.size());
        if (kept.size() < threads)
            kept.resize(threads);
        Slot* const own = kept.data();
        std::atomic<std::size_t> next = 0;
        std::size_t total = 0;
        std::size_t largest = 0;
        for (const std::string_view piece : pieces) {
            total += piece.size();
            largest = std::max(largest, piece.size());
        }
        for (std::size_t slot = 0; slot < threads; ++slot)
            own[slot].reserve(largest);
        std::vector<simdjson::error_code> errors(pieces.size(), simdjson::SUCCESS);
        std::atomic<bool> failed = false;
        // Pieces are taken one at a time, so a thread that starts late (a busy machine) or meets
        // slow pieces does not leave the others waiting at the end.
        runInSlices(threads, 1, [&](std::size_t thread, std::size_t) {
            Slot& slot = own[thread];
            for (std::size_t i = next++; i < pieces.size(); i = next++) {
                // Pieces go out in turn, so this thread's next one is likely a round of threads on.
                const std::string_view likelyNext =
                    i + threads < pieces.size() ? pieces[i + threads] : std::string_view();
                errors[i] = parsePiece(slot, pieces[i], likelyNext, cut, close, i, failed ? nullptr : &body);
                if (errors[i] != simdjson::SUCCESS)
                    failed = true;
            }
        });
        if (total > keepUpTo)
            kept.clear();
        // A whole parse names a fault of its first stage (strings, characters) before any of
        // structure, and those in the order of the text.
        simdjson::error_code first = simdjson::SUCCESS;
        for (const simdjson::error_code error : errors) {
            if (error == simdjson::UNCLOSED_STRING || error == simdjson::UNESCAPED_CHARS ||
                error == simdjson::UTF8_ERROR)
                return error;
            if (first == simdjson::SUCCESS)
                first = error;
        }
        return first;
    }

    // Maps the elements of a large array text piece by piece on several threads:
    // mapPiece(rows, places) sets the records of one piece's rows that are objects at their places,
    // in order, and answers how many it set; other rows have none. Not cut when the text is small
    // or not an array. When the quick cut does not serve, every piece of the exact cut is parsed
    // once to check it and count its objects before any is mapped: a faulty text maps nothing, and
    // the records go straight to their places instead of being gathered and copied.
    template <typename Item, typename MapPiece>
    static Outcome<Item> mapObjectsOrFault(std::string_view text, std::size_t minPieceBytes,
                                           std::size_t keepUpTo, bool quickFirst, MapPiece&& mapPiece)
    {
        Outcome<Item> outcome;
        std::vector<std::size_t> offsets;
        // Checks every piece and counts its objects; a piece on its own (one element too large to
        // cut) is mapped at once rather than parsed twice.
        const auto check = [&](const Cut& pieces) {
            const bool alone = pieces.pieces.size() == 1;
            offsets.assign(pieces.pieces.size() + 1, 0);
            const simdjson::error_code error =
                parse(pieces, alone ? keepUpTo : std::numeric_limits<std::size_t>::max(),
                      [&](std::size_t index, simdjson::dom::element root) {
                          const simdjson::dom::array rows = root.get_array().value_unsafe();
                          std::size_t objects = 0;
                          for (const simdjson::dom::element row : rows)
                              objects += row.is_object();
                          offsets[index + 1] = objects;
                          if (alone) {
                              outcome.items.resize(qsizetype(objects));
                              mapPiece(rows, outcome.items.data());
                          }
                      });
            if (error != simdjson::SUCCESS)
                outcome.items = QList<Item>();
            return error;
        };
        // The usual list takes the quick cut and is mapped as it parses, in one pass (when
        // quickFirst: the records are then gathered per piece and copied together).
        // Its last piece is checked first: a reply cut short or with a trailing comma, faults that
        // panels make, maps nothing.
        if (const std::optional<Cut> quick = quickCut(text, minPieceBytes);
            quickFirst && quick && lastPieceParses(*quick)) {
            std::vector<QList<Item>> parts(quick->pieces.size());
            const simdjson::error_code error =
                parse(*quick, keepUpTo, [&](std::size_t index, simdjson::dom::element root) {
                    // A place for every row, then as many kept as were made: no walk over the
                    // rows to count their objects first.
                    const simdjson::dom::array rows = root.get_array().value_unsafe();
                    parts[index].resize(qsizetype(rows.size()));
                    parts[index].resize(qsizetype(mapPiece(rows, parts[index].data())));
                });
            if (error == simdjson::SUCCESS) {
                outcome.state = Outcome<Item>::mapped;
                outcome.items = joined(parts);
                return outcome;
            }
            // Malformed UTF-8 is malformed wherever the text is cut: the exact cut would only
            // find it again.
            if (error == simdjson::UTF8_ERROR) {
                outcome.state = Outcome<Item>::failed;
                outcome.error = error;
                return outcome;
            }
        }
        const std::optional<Cut> pieces = cut(text, minPieceBytes);
        if (!pieces || pieces->open != '[')
            return outcome;
        outcome.error = check(*pieces);
        if (outcome.error != simdjson::SUCCESS) {
            outcome.state = Outcome<Item>::failed;
            return outcome;
        }
        const bool alone = pieces->pieces.size() == 1;
        if (!alone) {
            std::partial_sum(offsets.begin(), offsets.end(), offsets.begin());
            outcome.items.resize(qsizetype(offsets.back()));
            Item* const places = outcome.items.data();
            parse(*pieces, keepUpTo, [&](std::size_t index, simdjson::dom::element root) {
                mapPiece(root.get_array().value_unsafe(), places + offsets[index]);
            });
        }
        outcome.state = Outcome<Item>::mapped;
        return outcome;
    }

    // Maps the elements of a large array text, piece by piece on several threads:
    // mapPiece(rows, out) appends the records of one piece's rows to out. None when the text is
    // not cut (small, or not an array), or a piece fails or mapPiece throws for it; the caller then
    // parses the whole text itself, which names the fault.
    template <typename Item, typename MapPiece>
    static std::optional<QList<Item>> map(std::string_view text, std::size_t minPieceBytes,
                                          std::size_t keepUpTo, MapPiece&& mapPiece)
    {
        std::vector<QList<Item>> parts;
        const auto attempt = [&](const std::optional<Cut>& pieces) {
            if (!pieces || pieces->open != '[')
                return false;
            parts.assign(pieces->pieces.size(), QList<Item>());
            try {
                return parse(*pieces, keepUpTo, [&](std::size_t index, simdjson::dom::element root) {
                           const simdjson::dom::array rows = root.get_array().value_unsafe();
                           parts[index].reserve(qsizetype(rows.size()));
                           mapPiece(rows, parts[index]);
                       }) == simdjson::SUCCESS;
            } catch (...) {
                return false;
            }
        };
        if (!attempt(quickCut(text, minPieceBytes)) && !attempt(cut(text, minPieceBytes)))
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
    static constexpr std::size_t kLineBytes = 64;

    // What readAhead() has yet to read on this thread, spread over the elements of the piece mapped.
    struct ReadAhead {
        const char* at = nullptr;
        std::size_t left = 0;
        std::size_t linesPerCall = 0;
    };

    static ReadAhead& readAheadState()
    {
        thread_local ReadAhead ahead;
        return ahead;
    }

    static bool lastPieceParses(const Cut& pieces)
    {
        const std::string_view last = pieces.pieces.back();
        if (trimmed(last).empty())
            return pieces.pieces.size() == 1;
        Cut alone;
        alone.pieces = {last};
        alone.tooDeep = {false};
        return parse(alone, std::numeric_limits<std::size_t>::max(),
                     [](std::size_t, simdjson::dom::element) {}) == simdjson::SUCCESS;
    }

    // How far apart cuts are wanted: one piece per thread, but none much larger than
    // kMaxPieceBytes.
    static std::size_t stepOf(std::size_t innerBytes, std::size_t minPieceBytes)
    {
        const std::size_t wanted = std::max(std::min<std::size_t>(usableCores(), innerBytes / minPieceBytes),
                                            innerBytes / kMaxPieceBytes);
        return std::max<std::size_t>(innerBytes / std::max<std::size_t>(wanted, 1), 1);
    }

    // The offset of the "," of the first "},{" (blanks allowed around the comma) at or after from.
    static std::size_t nextBoundary(std::string_view text, std::size_t from)
    {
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

    // Parses one piece and hands its root to body, when given.
    template <typename Body>
    static simdjson::error_code parsePiece(Slot& slot, std::string_view piece, std::string_view likelyNext,
                                           const Cut& cut, char close, std::size_t index, Body* body)
    {
        if (cut.tooDeep[index])
            return simdjson::DEPTH_ERROR;
        simdjson::dom::element root;
        if (const simdjson::error_code error = slot.parse(piece, cut.open, close).get(root))
            return error;
        // Between two commas there must be an element; only a text of one piece may be empty.
        const std::size_t size = cut.open == '[' ? root.get_array().value_unsafe().size()
                                                 : root.get_object().value_unsafe().size();
        if (size == 0 && cut.pieces.size() > 1)
            return simdjson::TAPE_ERROR;
        if (body) {
            // Cleared however the body ends: the text may go once the parse is over.
            struct Clear {
                ~Clear() { readAheadState() = ReadAhead{}; }
            } clear;
            readAheadState() = ReadAhead{likelyNext.data(), likelyNext.size(),
                                         likelyNext.size() / kLineBytes / std::max<std::size_t>(size, 1) + 1};
            (*body)(index, root);
        }
        return simdjson::SUCCESS;
    }

    // The closing quote of the string opened at open, or end when it is not closed.
    static const char* stringEnd(const char* open, const char* end)
    {
        for (const char* at = open + 1;; ++at) {
            at = static_cast<const char*>(std::memchr(at, '"', std::size_t(end - at)));
            if (!at)
                return end;
            const char* escape = at;
            while (escape[-1] == '\\')
                --escape;
            if ((at - escape) % 2 == 0)
                return at;
        }
    }
};

}  // namespace zuvelo
