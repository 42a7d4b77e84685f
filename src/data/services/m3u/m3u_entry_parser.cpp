#include "data/services/m3u/m3u_entry_parser.h"

#include "data/services/m3u/m3u_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuvelo {

namespace {

constexpr QUtf8StringView kHeaderMarker("#EXTINF:");
constexpr QUtf8StringView kUnknownChannel("Unknown Channel");

char lowered(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool startsWith(QUtf8StringView text, QUtf8StringView prefix)
{
    return text.size() >= prefix.size() &&
           std::memcmp(text.data(), prefix.data(), std::size_t(prefix.size())) == 0;
}

// The line from its first character that is not white space. Lines from the line reader already
// start there, so the usual line costs one byte test.
QUtf8StringView content(QUtf8StringView line)
{
    if (!line.isEmpty() && static_cast<unsigned char>(line.front()) > ' ' &&
        static_cast<unsigned char>(line.front()) < 0x80)
        return line;
    return m3u::trimmedFront(line);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <typename T> T load(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

#if defined(__SSE2__)
using Block = __m128i;
#else
struct Block {};  // no vector path: forEachMatch tests byte by byte
#endif

// Calls visit(index) for every byte of `text` from `from` on that the test accepts, in order,
// until visit answers false (then answers false). The test comes twice: `blockTest` gives the
// 16-bit mask of a 16-byte block, `byteTest` judges one byte (the few last bytes, or all where
// there are no vectors); both must agree, and neither may accept a zero byte. Lines are a few
// hundred bytes with a handful of interesting bytes, so one mask per 16 bytes beats a call to
// memchr per byte found.
template <typename BlockTest, typename ByteTest, typename Visit>
bool forEachMatch(QUtf8StringView text, qsizetype from, BlockTest&& blockTest, ByteTest&& byteTest,
                  Visit&& visit)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    qsizetype at = from;
#if defined(__SSE2__)
    const auto visitAll = [&](qsizetype base, unsigned mask) {
        for (; mask != 0; mask &= mask - 1)
            if (!visit(base + std::countr_zero(mask)))
                return false;
        return true;
    };
    for (; at + 16 <= size; at += 16)
        if (!visitAll(at, blockTest(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)))))
            return false;
    if (at < size && size >= 16) {
        // The last bytes: the block that ends with the text, without the bytes already seen.
        const qsizetype start = size - 16;
        const unsigned mask = blockTest(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start)));
        return visitAll(at, mask >> (at - start));
    }
    // A short text: its first and last 8 (or 4) bytes side by side in one block, zeros above (no
    // test accepts a zero byte); the bits of bytes seen twice are dropped from the second half.
    const char* p = data + at;
    const qsizetype n = size - at;
    if (n >= 8) {
        const unsigned mask = blockTest(_mm_set_epi64x(load<std::int64_t>(p + n - 8), load<std::int64_t>(p)));
        return visitAll(at, (mask & 0xFFu) | ((mask >> 8) >> (16 - n)) << 8);
    }
    if (n >= 4) {
        const unsigned mask =
            blockTest(_mm_set_epi32(0, 0, load<std::int32_t>(p + n - 4), load<std::int32_t>(p)));
        return visitAll(at, (mask & 0xFu) | (((mask >> 4) & 0xFu) >> (8 - n)) << 4);
    }
#else
    (void)blockTest;
#endif
    for (; at < size; ++at)
        if (byteTest(data[at]) && !visit(at))
            return false;
    return true;
}

#if defined(__SSE2__)
unsigned maskOf(Block block, char c)
{
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}
#endif

// The test pairs forEachMatch takes.
const auto kDigitBlock = [](Block block) {
#if defined(__SSE2__)
    // Signed compares: bytes from 0x80 are negative, so never digits.
    const __m128i above = _mm_cmpgt_epi8(block, _mm_set1_epi8('0' - 1));
    const __m128i below = _mm_cmplt_epi8(block, _mm_set1_epi8('9' + 1));
    return unsigned(_mm_movemask_epi8(_mm_and_si128(above, below)));
#else
    (void)block;
    return 0u;
#endif
};
const auto kDigitByte = [](char c) { return isDigit(c); };

// `lower` (lower case ASCII) at position `at` of `text`, case ignored.
bool matchesAt(QUtf8StringView text, qsizetype at, QUtf8StringView lower)
{
    if (at < 0 || at + lower.size() > text.size())
        return false;
    const char* p = text.data() + at;
    for (qsizetype i = 0; i < lower.size(); ++i)
        if (lowered(p[i]) != lower.data()[i])
            return false;
    return true;
}

// The same for a word known when compiling. Playlists mostly write it in lower case as it is, so
// one compare of the whole word (a load or two) settles that case before the byte loop.
template <std::size_t N> bool matchesAt(QUtf8StringView text, qsizetype at, const char (&lower)[N])
{
    constexpr qsizetype size = qsizetype(N - 1);
    if (at < 0 || at + size > text.size())
        return false;
    if (std::memcmp(text.data() + at, lower, std::size_t(size)) == 0)
        return true;
    return matchesAt(text, at, QUtf8StringView(lower, size));
}

// Byte length of the white space character at `at` (as a pattern's \s reads it), 0 when none.
qsizetype spaceAt(QUtf8StringView text, qsizetype at)
{
    const auto c = static_cast<unsigned char>(text.data()[at]);
    if (c < 0x80)
        return m3u::isTrimSpace(c) ? 1 : 0;
    const qsizetype length = c >= 0xF0 ? 4 : (c >= 0xE0 ? 3 : 2);
    if (at + length > text.size())
        return 0;
    const QUtf8StringView character = text.sliced(at, length);
    // A lone white space character trims to nothing; U+0085 trims but is no pattern white space.
    return (c != 0xC2 || static_cast<unsigned char>(text.data()[at + 1]) != 0x85) &&
                   m3u::trimmed(character).isEmpty()
               ? length
               : 0;
}

qsizetype skipSpaces(QUtf8StringView text, qsizetype at)
{
    while (at < text.size()) {
        const qsizetype length = spaceAt(text, at);
        if (length == 0)
            break;
        at += length;
    }
    return at;
}

// "<word>\s+\d+" at `at`, the word in lower case and compared without case.
bool numberedWordAt(QUtf8StringView name, qsizetype at, QUtf8StringView lowerWord)
{
    if (!matchesAt(name, at, lowerWord))
        return false;
    const qsizetype begin = at + lowerWord.size();
    const qsizetype i = skipSpaces(name, begin);
    return i > begin && i < name.size() && isDigit(name.data()[i]);
}

// The name tests: "S\d+\s*E\d+", "Season\s+\d+" and "Episode\s+\d+" (case ignored),
// "\d+x\d+" (case observed). Each needs digits, so only the runs of digits are looked at.
bool nameLooksLikeAnEpisode(QUtf8StringView name)
{
    const char* data = name.data();
    const qsizetype size = name.size();
    bool wideSpaces = false;  // a non-ASCII byte before spaces and digits: maybe wide white space
    bool found = false;
    qsizetype runEnd = 0;
    forEachMatch(name, 0, kDigitBlock, kDigitByte, [&](qsizetype begin) {
        if (begin < runEnd)
            return true;  // inside a run already looked at
        qsizetype i = begin;
        while (i < size && isDigit(data[i]))
            ++i;
        runEnd = i;
        if (begin > 0 && lowered(data[begin - 1]) == 's') {
            const qsizetype at = skipSpaces(name, i);
            if (at + 1 < size && lowered(data[at]) == 'e' && isDigit(data[at + 1]))
                return !(found = true);
        }
        if (i + 1 < size && data[i] == 'x' && isDigit(data[i + 1]))
            return !(found = true);
        qsizetype word = begin;
        while (word > 0 && static_cast<unsigned char>(data[word - 1]) < 0x80 &&
               m3u::isTrimSpace(char32_t(data[word - 1])))
            --word;
        if (word > 0 && static_cast<unsigned char>(data[word - 1]) >= 0x80)
            wideSpaces = true;
        else if (word < begin &&
                 (matchesAt(name, word - 6, "season") || matchesAt(name, word - 7, "episode")))
            return !(found = true);
        return true;
    });
    if (found)
        return true;
    if (wideSpaces) {
        for (qsizetype i = 0; i < size; ++i)
            if (numberedWordAt(name, i, "season") || numberedWordAt(name, i, "episode"))
                return true;
    }
    return false;
}

// The lower-case group contains "series", "shows" or "tv".
bool groupLooksLikeShows(QUtf8StringView group)
{
    const auto block = [](Block b) {
#if defined(__SSE2__)
        const __m128i lower = _mm_or_si128(b, _mm_set1_epi8(0x20));  // only 's' and 'S' give 's'
        return maskOf(lower, 's') | maskOf(lower, 't');
#else
        (void)b;
        return 0u;
#endif
    };
    const auto byte = [](char c) { return lowered(c) == 's' || lowered(c) == 't'; };
    return !forEachMatch(group, 0, block, byte, [&](qsizetype i) {
        return !(lowered(group.data()[i]) == 's'
                     ? (matchesAt(group, i, "series") || matchesAt(group, i, "shows"))
                     : matchesAt(group, i, "tv"));
    });
}

// The lower-case URL contains "/series/".
bool urlHasSeriesPath(QUtf8StringView url)
{
    const char* data = url.data();
    const qsizetype size = url.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Only a "/" with another seven bytes on can start it: two masks, one test per candidate.
    for (; i + 23 <= size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i later = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 7));
        for (unsigned mask = maskOf(here, '/') & maskOf(later, '/'); mask != 0; mask &= mask - 1)
            if (matchesAt(url, i + std::countr_zero(mask), "/series/"))
                return true;
    }
#endif
    for (; i + 8 <= size; ++i)
        if (data[i] == '/' && data[i + 7] == '/' && matchesAt(url, i, "/series/"))
            return true;
    return false;
}

// Calls found(nameEnd, value) for every `="value"` of the header, in order, where nameEnd is the
// index of the "=", until found answers false. Answers the index of the header's last ",", -1
// when none: the same pass finds both.
template <typename Found> qsizetype scanHeader(QUtf8StringView header, Found&& found)
{
    // Every '"' after an '=' opens a value that the next '"' closes; that closing quote may open
    // the next value in turn, so the quotes pair up in order.
    const char* data = header.data();
    qsizetype lastComma = -1;
    qsizetype quote = -1;  // the quote that may open a value
    bool wanted = true;
    const auto block = [](Block b) {
#if defined(__SSE2__)
        return maskOf(b, '"') | maskOf(b, ',');
#else
        (void)b;
        return 0u;
#endif
    };
    forEachMatch(
        header, 0, block, [](char c) { return c == '"' || c == ','; },
        [&](qsizetype at) {
            if (data[at] == ',') {
                lastComma = at;
            } else {
                if (wanted && quote > 0 && data[quote - 1] == '=')
                    wanted = found(quote - 1, header.sliced(quote + 1, at - quote - 1));
                quote = at;
            }
            return true;
        });
    return lastComma;
}

// The channel name of a header whose last "," is at `comma`.
QUtf8StringView nameAfter(QUtf8StringView header, qsizetype comma)
{
    if (comma < 0 || comma == header.size() - 1)
        return kUnknownChannel;
    return m3u::trimmed(header.sliced(comma + 1));
}

using HeaderAttributes = M3uEntryParser::Attributes;

// The wanted attributes of a header, and the index of its last ",".
HeaderAttributes readAttributes(QUtf8StringView header, qsizetype& lastComma)
{
    HeaderAttributes out;
    int missing = 4;
    const auto take = [&](std::optional<QUtf8StringView>& field, bool matches, QUtf8StringView value) {
        if (!field && matches) {
            field = value;
            --missing;
        }
    };
    lastComma = scanHeader(header, [&](qsizetype nameEnd, QUtf8StringView value) {
        if (nameEnd == 0)
            return true;
        // The wanted names end in different letters; test only the one that can match.
        switch (lowered(header.data()[nameEnd - 1])) {
        case 'o':
            take(out.logo, matchesAt(header, nameEnd - 8, "tvg-logo"), value);
            break;
        case 'e':
            take(out.group, matchesAt(header, nameEnd - 11, "group-title"), value);
            break;
        case 'd':
            take(out.tvgId, matchesAt(header, nameEnd - 6, "tvg-id"), value);
            break;
        case 'y':
            take(out.country, matchesAt(header, nameEnd - 11, "tvg-country"), value);
            break;
        default:
            break;
        }
        return missing > 0;
    });
    return out;
}

}  // namespace

M3uEntryParser::M3uEntryParser() : M3uEntryParser(nullptr) {}

M3uEntryParser::M3uEntryParser(ChannelArena* arena) : m_arena(arena)
{
    m_pending.reserve(64);
}

QUtf8StringView M3uEntryParser::extractChannelName(QUtf8StringView header)
{
    qsizetype comma = header.size() - 1;
    while (comma >= 0 && header.data()[comma] != ',')
        --comma;
    return nameAfter(header, comma);
}

std::optional<QUtf8StringView> M3uEntryParser::extractAttribute(QUtf8StringView header, QUtf8StringView name)
{
    QByteArray lower(name.data(), name.size());
    lower = lower.toLower();
    const QUtf8StringView wanted(lower);
    std::optional<QUtf8StringView> out;
    scanHeader(header, [&](qsizetype nameEnd, QUtf8StringView value) {
        if (matchesAt(header, nameEnd - wanted.size(), wanted))
            out = value;
        return !out;
    });
    return out;
}

ContentType M3uEntryParser::detectContentType(QUtf8StringView name, QUtf8StringView group,
                                              QUtf8StringView url)
{
    if (nameLooksLikeAnEpisode(name) || groupLooksLikeShows(group) || urlHasSeriesPath(url))
        return ContentType::series;
    return ContentType::vod;
}

namespace {

// "ch_" and the first 16 hex digits of the digest.
void hashedId(const Md5Lanes::Digest& digest, char (&id)[19])
{
    static constexpr char kHex[] = "0123456789abcdef";
    id[0] = 'c';
    id[1] = 'h';
    id[2] = '_';
    for (int i = 0; i < 8; ++i) {
        id[3 + 2 * i] = kHex[digest[std::size_t(i)] >> 4];
        id[4 + 2 * i] = kHex[digest[std::size_t(i)] & 0xF];
    }
}

bool usableTvgId(const std::optional<QUtf8StringView>& tvgId)
{
    return tvgId && !tvgId->isEmpty() && !(tvgId->size() == 4 && startsWith(*tvgId, "null"));
}

Md5Lanes::Message idMessage(QUtf8StringView url, QUtf8StringView name)
{
    return {{QByteArrayView(url.data(), url.size()), QByteArrayView("|", 1),
             QByteArrayView(name.data(), name.size())}};
}

}  // namespace

QString M3uEntryParser::generateUniqueId(QUtf8StringView url, QUtf8StringView name, QUtf8StringView tvgId)
{
    if (usableTvgId(tvgId))
        return tvgId.toString();
    const Md5Lanes::Message message = idMessage(url, name);
    Md5Lanes::Digest digest;
    m_md5.digest(&message, 1, &digest);
    char id[19];
    hashedId(digest, id);
    return QString::fromLatin1(id, 19);
}

void M3uEntryParser::flush(QList<Channel>& out)
{
    // Hash the ids of the entries that need one, up to eight at a time.
    std::vector<Md5Lanes::Digest>& digests = m_digests;
    digests.resize(m_pending.size());
    Md5Lanes::Message messages[Md5Lanes::kLanes];
    std::size_t lanesOf[Md5Lanes::kLanes];
    int count = 0;
    const auto hash = [&] {
        Md5Lanes::Digest batch[Md5Lanes::kLanes];
        m_md5.digest(messages, count, batch);
        for (int lane = 0; lane < count; ++lane)
            digests[lanesOf[lane]] = batch[lane];
        count = 0;
    };
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        if (usableTvgId(m_pending[i].attributes.tvgId))
            continue;
        messages[count] = idMessage(m_pending[i].url, m_pending[i].name);
        lanesOf[count++] = i;
        if (count == Md5Lanes::kLanes)
            hash();
    }
    if (count > 0)
        hash();

    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        const Entry& entry = m_pending[i];
        const QUtf8StringView group = entry.attributes.group.value_or(QUtf8StringView(""));
        m_builder.reset();
        // The texts lie in the lines (or in `id`) until build(): borrowed, not copied twice.
        char id[19];
        if (usableTvgId(entry.attributes.tvgId)) {
            m_builder.setView(ChannelText::id, *entry.attributes.tvgId);
        } else {
            hashedId(digests[i], id);
            m_builder.setView(ChannelText::id, QUtf8StringView(id, 19));
        }
        m_builder.setView(ChannelText::name, entry.name);
        m_builder.setView(ChannelText::url, entry.url);
        m_builder.setView(ChannelText::logo, entry.attributes.logo.value_or(QUtf8StringView("")));
        m_builder.setView(ChannelText::group, group);
        m_builder.setView(ChannelText::country, entry.attributes.country.value_or(QUtf8StringView("")));
        m_builder.setPremium(true);
        m_builder.setContentType(detectContentType(entry.name, group, entry.url));
        out.append(m_builder.build(Channel::Kind::entity, m_arena));
    }
    m_pending.clear();
}

ChunkResult M3uEntryParser::parse(const M3uLines& lines, qsizetype start, qsizetype maxEntries,
                                  bool linesFinal)
{
    ChunkResult result;
    const qsizetype count = lines.size();
    qsizetype at = std::max<qsizetype>(start, 0);
    // An entry takes at least two lines.
    result.channels.reserve(
        std::clamp<qsizetype>((count - at) / 2 + 1, 0, std::max<qsizetype>(maxEntries, 0)));
    while (at < count && result.channels.size() + qsizetype(m_pending.size()) < maxEntries) {
        const QUtf8StringView header = content(lines.at(at));
        if (at + 16 < count) {
            // Ask for the line eight or so entries on now: a large playlist comes from memory, not
            // from the cache.
            const QUtf8StringView later = lines.at(at + 16);
            for (qsizetype offset = 0; offset < later.size(); offset += 64)
                __builtin_prefetch(later.data() + offset);
        }
        if (!startsWith(header, kHeaderMarker)) {
            ++at;
            continue;
        }
        qsizetype urlLine = at + 1;
        while (urlLine < count && startsWith(content(lines.at(urlLine)), "#"))
            ++urlLine;
        if (urlLine >= count) {
            if (!linesFinal)
                break;   // its URL line may still come: the next parse starts at this header
            at = count;  // no URL will follow: the entry is dropped
            break;
        }
        qsizetype lastComma = -1;
        const HeaderAttributes attributes = readAttributes(header, lastComma);
        m_pending.push_back({nameAfter(header, lastComma), m3u::trimmed(lines.at(urlLine)), attributes});
        if (m_pending.size() == 64)
            flush(result.channels);
        at = urlLine + 1;
    }
    flush(result.channels);
    result.endIndex = at;
    result.processedLines = at;
    result.isComplete = at >= count;
    return result;
}

}  // namespace zuvelo
