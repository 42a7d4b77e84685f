#include "data/services/m3u/m3u_lines.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace zuvelo {

namespace {

constexpr std::size_t kBlockSize = 256 << 10;

void checkSize(qsizetype size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("playlist line too long");
}

}  // namespace

std::uint32_t M3uLines::retain(QByteArray piece)
{
    checkSize(piece.size());
    m_bases.push_back(piece.constData());
    m_pieces.push_back(std::move(piece));
    return std::uint32_t(m_bases.size() - 1);
}

void M3uLines::push(Ref ref)
{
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
    if (m_block == UINT32_MAX || m_blockCapacity - m_blockUsed < std::size_t(size)) {
        m_blockCapacity = std::max(kBlockSize, std::size_t(size));
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_blockCapacity));
        m_bases.push_back(m_blocks.back().get());
        m_block = std::uint32_t(m_bases.size() - 1);
        m_blockUsed = 0;
    }
    char* out = m_blocks.back().get() + m_blockUsed;
    if (!head.isEmpty())
        std::memcpy(out, head.data(), std::size_t(head.size()));
    if (!tail.isEmpty())
        std::memcpy(out + head.size(), tail.data(), std::size_t(tail.size()));
    push({m_block, std::uint32_t(m_blockUsed), std::uint32_t(size)});
    m_blockUsed += std::size_t(size);
}

std::size_t M3uLines::memoryUsage() const
{
    std::size_t bytes = m_refs.size() * (kSegmentMask + 1) * sizeof(Ref) + m_blocks.size() * kBlockSize;
    for (const QByteArray& piece : m_pieces)
        bytes += std::size_t(piece.capacity());
    return bytes;
}

}  // namespace zuvelo
