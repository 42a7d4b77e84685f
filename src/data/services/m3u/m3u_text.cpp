#include "data/services/m3u/m3u_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <simdjson.h>

namespace zuvelo::m3u {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// One UTF-8 sequence at the start of a text: valid of `size` bytes, malformed (its maximal valid
// prefix is `size` bytes long, replaced by one U+FFFD), or cut off by the end of the text.
struct Sequence {
    enum Status { valid, malformed, cut } status;
    std::size_t size;
};

Sequence readSequence(const unsigned char* p, std::size_t available)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return {Sequence::valid, 1};
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {Sequence::malformed, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= available)
            return {Sequence::cut, i};
        const unsigned char byte = p[i];
        if (byte < low || byte > high)
            return {Sequence::malformed, i};
        low = 0x80;
        high = 0xBF;
    }
    return {Sequence::valid, length};
}

// Length of the prefix made of whole valid sequences.
std::size_t validPrefix(const unsigned char* p, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        // Plain ASCII runs a block at a time, straight to the first byte that is not ASCII.
#if defined(__SSE2__)
        while (i + 32 <= size) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
            const auto high =
                std::uint32_t(_mm_movemask_epi8(first)) | std::uint32_t(_mm_movemask_epi8(second)) << 16;
            if (high != 0) {
                i += std::size_t(std::countr_zero(high));
                break;
            }
            i += 32;
        }
#else
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            i += 8;
        }
#endif
        if (i == size)
            break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const Sequence sequence = readSequence(p + i, size - i);
        if (sequence.status != Sequence::valid)
            return i;
        i += sequence.size;
    }
    return size;
}

// validPrefix() of a whole piece. The usual piece is valid up to a character the piece's end may
// cut: one vector check up to that character's start and a walk over its few bytes, instead of a
// walk through every non-ASCII character; the full walk only where the check fails.
std::size_t checkedPrefix(const unsigned char* p, std::size_t size)
{
    std::size_t last = size;
    for (std::size_t i = size; i > 0 && size - i < 4; --i) {
        if ((p[i - 1] & 0xC0) != 0x80) {
            last = i - 1;
            break;
        }
    }
    if (simdjson::validate_utf8(reinterpret_cast<const char*>(p), last))
        return last + validPrefix(p + last, size - last);
    return validPrefix(p, size);
}

char32_t decodeAt(const unsigned char* p, std::size_t size)
{
    if (size == 2)
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    if (size == 3)
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
           (p[3] & 0x3F);
}

bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The size of the white space at the front (forward) or back of the text.
std::size_t frontSpace(const unsigned char* p, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        if (p[i] < 0x80) {
            if (!isAsciiSpace(p[i]))
                break;
            ++i;
            continue;
        }
        const Sequence sequence = readSequence(p + i, size - i);
        if (sequence.status != Sequence::valid || !isTrimSpace(decodeAt(p + i, sequence.size)))
            break;
        i += sequence.size;
    }
    return i;
}

std::size_t backSpace(const unsigned char* p, std::size_t size)
{
    std::size_t end = size;
    while (end > 0) {
        const unsigned char last = p[end - 1];
        if (last < 0x80) {
            if (!isAsciiSpace(last))
                break;
            --end;
            continue;
        }
        std::size_t begin = end - 1;  // back to the lead byte
        while (begin > 0 && end - begin < 4 && (p[begin] & 0xC0) == 0x80)
            --begin;
        const Sequence sequence = readSequence(p + begin, end - begin);
        if (sequence.status != Sequence::valid || sequence.size != end - begin ||
            !isTrimSpace(decodeAt(p + begin, sequence.size)))
            break;
        end = begin;
    }
    return size - end;
}

}  // namespace

bool isTrimSpace(char32_t c)
{
    if (c < 0x80)
        return isAsciiSpace(static_cast<unsigned char>(c));
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

QUtf8StringView trimmed(QUtf8StringView text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = std::size_t(text.size());
    const std::size_t front = frontSpace(p, size);
    if (front == size)
        return text.first(0);
    const std::size_t back = backSpace(p + front, size - front);
    return text.sliced(qsizetype(front), qsizetype(size - front - back));
}

QUtf8StringView trimmedFront(QUtf8StringView text)
{
    return text.sliced(
        qsizetype(frontSpace(reinterpret_cast<const unsigned char*>(text.data()), std::size_t(text.size()))));
}

bool isBlank(QUtf8StringView text)
{
    return frontSpace(reinterpret_cast<const unsigned char*>(text.data()), std::size_t(text.size())) ==
           std::size_t(text.size());
}

QByteArrayView Utf8StreamDecoder::decode(QByteArrayView piece, QByteArray& scratch)
{
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t size = std::size_t(piece.size());
    std::size_t i = 0;
    scratch.clear();
    if (m_carrySize > 0) {
        // Complete the sequence the previous piece cut, with at most three bytes of this one.
        unsigned char joined[8];
        std::memcpy(joined, m_carry, std::size_t(m_carrySize));
        const std::size_t taken = std::min<std::size_t>(size, 3);
        std::memcpy(joined + m_carrySize, p, taken);
        const Sequence sequence = readSequence(joined, std::size_t(m_carrySize) + taken);
        if (sequence.status == Sequence::cut) {  // still cut: the piece was tiny
            std::memcpy(m_carry + m_carrySize, p, taken);
            m_carrySize += int(taken);
            return {};
        }
        if (sequence.status == Sequence::valid)
            scratch.append(reinterpret_cast<const char*>(joined), qsizetype(sequence.size));
        else
            scratch.append(kReplacement, 3);
        i = sequence.size - std::size_t(m_carrySize);
        m_carrySize = 0;
    } else {
        const std::size_t prefix = checkedPrefix(p, size);
        if (prefix == size)
            return piece;
        scratch.reserve(piece.size() + 16);
        scratch.append(piece.first(qsizetype(prefix)));
        i = prefix;
    }
    while (i < size) {
        const std::size_t prefix = validPrefix(p + i, size - i);
        scratch.append(reinterpret_cast<const char*>(p + i), qsizetype(prefix));
        i += prefix;
        if (i == size)
            break;
        const Sequence sequence = readSequence(p + i, size - i);
        if (sequence.status == Sequence::cut) {
            std::memcpy(m_carry, p + i, size - i);
            m_carrySize = int(size - i);
            break;
        }
        scratch.append(kReplacement, 3);
        i += sequence.size;
    }
    return scratch;
}

QByteArrayView Utf8StreamDecoder::finish()
{
    if (m_carrySize == 0)
        return {};
    m_carrySize = 0;
    return QByteArrayView(kReplacement, 3);
}

}  // namespace zuvelo::m3u
