#pragma once

#include "domain/entities/content_type.h"

#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zuvelo {

// The packed texts of a Channel, in field order; the two lists are packed as texts too.
enum class ChannelText : std::uint8_t {
    id,
    name,
    url,
    logo,
    group,
    tvgId,
    language,
    country,
    description,
    releaseYear,
    rating,
    duration,
    cast,
    director,
    tmdbPosterPath,
    tmdbBackdropPath,
    tmdbOverview,
    castJson,
    genresJson,
};
inline constexpr int kChannelSlotCount = 19;

// Every field of a Channel as plain values, for code that builds or inspects a whole record at
// once (tests, JSON readers, copies). Hot parsers fill a ChannelBuilder instead.
struct ChannelFields {
    QString id;
    QString name;
    QString url;
    std::optional<QString> logo;
    std::optional<QString> group;
    std::optional<QString> tvgId;
    std::optional<QString> language;
    std::optional<QString> country;
    bool isFavorite = false;
    bool isPremium = false;
    std::optional<int> episodeCount;
    std::optional<int> seasonCount;
    std::optional<ContentType> contentType;
    std::optional<QString> description;
    std::optional<QString> releaseYear;
    std::optional<QString> rating;
    std::optional<QString> duration;
    std::optional<QString> cast;
    std::optional<QString> director;
    std::optional<int> tmdbId;
    std::optional<QString> tmdbPosterPath;
    std::optional<QString> tmdbBackdropPath;
    std::optional<double> tmdbRating;
    std::optional<int> tmdbVoteCount;
    std::optional<QStringList> castJson;
    std::optional<QStringList> genresJson;
    std::optional<QString> tmdbOverview;

    bool operator==(const ChannelFields&) const = default;
};

namespace detail {

// The one heap block of a Channel: this header, then kChannelSlotCount end offsets (16-bit, or
// 32-bit when the texts exceed 64 KiB), then the UTF-8 bytes of every slot back to back.
struct ChannelBlock {
    // pooled: the block lies in a ChannelArena slab, not on the heap of its own.
    enum Flag : std::uint8_t { favorite = 1, premium = 2, wideOffsets = 4, pooled = 8 };
    // Presence bits past the text slots.
    enum Bit : std::uint32_t {
        episodeCountBit = 1u << kChannelSlotCount,
        seasonCountBit = 1u << (kChannelSlotCount + 1),
        tmdbIdBit = 1u << (kChannelSlotCount + 2),
        tmdbRatingBit = 1u << (kChannelSlotCount + 3),
        tmdbVoteCountBit = 1u << (kChannelSlotCount + 4),
    };

    int ref;  // used through std::atomic_ref, so the block stays trivially copyable
    std::uint32_t presence;
    std::uint8_t kind;
    std::uint8_t flags;
    std::int8_t contentType;  // -1: none
    std::uint8_t reserved;
    std::int32_t episodeCount;
    std::int32_t seasonCount;
    std::int32_t tmdbId;
    std::int32_t tmdbVoteCount;
    double tmdbRating;

    std::size_t offsetWidth() const { return (flags & wideOffsets) ? 4 : 2; }
    std::uint32_t slotEnd(int slot) const
    {
        const auto* offsets = reinterpret_cast<const unsigned char*>(this + 1);
        if (flags & wideOffsets)
            return reinterpret_cast<const std::uint32_t*>(offsets)[slot];
        return reinterpret_cast<const std::uint16_t*>(offsets)[slot];
    }
    const char* bytes() const
    {
        return reinterpret_cast<const char*>(this + 1) + offsetWidth() * kChannelSlotCount;
    }
    QUtf8StringView slot(int index) const
    {
        const std::uint32_t begin = index == 0 ? 0 : slotEnd(index - 1);
        return QUtf8StringView(bytes() + begin, qsizetype(slotEnd(index) - begin));
    }
    std::size_t size() const
    {
        return sizeof(ChannelBlock) + offsetWidth() * kChannelSlotCount + slotEnd(kChannelSlotCount - 1);
    }
};

}  // namespace detail

class ChannelBuilder;
class ChannelModel;

// The one record of every playable or browsable item (live channel, movie, episode, series entry).
// Immutable and implicitly shared: one heap block per record holds every field, texts as UTF-8,
// so a QList<Channel> is a list of pointers and copying a record is a reference-count increment.
// Texts are made into QString on access; hot paths use the UTF-8 views.
// Equality: the same kind of record (Channel or ChannelModel) and the same id.
class Channel {
public:
    // Which class made the record; equality tells them apart.
    enum class Kind : std::uint8_t { entity = 0, model = 1 };

    Channel() noexcept = default;  // empty id, name and url, nothing else
    explicit Channel(const ChannelFields& fields);
    Channel(const Channel& other) noexcept : d(other.d) { ref(); }
    Channel(Channel&& other) noexcept : d(std::exchange(other.d, nullptr)) {}
    Channel& operator=(const Channel& other) noexcept
    {
        Channel copy(other);
        swap(copy);
        return *this;
    }
    Channel& operator=(Channel&& other) noexcept
    {
        Channel moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Channel() { deref(); }
    void swap(Channel& other) noexcept { std::swap(d, other.d); }

    QString id() const { return text(ChannelText::id); }
    QString name() const { return text(ChannelText::name); }
    QString url() const { return text(ChannelText::url); }
    std::optional<QString> logo() const { return optionalText(ChannelText::logo); }
    std::optional<QString> group() const { return optionalText(ChannelText::group); }
    std::optional<QString> tvgId() const { return optionalText(ChannelText::tvgId); }
    std::optional<QString> language() const { return optionalText(ChannelText::language); }
    std::optional<QString> country() const { return optionalText(ChannelText::country); }
    bool isFavorite() const { return block()->flags & detail::ChannelBlock::favorite; }
    bool isPremium() const { return block()->flags & detail::ChannelBlock::premium; }
    std::optional<int> episodeCount() const;
    std::optional<int> seasonCount() const;
    std::optional<ContentType> contentType() const;
    std::optional<QString> description() const { return optionalText(ChannelText::description); }
    std::optional<QString> releaseYear() const { return optionalText(ChannelText::releaseYear); }
    std::optional<QString> rating() const { return optionalText(ChannelText::rating); }
    std::optional<QString> duration() const { return optionalText(ChannelText::duration); }
    std::optional<QString> cast() const { return optionalText(ChannelText::cast); }
    std::optional<QString> director() const { return optionalText(ChannelText::director); }
    std::optional<int> tmdbId() const;
    std::optional<QString> tmdbPosterPath() const { return optionalText(ChannelText::tmdbPosterPath); }
    std::optional<QString> tmdbBackdropPath() const { return optionalText(ChannelText::tmdbBackdropPath); }
    std::optional<double> tmdbRating() const;
    std::optional<int> tmdbVoteCount() const;
    std::optional<QStringList> castJson() const { return list(ChannelText::castJson); }
    std::optional<QStringList> genresJson() const { return list(ChannelText::genresJson); }
    std::optional<QString> tmdbOverview() const { return optionalText(ChannelText::tmdbOverview); }

    // Cheap UTF-8 views for search and indexes; valid while this record (or a copy) lives.
    QUtf8StringView idUtf8() const { return block()->slot(int(ChannelText::id)); }
    QUtf8StringView nameUtf8() const { return block()->slot(int(ChannelText::name)); }
    QUtf8StringView urlUtf8() const { return block()->slot(int(ChannelText::url)); }
    QUtf8StringView groupUtf8() const { return block()->slot(int(ChannelText::group)); }  // empty when none
    // Any text slot; empty when none. For the two lists this is the packed form, not text.
    QUtf8StringView utf8(ChannelText slot) const { return block()->slot(int(slot)); }
    bool has(ChannelText slot) const { return block()->presence & (1u << int(slot)); }

    // All fields as plain values.
    ChannelFields fields() const;

    // A new record of the same kind in which each given value replaces the stored one; a value
    // not given keeps the stored one, so this never clears a field.
    Channel copyWith(std::optional<ContentType> contentType = std::nullopt,
                     std::optional<int> episodeCount = std::nullopt,
                     std::optional<int> seasonCount = std::nullopt) const;

    // TMDB image addresses: the image service's base, then "/t/p/w500" (poster) or
    // "/t/p/original" (backdrop), then the stored path exactly as it is.
    std::optional<QString> tmdbPosterUrl() const;
    std::optional<QString> tmdbBackdropUrl() const;
    // The TMDB poster when there is one, else the logo.
    std::optional<QString> bestPosterUrl() const;

    Kind kind() const { return Kind(block()->kind); }
    // Bytes of the heap block this record holds (0 for a default-constructed record).
    std::size_t allocationSize() const { return d ? d->size() : 0; }

    friend bool operator==(const Channel& a, const Channel& b) noexcept
    {
        return a.d == b.d || (a.kind() == b.kind() && a.idUtf8() == b.idUtf8());
    }

protected:
    explicit Channel(detail::ChannelBlock* adopted) noexcept : d(adopted) {}
    // A copy of this record's block under another kind (shares it when the kind already matches).
    Channel withKind(Kind kind) const;

private:
    friend class ChannelBuilder;
    friend class ChannelModel;
    class ChannelModel;

    static const detail::ChannelBlock* emptyBlock();
    const detail::ChannelBlock* block() const { return d ? d : emptyBlock(); }
    void ref() noexcept
    {
        if (d)
            std::atomic_ref<int>(d->ref).fetch_add(1, std::memory_order_relaxed);
    }
    void deref() noexcept;
    QString text(ChannelText slot) const { return block()->slot(int(slot)).toString(); }
    std::optional<QString> optionalText(ChannelText slot) const;
    std::optional<QStringList> list(ChannelText slot) const;
    detail::ChannelBlock* cloneBlock() const;

    detail::ChannelBlock* d = nullptr;
};

// Hash of the id only, consistent with equality.
std::size_t qHash(const Channel& channel, std::size_t seed = 0) noexcept;

}  // namespace zuvelo

Q_DECLARE_TYPEINFO(zuvelo::Channel, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(zuvelo::Channel)

template <> struct std::hash<zuvelo::Channel> {
    std::size_t operator()(const zuvelo::Channel& channel) const noexcept { return zuvelo::qHash(channel); }
};
