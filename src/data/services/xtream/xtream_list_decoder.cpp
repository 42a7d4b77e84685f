#include "data/services/xtream/xtream_list_decoder.h"

#include "core/logging/log.h"
#include "core/utils/parallel_slices.h"
#include "core/utils/per_thread.h"
#include "data/services/common/json_array_pieces.h"
#include "domain/entities/channel_arena.h"
#include "domain/entities/channel_builder.h"

#include <QRegularExpression>
#include <QUrl>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuvelo {

namespace dom = simdjson::dom;

namespace {

// The row keys any of the three mappings reads.
enum class Key : std::uint8_t {
    streamId,
    seriesId,
    name,
    streamIcon,
    categoryName,
    epgChannelId,
    streamType,
    containerExtension,
    plot,
    releasedate,
    releaseDateCamel,
    releaseDateSnake,
    rating,
    cast,
    director,
    genre,
    tmdb,
    backdropPath,
    cover,
    count,
};

// Whether a key of the length of `name` is `name`: a compare of a size known at compile time,
// which the compiler makes a load or two instead of a call.
template <std::size_t N> bool is(std::string_view text, const char (&name)[N])
{
    return std::memcmp(text.data(), name, N - 1) == 0;
}

Key keyOf(std::string_view text)
{
    // By length first: most rows carry a dozen keys nobody reads, and they should cost one compare.
    switch (text.size()) {
    case 4:
        if (is(text, "name"))
            return Key::name;
        if (is(text, "plot"))
            return Key::plot;
        if (is(text, "cast"))
            return Key::cast;
        if (is(text, "tmdb"))
            return Key::tmdb;
        break;
    case 5:
        if (is(text, "genre"))
            return Key::genre;
        if (is(text, "cover"))
            return Key::cover;
        break;
    case 6:
        if (is(text, "rating"))
            return Key::rating;
        break;
    case 8:
        if (is(text, "director"))
            return Key::director;
        break;
    case 9:
        if (is(text, "stream_id"))
            return Key::streamId;
        if (is(text, "series_id"))
            return Key::seriesId;
        break;
    case 11:
        if (is(text, "stream_icon"))
            return Key::streamIcon;
        if (is(text, "stream_type"))
            return Key::streamType;
        if (is(text, "releasedate"))
            return Key::releasedate;
        if (is(text, "releaseDate"))
            return Key::releaseDateCamel;
        break;
    case 12:
        if (is(text, "release_date"))
            return Key::releaseDateSnake;
        break;
    case 13:
        if (is(text, "category_name"))
            return Key::categoryName;
        if (is(text, "backdrop_path"))
            return Key::backdropPath;
        break;
    case 14:
        if (is(text, "epg_channel_id"))
            return Key::epgChannelId;
        break;
    case 19:
        if (is(text, "container_extension"))
            return Key::containerExtension;
        break;
    default:
        break;
    }
    return Key::count;
}

// One value of a row as the mappings need it.
struct Field {
    enum Type : std::uint8_t { absent, null, string, scalar, array, object };
    Type type = absent;
    std::string_view text;  // string: the text; scalar: its text form; array: the safe-text join;
                            // object: its JSON

    bool present() const { return type != absent && type != null; }
};

// Texts made while reading a row (number forms, joined arrays); addresses stay valid until reset.
class Arena {
public:
    std::string_view keep(std::string_view text)
    {
        if (m_main.capacity() - m_main.size() >= text.size()) {
            const std::size_t at = m_main.size();
            m_main.append(text);
            return std::string_view(m_main).substr(at, text.size());
        }
        return m_overflow.emplace_back(text);
    }
    void reset()
    {
        m_main.clear();
        if (!m_overflow.empty())  // rarely used: a clear of the empty deque still walks it
            m_overflow.clear();
    }
    Arena() { m_main.reserve(64 * 1024); }

private:
    std::string m_main;
    std::deque<std::string> m_overflow;
};

// Whole numbers as plain digits, others in their shortest round-trip form.
std::string_view doubleText(double d, char (&buffer)[40])
{
    std::to_chars_result written{};
    // The range first: converting a double beyond it to an integer is undefined.
    if (d > -1e18 && d < 1e18 && d == double(std::int64_t(d)))
        written = std::to_chars(buffer, buffer + sizeof buffer, std::int64_t(d));
    else
        written = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string_view(buffer, std::size_t(written.ptr - buffer));
}

// Reads one value of a row.
void readField(dom::element value, Field& out, Arena& arena)
{
    char buffer[40];
    switch (value.type()) {
    case dom::element_type::STRING:
        out.type = Field::string;
        out.text = value.get_string().value_unsafe();
        return;
    case dom::element_type::INT64: {
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value.get_int64().value_unsafe());
        out.type = Field::scalar;
        out.text = arena.keep(std::string_view(buffer, std::size_t(written.ptr - buffer)));
        return;
    }
    case dom::element_type::UINT64: {
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value.get_uint64().value_unsafe());
        out.type = Field::scalar;
        out.text = arena.keep(std::string_view(buffer, std::size_t(written.ptr - buffer)));
        return;
    }
    case dom::element_type::DOUBLE:
        out.type = Field::scalar;
        out.text = arena.keep(doubleText(value.get_double().value_unsafe(), buffer));
        return;
    case dom::element_type::BOOL:
        out.type = Field::scalar;
        out.text = value.get_bool().value_unsafe() ? "true" : "false";
        return;
    case dom::element_type::NULL_VALUE:
        out.type = Field::null;
        return;
    case dom::element_type::OBJECT:
        out.type = Field::object;
        out.text = arena.keep(simdjson::minify(value));
        return;
    case dom::element_type::ARRAY: {
        // The safe-text form: every element's text form, empty ones dropped, joined with ", ".
        std::string joined;
        dom::array elements;
        if (value.get_array().get(elements) != simdjson::SUCCESS)
            return;
        for (const dom::element element : elements) {
            Field part;
            readField(element, part, arena);
            const std::string_view text = part.type == Field::null ? std::string_view("null") : part.text;
            if (text.empty())
                continue;
            if (!joined.empty())
                joined += ", ";
            joined += text;
        }
        out.type = Field::array;
        out.text = arena.keep(joined);
        return;
    }
    }
}

QUtf8StringView utf8(std::string_view text)
{
    return QUtf8StringView(text.data(), qsizetype(text.size()));
}

bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The row's value under a "(text)" reading: a text, the text form of a number or flag, the safe
// text of an array; an object is ignored.
std::optional<std::string_view> textOf(const Field& field)
{
    switch (field.type) {
    case Field::string:
    case Field::scalar:
    case Field::array:
        return field.text;
    default:
        return std::nullopt;
    }
}

// Any value as its text; none for absent and null.
std::optional<std::string_view> textForm(const Field& field)
{
    return field.present() ? std::optional(field.text) : std::nullopt;
}

// None for absent, null and the empty text.
std::optional<std::string_view> safeText(const Field& field)
{
    if (!field.present() || field.text.empty())
        return std::nullopt;
    return field.text;
}

[[gnu::always_inline]] inline std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    if (text.empty() || (!space(text.front()) && !space(text.back())))
        return text;  // the usual case, with no loop
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// A plain decimal ("7.5", "-12", "0.25"): its digits as a whole number over a power of ten, both
// held exactly by a double, so that the one division rounds as a full conversion would. None for
// any other form (an exponent, more than 15 digits, no digit at all).
std::optional<double> plainDecimal(std::string_view text)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !text.empty() && text.front() == '-';
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = -1;  // digits after the point, -1 before it
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++count > 15)
                return std::nullopt;
            digits = digits * 10 + std::uint64_t(c - '0');
            fraction += fraction >= 0;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0)
        return std::nullopt;
    const double value = double(digits) / kPowers[std::max(fraction, 0)];
    return negative ? -value : value;
}

std::optional<double> decimalOf(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    const std::string_view t = trimmed(*text);
    if (const std::optional<double> plain = plainDecimal(t))
        return plain;
    double value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

std::optional<int> integerOf(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    std::string_view t = trimmed(*text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

// The first four characters of a date text, none when it is shorter.
std::optional<QString> yearOf(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    if (isAscii(text->substr(0, 4))) {
        if (text->size() < 4)
            return std::nullopt;
        return QString::fromLatin1(text->data(), 4);
    }
    const QString decoded = QString::fromUtf8(text->data(), qsizetype(text->size()));
    if (decoded.size() < 4)
        return std::nullopt;
    return decoded.left(4);
}

// The two letters at the start of the upper-cased name when a ":", "-" or white space follows.
std::optional<QByteArray> countryOf(std::string_view name)
{
    const auto letter = [](char c) -> char {
        if (c >= 'a' && c <= 'z')
            return char(c - 'a' + 'A');
        return c >= 'A' && c <= 'Z' ? c : 0;
    };
    if (name.size() >= 3 && isAscii(name.substr(0, 3))) {
        const char a = letter(name[0]);
        const char b = letter(name[1]);
        const char c = name[2];
        const bool separator =
            c == ':' || c == '-' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (a && b && separator) {
            const char code[] = {a, b};
            return QByteArray(code, 2);
        }
        return std::nullopt;
    }
    // Non-ASCII start: upper-casing may still make Latin letters of it (as "ß" or dotless "ı").
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{2})[:\\-\\s]"));
    const auto match = pattern.match(
        QString::fromUtf8(name.data(), qsizetype(std::min<std::size_t>(name.size(), 16))).toUpper());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLatin1();
}

// Texts of a row lie in the parsed document (or the row's arena) until its record is built, so
// the builder reads them there instead of copying them first.
void setText(ChannelBuilder& builder, ChannelText slot, std::optional<std::string_view> text)
{
    if (text)
        builder.setView(slot, utf8(*text));
}

// The path of a list's stream addresses between the server and the user.
const char* streamPath(XtreamListKind kind)
{
    switch (kind) {
    case XtreamListKind::live:
        return "/live/";
    case XtreamListKind::vod:
        return "/movie/";
    case XtreamListKind::series:
        return "/series/";
    }
    return "/";
}

// Builds one row's Channel from its fields.
class RowMapper {
public:
    RowMapper(XtreamListKind kind, const XtreamStreamBase& base, ChannelArena* arena)
        : m_kind(kind),
          m_arena(arena)
    {
        // Every address of a list starts alike: server "/kind/" user "/" password "/".
        m_urlPrefix = base.server + streamPath(kind) + base.user + '/' + base.password + '/';
    }

    // The row's fields are those whose bit is in set; the others read as absent, whatever an
    // earlier row left in their place.
    Channel map(const std::array<Field, std::size_t(Key::count)>& row, std::uint32_t set)
    {
        static constexpr Field kAbsent{};
        const auto f = [&row, set](Key key) -> const Field& {
            return (set >> unsigned(key)) & 1 ? row[std::size_t(key)] : kAbsent;
        };
        m_builder.reset();
        switch (m_kind) {
        case XtreamListKind::live:
            mapLive(f);
            break;
        case XtreamListKind::vod:
            mapVod(f);
            break;
        case XtreamListKind::series:
            mapSeries(f);
            break;
        }
        m_builder.setPremium(true);
        m_builder.setContentType(contentTypeOf(m_kind));
        return m_builder.build(Channel::Kind::entity, m_arena);
    }

private:
    template <typename F> void mapLive(F f)
    {
        const auto id = textForm(f(Key::streamId)).value_or(std::string_view());
        setId("live_", id);
        const auto name = textOf(f(Key::name));
        m_builder.setView(ChannelText::name, utf8(name.value_or("Unknown Channel")));
        // Live extension: the stream type lower-cased, "m3u8" for none, empty or "live".
        std::string extension(textForm(f(Key::streamType)).value_or(std::string_view()));
        for (char& c : extension)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (extension.empty() || extension == "live")
            extension = "m3u8";
        setUrl(id, extension);
        m_builder.setView(ChannelText::logo, utf8(textOf(f(Key::streamIcon)).value_or("")));
        m_builder.setView(ChannelText::group, utf8(textOf(f(Key::categoryName)).value_or("General")));
        setText(m_builder, ChannelText::tvgId, textForm(f(Key::epgChannelId)));
        if (name)
            if (const auto country = countryOf(*name))
                m_builder.set(ChannelText::country, QUtf8StringView(*country));
    }

    template <typename F> void mapVod(F f)
    {
        const auto id = textForm(f(Key::streamId)).value_or(std::string_view());
        setId("vod_", id);
        m_builder.setView(ChannelText::name, utf8(textOf(f(Key::name)).value_or("Unknown Movie")));
        setUrl(id, textOf(f(Key::containerExtension)).value_or("mp4"));
        m_builder.setView(ChannelText::logo, utf8(textOf(f(Key::streamIcon)).value_or("")));
        m_builder.setView(ChannelText::group, utf8(textOf(f(Key::categoryName)).value_or("Movies")));
        const auto plot = textOf(f(Key::plot));
        setText(m_builder, ChannelText::description, plot);
        setText(m_builder, ChannelText::tmdbOverview, plot);
        const Field& released =
            f(Key::releasedate).present() ? f(Key::releasedate) : f(Key::releaseDateSnake);
        setYear(textForm(released));
        const auto rating = textForm(f(Key::rating));
        setText(m_builder, ChannelText::rating, rating);
        m_builder.setTmdbRating(decimalOf(rating));
        const auto cast = textOf(f(Key::cast));
        setText(m_builder, ChannelText::cast, cast);
        setText(m_builder, ChannelText::director, textOf(f(Key::director)));
        setCommaList(ChannelText::castJson, cast);
        setCommaList(ChannelText::genresJson, textOf(f(Key::genre)));
        m_builder.setTmdbId(integerOf(textForm(f(Key::tmdb))));
        setText(m_builder, ChannelText::tmdbBackdropPath, textOf(f(Key::backdropPath)));
    }

    template <typename F> void mapSeries(F f)
    {
        const auto id = textForm(f(Key::seriesId)).value_or(std::string_view());
        setId("xtream_series_", id);
        m_builder.setView(ChannelText::name, utf8(textOf(f(Key::name)).value_or("Unknown Series")));
        setUrl(id, "mp4");
        const auto cover = safeText(f(Key::cover));
        m_builder.setView(ChannelText::logo, utf8(cover.value_or("")));
        m_builder.setView(ChannelText::group, utf8(textOf(f(Key::categoryName)).value_or("Series")));
        const auto plot = safeText(f(Key::plot));
        setText(m_builder, ChannelText::description, plot);
        setText(m_builder, ChannelText::tmdbOverview, plot);
        const Field& released =
            f(Key::releaseDateCamel).present() ? f(Key::releaseDateCamel) : f(Key::releaseDateSnake);
        setYear(textForm(released));
        const auto rating = textForm(f(Key::rating));
        setText(m_builder, ChannelText::rating, rating);
        m_builder.setTmdbRating(decimalOf(rating));
        const auto cast = safeText(f(Key::cast));
        setText(m_builder, ChannelText::cast, cast);
        setText(m_builder, ChannelText::director, safeText(f(Key::director)));
        setCommaList(ChannelText::castJson, cast);
        setCommaList(ChannelText::genresJson, safeText(f(Key::genre)));
        m_builder.setTmdbId(integerOf(textForm(f(Key::tmdb))));
        setText(m_builder, ChannelText::tmdbPosterPath, cover);
        setText(m_builder, ChannelText::tmdbBackdropPath, safeText(f(Key::backdropPath)));
    }

    // The first four characters of a date text; an ASCII one is read where it lies.
    void setYear(std::optional<std::string_view> text)
    {
        if (text && text->size() >= 4 && isAscii(text->substr(0, 4)))
            m_builder.setView(ChannelText::releaseYear, utf8(text->substr(0, 4)));
        else
            m_builder.setOptional(ChannelText::releaseYear, yearOf(text));
    }

    // The comma list of a text, straight from its UTF-8: split at ",", each piece trimmed, empty
    // pieces dropped; none for an absent or empty text.
    void setCommaList(ChannelText slot, std::optional<std::string_view> text)
    {
        if (!text || text->empty())
            return;
        m_builder.startList(slot).appendCommaSeparated(utf8(*text));
    }

    void setId(std::string_view prefix, std::string_view id)
    {
        m_builder.setJoined(ChannelText::id, {utf8(prefix), utf8(id)});
    }

    // server "/kind/" user "/" password "/" id "." extension
    void setUrl(std::string_view id, std::string_view extension)
    {
        m_builder.setJoined(ChannelText::url, {QUtf8StringView(m_urlPrefix), utf8(id), ".", utf8(extension)});
    }

    XtreamListKind m_kind;
    QByteArray m_urlPrefix;
    ChannelArena* m_arena;
    ChannelBuilder m_builder;
};

// What one decoding attempt gave.
struct Attempt {
    enum Outcome { ok, badJson, notArray } outcome = ok;
    QList<Channel> channels;
    QString detail;  // the JSON error, or what came in place of an array
};

// A padded view of the text; grows the array's capacity when it lacks simdjson's padding.
simdjson::padded_string_view paddedView(QByteArray& text)
{
    if (text.capacity() - text.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        text.reserve(text.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    return simdjson::padded_string_view(text.constData(), std::size_t(text.size()),
                                        std::size_t(text.capacity()));
}

dom::parser& threadParser()
{
    thread_local dom::parser parser;
    return parser;
}

void releaseParser()
{
    threadParser() = dom::parser();
}

// Large documents leave large buffers in the parser; a worker thread should not keep them.
void releaseParserIfLarge(std::size_t size)
{
    if (size > 64u * 1024 * 1024)
        releaseParser();
}

QString errorName(simdjson::error_code code)
{
    return QString::fromUtf8(simdjson::error_message(code));
}

// "auth": 0 in "user_info": how panels answer a list request with a rejected account.
bool isRefusal(dom::element root)
{
    dom::element auth;
    if (root.at_key("user_info").at_key("auth").get(auth) != simdjson::SUCCESS)
        return false;
    Field field;
    Arena arena;
    readField(auth, field, arena);
    return field.text == "0" || field.text == "false";
}

// Reads rows into Channel records, keeping its scratch from row to row. The records of a long
// reply live and go together: their blocks come from the reading thread's arena, when given.
class RowReader {
public:
    RowReader(XtreamListKind kind, const XtreamStreamBase& base, ChannelArena* arena)
        : m_mapper(kind, base, arena)
    {}

    // None for a row that is not an object: it carries nothing to map.
    std::optional<Channel> read(dom::element element)
    {
        dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            return std::nullopt;
        // Fields are not cleared from row to row: the bits of those this row sets tell them.
        m_set = 0;
        m_arena.reset();
        for (const dom::key_value_pair entry : object) {
            const Key key = keyOf(entry.key);
            if (key != Key::count) {
                // Texts, most of the fields read, without a call.
                Field& field = m_row[std::size_t(key)];
                if (std::string_view text; entry.value.get_string().get(text) == simdjson::SUCCESS) {
                    field.type = Field::string;
                    field.text = text;
                } else {
                    readField(entry.value, field, m_arena);
                }
                m_set |= std::uint32_t(1) << unsigned(key);
            }
        }
        if (m_set != 0)
            return m_mapper.map(m_row, m_set);
        // Rows with no key the mapping reads ("{}") all make the same record: one is shared, so
        // a reply of such rows costs a pointer per row, not a record.
        if (!m_blankRow)
            m_blankRow = m_mapper.map(m_row, m_set);
        return m_blankRow;
    }

private:
    RowMapper m_mapper;
    std::optional<Channel> m_blankRow;
    Arena m_arena;
    std::array<Field, std::size_t(Key::count)> m_row;
    std::uint32_t m_set = 0;  // bit per key: the fields this row set
};

// A row reader that makes its records in its own arena: one per thread of a bulk step, so that a
// piece starts neither a reader's scratch nor a slab of its own.
struct ArenaRowReader {
    ArenaRowReader(XtreamListKind kind, const XtreamStreamBase& base) : reader(kind, base, &arena) {}
    ChannelArena arena;
    RowReader reader;
};

// Maps the rows into records in their order; a row that is not an object makes none. Slices run
// on several threads: the parsed document is read-only by then and each slice writes only its own
// places. A slice starts at a block of rows, and only each block's first row is remembered: a
// place per row would cost more than a row of "[]," itself.
QList<Channel> mapRows(XtreamListKind kind, const XtreamStreamBase& base, dom::array rows)
{
    constexpr std::size_t kBlock = 1024;
    std::vector<dom::array::iterator> blocks;
    std::size_t count = 0;
    for (auto row = rows.begin(); row != rows.end(); ++row, ++count)
        if (count % kBlock == 0)
            blocks.push_back(row);
    QList<Channel> out(static_cast<qsizetype>(count));
    runInSlices(blocks.size(), 8192 / kBlock, [&](std::size_t first, std::size_t last) {
        if (first >= last)
            return;
        const std::size_t end = std::min(count, last * kBlock);
        ChannelArena arena;
        RowReader reader(kind, base, end - first * kBlock >= ChannelArena::kWorthFrom ? &arena : nullptr);
        auto row = blocks[first];
        for (std::size_t i = first * kBlock; i < end; ++i, ++row)
            if (auto channel = reader.read(*row))
                out[qsizetype(i)] = std::move(*channel);
    });
    out.removeIf([](const Channel& channel) { return channel.allocationSize() == 0; });
    return out;
}

// Texts from this size on are parsed in pieces, never whole.
constexpr std::size_t kMinPieceBytes = 1024 * 1024;
// Large documents leave large buffers; a worker thread should not keep them.
constexpr std::size_t kKeepParsersUpTo = 64u * 1024 * 1024;

// The whole text parsed at once: fills the attempt, or answers the parse's fault.
simdjson::error_code decodeWhole(XtreamListKind kind, QByteArray& text, const XtreamStreamBase& base,
                                 Attempt& attempt, bool& refused)
{
    dom::element root;
    const simdjson::padded_string_view view = paddedView(text);
    if (const auto error = threadParser().parse(view.data(), view.size(), false).get(root))
        return error;
    dom::array rows;
    if (root.get_array().get(rows) != simdjson::SUCCESS) {
        attempt.outcome = Attempt::notArray;
        refused = root.is_object() && isRefusal(root);
        attempt.detail = root.is_object() ? QStringLiteral("an object") : QStringLiteral("a single value");
        return simdjson::SUCCESS;
    }
    attempt.channels = mapRows(kind, base, rows);
    return simdjson::SUCCESS;
}

// A large text, parsed and mapped in pieces on several threads so that the parser's memory stays
// bounded whatever its shape: fills the attempt, or answers the fault a whole parse would name.
simdjson::error_code decodeLarge(XtreamListKind kind, QByteArray& text, const XtreamStreamBase& base,
                                 bool firstTry, Attempt& attempt, bool& refused)
{
    const std::string_view view(text.constData(), std::size_t(text.size()));
    const char first = JsonArrayPieces::trimmed(view).front();
    if (first != '[' && first != '{') {
        // Neither an array nor an object: only one string or bare token can be valid, and its
        // parse holds little beyond the text.
        if (!JsonArrayPieces::oneValue(view))
            return simdjson::TAPE_ERROR;
        return decodeWhole(kind, text, base, attempt, refused);
    }
    if (first == '[') {
        // A repaired text is not taken the quick way: a failed first try has left its memory
        // to the allocator, and records gathered per piece would be held twice on top of it.
        PerThread<ArenaRowReader> readers;
        auto outcome = JsonArrayPieces::mapObjectsOrFault<Channel>(
            view, kMinPieceBytes, kKeepParsersUpTo, firstTry, [&](dom::array rows, Channel* places) {
                RowReader& reader = readers.mine(kind, base).reader;
                Channel* const first = places;
                for (const dom::element row : rows) {
                    JsonArrayPieces::readAhead();
                    if (auto channel = reader.read(row))
                        *places++ = std::move(*channel);
                }
                return std::size_t(places - first);
            });
        attempt.channels = std::move(outcome.items);
        return outcome.error;
    }
    // An object in place of the list: a refusal when the first "user_info" member says so.
    const std::optional<JsonArrayPieces::Cut> cut = JsonArrayPieces::cut(view, kMinPieceBytes);
    enum Member : char { none, other, refusal };
    std::vector<char> userInfo(cut->pieces.size(), none);
    const simdjson::error_code error =
        JsonArrayPieces::parse(*cut, kKeepParsersUpTo, [&](std::size_t index, dom::element members) {
            if (members.at_key("user_info").error() == simdjson::SUCCESS)
                userInfo[index] = isRefusal(members) ? refusal : other;
        });
    if (error != simdjson::SUCCESS)
        return error;
    attempt.outcome = Attempt::notArray;
    attempt.detail = QStringLiteral("an object");
    const auto member =
        std::find_if(userInfo.begin(), userInfo.end(), [](char found) { return found != none; });
    refused = member != userInfo.end() && *member == refusal;
    return simdjson::SUCCESS;
}

// Whether a JSON number token is beyond what a double (or, without fraction and exponent, a 64-bit
// integer) holds; a number too small for a double reads as zero and is no fault.
bool outOfRange(std::string_view token)
{
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (token.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t negative = 0;
        std::uint64_t positive = 0;
        const auto parsed = token.front() == '-' ? std::from_chars(begin, end, negative)
                                                 : std::from_chars(begin, end, positive);
        return parsed.ec == std::errc::result_out_of_range;
    }
    double value = 0;
    if (std::from_chars(begin, end, value).ec != std::errc::result_out_of_range)
        return false;
    // Overflow or underflow: the power of ten of the first significant digit tells them apart.
    const std::size_t e = token.find_first_of("eE");
    const std::string_view mantissa = token.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = token.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc())
            exponent = 1'000'000;  // beyond any mantissa
        if (negative)
            exponent = -exponent;
    }
    const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    const long long place = first < dot ? (long long)(dot - first) - 1 : -(long long)(first - dot);
    return place + exponent > 0;
}

// The text with every number out of range replaced by null, so that such a field reads as missing
// for its row instead of failing the whole list; none when there is no such number. Strings are
// passed over as they are.
std::optional<QByteArray> nullOutOfRangeNumbers(const QByteArray& text)
{
    std::optional<QByteArray> out;
    const char* data = text.constData();
    const qsizetype size = text.size();
    qsizetype copied = 0;  // text before this is in out
    qsizetype at = 0;
    while (at < size) {
        const char c = data[at];
        if (c == '"') {
            ++at;
            while (at < size && data[at] != '"')
                at += data[at] == '\\' ? 2 : 1;
            ++at;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        while (end < size && std::string_view("0123456789+-.eE").find(data[end]) != std::string_view::npos)
            ++end;
        if (outOfRange(std::string_view(data + at, std::size_t(end - at)))) {
            if (!out)
                out.emplace().reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
            out->append(data + copied, at - copied).append("null");
            copied = end;
        }
        at = end;
    }
    if (out)
        out->append(data + copied, size - copied);
    return out;
}

Attempt decodeOnce(XtreamListKind kind, QByteArray& text, const XtreamStreamBase& base, bool firstTry,
                   bool& refused)
{
    Attempt attempt;
    const bool large =
        JsonArrayPieces::large(std::string_view(text.constData(), std::size_t(text.size())), kMinPieceBytes);
    const simdjson::error_code error = large ? decodeLarge(kind, text, base, firstTry, attempt, refused)
                                             : decodeWhole(kind, text, base, attempt, refused);
    if (error != simdjson::SUCCESS) {
        if (error == simdjson::NUMBER_ERROR) {
            if (std::optional<QByteArray> nulled = nullOutOfRangeNumbers(text)) {
                text = std::move(*nulled);
                return decodeOnce(kind, text, base, false, refused);
            }
        }
        attempt.outcome = Attempt::badJson;
        attempt.detail = errorName(error);
    }
    return attempt;
}

// The text as panels mean it: malformed UTF-8 replaced, raw control characters inside strings
// escaped; none when it has neither.
std::optional<QByteArray> cleanedText(const QByteArray& text)
{
    const bool validUtf8 = simdjson::validate_utf8(text.constData(), std::size_t(text.size()));
    QByteArray utf8 = validUtf8 ? text : replaceInvalidUtf8(text);
    if (std::optional<QByteArray> escaped = escapeControlCharactersInStrings(utf8))
        return escaped;
    if (validUtf8)
        return std::nullopt;
    return utf8;
}

// Parses one row on its own; a number out of range reads as null there as in a whole list.
simdjson::error_code parseRow(dom::parser& parser, QByteArray& row, dom::element& out)
{
    const simdjson::padded_string_view view = paddedView(row);
    const simdjson::error_code error = parser.parse(view.data(), view.size(), false).get(out);
    if (error == simdjson::NUMBER_ERROR)
        if (std::optional<QByteArray> nulled = nullOutOfRangeNumbers(row)) {
            row = std::move(*nulled);
            return parseRow(parser, row, out);
        }
    return error;
}

// The rows of a list that fails as a whole, each parsed alone, and repaired alone when it fails:
// a row that still fails (nested too deep, or broken beyond the repairs) is left out and counted
// in skipped, so it costs only itself. None when the text cannot be cut into rows, or no row
// can be read.
std::optional<QList<Channel>> decodeRowByRow(XtreamListKind kind, const QByteArray& text,
                                             const XtreamStreamBase& base, qsizetype& skipped)
{
    const std::optional<std::vector<std::string_view>> rows =
        JsonArrayPieces::elements(std::string_view(text.constData(), std::size_t(text.size())));
    if (!rows)
        return std::nullopt;
    QList<Channel> out(qsizetype(rows->size()));
    std::atomic<qsizetype> read = 0;
    std::atomic<qsizetype> failed = 0;
    runInSlices(rows->size(), 4096, [&](std::size_t begin, std::size_t end) {
        dom::parser parser;
        ChannelArena arena;
        RowReader reader(kind, base, end - begin >= ChannelArena::kWorthFrom ? &arena : nullptr);
        for (std::size_t i = begin; i < end; ++i) {
            const std::string_view row = JsonArrayPieces::trimmed((*rows)[i]);
            if (row.empty())
                continue;  // a doubled or trailing comma: no row there
            QByteArray own(row.data(), qsizetype(row.size()));
            dom::element element;
            if (parseRow(parser, own, element) != simdjson::SUCCESS) {
                own = repairXtreamJson(QByteArray(row.data(), qsizetype(row.size())));
                if (parseRow(parser, own, element) != simdjson::SUCCESS) {
                    ++failed;
                    continue;
                }
            }
            ++read;
            if (auto channel = reader.read(element))
                out[qsizetype(i)] = std::move(*channel);
        }
    });
    if (read == 0)
        return std::nullopt;
    out.removeIf([](const Channel& channel) { return channel.allocationSize() == 0; });
    skipped = failed;
    return out;
}

}  // namespace

XtreamStreamBase XtreamStreamBase::of(const XtreamCodes& codes)
{
    QString server = codes.serverUrl();
    if (server.endsWith(u'/'))
        server.chop(1);
    // Path segments keep the characters a path allows as they are; "/", "?", "#", "%" and blanks
    // would change the address, so they are encoded.
    static const QByteArray kPathSafe = "!$&'()*+,;=:@";
    return {server.toUtf8(), QUrl::toPercentEncoding(codes.username(), kPathSafe),
            QUrl::toPercentEncoding(codes.password(), kPathSafe)};
}

const char* xtreamListLabel(XtreamListKind kind)
{
    switch (kind) {
    case XtreamListKind::live:
        return "live_streams";
    case XtreamListKind::vod:
        return "vod_streams";
    case XtreamListKind::series:
        return "series";
    }
    return "";
}

ContentType contentTypeOf(XtreamListKind kind)
{
    switch (kind) {
    case XtreamListKind::live:
        return ContentType::live;
    case XtreamListKind::vod:
        return ContentType::vod;
    case XtreamListKind::series:
        return ContentType::series;
    }
    return ContentType::live;
}

QList<Channel> decodeXtreamList(XtreamListKind kind, QByteArray body, const XtreamStreamBase& base)
{
    const char* label = xtreamListLabel(kind);
    const std::size_t size = std::size_t(body.size());

    // The parse checks the UTF-8 itself: a reply is cleaned only when it failed.
    bool refused = false;
    Attempt attempt = decodeOnce(kind, body, base, true, refused);
    if (attempt.outcome == Attempt::badJson) {
        if (std::optional<QByteArray> clean = cleanedText(body)) {
            releaseParser();
            body = std::move(*clean);
            attempt = decodeOnce(kind, body, base, false, refused);
        }
    }
    if (attempt.outcome == Attempt::badJson) {
        qCWarning(lcIngest).noquote()
            << "⚠️ Initial JSON decode failed for" << QLatin1StringView(label) + u':' << attempt.detail;
        qCDebug(lcIngest) << "🔧 Attempting JSON repair...";
        // The failed parse's buffers, sized for the whole text, are not needed while it is
        // repaired and parsed again. The text itself is kept: should the repaired one still fail,
        // its rows are read one by one, each as the panel sent it.
        releaseParser();
        QByteArray repaired = repairXtreamJson(body);
        attempt = decodeOnce(kind, repaired, base, false, refused);
        repaired = QByteArray();
        if (attempt.outcome == Attempt::badJson) {
            qCWarning(lcIngest).noquote() << "❌ JSON repair also failed:" << attempt.detail;
            releaseParserIfLarge(size);
            qsizetype skipped = 0;
            std::optional<QList<Channel>> rows = decodeRowByRow(kind, body, base, skipped);
            if (!rows)
                throw XtreamError(XtreamError::Kind::decode,
                                  QStringLiteral("The %1 list is not valid JSON (%2)")
                                      .arg(QLatin1StringView(label), attempt.detail));
            if (skipped > 0)
                qCWarning(lcIngest).noquote() << "⚠️ Skipped" << skipped << "rows of the"
                                              << QLatin1StringView(label) << "list that could not be decoded";
            return std::move(*rows);
        }
        qCDebug(lcIngest).noquote() << "✅ JSON repair successful for" << QLatin1StringView(label) + u'!';
    }
    releaseParserIfLarge(size);
    if (attempt.outcome == Attempt::notArray) {
        if (refused)
            throw XtreamError(XtreamError::Kind::refused,
                              QStringLiteral("The server rejected the user name or password"));
        throw XtreamError(XtreamError::Kind::decode, QStringLiteral("The %1 list is %2, not a JSON array")
                                                         .arg(QLatin1StringView(label), attempt.detail));
    }
    return attempt.channels;
}

}  // namespace zuvelo
