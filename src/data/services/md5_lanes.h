#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <vector>

namespace zuvelo {

// MD5 of several short messages at once, eight in the lanes of vector registers: playlist ids
// hash every entry's "url|name", and one digest at a time would be the slowest step of a parse.
// Each message is the concatenation of its parts.
class Md5Lanes {
public:
    static constexpr int kLanes = 8;
    struct Message {
        std::array<QByteArrayView, 3> parts;
    };
    using Digest = std::array<std::uint8_t, 16>;

    // Digests of messages[0 .. count), count at most kLanes.
    void digest(const Message* messages, int count, Digest* out);

private:
    std::array<std::vector<std::uint8_t>, kLanes> m_padded;  // message, 0x80, zeros, bit length
};

}  // namespace zuvelo
