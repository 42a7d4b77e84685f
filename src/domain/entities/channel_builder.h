#pragma once

#include "domain/entities/channel.h"

#include <QByteArray>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>
#include <QUtf8StringView>

#include <array>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zuvelo {

class ChannelArena;

// Fills the fields of one Channel and makes the record in a single allocation. Parsers keep one
// builder and reset() it per entry, so texts go from their UTF-8 or UTF-16 source straight into
// the builder's buffer without a QString per field. Fields not set are none (id, name and url:
// empty), flags false.
class ChannelBuilder {
public:
    ChannelBuilder();

    // Clears every field; keeps the buffer's capacity for the next entry.
    ChannelBuilder& reset();

    // Text slots (not the two lists). A set text is present even when empty.
    ChannelBuilder& set(ChannelText slot, QUtf8StringView value);
    ChannelBuilder& set(ChannelText slot, QStringView value);
    // Like set(), but the text is not copied now: build() reads it where it lies, so it must stay
    // valid and unchanged until the last build() of this entry. Saves a copy per field in parsers
    // whose texts already lie in memory as UTF-8.
    ChannelBuilder& setView(ChannelText slot, QUtf8StringView value)
    {
        Q_ASSERT(slot < ChannelText::castJson);
        if (value.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("channel text too long");
        m_spans[int(slot)] = Span{value.data(), 0, std::uint32_t(value.size())};  // read when size > 0
        m_presence |= 1u << int(slot);
        return *this;
    }
    // A text made of several parts, written one after the other (an address from its pieces)
    // without joining them first.
    ChannelBuilder& setJoined(ChannelText slot, std::initializer_list<QUtf8StringView> parts);
    ChannelBuilder& setOptional(ChannelText slot, const std::optional<QString>& value);
    ChannelBuilder& unset(ChannelText slot);
    // castJson or genresJson.
    ChannelBuilder& setList(ChannelText slot, const std::optional<QStringList>& value);
    // The same list built from UTF-8 texts as a reader meets them: startList() sets an empty list
    // (present), each appendToList() adds one item to it. Only the last list started takes items.
    ChannelBuilder& startList(ChannelText slot);
    ChannelBuilder& appendToList(QUtf8StringView item);
    // The items of a comma list to the list started last, in one go: the text split at ",", each
    // piece with ASCII white space trimmed from its ends, empty pieces left out.
    ChannelBuilder& appendCommaSeparated(QUtf8StringView text);

    ChannelBuilder& setFavorite(bool value);
    ChannelBuilder& setPremium(bool value);
    ChannelBuilder& setEpisodeCount(std::optional<int> value);
    ChannelBuilder& setSeasonCount(std::optional<int> value);
    ChannelBuilder& setContentType(std::optional<ContentType> value);
    ChannelBuilder& setTmdbId(std::optional<int> value);
    ChannelBuilder& setTmdbRating(std::optional<double> value);
    ChannelBuilder& setTmdbVoteCount(std::optional<int> value);

    // Every field of a plain-value record.
    ChannelBuilder& setFields(const ChannelFields& fields);

    // The record; the builder keeps its fields, so several records can share them. With an arena,
    // its block comes from there.
    Channel build(Channel::Kind kind = Channel::Kind::entity, ChannelArena* arena = nullptr) const;

private:
    struct Span {
        const char* borrowed = nullptr;  // the text itself when set by setView(), else null
        std::uint32_t begin = 0;         // offset in m_buffer when not borrowed
        std::uint32_t size = 0;
    };
    Span append(QUtf8StringView value);
    Span append(QStringView value);
    // Room for size more bytes at the end of the buffer.
    char* room(std::size_t size)
    {
        if (m_capacity - m_size < size)
            grow(size);
        return m_buffer.get() + m_size;
    }
    void grow(std::size_t size);
    void appendBytes(const char* bytes, std::size_t size);
    template <typename Offset> void fillSlots(Offset* offsets, char* bytes) const;
    ChannelBuilder& setNumber(std::uint32_t bit, std::int32_t& field, std::optional<int> value);

    // The entry's own bytes (joined texts, lists, converted texts): a plain array rather than a
    // string, so that appending the few bytes of a part costs a store or two, not a call.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::array<Span, kChannelSlotCount> m_spans{};
    QStringEncoder m_encoder;
    ChannelText m_openList = ChannelText::castJson;
    std::uint32_t m_presence = 0;
    std::uint8_t m_flags = 0;
    std::int8_t m_contentType = -1;
    std::int32_t m_episodeCount = 0;
    std::int32_t m_seasonCount = 0;
    std::int32_t m_tmdbId = 0;
    std::int32_t m_tmdbVoteCount = 0;
    double m_tmdbRating = 0;
};

}  // namespace zuvelo
