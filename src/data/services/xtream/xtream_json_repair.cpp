#include "data/services/xtream/xtream_json_repair.h"

#include <QString>

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace zuvelo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool startsWithMark(const char* at, const char* end)
{
    return std::size_t(end - at) >= kByteOrderMark.size() &&
           std::memcmp(at, kByteOrderMark.data(), kByteOrderMark.size()) == 0;
}

// Whether the decoder is between two characters before at: the byte before is ASCII or ends a
// complete, valid multi-byte character. A piece must not start with a byte order mark either,
// since fromUtf8 drops one at the start.
bool isCut(const char* begin, const char* at, const char* end)
{
    if (at == begin || at == end || startsWithMark(at, end))
        return false;
    if (static_cast<unsigned char>(at[-1]) < 0x80)
        return true;
    const char* lead = at - 1;
    while (lead > begin && at - lead < 4 && (static_cast<unsigned char>(*lead) & 0xC0) == 0x80)
        --lead;
    return static_cast<unsigned char>(*lead) >= 0xC0 && simdjson::validate_utf8(lead, std::size_t(at - lead));
}

// Calls convert(piece) for each piece of the text in order.
template <typename Convert> void forEachPiece(const QByteArray& text, qsizetype chunkBytes, Convert&& convert)
{
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    const char* from = begin;
    while (from < end) {
        const char* to = end - from > chunkBytes ? from + chunkBytes : end;
        while (!isCut(begin, to, end) && to < end)
            ++to;
        convert(QByteArrayView(from, to - from));
        from = to;
    }
}

}  // namespace

QByteArray replaceInvalidUtf8(QByteArray text, qsizetype chunkBytes)
{
    if (simdjson::validate_utf8(text.constData(), std::size_t(text.size())))
        return text;
    chunkBytes = std::max<qsizetype>(chunkBytes, 1);
    // Sized first, so the result holds no spare capacity of a growing array; parsing it needs
    // simdjson's padding after the text.
    qsizetype size = 0;
    forEachPiece(text, chunkBytes,
                 [&size](QByteArrayView piece) { size += QString::fromUtf8(piece).toUtf8().size(); });
    QByteArray out;
    out.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    forEachPiece(text, chunkBytes,
                 [&out](QByteArrayView piece) { out += QString::fromUtf8(piece).toUtf8(); });
    return out;
}

std::optional<QByteArray> escapeControlCharactersInStrings(const QByteArray& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::optional<QByteArray> out;
    const char* const data = text.constData();
    const qsizetype size = text.size();
    qsizetype copied = 0;  // text before this is in out
    bool inString = false;
    for (qsizetype at = 0; at < size; ++at) {
        const auto c = static_cast<unsigned char>(data[at]);
        if (c == '"') {
            inString = !inString;
        } else if (inString && c == '\\') {
            ++at;  // the escaped character, whatever it is, stays as it is
        } else if (inString && c < 0x20) {
            if (!out)
                out.emplace().reserve(size + 16 + qsizetype(simdjson::SIMDJSON_PADDING));
            out->append(data + copied, at - copied);
            switch (c) {
            case '\b':
                out->append("\\b");
                break;
            case '\t':
                out->append("\\t");
                break;
            case '\n':
                out->append("\\n");
                break;
            case '\f':
                out->append("\\f");
                break;
            case '\r':
                out->append("\\r");
                break;
            default: {
                const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out->append(escape, sizeof escape);
                break;
            }
            }
            copied = at + 1;
        }
    }
    if (out)
        out->append(data + copied, size - copied);
    return out;
}

namespace {

bool isSpace(char c)
{
    // \s of a regular expression without Unicode properties: ASCII white space only.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

// The first place at or after at that is not of the class.
const char* skip(const char* at, const char* end, bool (*of)(char))
{
    while (at < end && of(*at))
        ++at;
    return at;
}

// A step's output: runs of its input kept as they are, with short texts in place of the rest.
// A step runs twice, once into a Sizer to learn the output's size and whether anything changes,
// once into a Writer that fills an array of exactly that size.
class Sizer {
public:
    explicit Sizer(std::string_view in) : m_kept(in.data()) {}
    void keepUpTo(const char* at) { m_size += at - std::exchange(m_kept, at); }
    void put(std::string_view text)
    {
        m_size += qsizetype(text.size());
        m_changed = true;
    }
    void skipTo(const char* at)
    {
        m_kept = at;
        m_changed = true;
    }
    void finish(const char* end) { keepUpTo(end); }
    qsizetype size() const { return m_size; }
    bool changed() const { return m_changed; }

private:
    const char* m_kept;
    qsizetype m_size = 0;
    bool m_changed = false;
};

class Writer {
public:
    Writer(std::string_view in, char* out) : m_kept(in.data()), m_out(out) {}
    void keepUpTo(const char* at)
    {
        std::memmove(m_out, m_kept, std::size_t(at - m_kept));  // in place, the output trails the input
        m_out += at - m_kept;
        m_kept = at;
    }
    void put(std::string_view text)
    {
        std::memcpy(m_out, text.data(), text.size());
        m_out += text.size();
    }
    void skipTo(const char* at) { m_kept = at; }
    void finish(const char* end) { keepUpTo(end); }

private:
    const char* m_kept;
    char* m_out;
};

// Each step below gives what one global replacement of its regular expression gives: matches are
// tried at every position from left to right and never overlap. Every pattern is anchored on an
// ASCII character and its classes are ASCII apart from [^"], so matching the UTF-8 bytes finds
// the same matches as matching the characters.

bool endsWith(const char* begin, const char* at, std::string_view word)
{
    return std::size_t(at - begin) >= word.size() &&
           std::memcmp(at - word.size(), word.data(), word.size()) == 0;
}

// null" true" false" }" ]" (\d)" -> the same with a comma before the quote. One pass does all six:
// each puts a comma only before a quote, which then follows the comma and matches no later step.
template <typename Out> void commaBeforeQuote(std::string_view in, Out& out)
{
    const char* const begin = in.data();
    const char* const end = begin + in.size();
    for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '"', std::size_t(end - at))));
         ++at) {
        if (at == begin)
            continue;
        const char before = at[-1];
        if (before == '}' || before == ']' || isDigit(before) || endsWith(begin, at, "null") ||
            endsWith(begin, at, "true") || endsWith(begin, at, "false")) {
            out.keepUpTo(at);
            out.put(",");
        }
    }
    out.finish(end);
}

// ,\s*(name)": -> ,"name":   and then   \{\s*(name)": -> {"name":
// A match of either holds no "," or "{" other than its first character and neither makes a match
// of the other, so one pass does both.
template <typename Out> void quoteBareKeys(std::string_view in, Out& out)
{
    const char* const begin = in.data();
    const char* const end = begin + in.size();
    for (const char* at = begin; at < end; ++at) {
        if (*at != ',' && *at != '{')
            continue;
        const char* name = skip(at + 1, end, isSpace);
        if (name == end || !isNameStart(*name))
            continue;
        const char* quote = skip(name + 1, end, isNameChar);
        if (end - quote < 2 || quote[0] != '"' || quote[1] != ':')
            continue;
        out.keepUpTo(at + 1);
        out.put("\"");
        out.skipTo(name);
        at = quote + 1;
    }
    out.finish(end);
}

// Where a colon goes in after a quoted key: the input is kept again from keepFrom (what lies
// between the key's closing quote and keepFrom is dropped), and the match ends at end.
struct Colon {
    const char* keepFrom = nullptr;
    const char* end = nullptr;
};

// Runs a step whose matches all start with "([^"]+)" and put a colon after it: match(close, end)
// tries one whose key ends at the quote close, and answers a Colon, empty when it fails. A failed
// try leaves close as the next place a match may start.
template <typename Out, typename Match> void colonSteps(std::string_view in, Out& out, Match&& match)
{
    const char* const end = in.data() + in.size();
    const char* open = static_cast<const char*>(std::memchr(in.data(), '"', in.size()));
    while (open) {
        const char* close = static_cast<const char*>(std::memchr(open + 1, '"', std::size_t(end - open - 1)));
        if (!close)
            break;
        const Colon colon = close > open + 1 ? match(close, end) : Colon{};
        if (!colon.end) {
            open = close;
            continue;
        }
        out.keepUpTo(close + 1);
        out.put(":");
        out.skipTo(colon.keepFrom);
        open = static_cast<const char*>(std::memchr(colon.end, '"', std::size_t(end - colon.end)));
    }
    out.finish(end);
}

// "([^"]+)"(\d+\.?\d*)([,\}\]]) -> "\1":\2\3
template <typename Out> void colonBeforeNumber(std::string_view in, Out& out)
{
    colonSteps(in, out, [](const char* close, const char* end) -> Colon {
        const char* at = skip(close + 1, end, isDigit);
        if (at == close + 1)
            return {};
        if (at < end && *at == '.')
            at = skip(at + 1, end, isDigit);
        if (at == end || (*at != ',' && *at != '}' && *at != ']'))
            return {};
        return {close + 1, at + 1};
    });
}

// "([^"]+)""([^"]*)" -> "\1":"\2"
template <typename Out> void colonBeforeText(std::string_view in, Out& out)
{
    colonSteps(in, out, [](const char* close, const char* end) -> Colon {
        const char* open = close + 1;
        if (open == end || *open != '"')
            return {};
        const char* last = static_cast<const char*>(std::memchr(open + 1, '"', std::size_t(end - open - 1)));
        if (!last)
            return {};
        return {open, last + 1};
    });
}

// "([^"]+)"\s+" -> "\1":"
template <typename Out> void colonForSpace(std::string_view in, Out& out)
{
    colonSteps(in, out, [](const char* close, const char* end) -> Colon {
        const char* at = skip(close + 1, end, isSpace);
        if (at == close + 1 || at == end || *at != '"')
            return {};
        return {at, at + 1};
    });
}

// Runs a step whose matches all start with ",\s*": match(comma, next) tries one at comma, next its
// first character after the blanks, and answers where the next try starts.
template <typename Out, typename Match> void commaSteps(std::string_view in, Out& out, Match&& match)
{
    const char* const end = in.data() + in.size();
    for (const char* at = in.data();
         (at = static_cast<const char*>(std::memchr(at, ',', std::size_t(end - at))));) {
        const char* next = skip(at + 1, end, isSpace);
        at = next < end ? match(at, next, out) : end;
    }
    out.finish(end);
}

// ,\s*\} -> }   and then   ,\s*\] -> ]
// A match of either holds one comma, at its start, and no "}" or "]" but its last character, so
// neither makes or breaks a match of the other and one pass does both.
template <typename Out> void dropCommaBeforeClose(std::string_view in, Out& out)
{
    commaSteps(in, out, [](const char* comma, const char* next, Out& out) {
        if (*next == '}' || *next == ']') {
            out.keepUpTo(comma);
            out.skipTo(next);
        }
        return next;
    });
}

// ,\s*, -> ,
template <typename Out> void dropDoubledComma(std::string_view in, Out& out)
{
    commaSteps(in, out, [](const char* comma, const char* next, Out& out) {
        if (*next != ',')
            return next;
        out.keepUpTo(comma + 1);
        out.skipTo(next + 1);
        return next + 1;
    });
}

std::string_view viewOf(const QByteArray& text)
{
    return std::string_view(text.constData(), std::size_t(text.size()));
}

// Runs one step over the text; when it changes anything, the result takes the text's place (the
// caller's input is released then, so at most the text and one result are held). A step that only
// drops bytes writes over the text itself, its output never ahead of its input.
template <typename Step> void apply(QByteArray& text, Step step, bool onlyDrops = false)
{
    Sizer sizer(viewOf(text));
    step(viewOf(text), sizer);
    if (!sizer.changed())
        return;
    if (onlyDrops) {
        char* const out = text.data();
        Writer writer(viewOf(text), out);
        step(viewOf(text), writer);
        text.truncate(sizer.size());
        return;
    }
    QByteArray out;
    // Parsing the result needs simdjson's padding after the text.
    out.reserve(sizer.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    out.resize(sizer.size());
    Writer writer(viewOf(text), out.data());
    step(viewOf(text), writer);
    text = std::move(out);
}

}  // namespace

QByteArray repairXtreamJson(QByteArray text)
{
    if (!simdjson::validate_utf8(text.constData(), std::size_t(text.size())))
        text = replaceInvalidUtf8(std::move(text));
    else if (startsWithMark(text.constBegin(), text.constEnd()))
        text.remove(0, qsizetype(kByteOrderMark.size()));  // as the text repair always read it
    apply(text, [](std::string_view in, auto& out) { commaBeforeQuote(in, out); });
    apply(text, [](std::string_view in, auto& out) { quoteBareKeys(in, out); });
    apply(text, [](std::string_view in, auto& out) { colonBeforeNumber(in, out); });
    apply(text, [](std::string_view in, auto& out) { colonBeforeText(in, out); });
    apply(text, [](std::string_view in, auto& out) { colonForSpace(in, out); });
    apply(
        text, [](std::string_view in, auto& out) { dropCommaBeforeClose(in, out); }, true);
    apply(
        text, [](std::string_view in, auto& out) { dropDoubledComma(in, out); }, true);
    return text;
}

}  // namespace zuvelo
