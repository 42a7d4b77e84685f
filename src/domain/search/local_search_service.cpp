#include "domain/search/local_search_service.h"

#include "domain/entities/channel_list_codec.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <thread>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuvelo {

namespace {

constexpr char kFieldEnd = '\x1f';
constexpr char kMemberSeparator = '\x1d';

// The texts of one record in the order they are stored.
enum Field : int { name, group, cast, director, year, overview, description, castList, genres, kFieldCount };

// Meta byte: the content type (3 for none) and the flags the score needs besides the texts.
constexpr std::uint8_t kTypeMask = 0x03;
constexpr std::uint8_t kNoType = 0x03;
constexpr std::uint8_t kHasCastList = 0x04;
constexpr std::uint8_t kHasTmdbId = 0x08;
constexpr std::uint8_t kHighTmdbRating = 0x10;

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

// The first occurrence of word in text, or npos. Common words hit nearly every record, so each
// call must cost nothing to set up (unlike memmem): 16 positions at a time are tested for the
// word's first and last byte, and only those candidates compared in full.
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
            if (std::memcmp(data + i + bit + 1, word.data() + 1, k - 2) == 0)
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
    Text operator[](Field f) const { return fields[std::size_t(f)]; }
};

bool contains(Text text, Text pattern)
{
    return text.find(pattern) != Text::npos;
}

int countOccurrences(Text text, Text pattern)
{
    if (pattern.empty())
        return 0;
    int count = 0;
    for (std::size_t at = text.find(pattern); at != Text::npos; at = text.find(pattern, at + pattern.size()))
        ++count;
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

// The prepared query: lower-cased, trimmed, split at single spaces.
struct Query {
    std::string q;
    std::vector<std::string> words;
    std::vector<bool> boostable;  // words of at least three characters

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
    }
    bool empty() const { return q.empty(); }
};

// Which words of the query a record holds somewhere: bit i for word i; words past the mask's
// width count as present.
using WordMask = std::uint32_t;
constexpr std::size_t kMaskWords = 32;
constexpr WordMask kAllWords = ~WordMask(0);

// Rows 1 to 9 of the score: what the item's texts earn for the query. 0 means no match. Rows
// that need the whole query are skipped for a record that lacks one of its words, and a word
// test for a record that lacks the word: neither can match.
int matchScore(const Record& r, const Query& query, WordMask present = kAllWords)
{
    const Text q = query.q;
    const auto& words = query.words;
    const bool manyWords = words.size() > 1;
    const auto holds = [present](std::size_t word) { return word >= kMaskWords || (present >> word) & 1; };
    bool whole = true;
    for (std::size_t i = 0; i < words.size() && whole; ++i)
        whole = holds(i);
    int score = 0;

    const Text name = r[Field::name];
    if (!whole) {
        // Only the word rows can match.
    } else if (name == q) {
        score += 10'000;
    } else if (name.starts_with(q)) {
        score += 5'000;
    } else if (const std::size_t at = name.find(q); at != Text::npos) {
        bool spaced = false;
        for (std::size_t i = at; i != Text::npos && !spaced; i = name.find(q, i + 1)) {
            const bool before = i > 0 && name[i - 1] == ' ';
            const std::size_t after = i + q.size();
            spaced = before && (after == name.size() || name[after] == ' ');
        }
        score += spaced ? 3'000 : 1'500;
    }

    if (manyWords) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < words.size(); ++i)
            if (holds(i) && contains(name, words[i]))
                ++found;
        score += 200 * int(found);
        if (found == words.size())
            score += 2'000;
    }

    const Text group = r[Field::group];
    const Text overview = r[Field::overview];
    if (whole) {
        if (!(r.meta & kHasCastList)) {
            if (contains(r[Field::cast], q))
                score += 800;
        } else {
            forEachMember(r[Field::castList], [&](Text member, int i) {
                int points = 0;
                if (member == q)
                    points = 2'000 - 50 * i;
                else if (contains(member, q))
                    points = 1'000 - 25 * i;
                else if (manyWords && std::all_of(words.begin(), words.end(),
                                                  [&](const auto& word) { return contains(member, word); }))
                    points = 800 - 20 * i;
                else
                    return false;
                // Far down a long cast list the formula turns negative; a match never lowers a score.
                score += std::max(points, 0);
                return true;
            });
        }

        const Text director = r[Field::director];
        if (director == q)
            score += 1'500;
        else if (contains(director, q))
            score += 600;

        forEachMember(r[Field::genres], [&](Text genre, int) {
            if (!contains(genre, q))
                return false;
            score += genre == q ? 500 : 200;
            return true;
        });

        if (group == q)
            score += 400;
        else if (contains(group, q))
            score += 150;

        if (const int occurrences = countOccurrences(overview, q); occurrences > 0)
            score += 100 + (occurrences > 1 ? 20 * occurrences : 0);
        else if (contains(r[Field::description], q))
            score += 50;

        const Text year = r[Field::year];
        if (year == q)
            score += 300;
        else if (contains(year, q))
            score += 100;
    }

    if (score < 100) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (!query.boostable[i] || !holds(i))
                continue;
            if (contains(group, words[i]))
                score += 20;
            if (contains(r[Field::description], words[i]) || contains(overview, words[i]))
                score += 10;
        }
    }
    return score;
}

int tmdbBonus(std::uint8_t meta)
{
    return ((meta & kHasTmdbId) ? 5 : 0) + ((meta & kHighTmdbRating) ? 3 : 0);
}

}  // namespace

namespace {

// Below this many items an index has one segment, built and searched on the calling thread.
constexpr std::size_t kItemsPerSegment = 25'000;
constexpr std::size_t kMaxSegments = 8;

// Runs f(part) for part 0 .. parts - 1, one per thread (the first on this one), and waits.
template <typename F> void inParallel(std::size_t parts, F&& f)
{
    std::vector<std::thread> threads;
    threads.reserve(parts > 0 ? parts - 1 : 0);
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back([&f, part] { f(part); });
    if (parts > 0)
        f(std::size_t(0));
    for (auto& thread : threads)
        thread.join();
}

// The bytes of an item's record when its texts are ASCII (lower case beyond ASCII may differ by
// a few), so a segment's text is allocated once.
std::size_t recordSizeHint(const Channel& item, std::uint8_t meta)
{
    std::size_t size = kFieldCount;
    for (const ChannelText slot :
         {ChannelText::name, ChannelText::group, ChannelText::director, ChannelText::releaseYear,
          ChannelText::tmdbOverview, ChannelText::castJson, ChannelText::genresJson})
        size += std::size_t(item.utf8(slot).size());
    if (!(meta & kHasCastList))
        size += std::size_t(item.utf8(ChannelText::cast).size());
    if (item.utf8(ChannelText::description) != item.utf8(ChannelText::tmdbOverview))
        size += std::size_t(item.utf8(ChannelText::description).size());
    return size;
}

struct Hit {
    int score;
    std::uint32_t index;
};

// Higher scores first; equal scores in catalogue order.
bool better(const Hit& a, const Hit& b)
{
    return a.score != b.score ? a.score > b.score : a.index < b.index;
}

// Keeps the `limit` best hits, best first.
void keepBest(std::vector<Hit>& hits, std::size_t limit)
{
    const std::size_t kept = std::min(hits.size(), limit);
    std::partial_sort(hits.begin(), hits.begin() + std::ptrdiff_t(kept), hits.end(), better);
    hits.resize(kept);
}

}  // namespace

LocalSearchIndex::LocalSearchIndex(QList<Channel> items) : m_items(std::move(items))
{
    const auto count = std::size_t(m_items.size());
    const std::size_t threads = std::size_t(std::max(1, QThread::idealThreadCount()));
    const std::size_t parts =
        std::clamp<std::size_t>(count / kItemsPerSegment, 1, std::min(threads, kMaxSegments));
    m_segments.resize(parts);
    const Channel* data = m_items.constData();
    inParallel(parts, [&](std::size_t part) {
        Segment& segment = m_segments[part];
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
        for (std::size_t i = segment.first; i < last; ++i) {
            segment.starts.push_back(std::uint32_t(segment.text.size()));
            appendRecord(segment.text, data[i], segment.meta[i - segment.first]);
        }
        segment.starts.push_back(std::uint32_t(segment.text.size()));
    });
}

std::size_t LocalSearchIndex::extraBytes() const
{
    std::size_t bytes = m_segments.capacity() * sizeof(Segment);
    for (const Segment& segment : m_segments)
        bytes += segment.text.capacity() + segment.starts.capacity() * sizeof(std::uint32_t) +
                 segment.meta.capacity();
    return bytes;
}

QList<Channel> LocalSearchIndex::search(const QString& queryText, std::optional<ContentType> contentType,
                                        qsizetype limit) const
{
    const Query query(queryText);
    if (query.empty() || m_items.isEmpty() || limit <= 0)
        return {};
    const std::uint8_t wanted = contentType ? std::uint8_t(*contentType) : kNoType;

    // Every item that scores holds at least one word of the query somewhere in its texts (the
    // query itself contains every word). So each segment is scanned once per word, a hit marking
    // its record and moving on to the next one, and only marked records are scored.
    std::vector<std::vector<Hit>> found(m_segments.size());
    inParallel(m_segments.size(), [&](std::size_t part) {
        const Segment& segment = m_segments[part];
        const char* text = segment.text.data();
        const std::vector<std::uint32_t>& starts = segment.starts;
        const std::size_t records = segment.meta.size();
        const std::size_t end = segment.text.size();
        std::vector<WordMask> present(records, 0);
        for (std::size_t w = 0; w < query.words.size(); ++w) {
            const std::string& word = query.words[w];
            const WordMask bit = w < kMaskWords ? WordMask(1) << w : kAllWords;
            std::size_t pos = 0;
            std::size_t record = 0;
            while (pos < end) {
                const std::size_t hit = findWord(Text(text + pos, end - pos), word);
                if (hit == Text::npos)
                    break;
                const auto at = std::uint32_t(pos + hit);
                if (starts[record + 1] <= at)
                    record = std::size_t(
                                 std::upper_bound(starts.begin() + std::ptrdiff_t(record), starts.end(), at) -
                                 starts.begin()) -
                             1;
                present[record] |= bit;
                pos = starts[record + 1];
            }
        }
        std::vector<Hit>& hits = found[part];
        for (std::size_t i = 0; i < records; ++i) {
            const WordMask mask = present[i];
            if (!mask || (contentType && (segment.meta[i] & kTypeMask) != wanted))
                continue;
            const Text record(text + starts[i], starts[i + 1] - starts[i]);
            const int score = matchScore(Record::parse(record, segment.meta[i]), query, mask);
            if (score > 0)
                hits.push_back({score + tmdbBonus(segment.meta[i]), std::uint32_t(segment.first + i)});
        }
        keepBest(hits, std::size_t(limit));
    });

    std::vector<Hit> best;
    for (const auto& hits : found)
        best.insert(best.end(), hits.begin(), hits.end());
    keepBest(best, std::size_t(limit));
    QList<Channel> out;
    out.reserve(qsizetype(best.size()));
    for (const Hit& hit : best)
        out.append(m_items.at(qsizetype(hit.index)));
    return out;
}

QList<Channel> LocalSearchService::searchChannels(const QList<Channel>& channels, const QString& query,
                                                  std::optional<ContentType> contentType)
{
    if (query.trimmed().isEmpty() || channels.isEmpty())
        return {};
    // The index of the last catalogue searched, reused while the same list is searched again. It
    // holds a copy of that list, so the list's buffer cannot change or be reused while it is
    // cached: the same buffer and size mean the same items.
    static QMutex mutex;
    static std::shared_ptr<const LocalSearchIndex> last;
    std::shared_ptr<const LocalSearchIndex> index;
    {
        QMutexLocker lock(&mutex);
        if (last && last->items().constData() == channels.constData() &&
            last->items().size() == channels.size())
            index = last;
    }
    if (!index) {
        index = std::make_shared<const LocalSearchIndex>(channels);
        QMutexLocker lock(&mutex);
        last = index;
    }
    return index->search(query, contentType, kMaxResults);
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
