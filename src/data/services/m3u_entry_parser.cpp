#include "data/services/m3u_entry_parser.h"

#include "data/services/m3u_text.h"

#include <cstring>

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

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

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

// Bytes at which a group test can start, so the scan skips the rest with one table look-up.
struct GroupTriggers {
    bool bytes[256] = {};  // s S t T
    constexpr GroupTriggers()
    {
        for (const char c : {'s', 'S', 't', 'T'})
            bytes[static_cast<unsigned char>(c)] = true;
    }
};
constexpr GroupTriggers kGroupTriggers;

// The name tests: "S\d+\s*E\d+", "Season\s+\d+" and "Episode\s+\d+" (case ignored),
// "\d+x\d+" (case observed). Each needs digits, so only the runs of digits are looked at.
bool nameLooksLikeAnEpisode(QUtf8StringView name)
{
    const char* data = name.data();
    const qsizetype size = name.size();
    bool wideSpaces = false;  // a non-ASCII byte before spaces and digits: maybe wide white space
    for (qsizetype i = 0; i < size;) {
        if (!isDigit(data[i])) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        while (i < size && isDigit(data[i]))
            ++i;
        if (begin > 0 && lowered(data[begin - 1]) == 's') {
            const qsizetype at = skipSpaces(name, i);
            if (at + 1 < size && lowered(data[at]) == 'e' && isDigit(data[at + 1]))
                return true;
        }
        if (i + 1 < size && data[i] == 'x' && isDigit(data[i + 1]))
            return true;
        qsizetype word = begin;
        while (word > 0 && static_cast<unsigned char>(data[word - 1]) < 0x80 &&
               m3u::isTrimSpace(char32_t(data[word - 1])))
            --word;
        if (word > 0 && static_cast<unsigned char>(data[word - 1]) >= 0x80)
            wideSpaces = true;
        else if (word < begin &&
                 (matchesAt(name, word - 6, "season") || matchesAt(name, word - 7, "episode")))
            return true;
    }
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
    const char* data = group.data();
    for (qsizetype i = 0; i < group.size(); ++i) {
        if (!kGroupTriggers.bytes[static_cast<unsigned char>(data[i])])
            continue;
        if (lowered(data[i]) == 's' ? (matchesAt(group, i, "series") || matchesAt(group, i, "shows"))
                                    : matchesAt(group, i, "tv"))
            return true;
    }
    return false;
}

// The lower-case URL contains "/series/".
bool urlHasSeriesPath(QUtf8StringView url)
{
    const char* data = url.data();
    for (qsizetype i = 0; i + 8 <= url.size(); ++i)
        if (data[i] == '/' && data[i + 7] == '/' && matchesAt(url, i, "/series/"))
            return true;
    return false;
}

// Calls found(nameEnd, value) for every `="value"` of the header, in order, where nameEnd is the
// index of the "=". Stops when found answers false.
template <typename Found> void forEachQuotedValue(QUtf8StringView header, Found&& found)
{
    // Every '"' after an '=' opens a value that the next '"' closes; that closing quote may open
    // the next value in turn, so each quote is looked for once.
    const char* data = header.data();
    const qsizetype size = header.size();
    const auto nextQuote = [&](qsizetype from) -> qsizetype {
        if (from >= size)
            return -1;
        const void* quote = std::memchr(data + from, '"', std::size_t(size - from));
        return quote ? static_cast<const char*>(quote) - data : -1;
    };
    qsizetype quote = nextQuote(0);
    while (quote >= 0) {
        const qsizetype closing = nextQuote(quote + 1);
        if (closing < 0)
            return;  // no later value can close either
        if (quote > 0 && data[quote - 1] == '=' &&
            !found(quote - 1, header.sliced(quote + 1, closing - quote - 1)))
            return;
        quote = closing;
    }
}

using HeaderAttributes = M3uEntryParser::Attributes;

HeaderAttributes readAttributes(QUtf8StringView header)
{
    struct Wanted {
        QUtf8StringView name;
        std::optional<QUtf8StringView> HeaderAttributes::*field;
    };
    static constexpr Wanted kWanted[] = {{"tvg-logo", &HeaderAttributes::logo},
                                         {"group-title", &HeaderAttributes::group},
                                         {"tvg-id", &HeaderAttributes::tvgId},
                                         {"tvg-country", &HeaderAttributes::country}};
    HeaderAttributes out;
    int missing = 4;
    forEachQuotedValue(header, [&](qsizetype nameEnd, QUtf8StringView value) {
        if (nameEnd == 0)
            return true;
        // The wanted names end in different letters; test only the one that can match.
        const Wanted* wanted = nullptr;
        switch (lowered(header.data()[nameEnd - 1])) {
        case 'o':
            wanted = &kWanted[0];
            break;
        case 'e':
            wanted = &kWanted[1];
            break;
        case 'd':
            wanted = &kWanted[2];
            break;
        case 'y':
            wanted = &kWanted[3];
            break;
        default:
            return true;
        }
        auto& field = out.*wanted->field;
        if (!field && matchesAt(header, nameEnd - wanted->name.size(), wanted->name)) {
            field = value;
            --missing;
        }
        return missing > 0;
    });
    return out;
}

}  // namespace

M3uEntryParser::M3uEntryParser()
{
    m_pending.reserve(64);
}

QUtf8StringView M3uEntryParser::extractChannelName(QUtf8StringView header)
{
    qsizetype comma = header.size() - 1;
    while (comma >= 0 && header.data()[comma] != ',')
        --comma;
    if (comma < 0 || comma == header.size() - 1)
        return kUnknownChannel;
    return m3u::trimmed(header.sliced(comma + 1));
}

std::optional<QUtf8StringView> M3uEntryParser::extractAttribute(QUtf8StringView header, QUtf8StringView name)
{
    QByteArray lower(name.data(), name.size());
    lower = lower.toLower();
    const QUtf8StringView wanted(lower);
    std::optional<QUtf8StringView> out;
    forEachQuotedValue(header, [&](qsizetype nameEnd, QUtf8StringView value) {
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
    std::vector<Md5Lanes::Digest> digests(m_pending.size());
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
        if (usableTvgId(entry.attributes.tvgId)) {
            m_builder.set(ChannelText::id, *entry.attributes.tvgId);
        } else {
            char id[19];
            hashedId(digests[i], id);
            m_builder.set(ChannelText::id, QUtf8StringView(id, 19));
        }
        m_builder.set(ChannelText::name, entry.name);
        m_builder.set(ChannelText::url, entry.url);
        m_builder.set(ChannelText::logo, entry.attributes.logo.value_or(QUtf8StringView("")));
        m_builder.set(ChannelText::group, group);
        m_builder.set(ChannelText::country, entry.attributes.country.value_or(QUtf8StringView("")));
        m_builder.setPremium(true);
        m_builder.setContentType(detectContentType(entry.name, group, entry.url));
        out.append(m_builder.build());
    }
    m_pending.clear();
}

ChunkResult M3uEntryParser::parse(const M3uLines& lines, qsizetype start, qsizetype maxEntries,
                                  bool linesFinal)
{
    ChunkResult result;
    const qsizetype count = lines.size();
    qsizetype at = std::max<qsizetype>(start, 0);
    while (at < count && result.channels.size() + qsizetype(m_pending.size()) < maxEntries) {
        const QUtf8StringView header = lines.at(at);
        if (!startsWith(header, kHeaderMarker)) {
            ++at;
            continue;
        }
        qsizetype urlLine = at + 1;
        while (urlLine < count && startsWith(lines.at(urlLine), "#"))
            ++urlLine;
        if (urlLine >= count) {
            if (!linesFinal)
                break;   // its URL line may still come: the next parse starts at this header
            at = count;  // no URL will follow: the entry is dropped
            break;
        }
        m_pending.push_back(
            {extractChannelName(header), m3u::trimmed(lines.at(urlLine)), readAttributes(header)});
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
