/*
 * Collects the fields of one record in a growing byte buffer plus one span per text slot, then
 * packs them into a single block. Setters append converted or copied bytes to the buffer and note
 * where they lie; a borrowed text is noted by pointer alone. Presence bits and flags gather beside
 * the spans, so build() needs just the spans, the buffer and the plain numbers. It sums the span
 * sizes, chooses the offset width, takes memory from the arena or the heap and copies the texts in
 * slot order. Call reset() between entries, or the buffer keeps growing and earlier fields carry
 * over.
 */
#include "domain/entities/channel_builder.h"

#include "domain/entities/channel_arena.h"
#include "domain/entities/channel_list_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace zuvelo {

namespace {

// Slots 0, 1 and 2, so the mask is 7. Their presence bits stay on from reset() through unset(),
// which makes a missing id, name or url an empty text rather than none.
constexpr std::uint32_t kRequiredSlots =
    (1u << int(ChannelText::id)) | (1u << int(ChannelText::name)) | (1u << int(ChannelText::url));

// Serves both the 8-bit flags and the 32-bit presence bits. The arithmetic happens in 32 bits,
// hence the cast back to Mask.
template <typename Mask> Mask withBit(Mask mask, std::uint32_t bit, bool on)
{
    return on ? Mask(mask | bit) : Mask(mask & ~bit);
}

// Two loads and two stores of N bytes, one at each end (overlapping in the middle): copies any
// size from N to 2N without a loop or a call.
template <std::size_t N> inline void copyEnds(char* to, const char* from, std::size_t size)
{
    struct Chunk {
        char bytes[N];
    };
    // With N = 8 and size = 11, head takes bytes 0 to 7 and tail bytes 3 to 10; bytes 3 to 7 are
    // written twice with the same values. A size below N would read in front of the text, one
    // above 2N would leave a gap in the middle.
    Chunk head;
    Chunk tail;
    std::memcpy(&head, from, N);
    std::memcpy(&tail, from + size - N, N);
    std::memcpy(to, &head, N);
    std::memcpy(to + size - N, &tail, N);
}

// Most texts and parts of a record are a few bytes long (a year, a rating, an id, a name in a
// list): copied in place rather than by a call.
inline void copyBytes(char* to, const char* from, std::size_t size)
{
    if (size > 32) {
        std::memcpy(to, from, size);
    } else if (size >= 16) {
        copyEnds<16>(to, from, size);
    } else if (size >= 8) {
        copyEnds<8>(to, from, size);
    } else if (size >= 4) {
        copyEnds<4>(to, from, size);
    } else if (size > 0) {
        // Covers sizes 1 to 3 without a loop: size 1 writes index 0 three times, size 2 writes 0,
        // 1, 1 and size 3 writes 0, 1, 2. Size 0 touches neither pointer.
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

}  // namespace

ChannelBuilder::ChannelBuilder() : m_encoder(QStringEncoder::Utf8)
{
    reset();
}

ChannelBuilder& ChannelBuilder::reset()
{
    m_size = 0;  // keeps capacity
    m_spans.fill(Span{});
    // Presence starts with the required slots on and everything else off.
    m_presence = kRequiredSlots;
    m_flags = 0;
    m_contentType = -1;
    m_episodeCount = m_seasonCount = m_tmdbId = m_tmdbVoteCount = 0;
    m_tmdbRating = 0;
    return *this;
}

void ChannelBuilder::grow(std::size_t size)
{
    // At least doubling keeps the number of moves small over many appends. With 1000 of 1024 bytes
    // used and 1100 more asked for, 2100 beats 2048 and becomes the capacity. Growing invalidates
    // pointers got from room(), which is why spans store offsets.
    const std::size_t capacity = std::max({m_size + size, 2 * m_capacity, std::size_t(1024)});
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size > 0)
        std::memcpy(buffer.get(), m_buffer.get(), m_size);
    m_buffer = std::move(buffer);
    m_capacity = capacity;
}

[[gnu::always_inline]] inline void ChannelBuilder::appendBytes(const char* bytes, std::size_t size)
{
    // The source must not lie in m_buffer, because room() may replace the buffer before the copy
    // reads it.
    copyBytes(room(size), bytes, size);
    m_size += size;
}

ChannelBuilder::Span ChannelBuilder::append(QUtf8StringView value)
{
    const auto begin = std::uint32_t(m_size);
    appendBytes(value.data(), std::size_t(value.size()));
    return Span{nullptr, begin, std::uint32_t(value.size())};
}

ChannelBuilder::Span ChannelBuilder::append(QStringView value)
{
    // Straight into the buffer; Qt's encoder already takes ASCII runs in wide steps.
    const std::size_t begin = m_size;
    // requiredSpace() is an upper bound, so the space is reserved first and the true size is taken
    // from where the encoder stopped.
    char* const start = room(std::size_t(m_encoder.requiredSpace(value.size())));
    // Drops any half surrogate pair left by the previous text, which would otherwise leak into
    // this one.
    m_encoder.resetState();
    m_size = std::size_t(m_encoder.appendToBuffer(start, value) - m_buffer.get());
    return Span{nullptr, std::uint32_t(begin), std::uint32_t(m_size - begin)};
}

ChannelBuilder& ChannelBuilder::set(ChannelText slot, QUtf8StringView value)
{
    // The two lists come last in ChannelText, so this comparison is enough to keep them out.
    Q_ASSERT(slot < ChannelText::castJson);
    // Setting a slot twice leaves the first bytes in the buffer unused; build() copies what the
    // spans name, so they don't reach the record.
    m_spans[int(slot)] = append(value);
    m_presence |= 1u << int(slot);
    return *this;
}

ChannelBuilder& ChannelBuilder::set(ChannelText slot, QStringView value)
{
    Q_ASSERT(slot < ChannelText::castJson);
    m_spans[int(slot)] = append(value);
    m_presence |= 1u << int(slot);
    return *this;
}

ChannelBuilder& ChannelBuilder::setJoined(ChannelText slot, std::initializer_list<QUtf8StringView> parts)
{
    Q_ASSERT(slot < ChannelText::castJson);
    const auto begin = std::uint32_t(m_size);
    for (const QUtf8StringView part : parts)
        appendBytes(part.data(), std::size_t(part.size()));
    m_spans[int(slot)] = Span{nullptr, begin, std::uint32_t(m_size) - begin};
    m_presence |= 1u << int(slot);
    return *this;
}

ChannelBuilder& ChannelBuilder::setOptional(ChannelText slot, const std::optional<QString>& value)
{
    // An empty string that is given stays present; a missing one makes the slot none.
    return value ? set(slot, QStringView(*value)) : unset(slot);
}

ChannelBuilder& ChannelBuilder::unset(ChannelText slot)
{
    m_spans[int(slot)] = Span{};
    if (!(kRequiredSlots & (1u << int(slot))))
        m_presence &= ~(1u << int(slot));
    return *this;
}

ChannelBuilder& ChannelBuilder::setList(ChannelText slot, const std::optional<QStringList>& value)
{
    Q_ASSERT(slot == ChannelText::castJson || slot == ChannelText::genresJson);
    if (!value)
        return unset(slot);
    const auto begin = std::uint32_t(m_size);
    for (const QString& item : *value) {
        const Span text = append(QStringView(item));
        // The length goes in front of the text; encode it in a scratch and move the text along.
        char prefix[channel_list::kMaxLengthPrefix];
        // The length counts UTF-8 bytes, which are known only after encoding: "é" is one QChar but
        // two bytes.
        const auto prefixSize = std::size_t(channel_list::writeLength(prefix, text.size));
        // room() points just past the text, so stepping back by its size finds its start. Take
        // this pointer after room(), which may have moved the buffer.
        char* const at = room(prefixSize) - text.size;
        // Source and target overlap whenever the text is longer than the prefix, so memmove is
        // needed here.
        std::memmove(at + prefixSize, at, text.size);
        std::memcpy(at, prefix, prefixSize);
        m_size += prefixSize;
    }
    m_spans[int(slot)] = Span{nullptr, begin, std::uint32_t(m_size) - begin};
    m_presence |= 1u << int(slot);
    return *this;
}

ChannelBuilder& ChannelBuilder::startList(ChannelText slot)
{
    Q_ASSERT(slot == ChannelText::castJson || slot == ChannelText::genresJson);
    // Items must follow one another in the buffer. The append calls stretch this span to the
    // buffer's end, so a set() or setJoined() between them would put its bytes inside the list.
    m_spans[int(slot)] = Span{nullptr, std::uint32_t(m_size), 0};
    m_presence |= 1u << int(slot);
    m_openList = slot;
    return *this;
}

ChannelBuilder& ChannelBuilder::appendToList(QUtf8StringView item)
{
    if (item.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("channel text too long");
    // A UTF-8 item's length is known up front, so it goes in front of the text directly.
    const auto size = std::size_t(item.size());
    // Reserves the longest possible prefix; m_size then advances by the bytes really written.
    char* const at = room(channel_list::kMaxLengthPrefix + size);
    const auto prefixSize = std::size_t(channel_list::writeLength(at, std::uint32_t(size)));
    copyBytes(at + prefixSize, item.data(), size);
    m_size += prefixSize + size;
    Span& list = m_spans[int(m_openList)];
    list.size = std::uint32_t(m_size) - list.begin;
    return *this;
}

ChannelBuilder& ChannelBuilder::appendCommaSeparated(QUtf8StringView text)
{
    const auto size = std::size_t(text.size());
    // Half the 32-bit range, since the list may take twice the text's size.
    if (size > std::numeric_limits<std::uint32_t>::max() / 2)
        throw std::length_error("channel text too long");
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    // An item's length prefix is never longer than the item, so the list takes at most twice the
    // text: room is made once, not per item.
    char* const begin = room(2 * size);
    char* out = begin;
    const char* at = text.data();
    const char* const end = at + size;
    while (true) {
        const auto* comma = static_cast<const char*>(std::memchr(at, ',', std::size_t(end - at)));
        const char* first = at;
        const char* last = comma ? comma : end;
        while (first != last && blank(*first))
            ++first;
        while (last != first && blank(last[-1]))
            --last;
        // For "a, ,bc" the pieces are "a", a blank and "bc"; the blank trims to length 0 and is
        // skipped, leaving two items.
        if (const auto length = std::size_t(last - first)) {
            out += channel_list::writeLength(out, std::uint32_t(length));
            copyBytes(out, first, length);
            out += length;
        }
        if (!comma)
            break;
        at = comma + 1;
    }
    m_size += std::size_t(out - begin);
    Span& list = m_spans[int(m_openList)];
    list.size = std::uint32_t(m_size) - list.begin;
    return *this;
}

ChannelBuilder& ChannelBuilder::setFavorite(bool value)
{
    m_flags = withBit(m_flags, detail::ChannelBlock::favorite, value);
    return *this;
}

ChannelBuilder& ChannelBuilder::setPremium(bool value)
{
    m_flags = withBit(m_flags, detail::ChannelBlock::premium, value);
    return *this;
}

ChannelBuilder& ChannelBuilder::setNumber(std::uint32_t bit, std::int32_t& field, std::optional<int> value)
{
    // None is stored as 0 with its bit off, so a real 0 remains distinct from a missing value.
    field = value.value_or(0);
    m_presence = withBit(m_presence, bit, value.has_value());
    return *this;
}

ChannelBuilder& ChannelBuilder::setEpisodeCount(std::optional<int> value)
{
    return setNumber(detail::ChannelBlock::episodeCountBit, m_episodeCount, value);
}

ChannelBuilder& ChannelBuilder::setSeasonCount(std::optional<int> value)
{
    return setNumber(detail::ChannelBlock::seasonCountBit, m_seasonCount, value);
}

ChannelBuilder& ChannelBuilder::setTmdbId(std::optional<int> value)
{
    return setNumber(detail::ChannelBlock::tmdbIdBit, m_tmdbId, value);
}

ChannelBuilder& ChannelBuilder::setTmdbVoteCount(std::optional<int> value)
{
    return setNumber(detail::ChannelBlock::tmdbVoteCountBit, m_tmdbVoteCount, value);
}

ChannelBuilder& ChannelBuilder::setContentType(std::optional<ContentType> value)
{
    // The content type has no presence bit; -1 marks none.
    m_contentType = value ? std::int8_t(*value) : std::int8_t(-1);
    return *this;
}

ChannelBuilder& ChannelBuilder::setTmdbRating(std::optional<double> value)
{
    m_tmdbRating = value.value_or(0);
    m_presence = withBit(m_presence, detail::ChannelBlock::tmdbRatingBit, value.has_value());
    return *this;
}

ChannelBuilder& ChannelBuilder::setFields(const ChannelFields& f)
{
    // Rewinds the buffer, so a builder used for many records does not pile up their texts.
    reset();
    set(ChannelText::id, QStringView(f.id));
    set(ChannelText::name, QStringView(f.name));
    set(ChannelText::url, QStringView(f.url));
    setOptional(ChannelText::logo, f.logo);
    setOptional(ChannelText::group, f.group);
    setOptional(ChannelText::tvgId, f.tvgId);
    setOptional(ChannelText::language, f.language);
    setOptional(ChannelText::country, f.country);
    setFavorite(f.isFavorite);
    setPremium(f.isPremium);
    setEpisodeCount(f.episodeCount);
    setSeasonCount(f.seasonCount);
    setContentType(f.contentType);
    setOptional(ChannelText::description, f.description);
    setOptional(ChannelText::releaseYear, f.releaseYear);
    setOptional(ChannelText::rating, f.rating);
    setOptional(ChannelText::duration, f.duration);
    setOptional(ChannelText::cast, f.cast);
    setOptional(ChannelText::director, f.director);
    setTmdbId(f.tmdbId);
    setOptional(ChannelText::tmdbPosterPath, f.tmdbPosterPath);
    setOptional(ChannelText::tmdbBackdropPath, f.tmdbBackdropPath);
    setTmdbRating(f.tmdbRating);
    setTmdbVoteCount(f.tmdbVoteCount);
    setList(ChannelText::castJson, f.castJson);
    setList(ChannelText::genresJson, f.genresJson);
    setOptional(ChannelText::tmdbOverview, f.tmdbOverview);
    return *this;
}

// Writes each slot's end offset; its begin is the previous slot's end. Texts of 2, 0 and 3 bytes
// give ends 2, 2 and 5, so an empty slot repeats the end before it. Slot order decides the layout,
// whatever order the setters ran in.
template <typename Offset> void ChannelBuilder::fillSlots(Offset* offsets, char* bytes) const
{
    const char* buffer = m_buffer.get();
    std::uint32_t end = 0;
    for (int slot = 0; slot < kChannelSlotCount; ++slot) {
        const Span& span = m_spans[std::size_t(slot)];
        if (span.size != 0) {  // most slots are none: no call for them
            copyBytes(bytes + end, span.borrowed ? span.borrowed : buffer + span.begin, span.size);
            end += span.size;
        }
        offsets[slot] = Offset(end);
    }
}

Channel ChannelBuilder::build(Channel::Kind kind, ChannelArena* arena) const
{
    std::size_t textBytes = 0;
    for (const Span& span : m_spans)
        textBytes += span.size;
    // The last end offset equals textBytes, so 65535 still fits 16 bits and 65536 switches every
    // offset to 32.
    const bool wide = textBytes > std::numeric_limits<std::uint16_t>::max();
    const std::size_t offsetWidth = wide ? 4 : 2;
    const std::size_t size = sizeof(detail::ChannelBlock) + offsetWidth * kChannelSlotCount + textBytes;

    void* memory = arena ? arena->allocate(size) : nullptr;
    // Records where the memory came from, because arena and heap blocks are freed differently. An
    // arena that returns null falls through to malloc.
    const std::uint8_t pooled = memory ? detail::ChannelBlock::pooled : 0;
    if (!memory && !(memory = std::malloc(size)))
        throw std::bad_alloc();
    auto* block = new (memory) detail::ChannelBlock{};
    // This one reference belongs to the Channel returned below, whose constructor adopts the block
    // without counting.
    block->ref = 1;
    block->presence = m_presence;
    block->kind = std::uint8_t(kind);
    block->flags = std::uint8_t(m_flags | pooled | (wide ? detail::ChannelBlock::wideOffsets : 0));
    block->contentType = m_contentType;
    block->episodeCount = m_episodeCount;
    block->seasonCount = m_seasonCount;
    block->tmdbId = m_tmdbId;
    block->tmdbVoteCount = m_tmdbVoteCount;
    block->tmdbRating = m_tmdbRating;

    auto* offsets = reinterpret_cast<unsigned char*>(block + 1);
    char* bytes = reinterpret_cast<char*>(offsets + offsetWidth * kChannelSlotCount);
    if (wide)
        fillSlots(reinterpret_cast<std::uint32_t*>(offsets), bytes);
    else
        fillSlots(reinterpret_cast<std::uint16_t*>(offsets), bytes);
    return Channel(block);
}

}  // namespace zuvelo
