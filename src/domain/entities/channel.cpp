/*
 * Implements a channel record as a handle to one reference-counted block that holds a header, a
 * table of text offsets and the texts. Getters read the block and turn its presence bits into
 * optionals, while withKind and copyWith clone the block and change the clone, so other handles to
 * the source see no change. ChannelFields is the unpacked form: the constructor packs it through
 * ChannelBuilder and fields() unpacks it again. Blocks come from either malloc or ChannelArena,
 * and a flag in the block tells deref which one takes it back.
 */
#include "domain/entities/channel.h"

#include "core/utils/tmdb_image.h"
#include "domain/entities/channel_arena.h"
#include "domain/entities/channel_builder.h"
#include "domain/entities/channel_list_codec.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zuvelo {

namespace {

// The block of a default-constructed record: id, name and url present and empty.
struct EmptyBlock {
    detail::ChannelBlock header;
    std::uint16_t offsets[kChannelSlotCount];
};

const EmptyBlock kEmpty = {
    detail::ChannelBlock{
        1, (1u << int(ChannelText::id)) | (1u << int(ChannelText::name)) | (1u << int(ChannelText::url)), 0,
        0, -1, 0, 0, 0, 0, 0, 0.0},
    {}};
// Holds the offset table directly behind the header, with no padding between them.
static_assert(offsetof(EmptyBlock, offsets) == sizeof(detail::ChannelBlock));

}  // namespace

const detail::ChannelBlock* Channel::emptyBlock()
{
    return &kEmpty.header;
}

Channel::Channel(const ChannelFields& fields) : Channel(ChannelBuilder().setFields(fields).build()) {}

void Channel::deref() noexcept
{
    // Only the handle that takes the count from 1 to 0 releases the block. The acquire-release
    // order makes what other threads did with the block before dropping their handles visible
    // before the memory goes.
    if (d && std::atomic_ref<int>(d->ref).fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (d->flags & detail::ChannelBlock::pooled)
            ChannelArena::release(d);
        else
            std::free(d);
    }
}

// Returns a malloc'd copy with a count of 1, owned by the caller, who may write to it until it is
// wrapped in a Channel.
detail::ChannelBlock* Channel::cloneBlock() const
{
    const detail::ChannelBlock* source = block();
    const std::size_t size = source->size();
    void* memory = std::malloc(size);
    if (!memory)
        throw std::bad_alloc();
    // All but the count, which other handles of the source may change on other threads meanwhile.
    constexpr std::size_t counted = offsetof(detail::ChannelBlock, presence);
    // The copy below skips exactly the count, which holds only while the count comes first and
    // presence follows it at once.
    static_assert(offsetof(detail::ChannelBlock, ref) == 0 && counted == sizeof(int));
    std::memcpy(static_cast<char*>(memory) + counted, reinterpret_cast<const char*>(source) + counted,
                size - counted);
    auto* copy = static_cast<detail::ChannelBlock*>(memory);
    copy->ref = 1;
    // The copy comes from malloc even when its source is pooled; with the flag left set, deref
    // would hand it to the arena instead of freeing it.
    copy->flags &= std::uint8_t(~detail::ChannelBlock::pooled);
    return copy;
}

Channel Channel::withKind(Kind kind) const
{
    // An unchanged kind needs no clone.
    if (this->kind() == kind)
        return *this;
    detail::ChannelBlock* copy = cloneBlock();
    copy->kind = std::uint8_t(kind);
    return Channel(copy);
}

std::optional<QString> Channel::optionalText(ChannelText slot) const
{
    if (!has(slot))
        return std::nullopt;
    return text(slot);
}

std::optional<QStringList> Channel::list(ChannelText slot) const
{
    if (!has(slot))
        return std::nullopt;
    return channel_list::decode(utf8(slot));
}

namespace {

std::optional<int> number(const detail::ChannelBlock* block, std::uint32_t bit, std::int32_t value)
{
    // The bit decides, not the value: a stored 0 with its bit set is a real 0, and without the bit
    // the value is ignored.
    return (block->presence & bit) ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

std::optional<int> Channel::episodeCount() const
{
    return number(block(), detail::ChannelBlock::episodeCountBit, block()->episodeCount);
}

std::optional<int> Channel::seasonCount() const
{
    return number(block(), detail::ChannelBlock::seasonCountBit, block()->seasonCount);
}

std::optional<int> Channel::tmdbId() const
{
    return number(block(), detail::ChannelBlock::tmdbIdBit, block()->tmdbId);
}

std::optional<int> Channel::tmdbVoteCount() const
{
    return number(block(), detail::ChannelBlock::tmdbVoteCountBit, block()->tmdbVoteCount);
}

std::optional<double> Channel::tmdbRating() const
{
    if (!(block()->presence & detail::ChannelBlock::tmdbRatingBit))
        return std::nullopt;
    return block()->tmdbRating;
}

std::optional<ContentType> Channel::contentType() const
{
    const std::int8_t value = block()->contentType;
    // Has no presence bit; a negative value such as -1 means no type, and 0 is already a valid
    // one.
    return value < 0 ? std::nullopt : std::optional<ContentType>(ContentType(value));
}

// Builds every text anew, so a single getter is cheaper when one value is enough. The kind is not
// set here.
ChannelFields Channel::fields() const
{
    return ChannelFields{
        .id = id(),
        .name = name(),
        .url = url(),
        .logo = logo(),
        .group = group(),
        .tvgId = tvgId(),
        .language = language(),
        .country = country(),
        .isFavorite = isFavorite(),
        .isPremium = isPremium(),
        .episodeCount = episodeCount(),
        .seasonCount = seasonCount(),
        .contentType = contentType(),
        .description = description(),
        .releaseYear = releaseYear(),
        .rating = rating(),
        .duration = duration(),
        .cast = cast(),
        .director = director(),
        .tmdbId = tmdbId(),
        .tmdbPosterPath = tmdbPosterPath(),
        .tmdbBackdropPath = tmdbBackdropPath(),
        .tmdbRating = tmdbRating(),
        .tmdbVoteCount = tmdbVoteCount(),
        .castJson = castJson(),
        .genresJson = genresJson(),
        .tmdbOverview = tmdbOverview(),
    };
}

// An empty argument keeps the current value, so this can set a value but not clear one. With only
// episodeCount = 12, the clone gets 12 and its presence bit, and the type and season count stay as
// they were.
Channel Channel::copyWith(std::optional<ContentType> contentType, std::optional<int> episodeCount,
                          std::optional<int> seasonCount) const
{
    detail::ChannelBlock* copy = cloneBlock();
    if (contentType)
        copy->contentType = std::int8_t(*contentType);
    if (episodeCount) {
        copy->episodeCount = *episodeCount;
        copy->presence |= detail::ChannelBlock::episodeCountBit;
    }
    if (seasonCount) {
        copy->seasonCount = *seasonCount;
        copy->presence |= detail::ChannelBlock::seasonCountBit;
    }
    return Channel(copy);
}

std::optional<QString> Channel::tmdbPosterUrl() const
{
    const auto path = tmdbPosterPath();
    return path ? std::optional<QString>(tmdbImageAddress(QLatin1StringView("/t/p/w500"), *path))
                : std::nullopt;
}

std::optional<QString> Channel::tmdbBackdropUrl() const
{
    const auto path = tmdbBackdropPath();
    return path ? std::optional<QString>(tmdbImageAddress(QLatin1StringView("/t/p/original"), *path))
                : std::nullopt;
}

std::optional<QString> Channel::bestPosterUrl() const
{
    auto poster = tmdbPosterUrl();
    // The logo serves only when the record has no poster path.
    return poster ? poster : logo();
}

// Hashes the id's UTF-8 bytes alone, without building a QString; records with the same id hash
// alike for one seed, whatever their other fields.
std::size_t qHash(const Channel& channel, std::size_t seed) noexcept
{
    return qHash(QByteArrayView(channel.idUtf8().data(), channel.idUtf8().size()), seed);
}

}  // namespace zuvelo
