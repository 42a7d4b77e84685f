/*
 * Keeps each line as a storage index, offset and size, where a storage is a retained piece or a
 * block of copied text. Both ways of appending end in push(), which writes the index entry and
 * moves the storage's end mark forward. releaseBefore() later relies on those marks to free text
 * that no remaining line points into.
 */
#include "data/services/m3u/m3u_lines.h"

#include "core/utils/freed_memory.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace zuvelo {

namespace {

constexpr std::size_t kBlockSize = 256 << 10;

// Ref holds sizes and offsets in 32 bits, so a larger size must throw before the casts would cut
// it.
void checkSize(qsizetype size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("playlist line too long");
}

}  // namespace

std::uint32_t M3uLines::addStorage(const char* base, bool isBlock, std::size_t slot)
{
    m_bases.push_back(base);
    m_storages.push_back({isBlock, std::uint32_t(slot), 0});
    return std::uint32_t(m_bases.size() - 1);
}

std::uint32_t M3uLines::retain(QByteArray piece)
{
    checkSize(piece.size());
    // Still right after the move below, which hands over the buffer without copying it.
    const char* base = piece.constData();
    m_pieces.push_back(std::move(piece));
    return addStorage(base, false, m_pieces.size() - 1);
}

void M3uLines::push(Ref ref)
{
    m_storages[ref.storage].end = m_count + 1;
    if ((m_count & kSegmentMask) == 0)
        m_refs.push_back(std::make_unique_for_overwrite<Ref[]>(kSegmentMask + 1));
    m_refs.back()[m_count & kSegmentMask] = ref;
    ++m_count;
}

void M3uLines::appendIn(std::uint32_t piece, qsizetype offset, qsizetype size)
{
    push({piece, std::uint32_t(offset), std::uint32_t(size)});
}

void M3uLines::append(QByteArrayView head, QByteArrayView tail)
{
    const qsizetype size = head.size() + tail.size();
    checkSize(size);
    // A line never spans blocks. With 144 bytes left, a 200-byte line opens a new block and the
    // rest stays unused; a line above kBlockSize gets a block of its own size.
    if (m_block == UINT32_MAX || m_blockCapacity - m_blockUsed < std::size_t(size)) {
        m_blockCapacity = std::max(kBlockSize, std::size_t(size));
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_blockCapacity));
        m_block = addStorage(m_blocks.back().get(), true, m_blocks.size() - 1);
        m_blockUsed = 0;
    }
    char* out = m_blocks.back().get() + m_blockUsed;
    // Empty views may carry a null pointer, which memcpy must not get even for zero bytes.
    if (!head.isEmpty())
        std::memcpy(out, head.data(), std::size_t(head.size()));
    if (!tail.isEmpty())
        std::memcpy(out + head.size(), tail.data(), std::size_t(tail.size()));
    push({m_block, std::uint32_t(m_blockUsed), std::uint32_t(size)});
    m_blockUsed += std::size_t(size);
}

std::size_t M3uLines::memoryUsage() const
{
    std::size_t bytes = m_refs.size() * (kSegmentMask + 1) * sizeof(Ref);
    for (const std::unique_ptr<char[]>& block : m_blocks)
        bytes += block ? kBlockSize : 0;
    for (const QByteArray& piece : m_pieces)
        bytes += std::size_t(piece.capacity());
    return bytes;
}

std::size_t M3uLines::releaseBefore(qsizetype line)
{
    std::size_t released = 0;
    // Storages fill in line order, so the ones left to release are few past the first held one.
    bool allBefore = true;
    for (std::size_t s = m_firstHeld; s < m_storages.size(); ++s) {
        const Storage& storage = m_storages[s];
        if (storage.end > std::size_t(line)) {
            allBefore = false;
            continue;
        }
        // The text came from the download thread's allocator arena, which would keep the freed
        // room to itself: its pages go back to the system now.
        if (storage.isBlock) {
            std::unique_ptr<char[]>& block = m_blocks[storage.slot];
            if (block) {
                discardPages(block.get(), kBlockSize);
                released += kBlockSize;
            }
            block.reset();
        } else {
            QByteArray& piece = m_pieces[storage.slot];
            // Pages may go only while no other QByteArray shares the buffer, as that holder could
            // still read them.
            if (piece.isDetached())
                discardPages(piece.constData(), std::size_t(piece.size()));
            released += std::size_t(piece.capacity());
            piece = QByteArray();
        }
        m_bases[s] = nullptr;
        // Moves only across an unbroken released run, so a later call still visits the storages
        // held now.
        if (allBefore)
            m_firstHeld = s + 1;
    }
    return released;
}

}  // namespace zuvelo
