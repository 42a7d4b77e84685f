#include "data/datasources/local/channel_cache_codec.h"

#include "core/error/exceptions.h"
#include "core/utils/json_text_writer.h"
#include "core/utils/parallel_slices.h"
#include "data/datasources/local/channel_cache_item_reading.h"
#include "data/datasources/local/channel_cache_piece_decoder.h"
#include "data/models/channel_model.h"
#include "data/services/common/json_array_pieces.h"
#include "domain/entities/channel_arena.h"
#include "domain/entities/channel_builder.h"

#include <simdjson.h>

#include <QRandomGenerator>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zuvelo {

namespace dom = simdjson::dom;

namespace {

constexpr qsizetype kPadInPlaceFrom = 1024 * 1024;

// The reads the item rules make of one value, over a parsed tree (older single-array caches); the
// pieces read theirs as their text is walked, on the processor's own kernel (CachePieceDecoder).
struct TreeValue {
    dom::element value;

    bool null() const { return value.is_null(); }
    std::optional<std::string_view> string() const
    {
        std::string_view text;
        return value.get_string().get(text) == simdjson::SUCCESS ? std::optional(text) : std::nullopt;
    }
    std::optional<bool> boolean() const
    {
        bool flag = false;
        return value.get_bool().get(flag) == simdjson::SUCCESS ? std::optional(flag) : std::nullopt;
    }
    // Any number, exactly as far as a double holds it.
    std::optional<double> number() const
    {
        switch (value.type()) {
        case dom::element_type::INT64:
            return double(value.get_int64().value_unsafe());
        case dom::element_type::UINT64:
            return double(value.get_uint64().value_unsafe());
        case dom::element_type::DOUBLE:
            return value.get_double().value_unsafe();
        default:
            return std::nullopt;
        }
    }
    // Calls each(TreeValue) per item; false when the value is not an array.
    template <typename Each> bool forEach(Each&& each) const
    {
        dom::array items;
        if (value.get_array().get(items) != simdjson::SUCCESS)
            return false;
        for (const dom::element item : items)
            each(TreeValue{item});
        return true;
    }
};

// Reads one cached object into a record; throws JsonReadError naming the item at index. The
// records of a long list live and go together: their blocks come from the reading thread's
// arena, when given.
Channel decodeItem(dom::element row, std::size_t index, ChannelBuilder& builder, ChannelArena* arena)
{
    dom::object object;
    if (row.get_object().get(object) != simdjson::SUCCESS)
        failItem(index);
    startItem(builder);
    int expected = 0;
    for (const dom::key_value_pair entry : object) {
        const int found = keyIndex(entry.key, expected);
        if (found < 0)
            continue;
        readKey(kKeys[found], TreeValue{entry.value}, builder);
        expected = found + 1;
    }
    return builder.build(Channel::Kind::entity, arena);
}

void decodeRange(const std::vector<dom::element>& rows, std::size_t begin, std::size_t end,
                 QList<Channel>& out)
{
    ChannelBuilder builder;
    ChannelArena arena;
    ChannelArena* const blocks = end - begin >= ChannelArena::kWorthFrom ? &arena : nullptr;
    for (std::size_t i = begin; i < end; ++i)
        out[qsizetype(i)] = decodeItem(rows[i], i, builder, blocks);
}

// A large cache parsed and decoded in pieces on several threads; none when the text cannot be cut
// or any piece fails, and the text then takes the whole-document road (which names the fault).
std::optional<QList<Channel>> decodeInPieces(std::string_view text)
{
    constexpr std::size_t kMinPieceBytes = 1024 * 1024;
    // Kept on the cache's worker thread, which ends when idle.
    constexpr std::size_t kKeepParsersUpTo = std::numeric_limits<std::size_t>::max();
    ChannelArenas arenas;
    return JsonArrayPieces::map<Channel>(
        text, kMinPieceBytes, kKeepParsersUpTo, [&arenas](dom::array rows, QList<Channel>& out) {
            ChannelBuilder builder;
            ChannelArena& arena = arenas.mine();
            for (const dom::element row : rows) {
                JsonArrayPieces::readAhead();
                out.append(decodeItem(row, std::size_t(out.size()), builder, &arena));
            }
        });
}

// Items in the compact form: a catalogue is mostly absent fields, and a missing key reads back
// as the same value, so older caches with their nulls and newer ones read alike.
void writeItems(json::TextWriter& writer, std::span<const Channel> channels)
{
    writer.beginArray();
    for (const Channel& channel : channels)
        ChannelModel::fromEntity(channel).writeJson(writer, ChannelModel::JsonForm::compact);
    writer.endArray();
}

}  // namespace

QByteArray encodeChannelCache(const QList<Channel>& channels)
{
    QByteArray out;
    out.reserve(qsizetype(channels.size()) * 320 + 2);
    json::TextWriter writer(out);
    writeItems(writer, channels);
    // Trailing blanks are still the same JSON; they let the reader parse the stored text in place
    // (simdjson reads a little past the end) instead of copying a catalogue-sized text.
    if (out.size() > kPadInPlaceFrom)
        out.append(qsizetype(simdjson::SIMDJSON_PADDING), ' ');
    return out;
}

namespace {

// The text's own bytes, with its trailing padding if written padded; the array grows room for
// simdjson's padding when it has none.
std::string_view paddedText(QByteArray& text)
{
    constexpr auto kPadding = qsizetype(simdjson::SIMDJSON_PADDING);
    qsizetype length = text.size();
    qsizetype blanks = 0;
    while (blanks < kPadding && blanks < length && text.at(length - 1 - blanks) == ' ')
        ++blanks;
    if (blanks == kPadding)
        length -= kPadding;  // written padded: parse in place
    else if (text.capacity() - text.size() < kPadding)
        text.reserve(text.size() + kPadding);
    return std::string_view(text.constData(), std::size_t(length));
}

// The parser keeps its buffers between reads of one thread (the cache's worker, which ends when
// idle), so a reload does not fault in a catalogue's worth of fresh memory.
dom::parser& threadParser()
{
    thread_local dom::parser parser;
    return parser;
}

QByteArray newGeneration()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

struct Manifest {
    std::string generation;
    qsizetype pieces = 0;
    qsizetype count = 0;
};

// The manifest of a pieced list; none for any other text (an array, or an object that is not
// one), which then reads as a single-array store.
std::optional<Manifest> manifestOf(std::string_view text, dom::parser& parser)
{
    if (text.empty() || text.front() != '{' || text.size() > 4096)
        return std::nullopt;
    dom::object object;
    if (parser.parse(text.data(), text.size(), true).get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    std::string_view generation;
    std::int64_t pieces = 0;
    std::int64_t count = 0;
    if (object["generation"].get_string().get(generation) != simdjson::SUCCESS ||
        object["pieces"].get_int64().get(pieces) != simdjson::SUCCESS ||
        object["count"].get_int64().get(count) != simdjson::SUCCESS || pieces < 1 || count < 0)
        return std::nullopt;
    return Manifest{std::string(generation), qsizetype(pieces), qsizetype(count)};
}

}  // namespace

QList<Channel> decodeChannelCache(QByteArray text)
{
    const std::string_view bytes = paddedText(text);
    if (auto channels = decodeInPieces(bytes))
        return std::move(*channels);
    dom::element root;
    if (const auto error = threadParser().parse(bytes.data(), bytes.size(), false).get(root))
        throw JsonReadError(QStringLiteral("the cached items are not valid JSON (%1)")
                                .arg(QString::fromUtf8(simdjson::error_message(error))));
    dom::array array;
    if (root.get_array().get(array) != simdjson::SUCCESS)
        throw JsonReadError(QStringLiteral("the cached items are not a JSON array"));
    std::vector<dom::element> rows;
    rows.reserve(array.size());
    for (const dom::element row : array)
        rows.push_back(row);
    QList<Channel> out(qsizetype(rows.size()));
    runInSlices(rows.size(), 8192,
                [&](std::size_t begin, std::size_t end) { decodeRange(rows, begin, end, out); });
    return out;
}

QByteArray encodeStoredChannelCache(const QList<Channel>& channels, const ChannelCachePieceWriter& store)
{
    if (channels.size() <= kChannelCachePieceItems)
        return encodeChannelCache(channels);
    const QByteArray generation = newGeneration();
    const qsizetype count = (channels.size() + kChannelCachePieceItems - 1) / kChannelCachePieceItems;
    // A window of pieces at a time, one per thread: the text of a long list is never whole.
    const qsizetype window = qsizetype(usableCores());
    std::vector<QByteArray> pieces(std::size_t(std::min(window, count)));
    for (qsizetype first = 0; first < count; first += window) {
        const qsizetype made = std::min(window, count - first);
        runInSlices(std::size_t(made), 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const qsizetype from = (first + qsizetype(k)) * kChannelCachePieceItems;
                const auto items = std::span(channels).subspan(
                    std::size_t(from),
                    std::size_t(std::min(kChannelCachePieceItems, channels.size() - from)));
                QByteArray& out = pieces[k];
                out.clear();  // the text of the last window, stored by now
                out.reserve(qsizetype(items.size()) * 320 + 64);
                json::TextWriter writer(out);
                writer.beginObject();
                writer.key("generation");
                writer.string(QUtf8StringView(generation));
                writer.key("items");
                writeItems(writer, items);
                writer.endObject();
            }
        });
        for (qsizetype k = 0; k < made; ++k)
            store(first + k, pieces[std::size_t(k)]);
    }
    QByteArray head;
    json::TextWriter writer(head);
    writer.beginObject();
    writer.key("generation");
    writer.string(QUtf8StringView(generation));
    writer.key("pieces");
    writer.integer(count);
    writer.key("count");
    writer.integer(channels.size());
    writer.endObject();
    return head;
}

std::unique_ptr<CachePieceDecoder> makeCachePieceDecoder()
{
#ifdef ZUVELO_X86_PIECE_KERNELS
    // The kernel simdjson's own detection chose (its stage 1 already runs on it).
    const std::string kernel = simdjson::get_active_implementation()->name();
    if (kernel == "icelake")
        return makeIcelakeCachePieceDecoder();
    if (kernel == "haswell")
        return makeHaswellCachePieceDecoder();
#endif
    return makePortableCachePieceDecoder();
}

QString channelCachePieceKey(const QString& key, qsizetype index)
{
    return key + u'#' + QString::number(index);
}

QList<Channel> decodeStoredChannelCache(QByteArray head, const ChannelCachePieceReader& readPiece)
{
    const auto manifest = manifestOf(paddedText(head), threadParser());
    if (!manifest)
        return decodeChannelCache(std::move(head));
    // A parser and a text buffer per reading thread, kept by the calling thread for its next load
    // so that a reload does not fault in a catalogue's worth of fresh memory.
    struct Reader {
        std::unique_ptr<CachePieceDecoder> decoder = makeCachePieceDecoder();
        QByteArray text;
    };
    thread_local std::vector<Reader> kept;
    const std::size_t threads = std::min<std::size_t>(std::size_t(manifest->pieces), usableCores());
    if (kept.size() < threads)
        kept.resize(threads);
    Reader* const readers = kept.data();
    // Every piece but the last holds a full count, so each one's records go straight to their
    // places in the one list, made at its size up front.
    if (manifest->pieces != (manifest->count + kChannelCachePieceItems - 1) / kChannelCachePieceItems)
        throw JsonReadError(QStringLiteral("the cached items are incomplete"));
    QList<Channel> out(manifest->count);
    Channel* const places = out.data();
    std::atomic<qsizetype> next = 0;
    runInSlices(threads, 1, [&](std::size_t begin, std::size_t) {
        Reader& reader = readers[begin];
        ChannelArena arena;
        ChannelArena* const blocks =
            std::size_t(manifest->count) / threads >= ChannelArena::kWorthFrom ? &arena : nullptr;
        // Pieces are taken one at a time, so a slow thread does not hold the others up.
        for (qsizetype i = next++; i < manifest->pieces; i = next++) {
            if (!readPiece(begin, i, reader.text))
                throw JsonReadError(QStringLiteral("a piece of the cached items is missing"));
            const qsizetype first = i * kChannelCachePieceItems;
            const std::string_view bytes = paddedText(reader.text);
            reader.decoder->decode(bytes, std::size_t(reader.text.capacity()), manifest->generation, blocks,
                                   places + first,
                                   std::min(kChannelCachePieceItems, manifest->count - first));
        }
    });
    return out;
}

}  // namespace zuvelo
