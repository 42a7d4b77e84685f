#pragma once

// How a Channel packs a list of texts into one slot: each item is its byte length as a base-128
// varint followed by its UTF-8 bytes. Internal to the record and its builder.

#include <QStringList>
#include <QUtf8StringView>

#include <algorithm>
#include <cstdint>

namespace zuvelo::channel_list {

inline constexpr int kMaxLengthPrefix = 5;

inline int writeLength(char* out, std::uint32_t length)
{
    int size = 0;
    do {
        auto byte = std::uint8_t(length & 0x7F);
        length >>= 7;
        if (length)
            byte |= 0x80;
        out[size++] = char(byte);
    } while (length);
    return size;
}

// Calls f(item) with the UTF-8 bytes of each packed item, in order.
template <typename F> void forEachItem(QUtf8StringView packed, F&& f)
{
    const char* at = packed.data();
    const char* const end = at + packed.size();
    while (at < end) {
        std::uint32_t length = 0;
        int shift = 0;
        std::uint8_t byte = 0;
        do {
            byte = std::uint8_t(*at++);
            length |= std::uint32_t(byte & 0x7F) << shift;
            shift += 7;
        } while ((byte & 0x80) && at < end);
        const auto size = std::min<qsizetype>(qsizetype(length), end - at);
        f(QUtf8StringView(at, size));
        at += size;
    }
}

inline QStringList decode(QUtf8StringView packed)
{
    QStringList items;
    forEachItem(packed, [&items](QUtf8StringView item) { items.append(item.toString()); });
    return items;
}

}  // namespace zuvelo::channel_list
