#include "core/utils/string_hash.h"

namespace zuvelo {

namespace {

constexpr std::uint32_t kMask30 = 0x3FFFFFFF;

inline std::uint32_t mixUnit(std::uint32_t hash, std::uint32_t unit)
{
    hash += unit;
    hash += hash << 10;
    hash ^= hash >> 6;
    return hash;
}

inline std::uint32_t finish(std::uint32_t hash)
{
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash & kMask30;
}

}  // namespace

std::uint32_t stringHash(QStringView text)
{
    std::uint32_t hash = 0;
    for (const QChar c : text)
        hash = mixUnit(hash, c.unicode());
    return finish(hash);
}

std::uint32_t stringHash(QUtf8StringView text)
{
    // Stream addresses are nearly always ASCII, where bytes and UTF-16 units coincide; anything
    // else goes through the regular decoder so malformed bytes hash as their replacement chars.
    std::uint32_t hash = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            return stringHash(QStringView(QString::fromUtf8(text.data(), text.size())));
        hash = mixUnit(hash, byte);
    }
    return finish(hash);
}

QString stringHashText(QStringView text)
{
    return QString::number(stringHash(text));
}

QString stringHashText(QUtf8StringView text)
{
    return QString::number(stringHash(text));
}

}  // namespace zuvelo
