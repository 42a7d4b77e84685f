#include "domain/search/local_search_service.h"

#include "core/utils/worker_pool.h"
#include "domain/entities/channel_list_codec.h"
#include "domain/search/best_hits.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zuvelo {

namespace {

constexpr char kFieldEnd = '\x1f';
constexpr char kMemberSeparator = '\x1d';

// The texts of one record in the order they are stored.
enum Field : int { name, group, cast, director, year, overview, description, castList, genres, kFieldCount };

// An index keeps each record's own texts in its segment's text, in this order, each ended by a
// unit separator; the texts many records repeat are kept once in the segment's tables, in this
// order, and the record holds their numbers.
constexpr std::array<Field, 5> kOwnFields{name, cast, overview, description, castList};
constexpr std::array<Field, 4> kSharedFields{group, director, year, genres};
constexpr std::size_t kOwnCount = kOwnFields.size();
constexpr std::size_t kSharedCount = kSharedFields.size();
static_assert(kSharedCount == std::tuple_size_v<decltype(LocalSearchIndex::Segment::tables)>);

// Meta byte: the content type (3 for none) and the flags the score needs besides the texts.
constexpr std::uint8_t kTypeMask = 0x03;
constexpr std::uint8_t kNoType = 0x03;
constexpr std::uint8_t kHasCastList = 0x04;
constexpr std::uint8_t kHasTmdbId = 0x08;
constexpr std::uint8_t kHighTmdbRating = 0x10;
constexpr std::uint8_t kLongRecord = 0x20;  // past what its shape's 16-bit ends can hold

std::uint8_t metaOf(const Channel& item)
{
    std::uint8_t meta = item.contentType() ? std::uint8_t(*item.contentType()) : kNoType;
    // A packed list holds at least one length byte per member: empty bytes are an empty list.
    if (item.has(ChannelText::castJson) && !item.utf8(ChannelText::castJson).isEmpty())
        meta |= kHasCastList;
    if (item.tmdbId())
        meta |= kHasTmdbId;
    if (const auto rating = item.tmdbRating(); rating && *rating > 7.0)
        meta |= kHighTmdbRating;
    return meta;
}

// The separators cannot occur inside a field: the rare text holding one gets a space instead.
char sanitized(char c)
{
    return (c >= kMemberSeparator && c <= kFieldEnd) ? ' ' : c;
}

// ASCII lower case with the separators made spaces, for every byte below 0x80.
constexpr std::array<char, 128> kAsciiLower = [] {
    std::array<char, 128> table{};
    for (int c = 0; c < 128; ++c)
        table[std::size_t(c)] = (c >= 'A' && c <= 'Z')                      ? char(c | 0x20)
                                : (c >= kMemberSeparator && c <= kFieldEnd) ? ' '
                                                                            : char(c);
    return table;
}();

void appendLower(std::string& out, QUtf8StringView text)
{
    const char* data = text.data();
    const auto size = std::size_t(text.size());
    const std::size_t old = out.size();
    out.resize(old + size);
    char* to = out.data() + old;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = uchar(data[i]);
        if (c >= 0x80) {
            // Beyond ASCII the whole text takes Unicode's lower case.
            out.resize(old);
            const QByteArray lower = text.toString().toLower().toUtf8();
            for (const char byte : lower)
                out += sanitized(byte);
            return;
        }
        to[i] = kAsciiLower[c];
    }
}

// The members of a packed list slot, joined by the member separator.
void appendList(std::string& out, QUtf8StringView packed)
{
    bool first = true;
    channel_list::forEachItem(packed, [&](QUtf8StringView member) {
        if (!first)
            out += kMemberSeparator;
        first = false;
        appendLower(out, member);
    });
}

// Appends the record of one item.
void appendRecord(std::string& out, const Channel& item, std::uint8_t meta)
{
    const auto field = [&](QUtf8StringView text) {
        appendLower(out, text);
        out += kFieldEnd;
    };
    field(item.nameUtf8());
    field(item.utf8(ChannelText::group));
    // The cast text counts only for an item without a cast list.
    field((meta & kHasCastList) ? QUtf8StringView() : item.utf8(ChannelText::cast));
    field(item.utf8(ChannelText::director));
    field(item.utf8(ChannelText::releaseYear));
    field(item.utf8(ChannelText::tmdbOverview));
    // A description equal to the overview adds nothing to the score (it is only asked when the
    // overview does not match), so it is kept once: movies from a panel carry the plot in both.
    const QUtf8StringView description = item.utf8(ChannelText::description);
    field(description == item.utf8(ChannelText::tmdbOverview) ? QUtf8StringView() : description);
    appendList(out, item.utf8(ChannelText::castJson));
    out += kFieldEnd;
    appendList(out, item.utf8(ChannelText::genresJson));
    out += kFieldEnd;
}

using Text = std::string_view;

#if defined(__x86_64__) || defined(__i386__)
#define ZUVELO_SEARCH_AVX2 1
// findWord for a word of two bytes or more, 32 positions at a time: a query of two letters scans
// most of a catalogue's texts, and twice the width nearly halves that scan.
__attribute__((target("avx2"))) std::size_t findWordAvx2(Text text, Text word)
{
    const std::size_t k = word.size();
    const std::size_t size = text.size();
    const char* data = text.data();
    const __m256i first = _mm256_set1_epi8(word[0]);
    const __m256i last = _mm256_set1_epi8(word[k - 1]);
    std::size_t i = 0;
    for (; i + k - 1 + 32 <= size; i += 32) {
        const __m256i atFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i atLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + k - 1));
        auto candidates = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(first, atFirst), _mm256_cmpeq_epi8(last, atLast))));
        while (candidates) {
            const auto bit = std::size_t(__builtin_ctz(candidates));
            if (k == 2 || std::memcmp(data + i + bit + 1, word.data() + 1, k - 2) == 0)
                return i + bit;
            candidates &= candidates - 1;
        }
    }
    for (; i + k <= size; ++i)
        if (data[i] == word[0] && std::memcmp(data + i, word.data(), k) == 0)
            return i;
    return Text::npos;
}

bool avx2Available()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

// The first occurrence of word in text, or npos. Common words hit nearly every record, so each
// call must cost nothing to set up (unlike memmem): 16 positions at a time (32 with AVX2, in a
// long text) are tested for the word's first and last byte, and only those candidates compared
// in full.
std::size_t findWord(Text text, Text word)
{
    const std::size_t k = word.size();
    const std::size_t size = text.size();
    if (k == 0 || k > size)
        return k == 0 ? 0 : Text::npos;
    if (k == 1) {
        const void* hit = std::memchr(text.data(), word[0], size);
        return hit ? std::size_t(static_cast<const char*>(hit) - text.data()) : Text::npos;
    }
#if defined(ZUVELO_SEARCH_AVX2)
    if (size >= 256 && avx2Available())
        return findWordAvx2(text, word);
#endif
    const char* data = text.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(word[0]);
    const __m128i last = _mm_set1_epi8(word[k - 1]);
    for (; i + k - 1 + 16 <= size; i += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + k - 1));
        auto candidates = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, atFirst), _mm_cmpeq_epi8(last, atLast))));
        while (candidates) {
            const auto bit = std::size_t(__builtin_ctz(candidates));
            if (k == 2 || std::memcmp(data + i + bit + 1, word.data() + 1, k - 2) == 0)
                return i + bit;
            candidates &= candidates - 1;
        }
    }
#endif
    for (; i + k <= size; ++i)
        if (data[i] == word[0] && std::memcmp(data + i, word.data(), k) == 0)
            return i;
    return Text::npos;
}

using RecordShape = LocalSearchIndex::RecordShape;
using RecordBrief = LocalSearchIndex::RecordBrief;
static_assert(std::tuple_size_v<decltype(RecordShape::ends)> == kFieldCount);

struct Record {
    std::array<Text, kFieldCount> fields;
    std::uint8_t meta = 0;

    static Record parse(Text record, std::uint8_t meta)
    {
        Record out;
        out.meta = meta;
        std::size_t begin = 0;
        for (int i = 0; i < kFieldCount; ++i) {
            const std::size_t end = record.find(kFieldEnd, begin);
            out.fields[std::size_t(i)] = record.substr(begin, end - begin);
            begin = end + 1;
        }
        return out;
    }
    static Record fromShape(Text record, const RecordShape& shape, std::uint8_t meta)
    {
        Record out;
        out.meta = meta;
        std::size_t begin = 0;
        for (int i = 0; i < kFieldCount; ++i) {
            const std::size_t end = shape.ends[std::size_t(i)];
            out.fields[std::size_t(i)] = record.substr(begin, end - begin);
            begin = end + 1;
        }
        return out;
    }
    Text operator[](Field f) const { return fields[std::size_t(f)]; }
};

bool contains(Text text, Text pattern)
{
    return findWord(text, pattern) != Text::npos;
}

int countOccurrences(Text text, Text pattern)
{
    if (pattern.empty())
        return 0;
    int count = 0;
    for (std::size_t at = findWord(text, pattern); at != Text::npos;) {
        ++count;
        const std::size_t next = findWord(text.substr(at + pattern.size()), pattern);
        at = next == Text::npos ? next : at + pattern.size() + next;
    }
    return count;
}

// Characters (code points) of a UTF-8 text.
qsizetype characters(Text text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return (uchar(c) & 0xC0) != 0x80; });
}

// Calls f(member, index) for each member of a joined list until f answers true.
template <typename F> void forEachMember(Text list, F&& f)
{
    std::size_t begin = 0;
    for (int index = 0;; ++index) {
        const std::size_t end = list.find(kMemberSeparator, begin);
        if (f(list.substr(begin, end == Text::npos ? Text::npos : end - begin), index))
            return;
        if (end == Text::npos)
            return;
        begin = end + 1;
    }
}

// The classes of the bytes a text holds: bit b for a byte whose low five bits are b. A text
// can hold another only if it holds all of that one's classes.
std::uint32_t classesOf(Text text)
{
    std::uint32_t classes = 0;
    for (const char c : text)
        classes |= std::uint32_t(1) << (uchar(c) & 31);
    return classes;
}

// The prepared query: lower-cased, trimmed, split at single spaces.
struct Query {
    std::string q;
    std::vector<std::string> words;
    std::vector<bool> boostable;  // words of at least three characters
    // For bounding scores: the longest word, how many words are boostable, and how often q holds
    // bytes of each class (low five bits), as (class, count).
    std::size_t longestWord = 0;
    int boostableWords = 0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> byteClasses;
    std::uint32_t queryClasses = 0;  // bit b: q holds a byte of class b
    std::uint32_t wordClasses = 0;   // the same for the words

    explicit Query(const QString& query)
    {
        QByteArray lower = query.toLower().toUtf8();
        for (char& c : lower)
            c = sanitized(c);
        q = QString::fromUtf8(lower).trimmed().toStdString();
        std::size_t begin = 0;
        while (begin <= q.size()) {
            std::size_t end = q.find(' ', begin);
            if (end == std::string::npos)
                end = q.size();
            if (end > begin)
                words.emplace_back(q.substr(begin, end - begin));
            begin = end + 1;
        }
        for (const auto& word : words)
            boostable.push_back(characters(word) >= 3);
        describe();
    }
    void describe()
    {
        longestWord = 0;
        wordClasses = 0;
        for (const auto& word : words) {
            longestWord = std::max(longestWord, word.size());
            wordClasses |= classesOf(word);
        }
        queryClasses = classesOf(q);
        boostableWords = int(std::count(boostable.begin(), boostable.end(), true));
        std::array<int, 32> counts{};
        for (const char c : q)
            ++counts[std::size_t(uchar(c) & 31)];
        byteClasses.clear();
        for (std::size_t b = 0; b < counts.size(); ++b)
            if (counts[b] > 0)
                byteClasses.emplace_back(std::uint8_t(b), std::uint8_t(std::min(counts[b], 255)));
    }
    bool empty() const { return q.empty(); }
};

// Which words of the query a record holds somewhere: bit i for word i; words past the mask's
// width count as present.
using WordMask = std::uint32_t;
constexpr std::size_t kMaskWords = 32;
constexpr WordMask kAllWords = ~WordMask(0);

bool holdsWord(WordMask present, std::size_t word)
{
    return word >= kMaskWords || (present >> word) & 1;
}

// Whether the record holds every word of the query somewhere.
bool holdsAll(const Query& query, WordMask present)
{
    for (std::size_t i = 0; i < query.words.size(); ++i)
        if (!holdsWord(present, i))
            return false;
    return true;
}

// The points of each row of the score. The scorers (of any query, and of every one-character
// query at once) and the bounds that must never fall below what they give all read them here.
struct Tiers {
    int equal;   // the text (or a list member) equals the query
    int within;  // it holds the query
};

// Points that shrink by `step` for each list member before the one that earns them: far down a
// long list the formula turns negative, and a match never lowers a score.
struct Ranked {
    int first;
    int step;
    constexpr int at(int place) const { return std::max(first - step * place, 0); }
};

namespace points {
// Row 1: the name equals the query, begins with it, holds it between spaces, holds it.
constexpr int nameEquals = 10'000;
constexpr int nameBegins = 5'000;
constexpr int nameSpaced = 3'000;
constexpr int nameHolds = 1'500;
// Row 2, for a query of several words: each word the name holds, and all of them.
constexpr int nameEachWord = 200;
constexpr int nameAllWords = 2'000;
// Row 3: the first cast member that equals the query, holds it, or holds each of its words; a
// cast kept as one text, when it holds the query.
constexpr Ranked castEquals{2'000, 50};
constexpr Ranked castHolds{1'000, 25};
constexpr Ranked castAllWords{800, 20};
constexpr int castText = 800;
// Rows 4 to 6 and 8.
constexpr Tiers director{1'500, 600};
constexpr Tiers genre{500, 200};
constexpr Tiers group{400, 150};
constexpr Tiers year{300, 100};
// Row 7: the overview holds the query (see overviewPoints), else the description does.
constexpr int description = 50;
// Row 9: while rows 1 to 8 give less than boostBelow, each word of three characters or more earns
// boostGroup when the group holds it and boostText when the description or overview does.
constexpr int boostBelow = 100;
constexpr int boostGroup = 20;
constexpr int boostText = 10;
// Beside the rows: a known TMDB id, a high TMDB rating.
constexpr int tmdbId = 5;
constexpr int highTmdbRating = 3;
}  // namespace points

// Row 7 for an overview that holds the query `occurrences` times.
constexpr int overviewPoints(int occurrences)
{
    return occurrences <= 0 ? 0 : 100 + (occurrences > 1 ? 20 * occurrences : 0);
}

// The most rows 1 to 9 can give when rows 1 to 8 give at most upToEight: row 9 adds to a score
// below boostBelow only, and at most boostGroup + boostText a word.
int withBoost(int upToEight, const Query& query)
{
    return std::max(upToEight, std::min(upToEight, points::boostBelow - 1) +
                                   (points::boostGroup + points::boostText) * query.boostableWords);
}

// Rows 1 and 2 of the score: what the name earns. Rows that need the whole query are skipped for
// a record that lacks one of its words, and a word test for a record that lacks the word: neither
// can match. Words of `inName` are known to be in the name without looking.
int nameScore(Text name, const Query& query, WordMask present, WordMask inName = 0)
{
    const Text q = query.q;
    const auto& words = query.words;
    const bool whole = holdsAll(query, present);
    int score = 0;
    if (!whole) {
        // Only the word rows can match.
    } else if (name.size() >= q.size() && name[0] == q[0] && name.starts_with(q)) {
        // Most names differ at once: the first byte spares the call that compares.
        score += name.size() == q.size() ? points::nameEquals : points::nameBegins;
    } else if (const std::size_t at = findWord(name, q); at != Text::npos) {
        bool spaced = false;
        for (std::size_t i = at; i != Text::npos && !spaced; i = name.find(q, i + 1)) {
            const bool before = i > 0 && name[i - 1] == ' ';
            const std::size_t after = i + q.size();
            spaced = before && (after == name.size() || name[after] == ' ');
        }
        score += spaced ? points::nameSpaced : points::nameHolds;
    }

    if (words.size() > 1) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < words.size(); ++i)
            if ((i < kMaskWords && (inName >> i) & 1) || (holdsWord(present, i) && contains(name, words[i])))
                ++found;
        score += points::nameEachWord * int(found);
        if (found == words.size())
            score += points::nameAllWords;
    }
    return score;
}

constexpr std::uint32_t fieldBit(Field f)
{
    return std::uint32_t(1) << f;
}

// Where a one-word query was found in a record: bit f for each field f that holds the word, bit
// kEqualShift + f for each field that equals it or holds a member that does, whether the name
// begins with it (kNameBegins) or holds it between spaces (kNameSpaced), and from kOverviewShift
// on how often the overview holds it, up to kManyOccurrences (which means "count them").
// kAnyField knows nothing: any field may hold it, as often as it does.
using FoundIn = std::uint32_t;
constexpr int kEqualShift = kFieldCount;
constexpr int kOverviewShift = 20;
constexpr std::uint32_t kManyOccurrences = 0xFFF;
constexpr FoundIn kNameBegins = FoundIn(1) << (kEqualShift + kFieldCount);
constexpr FoundIn kNameSpaced = kNameBegins << 1;
static_assert(kNameSpaced < (FoundIn(1) << kOverviewShift));

constexpr FoundIn equalBit(Field f)
{
    return FoundIn(1) << (kEqualShift + f);
}
constexpr FoundIn kAnyField = ~FoundIn(0);

// Rows 1 to 9 of the score, given what the name earned: what the item's texts earn for the
// query. 0 means no match. A field that `found` says lacks the query is not read.
int matchScore(const Record& r, const Query& query, WordMask present, int score, FoundIn found = kAnyField)
{
    const Text q = query.q;
    const auto& words = query.words;
    const bool manyWords = words.size() > 1;
    const bool whole = holdsAll(query, present);
    const Text group = r[Field::group];
    const Text overview = r[Field::overview];
    const auto may = [found](Field f) { return (found & fieldBit(f)) != 0; };
    if (whole) {
        if (!(r.meta & kHasCastList)) {
            if (may(Field::cast) && contains(r[Field::cast], q))
                score += points::castText;
        } else if (may(Field::castList)) {
            forEachMember(r[Field::castList], [&](Text member, int i) {
                if (member == q)
                    score += points::castEquals.at(i);
                else if (contains(member, q))
                    score += points::castHolds.at(i);
                else if (manyWords && std::all_of(words.begin(), words.end(),
                                                  [&](const auto& word) { return contains(member, word); }))
                    score += points::castAllWords.at(i);
                else
                    return false;
                return true;
            });
        }

        const Text director = r[Field::director];
        if (may(Field::director))
            score += director == q           ? points::director.equal
                     : contains(director, q) ? points::director.within
                                             : 0;

        if (may(Field::genres))
            forEachMember(r[Field::genres], [&](Text genre, int) {
                if (!contains(genre, q))
                    return false;
                score += genre == q ? points::genre.equal : points::genre.within;
                return true;
            });

        if (may(Field::group))
            score += group == q ? points::group.equal : contains(group, q) ? points::group.within : 0;

        const auto counted = int(found >> kOverviewShift);
        if (const int occurrences = counted < int(kManyOccurrences) ? counted : countOccurrences(overview, q);
            occurrences > 0)
            score += overviewPoints(occurrences);
        else if (may(Field::description) && contains(r[Field::description], q))
            score += points::description;

        const Text year = r[Field::year];
        if (may(Field::year))
            score += year == q ? points::year.equal : contains(year, q) ? points::year.within : 0;
    }

    if (score < points::boostBelow) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!query.boostable[i] || !holdsWord(present, i))
                continue;
            if (may(Field::group) && contains(group, words[i]))
                score += points::boostGroup;
            if ((may(Field::description) && contains(r[Field::description], words[i])) ||
                (may(Field::overview) && contains(overview, words[i])))
                score += points::boostText;
        }
    }
    return score;
}

int matchScore(const Record& r, const Query& query, WordMask present = kAllWords)
{
    return matchScore(r, query, present, nameScore(r[Field::name], query, present));
}

// The bytes of a field of a record, from its shape.
std::size_t fieldLength(const RecordShape& shape, Field f)
{
    const std::size_t begin = f == 0 ? 0 : shape.ends[std::size_t(f) - 1] + 1;
    return shape.ends[std::size_t(f)] - begin;
}

// The most rows 1 to 9 can give a record whose name earned `named`, from the shape of its other
// texts alone: an equal text needs the query's length, a containing one at least that, and the
// overview holds the query no more often than it holds each of the query's bytes.
int scoreBound(const RecordShape& shape, std::uint8_t meta, const Query& query, WordMask present, int named)
{
    int rest = 0;
    if (holdsAll(query, present)) {
        const std::size_t n = query.q.size();
        const auto length = [&shape](Field f) { return fieldLength(shape, f); };
        const auto holds = [&](Field f, std::uint32_t classes) {
            return (shape.classes[std::size_t(f)] & classes) == classes;
        };
        // Points for equal and containing texts of a field that holds q's classes.
        const auto tier = [&](Field f, Tiers worth) {
            const std::size_t size = length(f);
            return !holds(f, query.queryClasses) ? 0 : size == n ? worth.equal : size > n ? worth.within : 0;
        };
        if (meta & kHasCastList) {
            int cast = 0;
            if (holds(Field::castList, query.queryClasses))
                cast = (shape.castMin <= n && n <= shape.castMax) ? points::castEquals.first
                       : shape.castMax > n                        ? points::castHolds.first
                                                                  : 0;
            if (cast == 0 && query.words.size() > 1 && shape.castMax >= query.longestWord &&
                holds(Field::castList, query.wordClasses))
                cast = points::castAllWords.first;
            rest += cast;
        } else {
            rest += tier(Field::cast, {points::castText, points::castText});
        }
        rest += tier(Field::director, points::director);
        if (holds(Field::genres, query.queryClasses))
            rest += (shape.genreMin <= n && n <= shape.genreMax) ? points::genre.equal
                    : shape.genreMax > n                         ? points::genre.within
                                                                 : 0;
        rest += tier(Field::group, points::group);
        int overview = 0;
        if (const std::size_t size = length(Field::overview); size >= n) {
            std::size_t occurrences = size / n;
            for (const auto& [byteClass, count] : query.byteClasses)
                if (shape.overviewBytes[byteClass] < 255)
                    occurrences = std::min<std::size_t>(occurrences, shape.overviewBytes[byteClass] / count);
            overview = overviewPoints(int(occurrences));
        }
        rest += std::max(overview, tier(Field::description, {points::description, points::description}));
        rest += tier(Field::year, points::year);
    }
    return withBoost(named + rest, query);
}

// The shape of a record (which must fit 16-bit ends).
RecordShape shapeOf(Text record)
{
    RecordShape shape{};
    std::array<Text, kFieldCount> fields;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const std::size_t end = record.find(kFieldEnd, begin);
        shape.ends[i] = std::uint16_t(end);
        fields[i] = record.substr(begin, end - begin);
        shape.classes[i] = classesOf(fields[i]);
        begin = end + 1;
    }
    const auto lengths = [](Text list, std::uint16_t& shortest, std::uint16_t& longest) {
        shortest = std::uint16_t(list.size());
        longest = 0;
        forEachMember(list, [&](Text member, int) {
            shortest = std::min(shortest, std::uint16_t(member.size()));
            longest = std::max(longest, std::uint16_t(member.size()));
            return false;
        });
    };
    lengths(fields[Field::castList], shape.castMin, shape.castMax);
    lengths(fields[Field::genres], shape.genreMin, shape.genreMax);
    for (const char c : fields[Field::overview]) {
        std::uint8_t& count = shape.overviewBytes[std::size_t(uchar(c) & 31)];
        count = count == 255 ? count : std::uint8_t(count + 1);
    }
    return shape;
}

// The most rows 3 to 8 can give a record for any query, from which of its texts are empty, up to
// kNoCap (meaning "no bound"). Kept beside each record so that most records of a broad query are
// left out without reading their shape.
constexpr std::uint16_t kNoCap = 0xFFFF;

std::uint16_t capOf(const RecordShape& shape, std::uint8_t meta)
{
    const auto length = [&shape](Field f) { return fieldLength(shape, f); };
    std::size_t cap = 0;
    if (meta & kHasCastList)
        cap += points::castEquals.first;
    else if (length(Field::cast) > 0)
        cap += points::castText;
    cap += length(Field::director) > 0 ? points::director.equal : 0;
    cap += length(Field::genres) > 0 ? points::genre.equal : 0;
    cap += length(Field::group) > 0 ? points::group.equal : 0;
    std::size_t text = length(Field::description) > 0 ? points::description : 0;
    if (const std::size_t size = length(Field::overview); size > 0) {
        // The query occurs no more often than its first byte's class (a count of 255 is "many").
        const std::uint8_t most = *std::max_element(shape.overviewBytes.begin(), shape.overviewBytes.end());
        const std::size_t occurrences = most == 255 ? size : most;
        text = std::max(text, std::size_t(overviewPoints(int(std::min<std::size_t>(occurrences, 0xFFFF)))));
    }
    cap += text;
    cap += length(Field::year) > 0 ? points::year.equal : 0;
    return std::uint16_t(std::min<std::size_t>(cap, kNoCap));
}

// The most scoreBound can give, from a record's cap alone.
int capBound(const Query& query, int named, std::uint16_t cap)
{
    if (cap == kNoCap)
        return std::numeric_limits<int>::max();
    return withBoost(named + cap, query);
}

// Which letters and digits a record holds: bit c - 'a' for a letter, 26 + c - '0' for a digit.
// A one-letter word is then found without reading the texts.
constexpr int letterBit(char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' : (c >= '0' && c <= '9') ? 26 + (c - '0') : -1;
}

constexpr std::array<std::uint64_t, 256> kLetterBits = [] {
    std::array<std::uint64_t, 256> bits{};
    for (int c = 0; c < 256; ++c)
        if (const int bit = letterBit(char(c)); bit >= 0)
            bits[std::size_t(c)] = std::uint64_t(1) << bit;
    return bits;
}();

std::uint64_t lettersOf(Text record)
{
    std::uint64_t letters = 0;
    for (const char c : record)
        letters |= kLetterBits[uchar(c)];
    return letters;
}

int tmdbBonus(std::uint8_t meta)
{
    return ((meta & kHasTmdbId) ? points::tmdbId : 0) +
           ((meta & kHighTmdbRating) ? points::highTmdbRating : 0);
}

// One-character queries: the letters and digits, one bit each as letterBit numbers them.
constexpr int kCharacters = 36;

template <typename F> void forEachBit(std::uint64_t bits, F&& f)
{
    for (; bits; bits &= bits - 1)
        f(std::countr_zero(bits));
}

// The bit of a text that is one letter or digit, else 0: such a text equals that query.
std::uint64_t singleLetter(Text text)
{
    const int bit = text.size() == 1 ? letterBit(text[0]) : -1;
    return bit < 0 ? 0 : std::uint64_t(1) << bit;
}

// What each one-character query earns from a record, as matchScore scores it (rows 2 and 9 need
// more than one word or a longer one): one pass over the texts for all 36 queries, 0 for those
// the record does not match.
std::array<int, kCharacters> characterScores(const Record& r)
{
    std::array<int, kCharacters> score{};
    const auto add = [&score](std::uint64_t bits, int points) {
        forEachBit(bits, [&](int bit) { score[std::size_t(bit)] += points; });
    };
    // A field of two tiers: "equals" for the one character it may be, "contains" for the others.
    const auto tiers = [&](Text text, Tiers worth) {
        const std::uint64_t equals = singleLetter(text);
        add(equals, worth.equal);
        add(lettersOf(text) & ~equals, worth.within);
    };

    const Text name = r[Field::name];
    std::uint64_t first = 0;
    std::uint64_t spaced = 0;  // one-character words after a space
    if (!name.empty())
        first = singleLetter(name.substr(0, 1));
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i - 1] == ' ' && (i + 1 == name.size() || name[i + 1] == ' '))
            spaced |= singleLetter(name.substr(i, 1));
    const std::uint64_t equals = singleLetter(name);
    add(equals, points::nameEquals);
    add(first & ~equals, points::nameBegins);
    add(spaced & ~first, points::nameSpaced);
    add(lettersOf(name) & ~(first | spaced), points::nameHolds);

    // Lists score their first member that holds the character.
    const auto firstMembers = [&](Text list, const auto& points) {
        std::uint64_t seen = 0;
        forEachMember(list, [&](Text member, int i) {
            const std::uint64_t fresh = lettersOf(member) & ~seen;
            const std::uint64_t equal = singleLetter(member) & fresh;
            add(equal, points(true, i));
            add(fresh & ~equal, points(false, i));
            seen |= fresh;
            return false;
        });
    };
    if (r.meta & kHasCastList)
        firstMembers(r[Field::castList], [](bool equal, int i) {
            return equal ? points::castEquals.at(i) : points::castHolds.at(i);
        });
    else
        add(lettersOf(r[Field::cast]), points::castText);
    tiers(r[Field::director], points::director);
    firstMembers(r[Field::genres],
                 [](bool equal, int) { return equal ? points::genre.equal : points::genre.within; });
    tiers(r[Field::group], points::group);

    // One character occurs in the overview as often as its byte.
    std::array<int, kCharacters> occurrences{};
    for (const char c : r[Field::overview])
        if (const int bit = letterBit(c); bit >= 0)
            ++occurrences[std::size_t(bit)];
    std::uint64_t inOverview = 0;
    for (int bit = 0; bit < kCharacters; ++bit) {
        if (const int n = occurrences[std::size_t(bit)]; n > 0) {
            score[std::size_t(bit)] += overviewPoints(n);
            inOverview |= std::uint64_t(1) << bit;
        }
    }
    add(lettersOf(r[Field::description]) & ~inOverview, points::description);
    tiers(r[Field::year], points::year);
    return score;
}

}  // namespace

namespace {

using search::Hit;
using search::keepBest;

// Below this many items an index has one segment, built and searched on the calling thread.
// Larger ones are cut into more segments than most machines have cores, whatever this one has:
// the parts of a catalogue differ in cost (live channels are short, films long), and the worker
// pool hands the segments out as threads come free.
constexpr std::size_t kItemsPerSegment = 25'000;
constexpr std::size_t kMaxSegments = 16;
// A segment numbers its shared texts in 16 bits (0 is the empty text): it holds no more records.
constexpr std::size_t kMostPerSegment = 0xFFFF;

// The bytes of an item's own texts when they are ASCII (lower case beyond ASCII may differ by a
// few), so a segment's text is allocated once.
std::size_t recordSizeHint(const Channel& item, std::uint8_t meta)
{
    std::size_t size = kOwnCount;
    for (const ChannelText slot : {ChannelText::name, ChannelText::tmdbOverview, ChannelText::castJson})
        size += std::size_t(item.utf8(slot).size());
    if (!(meta & kHasCastList))
        size += std::size_t(item.utf8(ChannelText::cast).size());
    if (item.utf8(ChannelText::description) != item.utf8(ChannelText::tmdbOverview))
        size += std::size_t(item.utf8(ChannelText::description).size());
    return size;
}

// A record a query may list: what its name earned (rows 1 and 2; -1 for a long record, scored
// whole) and the most it can score.
struct Candidate {
    std::uint32_t record;
    int named;
    int bound;
};

// What a query needs per segment.
struct SegmentScratch {
    std::vector<WordMask> present;  // per record: which words it holds
    std::vector<Candidate> candidates;
    std::vector<int> sure;        // the highest scores its records are sure of
    std::vector<int> bounds;      // the highest bounds of its candidates
    std::vector<FoundIn> fields;  // per record, for a one-word query: where it holds the word
    std::vector<WordMask> named;  // per record, for words found together: which its name holds
    // Per shared text of each table: what a record holding it inherits (FoundIn bits of its field
    // for a one-word query, else the words it holds).
    std::array<std::vector<std::uint32_t>, kSharedCount> inherited;
};

// The record that holds byte `at`, searching on from `from`.
std::size_t recordAt(const std::vector<std::uint32_t>& starts, std::size_t from, std::uint32_t at)
{
    // The next hit is most often a few records on: those are tried before a binary search.
    for (const std::size_t near = std::min(from + 8, starts.size() - 2); from < near; ++from)
        if (starts[from + 1] > at)
            return from;
    if (starts[from + 1] > at)
        return from;
    return std::size_t(std::upper_bound(starts.begin() + std::ptrdiff_t(from), starts.end(), at) -
                       starts.begin()) -
           1;
}

// Text `id` of a table.
Text sharedText(const LocalSearchIndex::SharedTexts& table, std::uint16_t id)
{
    return Text(table.text).substr(table.starts[id], table.starts[id + 1u] - table.starts[id] - 1);
}

// Calls f(id, text) once for each text of a table that holds word.
template <typename F> void forEachHolder(const LocalSearchIndex::SharedTexts& table, Text word, F&& f)
{
    const Text text = table.text;
    std::size_t pos = 0;
    std::size_t id = 0;
    while (pos < text.size()) {
        const std::size_t hit = findWord(text.substr(pos), word);
        if (hit == Text::npos)
            return;
        id = recordAt(table.starts, id, std::uint32_t(pos + hit));
        f(id, sharedText(table, std::uint16_t(id)));
        pos = table.starts[id + 1];
    }
}

// The texts of record i of a segment: its own from the segment's text (where its shape says, or
// by their ends in a long record), the shared ones from the tables.
Record recordOf(const LocalSearchIndex::Segment& segment, std::size_t i)
{
    const Text own(segment.text.data() + segment.starts[i], segment.starts[i + 1] - segment.starts[i]);
    Record out;
    out.meta = segment.meta[i];
    std::size_t begin = 0;
    for (const Field f : kOwnFields) {
        const std::size_t length =
            (out.meta & kLongRecord) ? own.find(kFieldEnd, begin) - begin : fieldLength(segment.shapes[i], f);
        out.fields[std::size_t(f)] = own.substr(begin, length);
        begin += length + 1;
    }
    for (std::size_t s = 0; s < kSharedCount; ++s)
        out.fields[std::size_t(kSharedFields[s])] = sharedText(segment.tables[s], segment.shared[i][s]);
    return out;
}

// Scans a segment's texts for a word: each hit is handed to next(record, at), which answers
// where the scan goes on.
template <typename Next> void scanHits(const LocalSearchIndex::Segment& segment, Text word, Next&& next)
{
    const char* text = segment.text.data();
    const std::size_t end = segment.text.size();
    std::size_t pos = 0;
    std::size_t record = 0;
    while (pos < end) {
        const std::size_t hit = findWord(Text(text + pos, end - pos), word);
        if (hit == Text::npos)
            break;
        const std::size_t at = pos + hit;
        record = recordAt(segment.starts, record, std::uint32_t(at));
        pos = next(record, at);
    }
}

// Where a scan for one word stands in a segment: how many field ends it has passed. Every record
// holds kOwnCount of them, so that count tells which record and field each hit falls in,
// without looking records up.
struct FieldWalk {
    const char* text;
    Text word;
    SegmentScratch& own;
    std::size_t ends = 0;
    std::size_t overviewFree = 0;  // where the next occurrence in an overview may begin

    void passEnds(int count) { ends += std::size_t(count); }
    // A hit at `at` (already compared in full): its field holds the word; an overview counts its
    // occurrences without overlap.
    void hit(std::size_t at)
    {
        const std::size_t record = ends / kOwnCount;
        const Field field = kOwnFields[ends % kOwnCount];
        own.present[record] = 1;
        FoundIn& found = own.fields[record];
        // The word is the whole field, or a whole member of a list, when separators surround it.
        const auto separator = [](char c) { return c == kFieldEnd || c == kMemberSeparator; };
        const bool whole = (at == 0 || separator(text[at - 1])) && separator(text[at + word.size()]);
        found |= fieldBit(field) | (whole ? equalBit(field) : 0);
        if (field == Field::name) {
            // Row 1's tiers: a name begins right after the field end of the record before.
            const char before = at == 0 ? kFieldEnd : text[at - 1];
            const char after = text[at + word.size()];
            if (before == kFieldEnd)
                found |= kNameBegins;
            else if (before == ' ' && (after == ' ' || after == kFieldEnd))
                found |= kNameSpaced;
        }
        if (field == Field::overview && at >= overviewFree) {
            overviewFree = at + word.size();
            if ((found >> kOverviewShift) < kManyOccurrences)
                found += FoundIn(1) << kOverviewShift;
        }
    }
};

// The bits of a mask that are set (without the processor's instruction, which the build may
// not assume, unless the caller's target has it: these are inlined into it).
[[gnu::always_inline]] inline int bitsSet(std::uint64_t mask)
{
    return __builtin_popcountll(mask);
}

// A block of the scan that starts at `base`: bit b of `starts` where the word's first and last
// byte match from base + b, of `ends` where a field ends. Hits and ends are taken in order.
[[gnu::always_inline]] inline void walkBlock(FieldWalk& walk, const char* text, std::size_t base,
                                             std::uint64_t starts, std::uint64_t ends)
{
    const std::size_t k = walk.word.size();
    for (; starts; starts &= starts - 1) {
        const auto bit = unsigned(__builtin_ctzll(starts));
        const std::uint64_t before = ends & ((std::uint64_t(1) << bit) - 1);
        walk.passEnds(bitsSet(before));
        ends &= ~before;
        if (k <= 2 || std::memcmp(text + base + bit + 1, walk.word.data() + 1, k - 2) == 0)
            walk.hit(base + bit);
    }
    walk.passEnds(bitsSet(ends));
}

// The bytes from `from` on, one at a time.
void walkRest(FieldWalk& walk, Text text, std::size_t from)
{
    const std::size_t k = walk.word.size();
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == kFieldEnd)
            walk.passEnds(1);
        else if (i + k <= text.size() && text.compare(i, k, walk.word) == 0)
            walk.hit(i);
    }
}

#if defined(ZUVELO_SEARCH_AVX2)
// The starts (bit b: the word's first and last byte match from at + b) and field ends of 32 bytes.
__attribute__((target("avx2"))) inline void walkMasks(const char* at, std::size_t k, char firstByte,
                                                      char lastByte, std::uint64_t& starts,
                                                      std::uint64_t& ends)
{
    const __m256i atFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i atLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k - 1));
    starts = unsigned(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_set1_epi8(firstByte), atFirst),
                                              _mm256_cmpeq_epi8(_mm256_set1_epi8(lastByte), atLast))));
    ends = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_set1_epi8(kFieldEnd), atFirst)));
}

// How far ahead of a scan its texts are asked for: left to the processor's own prefetching, a
// scan of a large catalogue spends much of its time waiting for memory.
constexpr std::size_t kPrefetchAhead = 2048;

// Asks for the texts a scan at `at` reaches next (never past their end).
inline void prefetchAhead(Text text, std::size_t at)
{
    _mm_prefetch(text.data() + std::min(at + kPrefetchAhead, text.size() - 1), _MM_HINT_T0);
}

// 64 bytes a step: most steps hold no hit and only count their field ends.
__attribute__((target("avx2,popcnt"))) void walkAvx2(FieldWalk& walk, Text text)
{
    const std::size_t k = walk.word.size();
    const char* data = text.data();
    const char firstByte = walk.word[0];
    const char lastByte = walk.word[k - 1];
    std::size_t i = 0;
    for (; i + k - 1 + 64 <= text.size(); i += 64) {
        prefetchAhead(text, i);
        std::uint64_t starts = 0, ends = 0, highStarts = 0, highEnds = 0;
        walkMasks(data + i, k, firstByte, lastByte, starts, ends);
        walkMasks(data + i + 32, k, firstByte, lastByte, highStarts, highEnds);
        starts |= highStarts << 32;
        ends |= highEnds << 32;
        if (starts)
            walkBlock(walk, data, i, starts, ends);
        else
            walk.passEnds(bitsSet(ends));
    }
    walkRest(walk, text, i);
}
#endif

#if defined(ZUVELO_SEARCH_AVX2)
// Words of a query found together in one pass over a segment's texts, rather than a pass each:
// the scan reads the texts once whatever the number of words. Each record learns which of them
// it holds and which its name holds. After a word's first hit in a record the rest of that record
// is skipped for it; the name comes first, so a first hit past the name means the name lacks it.
constexpr std::size_t kWordsWalked = 8;

struct WordsWalk {
    struct Word {
        Text text;
        WordMask bit;
        std::size_t from = 0;  // where the word may next be found: the end of its last record
    };
    const char* text;
    const std::vector<std::uint32_t>& starts;
    SegmentScratch& own;
    std::array<Word, kWordsWalked> words;
    std::size_t count = 0;

    // A hit of `word`, compared in full, after `ends` field ends of the segment.
    void hit(Word& word, std::size_t ends)
    {
        const std::size_t record = ends / kOwnCount;
        own.present[record] |= word.bit;
        if (kOwnFields[ends % kOwnCount] == Field::name)
            own.named[record] |= word.bit;
        word.from = starts[record + 1];
    }
};

// The starts of a word in 32 bytes from `at` (bit b: its first and last byte match from at + b).
__attribute__((target("avx2"))) inline unsigned wordStarts32(const char* at, __m256i block, std::size_t k,
                                                             __m256i first, __m256i last)
{
    const __m256i atLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k - 1));
    return unsigned(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(first, block), _mm256_cmpeq_epi8(last, atLast))));
}

// The bits of a block from `base` that lie at or past `from`.
inline std::uint64_t bitsFrom(std::size_t from, std::size_t base)
{
    return from <= base ? ~std::uint64_t(0) : from - base >= 64 ? 0 : ~std::uint64_t(0) << (from - base);
}

__attribute__((target("avx2,popcnt"))) void walkWordsAvx2(WordsWalk& walk, Text text)
{
    const char* data = text.data();
    std::size_t longest = 0;
    __m256i firsts[kWordsWalked], lasts[kWordsWalked];
    for (std::size_t w = 0; w < walk.count; ++w) {
        const Text word = walk.words[w].text;
        longest = std::max(longest, word.size());
        firsts[w] = _mm256_set1_epi8(word[0]);
        lasts[w] = _mm256_set1_epi8(word[word.size() - 1]);
    }
    const __m256i fieldEnd = _mm256_set1_epi8(kFieldEnd);
    std::size_t ends = 0;
    std::size_t i = 0;
    for (; i + longest - 1 + 64 <= text.size(); i += 64) {
        prefetchAhead(text, i);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
        const std::uint64_t blockEnds =
            std::uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(fieldEnd, low)))) |
            std::uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(fieldEnd, high)))) << 32;
        for (std::size_t w = 0; w < walk.count; ++w) {
            WordsWalk::Word& word = walk.words[w];
            const std::size_t k = word.text.size();
            std::uint64_t starts =
                (std::uint64_t(wordStarts32(data + i, low, k, firsts[w], lasts[w])) |
                 std::uint64_t(wordStarts32(data + i + 32, high, k, firsts[w], lasts[w])) << 32) &
                bitsFrom(word.from, i);
            while (starts) {
                const auto bit = unsigned(__builtin_ctzll(starts));
                starts &= starts - 1;
                if (k > 2 && std::memcmp(data + i + bit + 1, word.text.data() + 1, k - 2) != 0)
                    continue;
                const std::uint64_t endsBefore = blockEnds & ((std::uint64_t(1) << bit) - 1);
                walk.hit(word, ends + std::size_t(__builtin_popcountll(endsBefore)));
                starts &= bitsFrom(word.from, i);
            }
        }
        ends += std::size_t(__builtin_popcountll(blockEnds));
    }
    // The rest a byte at a time: a separator never begins a word.
    for (; i < text.size(); ++i) {
        for (std::size_t w = 0; w < walk.count; ++w) {
            WordsWalk::Word& word = walk.words[w];
            if (i >= word.from && text.compare(i, word.text.size(), word.text) == 0)
                walk.hit(word, ends);
        }
        if (data[i] == kFieldEnd)
            ++ends;
    }
}
#endif

// Finds a one-word query field by field in one pass over a segment's texts, so each record learns
// which of its fields hold the word and how often its overview does.
void findFields(const LocalSearchIndex::Segment& segment, Text word, SegmentScratch& own)
{
    FieldWalk walk{segment.text.data(), word, own};
    const Text text = segment.text;
#if defined(ZUVELO_SEARCH_AVX2)
    if (avx2Available())
        return walkAvx2(walk, text);
#endif
    std::size_t i = 0;
#if defined(__SSE2__)
    const std::size_t k = word.size();
    const char* data = text.data();
    const __m128i first = _mm_set1_epi8(word[0]);
    const __m128i last = _mm_set1_epi8(word[k - 1]);
    const __m128i end = _mm_set1_epi8(kFieldEnd);
    for (; i + k - 1 + 16 <= text.size(); i += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + k - 1));
        const auto starts = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, atFirst), _mm_cmpeq_epi8(last, atLast))));
        walkBlock(walk, data, i, starts, unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(end, atFirst))));
    }
#endif
    walkRest(walk, text, i);
}

// What the name earns for a one-word query: row 1 (row 2 needs more words).
int nameTier(FoundIn found)
{
    if (!(found & fieldBit(Field::name)))
        return 0;
    return (found & equalBit(Field::name)) ? points::nameEquals
           : (found & kNameBegins)         ? points::nameBegins
           : (found & kNameSpaced)         ? points::nameSpaced
                                           : points::nameHolds;
}

// The most rows 1 to 9 can give a record whose name earned `named`, from the fields that hold a
// one-word query and how often its overview does: exactly what they give when no list holds the
// word (fieldsExact), since the first member that does decides a list's points.
bool fieldsExact(FoundIn found)
{
    return !(found & (fieldBit(Field::castList) | fieldBit(Field::genres))) &&
           (found >> kOverviewShift) < kManyOccurrences;
}

int fieldsBound(FoundIn found, std::uint8_t meta, const Query& query, int named)
{
    // The points of a field's two tiers: equal, else containing.
    const auto tiers = [found](Field f, Tiers worth) {
        return (found & equalBit(f)) ? worth.equal : (found & fieldBit(f)) ? worth.within : 0;
    };
    int rest = 0;
    if (meta & kHasCastList)
        rest += tiers(Field::castList, {points::castEquals.first, points::castHolds.first});
    else
        rest += tiers(Field::cast, {points::castText, points::castText});
    rest += tiers(Field::director, points::director);
    rest += tiers(Field::genres, points::genre);
    rest += tiers(Field::group, points::group);
    // Past kManyOccurrences the overview may hold the word once a byte: a bounded record holds
    // no more than 64 KiB.
    const auto counted = int(found >> kOverviewShift);
    if (const int occurrences = counted < int(kManyOccurrences) ? counted : 0xFFFF; occurrences > 0)
        rest += overviewPoints(occurrences);
    else
        rest += tiers(Field::description, {points::description, points::description});
    rest += tiers(Field::year, points::year);
    int score = named + rest;
    // Row 9, with the query as its one word.
    if (score < points::boostBelow && query.boostableWords > 0) {
        if (found & fieldBit(Field::group))
            score += points::boostGroup;
        if (found & (fieldBit(Field::description) | fieldBit(Field::overview)))
            score += points::boostText;
    }
    return score;
}

// Keeps the n highest values, in no order.
void keepHighest(std::vector<int>& values, std::size_t n)
{
    if (values.size() <= n)
        return;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(n - 1), values.end(), std::greater<>());
    values.resize(n);
}

// The k-th highest value (k > 0), or `otherwise` when there are fewer.
int kthHighest(std::vector<int>& values, std::size_t k, int otherwise)
{
    if (values.size() < k)
        return otherwise;
    keepHighest(values, k);
    return *std::min_element(values.begin(), values.end());
}

// The best hits offered to it, trimmed to `keep` now and then: once trimmed full, a hit no better
// than the worst kept can never be among them.
class BestOf {
public:
    void offer(Hit hit, std::size_t keep)
    {
        if (m_full && !search::better(hit, m_worst))
            return;
        m_hits.push_back(hit);
        if (m_hits.size() >= 2 * keep)
            trim(keep);
    }
    // Keeps the best `keep`, in no order.
    void trim(std::size_t keep)
    {
        if (m_hits.size() < keep)
            return;
        const auto worst = m_hits.begin() + std::ptrdiff_t(keep - 1);
        std::nth_element(m_hits.begin(), worst, m_hits.end(),
                         [](const Hit& a, const Hit& b) { return search::better(a, b); });
        m_worst = *worst;
        m_full = true;
        m_hits.resize(keep);
    }
    const std::vector<Hit>& hits() const { return m_hits; }

private:
    std::vector<Hit> m_hits;
    Hit m_worst{};
    bool m_full = false;
};

// The answers to one-character queries are kept for each content type and for any type.
constexpr std::size_t kTypeLists = 4;
constexpr std::size_t kAnyType = kNoType;  // where a search without a content type looks
// How many of them: all a search screen lists.
constexpr std::size_t kCharacterDepth = std::size_t(LocalSearchService::kMaxResults);

std::size_t characterList(int character, std::size_t type)
{
    return std::size_t(character) * kTypeLists + type;
}

}  // namespace

struct LocalSearchIndex::Scratch {
    std::vector<SegmentScratch> segments;
    std::vector<std::vector<Hit>> found;  // per segment: its best hits
    std::vector<int> values;              // what the segments offer, gathered
};

LocalSearchIndex::LocalSearchIndex() = default;
LocalSearchIndex::~LocalSearchIndex() = default;

std::unique_ptr<LocalSearchIndex::Scratch> LocalSearchIndex::takeScratch() const
{
    {
        std::lock_guard lock(m_scratchMutex);
        if (m_scratch)
            return std::move(m_scratch);
    }
    // Another query of this index is running: this one gets its own.
    return std::make_unique<Scratch>();
}

void LocalSearchIndex::keepScratch(std::unique_ptr<Scratch> scratch) const
{
    std::lock_guard lock(m_scratchMutex);
    m_scratch = std::move(scratch);
}

LocalSearchIndex::LocalSearchIndex(QList<Channel> items) : m_items(std::move(items))
{
    const auto count = std::size_t(m_items.size());
    const std::size_t parts = std::max(std::clamp<std::size_t>(count / kItemsPerSegment, 1, kMaxSegments),
                                       (count + kMostPerSegment - 1) / kMostPerSegment);
    m_segments.resize(parts);
    const Channel* data = m_items.constData();
    std::vector<std::vector<BestOf>> segmentAnswers(parts);
    WorkerPool::run(parts, [&](std::size_t part) {
        Segment& segment = m_segments[part];
        std::vector<BestOf>& answers = segmentAnswers[part];
        answers.resize(std::size_t(kCharacters) * kTypeLists);
        segment.first = count * part / parts;
        const std::size_t last = count * (part + 1) / parts;
        segment.meta.reserve(last - segment.first);
        std::size_t hint = 0;
        for (std::size_t i = segment.first; i < last; ++i) {
            segment.meta.push_back(metaOf(data[i]));
            hint += recordSizeHint(data[i], segment.meta.back());
        }
        segment.text.reserve(hint + hint / 64);
        segment.starts.reserve(last - segment.first + 1);
        segment.shapes.reserve(last - segment.first);
        segment.brief.reserve(last - segment.first);
        segment.letters.reserve(last - segment.first);
        segment.shared.reserve(last - segment.first);
        // The number of each distinct text of each table; the empty text is 0.
        // Looked up by view, so that only a text not seen before is copied.
        struct ViewHash {
            using is_transparent = void;
            std::size_t operator()(Text text) const { return std::hash<Text>{}(text); }
        };
        std::array<std::unordered_map<std::string, std::uint16_t, ViewHash, std::equal_to<>>, kSharedCount>
            numbers;
        for (SharedTexts& table : segment.tables) {
            table.text.assign(1, kFieldEnd);
            table.starts = {0, 1};
        }
        const auto numberOf = [&](std::size_t s, Text text) -> std::uint16_t {
            if (text.empty())
                return 0;
            if (const auto known = numbers[s].find(text); known != numbers[s].end())
                return known->second;
            SharedTexts& table = segment.tables[s];
            const auto id = std::uint16_t(table.starts.size() - 1);
            numbers[s].emplace(std::string(text), id);
            table.text.append(text);
            table.text += kFieldEnd;
            table.starts.push_back(std::uint32_t(table.text.size()));
            return id;
        };
        // Each record is made whole first: its shape, letters and one-character scores are those
        // of all its texts.
        std::string whole;
        for (std::size_t i = segment.first; i < last; ++i) {
            segment.starts.push_back(std::uint32_t(segment.text.size()));
            std::uint8_t& meta = segment.meta[i - segment.first];
            whole.clear();
            appendRecord(whole, data[i], meta);
            const Text record = whole;
            if (record.size() > 0xFFFF)
                meta |= kLongRecord;
            segment.shapes.push_back(meta & kLongRecord ? RecordShape{} : shapeOf(record));
            segment.letters.push_back(lettersOf(record));
            segment.brief.push_back(meta & kLongRecord ? RecordBrief{0, kNoCap}
                                                       : RecordBrief{segment.shapes.back().ends[0],
                                                                     capOf(segment.shapes.back(), meta)});
            const Record fields = meta & kLongRecord ? Record::parse(record, meta)
                                                     : Record::fromShape(record, segment.shapes.back(), meta);
            const std::array<int, kCharacters> scores = characterScores(fields);
            const std::size_t type = meta & kTypeMask;
            const int bonus = tmdbBonus(meta);
            for (int c = 0; c < kCharacters; ++c) {
                if (scores[std::size_t(c)] <= 0)
                    continue;
                const Hit hit{scores[std::size_t(c)] + bonus, std::uint32_t(i)};
                answers[characterList(c, kAnyType)].offer(hit, kCharacterDepth);
                if (type != kNoType)
                    answers[characterList(c, type)].offer(hit, kCharacterDepth);
            }
            for (const Field f : kOwnFields) {
                segment.text.append(fields[f]);
                segment.text += kFieldEnd;
            }
            std::array<std::uint16_t, kSharedCount> shared{};
            for (std::size_t s = 0; s < kSharedCount; ++s)
                shared[s] = numberOf(s, fields[kSharedFields[s]]);
            segment.shared.push_back(shared);
        }
        segment.starts.push_back(std::uint32_t(segment.text.size()));
    });

    // The segments' best of each list make the whole catalogue's.
    m_characterHits.resize(std::size_t(kCharacters) * kTypeLists);
    std::vector<Hit> merged;
    for (std::size_t list = 0; list < m_characterHits.size(); ++list) {
        merged.clear();
        for (const std::vector<BestOf>& answers : segmentAnswers)
            merged.insert(merged.end(), answers[list].hits().begin(), answers[list].hits().end());
        keepBest(merged, kCharacterDepth);
        m_characterHits[list].reserve(merged.size());
        for (const Hit& hit : merged)
            m_characterHits[list].push_back(hit.index);
    }
}

std::size_t LocalSearchIndex::extraBytes() const
{
    std::size_t bytes = m_segments.capacity() * sizeof(Segment);
    for (const Segment& segment : m_segments)
        bytes += segment.text.capacity() + segment.starts.capacity() * sizeof(std::uint32_t) +
                 segment.meta.capacity() + segment.shapes.capacity() * sizeof(RecordShape) +
                 segment.brief.capacity() * sizeof(RecordBrief) +
                 segment.letters.capacity() * sizeof(std::uint64_t) +
                 segment.shared.capacity() * sizeof(segment.shared[0]);
    for (const Segment& segment : m_segments)
        for (const SharedTexts& table : segment.tables)
            bytes += table.text.capacity() + table.starts.capacity() * sizeof(std::uint32_t);
    for (const std::vector<std::uint32_t>& list : m_characterHits)
        bytes += list.capacity() * sizeof(std::uint32_t);
    return bytes;
}

QList<Channel> LocalSearchIndex::search(const QString& queryText, std::optional<ContentType> contentType,
                                        qsizetype limit) const
{
    const Query query(queryText);
    if (query.empty() || m_items.isEmpty() || limit <= 0)
        return {};
    const std::uint8_t wanted = contentType ? std::uint8_t(*contentType) : kNoType;

    // A letter or digit alone was answered when the index was made.
    if (const int character = query.q.size() == 1 ? letterBit(query.q[0]) : -1;
        character >= 0 && std::size_t(limit) <= kCharacterDepth) {
        const std::vector<std::uint32_t>& best = m_characterHits[characterList(character, wanted)];
        QList<Channel> result;
        result.reserve(std::min(limit, qsizetype(best.size())));
        for (const std::uint32_t index : best) {
            if (result.size() == limit)
                break;
            result.append(m_items.at(qsizetype(index)));
        }
        return result;
    }

    // The memory a query needs is kept between queries: a broad one ("ma") marks and ranks most of
    // the catalogue, and fresh vectors for that on every key press cost more than the ranking.
    std::unique_ptr<Scratch> scratch = takeScratch();
    Scratch& work = *scratch;
    work.segments.resize(m_segments.size());
    work.found.resize(m_segments.size());
    const auto keep = std::size_t(limit);
    // One word is found field by field, unless it is a letter or digit alone: those are marked
    // from the letters each record holds.
    const bool oneWord = query.words.size() == 1 && (query.q.size() > 1 || letterBit(query.q[0]) < 0);
    // Several words are found together in one pass; letters and digits alone are not among them.
    WordMask letterWords = 0;
    std::size_t scanned = 0;
    for (std::size_t w = 0; w < query.words.size() && w < kMaskWords; ++w) {
        if (query.words[w].size() == 1 && letterBit(query.words[w][0]) >= 0)
            letterWords |= WordMask(1) << w;
        else
            ++scanned;
    }
    bool together = false;
#if defined(ZUVELO_SEARCH_AVX2)
    together = !oneWord && query.words.size() <= kMaskWords && scanned > 0 && scanned <= kWordsWalked &&
               avx2Available();
#endif
    const auto run = [&](const auto& step) {
        WorkerPool::run(m_segments.size(),
                        [&](std::size_t part) { step(part, m_segments[part], work.segments[part]); });
    };
    // The k-th highest of what the segments hold in `values`, or `otherwise` when they hold fewer.
    const auto highest = [&](std::vector<int> SegmentScratch::*values, std::size_t k, int otherwise) {
        std::vector<int>& all = work.values;
        all.clear();
        for (const SegmentScratch& own : work.segments)
            all.insert(all.end(), (own.*values).begin(), (own.*values).end());
        return kthHighest(all, k, otherwise);
    };

    // Every item that scores holds at least one word of the query somewhere in its texts (the
    // query itself contains every word). So each segment is scanned for its words, a hit marking
    // its record and moving on to the next one for that word (one word is followed through every
    // field instead), and only marked records are scored.
    run([&](std::size_t, const Segment& segment, SegmentScratch& own) {
        const char* text = segment.text.data();
        const std::vector<std::uint32_t>& starts = segment.starts;
        const std::size_t records = segment.meta.size();
        std::vector<WordMask>& present = own.present;
        present.assign(records, 0);
        if (oneWord)
            own.fields.assign(records, 0);
#if defined(ZUVELO_SEARCH_AVX2)
        if (together) {
            own.named.assign(records, 0);
            WordsWalk walk{text, starts, own, {}};
            for (std::size_t w = 0; w < query.words.size(); ++w)
                if (!((letterWords >> w) & 1))
                    walk.words[walk.count++] = {query.words[w], WordMask(1) << w};
            walkWordsAvx2(walk, segment.text);
        }
#endif
        for (std::size_t w = 0; w < query.words.size(); ++w) {
            const std::string& word = query.words[w];
            const WordMask bit = w < kMaskWords ? WordMask(1) << w : kAllWords;
            if (const int letter = word.size() == 1 ? letterBit(word[0]) : -1; letter >= 0) {
                for (std::size_t i = 0; i < records; ++i)
                    if ((segment.letters[i] >> letter) & 1)
                        present[i] |= bit;
                continue;
            }
            if (oneWord) {
                findFields(segment, word, own);
                continue;
            }
            if (together)
                continue;
            scanHits(segment, word, [&](std::size_t record, std::size_t) {
                present[record] |= bit;
                return std::size_t(starts[record + 1]);
            });
        }
        // The shared texts are searched once each; records that hold one inherit its hits.
        bool inherits = false;
        for (std::size_t s = 0; s < kSharedCount; ++s) {
            const SharedTexts& table = segment.tables[s];
            std::vector<std::uint32_t>& inherited = own.inherited[s];
            inherited.assign(table.starts.size() - 1, 0);
            const Field f = kSharedFields[s];
            for (std::size_t w = 0; w < query.words.size(); ++w) {
                const std::string& word = query.words[w];
                if (word.size() == 1 && letterBit(word[0]) >= 0)
                    continue;
                forEachHolder(table, word, [&](std::size_t id, Text held) {
                    inherits = true;
                    if (!oneWord) {
                        inherited[id] |= w < kMaskWords ? WordMask(1) << w : kAllWords;
                        return;
                    }
                    // The word is the whole text, or a whole member of a list.
                    bool equal = false;
                    forEachMember(held, [&](Text member, int) { return equal = member == word; });
                    inherited[id] = fieldBit(f) | (equal ? equalBit(f) : 0);
                });
            }
        }
        // Names first. A record whose name matched is listed with at least what its name earned.
        std::vector<Candidate>& candidates = own.candidates;
        std::vector<int>& sure = own.sure;
        candidates.clear();
        sure.clear();
        for (std::size_t i = 0; i < records; ++i) {
            const std::uint8_t meta = segment.meta[i];
            if (contentType && (meta & kTypeMask) != wanted)
                continue;
            if (inherits) {
                const std::array<std::uint16_t, kSharedCount>& ids = segment.shared[i];
                if (const std::uint32_t held = own.inherited[0][ids[0]] | own.inherited[1][ids[1]] |
                                               own.inherited[2][ids[2]] | own.inherited[3][ids[3]]) {
                    if (oneWord) {
                        own.fields[i] |= held;
                        present[i] = 1;
                    } else {
                        present[i] |= held;
                    }
                }
            }
            const WordMask mask = present[i];
            if (!mask)
                continue;
            if (meta & kLongRecord) {
                candidates.push_back({std::uint32_t(i), -1, std::numeric_limits<int>::max()});
                continue;
            }
            // A one-word query was found field by field, its name's tier with it. Words found
            // together tell which of them the name holds: a name that holds none earns nothing.
            const WordMask nameMask = together ? own.named[i] | (mask & letterWords) : mask;
            const int named = oneWord     ? nameTier(own.fields[i])
                              : !nameMask ? 0
                                          : nameScore(Text(text + starts[i], segment.brief[i].nameLength),
                                                      query, nameMask, together ? own.named[i] : 0);
            if (named > 0)
                sure.push_back(named + tmdbBonus(meta));
            candidates.push_back({std::uint32_t(i), named, std::numeric_limits<int>::max()});
        }
        keepHighest(sure, keep);
    });

    // Once `limit` records of the whole catalogue are sure of a score, a record that cannot reach
    // the lowest of those is never among the best (later ones lose ties), so its other texts are
    // not read. Of a broad query most records cannot reach it whatever their other texts hold;
    // only the others have their shape read for a closer bound.
    int bar = highest(&SegmentScratch::sure, keep, 0);
    run([&](std::size_t, const Segment& segment, SegmentScratch& own) {
        std::erase_if(own.candidates, [&](Candidate& candidate) {
            const std::size_t i = candidate.record;
            if (candidate.named < 0)
                return false;
            const std::uint8_t meta = segment.meta[i];
            const int bonus = tmdbBonus(meta);
            if (oneWord) {
                // Where the word was found bounds each row at least as closely as the cap or the
                // shape do: neither is read.
                candidate.bound = fieldsBound(own.fields[i], meta, query, candidate.named) + bonus;
                return candidate.bound < bar;
            }
            // The bonus moves to the bar's side: a record without a cap is bounded by the
            // largest int, which the bonus must not overflow.
            if (capBound(query, candidate.named, segment.brief[i].cap) < bar - bonus)
                return true;
            candidate.bound =
                std::min(candidate.bound,
                         scoreBound(segment.shapes[i], meta, query, own.present[i], candidate.named) + bonus);
            return candidate.bound < bar;
        });
        own.bounds.clear();
        for (const Candidate& candidate : own.candidates)
            own.bounds.push_back(candidate.bound);
        keepHighest(own.bounds, 2 * keep);
    });

    // The most promising records of the catalogue are scored first: their scores usually raise
    // the bar so far that few of the others are worth reading.
    const int promising = highest(&SegmentScratch::bounds, 2 * keep, bar);
    const auto scoreSome = [&](const auto& wanted) {
        run([&](std::size_t part, const Segment& segment, SegmentScratch& own) {
            std::vector<Hit>& hits = work.found[part];
            for (const Candidate& candidate : own.candidates) {
                if (!wanted(candidate.bound))
                    continue;
                const std::size_t i = candidate.record;
                const std::uint8_t meta = segment.meta[i];
                if (oneWord && candidate.named >= 0 && fieldsExact(own.fields[i])) {
                    // Its bound is its score: nothing of it is read.
                    if (candidate.bound > tmdbBonus(meta))
                        hits.push_back({candidate.bound, std::uint32_t(segment.first + i)});
                    continue;
                }
                const Record record = recordOf(segment, i);
                const int score = candidate.named < 0
                                      ? matchScore(record, query, own.present[i])
                                      : matchScore(record, query, own.present[i], candidate.named,
                                                   oneWord ? own.fields[i] : kAnyField);
                if (score > 0)
                    hits.push_back({score + tmdbBonus(meta), std::uint32_t(segment.first + i)});
            }
            keepBest(hits, keep);
        });
    };
    for (std::vector<Hit>& hits : work.found)
        hits.clear();
    scoreSome([promising](int bound) { return bound >= promising; });
    if (promising > bar) {
        std::vector<int>& scores = work.values;
        scores.clear();
        for (const std::vector<Hit>& hits : work.found)
            for (const Hit& hit : hits)
                scores.push_back(hit.score);
        bar = std::max(bar, kthHighest(scores, keep, bar));
        scoreSome([bar, promising](int bound) { return bound >= bar && bound < promising; });
    }

    QList<Channel> best = search::bestItems(work.found, m_items, keep);
    keepScratch(std::move(scratch));
    return best;
}

namespace {

// The index of the last catalogue searched or prepared, reused while the same list is searched
// again. It holds a copy of that list, so the list's buffer cannot change or be reused while it
// is kept: the same buffer and size mean the same items. A search that arrives while its index
// is being made waits for it rather than make it twice.
std::shared_ptr<const LocalSearchIndex> indexFor(const QList<Channel>& channels)
{
    static QMutex mutex;
    static std::shared_ptr<const LocalSearchIndex> last;
    QMutexLocker lock(&mutex);
    if (channels.isEmpty()) {
        last.reset();
        return nullptr;
    }
    if (!last || last->items().constData() != channels.constData() ||
        last->items().size() != channels.size()) {
        last.reset();  // the previous catalogue goes before the next is indexed
        last = std::make_shared<const LocalSearchIndex>(channels);
    }
    return last;
}

}  // namespace

QList<Channel> LocalSearchService::searchChannels(const QList<Channel>& channels, const QString& query,
                                                  std::optional<ContentType> contentType)
{
    if (query.trimmed().isEmpty() || channels.isEmpty())
        return {};
    return indexFor(channels)->search(query, contentType, kMaxResults);
}

void LocalSearchService::prepare(const QList<Channel>& channels)
{
    indexFor(channels);
}

int LocalSearchService::_calculateRelevanceScore(const Channel& channel, const QString& query,
                                                 const QStringList& words)
{
    const std::uint8_t meta = metaOf(channel);
    std::string record;
    appendRecord(record, channel, meta);
    Query prepared(query);
    prepared.words.clear();
    prepared.boostable.clear();
    for (const QString& word : words) {
        prepared.words.push_back(word.toStdString());
        prepared.boostable.push_back(word.size() >= 3);
    }
    prepared.describe();
    return matchScore(Record::parse(record, meta), prepared) + tmdbBonus(meta);
}

int LocalSearchService::_countOccurrences(QStringView text, QStringView pattern)
{
    if (pattern.isEmpty())
        return 0;
    int count = 0;
    for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + pattern.size()))
        ++count;
    return count;
}

}  // namespace zuvelo
