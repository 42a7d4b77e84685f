#include "data/datasources/local/channel_cache_codec.h"

#include "core/error/exceptions.h"
#include "core/utils/json_text_writer.h"
#include "core/utils/parallel_slices.h"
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
#include <span>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zuvelo {

namespace dom = simdjson::dom;
namespace ondemand = simdjson::ondemand;

namespace {

// How a key of the cached object is read.
enum class Read : std::uint8_t {
    text,
    favorite,
    premium,
    episodeCount,
    seasonCount,
    kind,
    tmdbId,
    tmdbRating,
    voteCount,
    list
};

struct KeyRead {
    std::string_view name;
    Read read;
    ChannelText slot;  // for text and list
};

// The 27 keys in the order the writer puts them, so a lookup usually hits on the first compare.
constexpr KeyRead kKeys[] = {
    {"id", Read::text, ChannelText::id},
    {"name", Read::text, ChannelText::name},
    {"url", Read::text, ChannelText::url},
    {"logo", Read::text, ChannelText::logo},
    {"group", Read::text, ChannelText::group},
    {"tvg_id", Read::text, ChannelText::tvgId},
    {"language", Read::text, ChannelText::language},
    {"country", Read::text, ChannelText::country},
    {"is_favorite", Read::favorite, ChannelText::id},
    {"is_premium", Read::premium, ChannelText::id},
    {"episode_count", Read::episodeCount, ChannelText::id},
    {"season_count", Read::seasonCount, ChannelText::id},
    {"content_type", Read::kind, ChannelText::id},
    {"description", Read::text, ChannelText::description},
    {"release_year", Read::text, ChannelText::releaseYear},
    {"rating", Read::text, ChannelText::rating},
    {"duration", Read::text, ChannelText::duration},
    {"cast", Read::text, ChannelText::cast},
    {"director", Read::text, ChannelText::director},
    {"tmdb_id", Read::tmdbId, ChannelText::id},
    {"tmdb_poster_path", Read::text, ChannelText::tmdbPosterPath},
    {"tmdb_backdrop_path", Read::text, ChannelText::tmdbBackdropPath},
    {"tmdb_rating", Read::tmdbRating, ChannelText::id},
    {"tmdb_vote_count", Read::voteCount, ChannelText::id},
    {"cast_json", Read::list, ChannelText::castJson},
    {"genres_json", Read::list, ChannelText::genresJson},
    {"tmdb_overview", Read::text, ChannelText::tmdbOverview},
};
constexpr int kKeyCount = int(std::size(kKeys));

constexpr qsizetype kPadInPlaceFrom = 1024 * 1024;

// A key as the text holds it (its bytes up to the closing quote, escapes not resolved), compared
// in place: keys are a few bytes long, and a call to memcmp per compare cost more than the bytes.
// Only for names of plain ASCII, which no writer escapes.
struct RawKey {
    const char* raw;

    template <typename Word> static Word load(const char* at)
    {
        Word out;
        std::memcpy(&out, at, sizeof out);
        return out;
    }
    template <typename Word> static bool sameEnds(const char* a, const char* b, std::size_t size)
    {
        return ((load<Word>(a) ^ load<Word>(b)) | (load<Word>(a + size - sizeof(Word)) ^
                                                   load<Word>(b + size - sizeof(Word)))) == 0;
    }

    friend bool operator==(const RawKey& key, std::string_view name)
    {
        const std::size_t size = name.size();
        const char* const a = key.raw;
        const char* const b = name.data();
        if (a[size] != '"')
            return false;
        if (size >= 8) {
            if (!sameEnds<std::uint64_t>(a, b, size))
                return false;
            return size <= 16 || std::memcmp(a + 8, b + 8, size - 16) == 0;
        }
        if (size >= 4)
            return sameEnds<std::uint32_t>(a, b, size);
        if (size >= 2)
            return sameEnds<std::uint16_t>(a, b, size);
        return size == 0 || a[0] == b[0];
    }
};

// Keys usually come in written order with absent ones left out, so the search starts at the key
// after the previous one. name is the key as text, or anything that compares to one.
template <typename Name> int keyIndex(const Name& name, int expected)
{
    for (int i = expected; i < kKeyCount; ++i)
        if (name == kKeys[i].name)
            return i;
    for (int i = 0; i < expected && i < kKeyCount; ++i)
        if (name == kKeys[i].name)
            return i;
    return -1;
}

[[noreturn]] void failType(std::string_view key, const char* expected)
{
    throw JsonReadError(
        QStringLiteral("\"%1\" is not %2")
            .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), QLatin1StringView(expected)));
}

QUtf8StringView utf8(std::string_view text)
{
    return QUtf8StringView(text.data(), qsizetype(text.size()));
}

// A JSON integer within int range, as the record reader takes it.
std::optional<int> integer(std::optional<double> number, std::string_view key)
{
    if (!number || *number != double(std::int64_t(*number)) || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max())
        failType(key, "an integer");
    return int(*number);
}

// As contentTypeFromName: the names are ASCII, so they are compared as the stored bytes, with no
// QString made and no compare across encodings per item.
std::optional<ContentType> contentTypeOf(std::string_view name)
{
    if (name == "live")
        return ContentType::live;
    if (name == "vod")
        return ContentType::vod;
    if (name == "series")
        return ContentType::series;
    return std::nullopt;
}

// The reads the item rules make of one value, over a parsed tree (older single-array caches)...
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

// ...and over the text as it is read (the pieces), which builds no tree: each value is read once,
// in order. Faults of the text itself surface as they are met.
struct StreamValue {
    // The type is looked up once: each read below asks for it, a null test first.
    explicit StreamValue(ondemand::value& item) : value(item), kind(typeOf(item)) {}

    ondemand::value& value;
    ondemand::json_type kind;

    static void check(simdjson::error_code error)
    {
        if (error != simdjson::SUCCESS && error != simdjson::INCORRECT_TYPE)
            throw JsonReadError(QStringLiteral("the cached items are not valid JSON (%1)")
                                    .arg(QString::fromUtf8(simdjson::error_message(error))));
    }
    static ondemand::json_type typeOf(ondemand::value& item)
    {
        ondemand::json_type kind{};
        check(item.type().get(kind));
        return kind;
    }
    ondemand::json_type type() const { return kind; }
    bool null() const { return kind == ondemand::json_type::null && value.is_null().value_unsafe(); }
    std::optional<std::string_view> string() const
    {
        if (type() != ondemand::json_type::string)
            return std::nullopt;
        std::string_view text;
        check(value.get_string().get(text));
        return text;
    }
    std::optional<bool> boolean() const
    {
        if (type() != ondemand::json_type::boolean)
            return std::nullopt;
        bool flag = false;
        check(value.get_bool().get(flag));
        return flag;
    }
    std::optional<double> number() const
    {
        if (type() != ondemand::json_type::number)
            return std::nullopt;
        ondemand::number parsed;
        check(value.get_number().get(parsed));
        switch (parsed.get_number_type()) {
        case ondemand::number_type::signed_integer:
            return double(parsed.get_int64());
        case ondemand::number_type::unsigned_integer:
            return double(parsed.get_uint64());
        case ondemand::number_type::floating_point_number:
            return parsed.get_double();
        }
        return std::nullopt;
    }
    template <typename Each> bool forEach(Each&& each) const
    {
        if (type() != ondemand::json_type::array)
            return false;
        ondemand::array items;
        check(value.get_array().get(items));
        for (auto item : items) {
            check(item.error());
            each(StreamValue(item.value_unsafe()));
        }
        return true;
    }
};

template <typename Value> void readKey(const KeyRead& key, const Value& value, ChannelBuilder& builder)
{
    if (value.null())
        return;  // the default stays
    switch (key.read) {
    case Read::text: {
        const auto text = value.string();
        if (!text)
            failType(key.name, "a string");
        // The parser's copy of the text stays until the record is built.
        builder.setView(key.slot, utf8(*text));
        return;
    }
    case Read::favorite:
    case Read::premium: {
        const auto flag = value.boolean();
        if (!flag)
            failType(key.name, "a boolean");
        key.read == Read::favorite ? builder.setFavorite(*flag) : builder.setPremium(*flag);
        return;
    }
    case Read::episodeCount:
        builder.setEpisodeCount(integer(value.number(), key.name));
        return;
    case Read::seasonCount:
        builder.setSeasonCount(integer(value.number(), key.name));
        return;
    case Read::tmdbId:
        builder.setTmdbId(integer(value.number(), key.name));
        return;
    case Read::voteCount:
        builder.setTmdbVoteCount(integer(value.number(), key.name));
        return;
    case Read::kind: {
        const auto name = value.string();
        if (!name)
            failType(key.name, "a string");
        builder.setContentType(contentTypeOf(*name));
        return;
    }
    case Read::tmdbRating: {
        const auto number = value.number();
        if (!number)
            failType(key.name, "a number");
        builder.setTmdbRating(*number);
        return;
    }
    case Read::list: {
        builder.startList(key.slot);
        const bool array = value.forEach([&](const Value& item) {
            const auto text = item.string();
            if (!text)
                failType(key.name, "an array of strings");
            builder.appendToList(utf8(*text));
        });
        if (!array)
            failType(key.name, "an array");
        return;
    }
    }
}

// Starts a record with the defaults a cached object falls back on.
void startItem(ChannelBuilder& builder)
{
    static const QByteArray kUnknownName = "Unknown Channel";
    builder.reset();
    // Read where it lies: most items name themselves, and the default is then never copied.
    builder.setView(ChannelText::name, QUtf8StringView(kUnknownName));
}

[[noreturn]] void failItem(std::size_t index)
{
    throw JsonReadError(QStringLiteral("cached item %1 is not a JSON object").arg(index));
}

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

Channel decodeItem(ondemand::value& row, std::size_t index, ChannelBuilder& builder, ChannelArena* arena)
{
    if (StreamValue(row).type() != ondemand::json_type::object)
        failItem(index);
    ondemand::object object;
    StreamValue::check(row.get_object().get(object));
    startItem(builder);
    int expected = 0;
    for (auto entry : object) {
        // Read in place: taking the field out of its result would copy it through memory the
        // processor has just written, which stalls on every key.
        StreamValue::check(entry.error());
        ondemand::field& field = entry.value_unsafe();
        // Compared as written, without a copy: the names are plain ASCII, which no writer escapes.
        const int found = keyIndex(RawKey{field.key().raw()}, expected);
        if (found < 0)
            continue;  // left unread: the reader skips it
        readKey(kKeys[found], StreamValue(field.value()), builder);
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

// One piece: {"generation": ..., "items": [...]}, read as it is walked: the records are built
// straight from the text into their places, with no parsed tree in between. Throws unless the
// piece holds exactly `expected` items.
void decodePiece(QByteArray& text, std::string_view generation, ondemand::parser& parser, ChannelArena* arena,
                 Channel* places, qsizetype expected)
{
    const std::string_view bytes = paddedText(text);
    const auto unreadable = [] {
        return JsonReadError(QStringLiteral("a piece of the cached items is not readable"));
    };
    const auto incomplete = [] { return JsonReadError(QStringLiteral("the cached items are incomplete")); };
    ondemand::document document;
    ondemand::object object;
    std::string_view stored;
    ondemand::array rows;
    if (parser.iterate(bytes.data(), bytes.size(), std::size_t(text.capacity())).get(document) ||
        document.get_object().get(object) || object["generation"].get_string().get(stored))
        throw unreadable();
    if (stored != generation)
        throw JsonReadError(QStringLiteral("a piece of the cached items belongs to another save"));
    if (object["items"].get_array().get(rows))
        throw unreadable();
    ChannelBuilder builder;
    qsizetype count = 0;
    for (auto row : rows) {
        if (count == expected)
            throw incomplete();
        StreamValue::check(row.error());
        places[count] = decodeItem(row.value_unsafe(), std::size_t(count), builder, arena);
        ++count;
    }
    if (count != expected)
        throw incomplete();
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
        ondemand::parser parser;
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
            decodePiece(reader.text, manifest->generation, reader.parser, blocks, places + first,
                        std::min(kChannelCachePieceItems, manifest->count - first));
        }
    });
    return out;
}

}  // namespace zuvelo
