/*
 * Computes up to eight MD5 digests in one pass by giving each message its own lane of a vector.
 * digest first pads the messages into the m_padded buffers, then runs the 64 steps once per block
 * position, with one 32-bit word from each message side by side, and at last splits the four state
 * vectors back into bytes. Messages may differ in length: a mask stops a finished lane from
 * changing. The buffers are kept between calls and rewritten by the next, so one object serves one
 * call at a time.
 */
#include "data/services/md5_lanes.h"

#include <algorithm>
#include <cstring>

// The lane vectors never cross a function boundary that others call, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zuvelo {

namespace {

typedef std::uint32_t Lanes __attribute__((vector_size(4 * Md5Lanes::kLanes)));

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

inline Lanes rotate(Lanes x, int s)
{
    // The shifts in kShift run from 4 to 23, so neither shift count here reaches 32, which is
    // undefined for 32-bit lanes.
    return (x << s) | (x >> (32 - s));
}

inline Lanes splat(std::uint32_t v)
{
    Lanes out;
    for (int i = 0; i < Md5Lanes::kLanes; ++i)
        out[i] = v;
    return out;
}

std::uint32_t load32(const std::uint8_t* p)
{
    // Builds the word from single bytes, low byte first as MD5 needs, so the host's byte order and
    // the pointer's alignment do not matter.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

}  // namespace

void Md5Lanes::digest(const Message* messages, int count, Digest* out)
{
    int blocks[kLanes] = {};
    int maxBlocks = 0;
    for (int lane = 0; lane < count; ++lane) {
        std::size_t length = 0;
        for (const QByteArrayView& part : messages[lane].parts)
            length += std::size_t(part.size());
        // The 0x80 byte and the 8-byte length must fit after the text: 55 bytes give 63 / 64 + 1 =
        // 1 block, 56 give 64 / 64 + 1 = 2.
        blocks[lane] = int((length + 8) / 64 + 1);
        maxBlocks = std::max(maxBlocks, blocks[lane]);
        std::vector<std::uint8_t>& padded = m_padded[std::size_t(lane)];
        padded.assign(std::size_t(blocks[lane]) * 64, 0);
        std::size_t at = 0;
        for (const QByteArrayView& part : messages[lane].parts) {
            // An empty view may hold a null pointer, which memcpy must not get even for zero
            // bytes.
            if (!part.isEmpty())
                std::memcpy(padded.data() + at, part.data(), std::size_t(part.size()));
            at += std::size_t(part.size());
        }
        padded[at] = 0x80;
        const std::uint64_t bits = std::uint64_t(length) * 8;
        for (int i = 0; i < 8; ++i)
            padded[padded.size() - 8 + std::size_t(i)] = std::uint8_t(bits >> (8 * i));
    }

    Lanes a0 = splat(0x67452301), b0 = splat(0xefcdab89), c0 = splat(0x98badcfe), d0 = splat(0x10325476);
    for (int block = 0; block < maxBlocks; ++block) {
        Lanes words[16];
        // All ones for a lane that still has a block here, zero for finished lanes and for those
        // past count.
        Lanes active = splat(0);
        for (int j = 0; j < 16; ++j)
            words[j] = splat(0);
        for (int lane = 0; lane < count; ++lane) {
            if (block >= blocks[lane])
                continue;
            active[lane] = 0xffffffffu;
            const std::uint8_t* p = m_padded[std::size_t(lane)].data() + block * 64;
            for (int j = 0; j < 16; ++j)
                words[j][lane] = load32(p + 4 * j);
        }
        Lanes a = a0, b = b0, c = c0, d = d0;
        // The argument f is computed from the old b, c and d before the call, and sum takes the
        // old a, so the shuffle below may overwrite all four.
        const auto step = [&](int i, Lanes f, int g) {
            const Lanes sum = a + f + splat(kSine[i]) + words[g];
            a = d;
            d = c;
            c = b;
            b = b + rotate(sum, kShift[i]);
        };
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            step(i, (b & c) | (~b & d), i);
#pragma GCC unroll 16
        for (int i = 16; i < 32; ++i)
            step(i, (d & b) | (~d & c), (5 * i + 1) % 16);
#pragma GCC unroll 16
        for (int i = 32; i < 48; ++i)
            step(i, b ^ c ^ d, (3 * i + 5) % 16);
#pragma GCC unroll 16
        for (int i = 48; i < 64; ++i)
            step(i, c ^ (b | ~d), (7 * i) % 16);
        // Lanes whose message has fewer blocks keep their state.
        a0 += a & active;
        b0 += b & active;
        c0 += c & active;
        d0 += d & active;
    }
    for (int lane = 0; lane < count; ++lane) {
        const std::uint32_t words[4] = {a0[lane], b0[lane], c0[lane], d0[lane]};
        for (int w = 0; w < 4; ++w)
            for (int i = 0; i < 4; ++i)
                out[lane][std::size_t(4 * w + i)] = std::uint8_t(words[w] >> (8 * i));
    }
}

}  // namespace zuvelo
