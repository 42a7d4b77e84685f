#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QUtf8StringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace zuvelo {

// The non-blank lines of a playlist as UTF-8. Lines stay where they arrived: the store keeps the
// (implicitly shared) body pieces and points into them, and copies only the lines that span two
// pieces into blocks of its own. So a million-entry playlist costs little more than its own size
// and a line is a view, not an allocation. Appending never moves what is stored; a store that is
// no longer appended to may be read from any thread.
class M3uLines {
public:
    qsizetype size() const { return qsizetype(m_count); }
    bool isEmpty() const { return m_count == 0; }
    QUtf8StringView at(qsizetype index) const
    {
        const Ref& ref = m_refs[std::size_t(index) >> kSegmentBits][std::size_t(index) & kSegmentMask];
        return QUtf8StringView(m_bases[ref.storage] + ref.offset, qsizetype(ref.size));
    }

    // Keeps `piece` for lines that lie inside it; answers its index for appendIn().
    std::uint32_t retain(QByteArray piece);
    // A line at `offset` inside a retained piece.
    void appendIn(std::uint32_t piece, qsizetype offset, qsizetype size);
    // A line made of head followed by tail, copied.
    void append(QByteArrayView head, QByteArrayView tail = {});

    // Bytes held: pieces, blocks and index.
    std::size_t memoryUsage() const;

    // Lets go of the pieces and blocks that hold only lines before `line`, and answers the bytes
    // they held: a reader that has passed them frees the playlist's text as it goes, not all of
    // it at the end. Only once nothing is appended any more, by the one thread that still reads
    // the store; the lines before `line` are never read again, size() stays.
    std::size_t releaseBefore(qsizetype line);

private:
    struct Ref {
        std::uint32_t storage;
        std::uint32_t offset;
        std::uint32_t size;
    };
    // The index in segments of fixed size: growing it never copies or moves what is there, which
    // matters at millions of lines.
    static constexpr std::size_t kSegmentBits = 12;
    static constexpr std::size_t kSegmentMask = (std::size_t(1) << kSegmentBits) - 1;
    void push(Ref ref);
    std::uint32_t addStorage(const char* base, bool isBlock, std::size_t slot);
    std::vector<QByteArray> m_pieces;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<const char*> m_bases;  // of pieces and blocks, by storage index
    // What each storage index stands for: its place in m_pieces or m_blocks, and one past its
    // last line.
    struct Storage {
        bool isBlock = false;
        std::uint32_t slot = 0;
        std::size_t end = 0;
    };
    std::vector<Storage> m_storages;
    std::size_t m_firstHeld = 0;         // storages before it are released
    std::uint32_t m_block = UINT32_MAX;  // storage index of the block being filled
    std::size_t m_blockUsed = 0;
    std::size_t m_blockCapacity = 0;
    std::vector<std::unique_ptr<Ref[]>> m_refs;
    std::size_t m_count = 0;
};

}  // namespace zuvelo
