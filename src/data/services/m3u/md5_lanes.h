#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <vector>

namespace zuvelo {

// MD5 of several short messages at once, sixteen in the lanes of vector registers: playlist ids
// hash every entry's "url|name", and one digest at a time would be the slowest step of a parse.
// Sixteen lanes make two independent register chains even on AVX2, so the processor overlaps
// their steps. Each message is the concatenation of its parts.
class Md5Lanes {
public:
    static constexpr int kLanes = 16;
    // Which code runs the lanes: the widest the processor has (AVX2 when it says so at run time),
    // or the portable one every x86-64 and other processor runs.
    enum class Path { best, portable };
    explicit Md5Lanes(Path path = Path::best);
    // Whether this processor runs the wide path.
    static bool vectorPathAvailable();

    struct Message {
        std::array<QByteArrayView, 3> parts;
    };
    using Digest = std::array<std::uint8_t, 16>;

    // Digests of messages[0 .. count), count at most kLanes.
    void digest(const Message* messages, int count, Digest* out);

private:
    bool m_wide;                                             // the AVX2 path
    std::array<std::vector<std::uint8_t>, kLanes> m_padded;  // message, 0x80, zeros, bit length
    std::vector<std::uint32_t> m_words;                      // the padded blocks, lane by lane
};

}  // namespace zuvelo
