/*
 * Computes the MD5 digests of several messages at once, one message per vector lane. digest() pads
 * each message, interleaves the words of all lanes and runs the steps over as many blocks as the
 * longest message has, by the AVX2 or the portable variant. A mask freezes the state of lanes that
 * finish earlier. The work buffers are kept between calls and overwritten by each, so calls on one
 * object must not overlap.
 */
#include "data/services/m3u/md5_lanes.h"

#include <algorithm>
#include <cstring>

// The lane vectors never cross a function boundary that others call, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zuvelo {

namespace {

// vector_size counts bytes, four per lane; arithmetic and shifts then act on each lane separately.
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
// Left rotation of each step; each row serves one round of 16 steps.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Needs s from 1 to 31, as a shift by 32 would be undefined; kShift stays within 4 to 23.
inline Lanes rotate(Lanes x, int s)
{
    return (x << s) | (x >> (32 - s));
}

inline Lanes splat(std::uint32_t v)
{
    Lanes out;
    for (int i = 0; i < Md5Lanes::kLanes; ++i)
        out[i] = v;
    return out;
}

// Built byte by byte, so host byte order and alignment do not matter: 01 02 03 04 gives
// 0x04030201.
std::uint32_t load32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The 64 steps over `maxBlocks` blocks of every lane; words[block][j][lane] is word j of a lane's
// block (zero past its end), blocks[lane] how many it has. Inlined into each instruction-set
// variant below, so the compiler picks that variant's registers.
__attribute__((always_inline)) inline void compress(const std::uint32_t* words, const int* blocks,
                                                    int maxBlocks, Lanes state[4])
{
    Lanes a0 = state[0], b0 = state[1], c0 = state[2], d0 = state[3];
    for (int block = 0; block < maxBlocks; ++block) {
        Lanes w[16];
        // Copied because the word array is only sure to be aligned for 32-bit values, not for a
        // whole vector.
        std::memcpy(w, words + std::size_t(block) * 16 * Md5Lanes::kLanes, sizeof w);
        Lanes active;
        // With block counts 1 and 3, block 1 gives the first lane an all-zero mask and the second
        // all ones.
        for (int lane = 0; lane < Md5Lanes::kLanes; ++lane)
            active[lane] = block < blocks[lane] ? 0xffffffffu : 0u;
        Lanes a = a0, b = b0, c = c0, d = d0;
        const auto step = [&](int i, Lanes f, int g) {
            // The sum must be taken before the registers shift, since it needs the old a, and f
            // was computed from the old b, c and d. Additions wrap modulo 2^32 in each lane, as
            // MD5 requires.
            const Lanes sum = a + f + splat(kSine[i]) + w[g];
            a = d;
            d = c;
            c = b;
            b = b + rotate(sum, kShift[i]);
        };
#pragma GCC unroll 16
        // Bits of b choose between c and d; the words are taken in order.
        for (int i = 0; i < 16; ++i)
            step(i, (b & c) | (~b & d), i);
#pragma GCC unroll 16
        // Here d chooses between b and c, and the word index advances by 5: steps 16, 17 and 18
        // take words 1, 6 and 11.
        for (int i = 16; i < 32; ++i)
            step(i, (d & b) | (~d & c), (5 * i + 1) % 16);
#pragma GCC unroll 16
        // The index advances by 3: step 32 takes word 101 % 16 = 5, step 33 word 8.
        for (int i = 32; i < 48; ++i)
            step(i, b ^ c ^ d, (3 * i + 5) % 16);
#pragma GCC unroll 16
        // The index advances by 7: step 48 takes word 336 % 16 = 0, step 49 word 7.
        for (int i = 48; i < 64; ++i)
            step(i, c ^ (b | ~d), (7 * i) % 16);
        // Lanes whose message has fewer blocks keep their state.
        a0 += a & active;
        b0 += b & active;
        c0 += c & active;
        d0 += d & active;
    }
    state[0] = a0;
    state[1] = b0;
    state[2] = c0;
    state[3] = d0;
}

void compressPortable(const std::uint32_t* words, const int* blocks, int maxBlocks, Lanes state[4])
{
    compress(words, blocks, maxBlocks, state);
}

#if defined(__x86_64__) || defined(__i386__)
#define ZUVELO_MD5_AVX2 1
// The same steps with eight lanes in each 256-bit register instead of four in a 128-bit one.
__attribute__((target("avx2"))) void compressAvx2(const std::uint32_t* words, const int* blocks,
                                                  int maxBlocks, Lanes state[4])
{
    compress(words, blocks, maxBlocks, state);
}
#endif

}  // namespace

// Asking for the best path still falls back to the portable one where AVX2 is absent; both run the
// same steps.
Md5Lanes::Md5Lanes(Path path) : m_wide(path == Path::best && vectorPathAvailable()) {}

bool Md5Lanes::vectorPathAvailable()
{
#if defined(ZUVELO_MD5_AVX2)
    // A static local, so the processor is asked only on the first call.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

// `count` must not exceed kLanes, and `out` needs room for `count` digests. Lanes past `count`
// have zero blocks, and their state is not written out.
void Md5Lanes::digest(const Message* messages, int count, Digest* out)
{
    // Each message padded (0x80, zeros, bit length) and laid out lane by lane: word j of block b
    // of lane l at m_words[(b * 16 + j) * kLanes + l].
    int blocks[kLanes] = {};
    int maxBlocks = 0;
    for (int lane = 0; lane < count; ++lane) {
        std::size_t length = 0;
        for (const QByteArrayView& part : messages[lane].parts)
            length += std::size_t(part.size());
        // Padding needs at least nine bytes, the 0x80 and the 8-byte length: 55 bytes fit one
        // block, 56 need two.
        blocks[lane] = int((length + 8) / 64 + 1);
        maxBlocks = std::max(maxBlocks, blocks[lane]);
    }
    const std::size_t wordCount = std::size_t(maxBlocks) * 16 * kLanes;
    if (m_words.size() < wordCount)
        m_words.resize(wordCount);
    // Clears words left by an earlier call, so blocks past a lane's end read as zero.
    std::fill_n(m_words.begin(), wordCount, 0u);
    for (int lane = 0; lane < count; ++lane) {
        std::vector<std::uint8_t>& padded = m_padded[std::size_t(lane)];
        const std::size_t paddedSize = std::size_t(blocks[lane]) * 64;
        // The buffer never shrinks, so paddedSize, not padded.size(), marks the end of this
        // message.
        if (padded.size() < paddedSize)
            padded.resize(paddedSize);
        std::size_t at = 0;
        for (const QByteArrayView& part : messages[lane].parts) {
            if (!part.isEmpty())
                std::memcpy(padded.data() + at, part.data(), std::size_t(part.size()));
            at += std::size_t(part.size());
        }
        const std::uint64_t bits = std::uint64_t(at) * 8;
        padded[at] = 0x80;
        // Old bytes may lie here. For a 56-byte message, 0x80 sits at 56, zeros fill 57 to 119 and
        // the length starts at 120.
        std::fill(padded.begin() + std::ptrdiff_t(at + 1), padded.begin() + std::ptrdiff_t(paddedSize - 8),
                  std::uint8_t(0));
        // The length is in bits, lowest byte first: 3 bytes give 24, stored as 0x18 and seven
        // zeros.
        for (int i = 0; i < 8; ++i)
            padded[paddedSize - 8 + std::size_t(i)] = std::uint8_t(bits >> (8 * i));
        // With eight lanes, word 1 of lane 2 lands at index 10.
        for (std::size_t word = 0; word < paddedSize / 4; ++word)
            m_words[word * kLanes + std::size_t(lane)] = load32(padded.data() + 4 * word);
    }

    // Every lane starts from the standard MD5 initial state.
    Lanes state[4] = {splat(0x67452301), splat(0xefcdab89), splat(0x98badcfe), splat(0x10325476)};
#if defined(ZUVELO_MD5_AVX2)
    if (m_wide)
        compressAvx2(m_words.data(), blocks, maxBlocks, state);
    else
#endif
        compressPortable(m_words.data(), blocks, maxBlocks, state);
    for (int lane = 0; lane < count; ++lane) {
        const std::uint32_t words[4] = {state[0][lane], state[1][lane], state[2][lane], state[3][lane]};
        // Digest bytes go out lowest first, whatever the host order: 0x67452301 becomes 01 23 45
        // 67.
        for (int w = 0; w < 4; ++w)
            for (int i = 0; i < 4; ++i)
                out[lane][std::size_t(4 * w + i)] = std::uint8_t(words[w] >> (8 * i));
    }
}

}  // namespace zuvelo
