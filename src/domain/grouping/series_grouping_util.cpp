#include "domain/grouping/series_grouping_util.h"

#include "core/logging/log.h"
#include "core/utils/parallel_slices.h"
#include "core/utils/series_key.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

// The per-item and per-season diagnostics of a grouping: off unless asked for
// ("zuvelo.ingest.grouping.debug=true"), as a large playlist writes hundreds of thousands.
Q_LOGGING_CATEGORY(lcGrouping, "zuvelo.ingest.grouping", QtInfoMsg)

namespace zuvelo {

namespace {

using uchar = unsigned char;

struct Span {
    int begin = 0;
    int end = 0;
    bool empty() const { return begin >= end; }
};

// What a name parsed into, as byte ranges of the trimmed name.
struct Parsed {
    Span name;
    Span season;          // empty: "1"
    Span episode;         // empty: "1"
    Span title;           // empty: no title
    bool dotted = false;  // the name and title have their "." read as spaces
};

// The bytes of one trimmed name, with the character classes the rules use.
class Text {
public:
    Text() = default;
    Text(const char* bytes, int size) : s(bytes), n(size) {}

    const char* s = nullptr;
    int n = 0;

    uchar at(int i) const { return uchar(s[i]); }

    // Byte length of the white-space character at i, 0 when there is none. ASCII is decided here,
    // inline, as the scans below ask for every byte.
    int spaceAt(int i) const
    {
        if (i >= n)
            return 0;
        const uchar c = at(i);
        if (c < 0x80)
            return c == ' ' || (c >= 9 && c <= 13) ? 1 : 0;
        return wideSpaceAt(i);
    }
    [[gnu::noinline]] int wideSpaceAt(int i) const
    {
        const uchar c = at(i);
        if (c == 0xC2)
            return i + 1 < n && at(i + 1) == 0xA0 ? 2 : 0;
        if (i + 2 >= n)
            return 0;
        const uchar c1 = at(i + 1);
        const uchar c2 = at(i + 2);
        switch (c) {
        case 0xE1:
            return c1 == 0x9A && c2 == 0x80 ? 3 : 0;
        case 0xE2:
            if (c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
                return 3;
            return c1 == 0x81 && c2 == 0x9F ? 3 : 0;
        case 0xE3:
            return c1 == 0x80 && c2 == 0x80 ? 3 : 0;
        case 0xEF:
            return c1 == 0xBB && c2 == 0xBF ? 3 : 0;
        default:
            return 0;
        }
    }
    // A printable ASCII byte other than the space: neither white space nor a line terminator.
    bool plainAt(int i) const { return at(i) > ' ' && at(i) < 0x80; }
    // Byte length of the white-space character that ends just before e, 0 when there is none.
    int spaceBefore(int e, int floor) const
    {
        for (int len = 1; len <= 3; ++len)
            if (e - len >= floor && spaceAt(e - len) == len)
                return len;
        return 0;
    }
    bool lineTerminatorAt(int i) const
    {
        const uchar c = at(i);
        return c == '\n' || c == '\r' ||
               (c == 0xE2 && i + 2 < n && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9));
    }
    bool hasLineTerminator(Span span) const
    {
        for (int i = span.begin; i < span.end; ++i)
            if (lineTerminatorAt(i))
                return true;
        return false;
    }
    int skipSpaces(int i) const
    {
        while (int len = spaceAt(i))
            i += len;
        return i;
    }
    int skipDigits(int i) const
    {
        while (i < n && at(i) >= '0' && at(i) <= '9')
            ++i;
        return i;
    }
    bool isDigit(int i) const { return i < n && at(i) >= '0' && at(i) <= '9'; }
    // ASCII letter at i, compared without case; `lower` is lower case.
    bool letter(int i, char lower) const { return i < n && (at(i) | 0x20) == uchar(lower); }
    bool word(int i, const char* lower) const
    {
        for (; *lower; ++lower, ++i)
            if (!letter(i, *lower))
                return false;
        return true;
    }

    // "(?:\s*[-:\s]\s*(.+))?$" from q: the title span, an empty span for no title, none when the
    // rest of the name does not fit.
    std::optional<Span> optionalTail(int q) const
    {
        if (q == n)
            return Span{n, n};
        const int a = skipSpaces(q);
        Span title;
        if (a < n && (at(a) == '-' || at(a) == ':')) {
            const int g = skipSpaces(a + 1);
            if (g < n)
                title = {g, n};
            else if (a > q)
                title = {a, n};  // the separator was white space; the title is the lone "-" or ":"
            else
                return std::nullopt;
        } else if (a > q) {
            title = {a, n};
        } else {
            return std::nullopt;
        }
        if (hasLineTerminator(title))
            return std::nullopt;
        return title;
    }

    // "S(\d+)\s*E(\d+)" (spaceBetween) or "S(\d+)E(\d+)" at i; the end of the match.
    std::optional<int> seasonEpisode(int i, bool spaceBetween, Span& season, Span& episode) const
    {
        if (!letter(i, 's') || !isDigit(i + 1))
            return std::nullopt;
        season = {i + 1, skipDigits(i + 1)};
        const int e = spaceBetween ? skipSpaces(season.end) : season.end;
        if (!letter(e, 'e') || !isDigit(e + 1))
            return std::nullopt;
        episode = {e + 1, skipDigits(e + 1)};
        return episode.end;
    }
    // "\[S(\d+)E(\d+)\]" at i; the end of the match.
    std::optional<int> bracketCode(int i, Span& season, Span& episode) const
    {
        if (i >= n || at(i) != '[')
            return std::nullopt;
        const auto end = seasonEpisode(i + 1, false, season, episode);
        if (!end || *end >= n || at(*end) != ']')
            return std::nullopt;
        return *end + 1;
    }
};

// "^(.+?)\s+REST": calls rest(r) with r after each run of white space (the lazy group ends at
// the run's start) until it answers; the group may not cross a line terminator.
template <typename Rest> std::optional<Parsed> afterSpaceRuns(const Text& t, Rest rest)
{
    for (int i = 1; i < t.n;) {
        if (t.plainAt(i)) {
            ++i;
            continue;
        }
        const int len = t.spaceAt(i);
        if (!len) {
            if (t.lineTerminatorAt(i))
                return std::nullopt;
            ++i;
            continue;
        }
        const int r = t.skipSpaces(i);
        if (std::optional<Parsed> parsed = rest(r)) {
            parsed->name = {0, i};
            return parsed;
        }
        if (t.hasLineTerminator({i, r}))
            return std::nullopt;
        i = r;
    }
    return std::nullopt;
}

std::optional<Parsed> withTail(const Text& t, int q, Span season, Span episode)
{
    const auto title = t.optionalTail(q);
    if (!title)
        return std::nullopt;
    Parsed parsed;
    parsed.season = season;
    parsed.episode = episode;
    parsed.title = *title;
    return parsed;
}

// 1: "^(.+?)\s+S(\d+)\s*E(\d+)(?:\s*[-:\s]\s*(.+))?$"
std::optional<Parsed> codeForm(const Text& t)
{
    return afterSpaceRuns(t, [&t](int r) -> std::optional<Parsed> {
        Span season, episode;
        const auto end = t.seasonEpisode(r, true, season, episode);
        return end ? withTail(t, *end, season, episode) : std::nullopt;
    });
}

// 2: "^(.+?)\s+(\d+)x(\d+)(?:\s*[-:\s]\s*(.+))?$"
std::optional<Parsed> crossForm(const Text& t)
{
    return afterSpaceRuns(t, [&t](int r) -> std::optional<Parsed> {
        if (!t.isDigit(r))
            return std::nullopt;
        const Span season{r, t.skipDigits(r)};
        if (!t.letter(season.end, 'x') || !t.isDigit(season.end + 1))
            return std::nullopt;
        const Span episode{season.end + 1, t.skipDigits(season.end + 1)};
        return withTail(t, episode.end, season, episode);
    });
}

// 3: "^(.+?)\s+Season\s+(\d+)\s+Episode\s+(\d+)(?:\s*[-:\s]\s*(.+))?$"
std::optional<Parsed> wordsForm(const Text& t)
{
    return afterSpaceRuns(t, [&t](int r) -> std::optional<Parsed> {
        if (!t.word(r, "season"))
            return std::nullopt;
        const int s = t.skipSpaces(r + 6);
        if (s == r + 6 || !t.isDigit(s))
            return std::nullopt;
        const Span season{s, t.skipDigits(s)};
        const int e = t.skipSpaces(season.end);
        if (e == season.end || !t.word(e, "episode"))
            return std::nullopt;
        const int d = t.skipSpaces(e + 7);
        if (d == e + 7 || !t.isDigit(d))
            return std::nullopt;
        const Span episode{d, t.skipDigits(d)};
        return withTail(t, episode.end, season, episode);
    });
}

// 4: "^(.+?)\s*-\s*S(\d+)E(\d+)\s*-\s*(.+)$"
std::optional<Parsed> dashForm(const Text& t)
{
    for (int i = 1; i < t.n; ++i) {
        if (t.at(i) != '-') {
            if (t.lineTerminatorAt(i) && !t.spaceAt(i))
                return std::nullopt;
            continue;
        }
        int p = i;
        while (const int len = t.spaceBefore(p, 1))
            p -= len;
        if (t.hasLineTerminator({0, p}))
            return std::nullopt;
        Span season, episode;
        const auto end = t.seasonEpisode(t.skipSpaces(i + 1), false, season, episode);
        if (!end)
            continue;
        const int dash = t.skipSpaces(*end);
        if (dash >= t.n || t.at(dash) != '-')
            continue;
        const Span title{t.skipSpaces(dash + 1), t.n};
        if (title.empty() || t.hasLineTerminator(title))
            continue;
        return Parsed{{0, p}, season, episode, title};
    }
    return std::nullopt;
}

// 5: "(?:\[S(\d+)E(\d+)\]\s*(.+)|(.+?)\s*\[S(\d+)E(\d+)\])", the first match anywhere.
std::optional<Parsed> bracketForm(const Text& t)
{
    std::vector<int> codes;
    for (int i = 0; i < t.n; ++i) {
        Span season, episode;
        if (t.at(i) == '[' && t.bracketCode(i, season, episode))
            codes.push_back(i);
    }
    if (codes.empty())
        return std::nullopt;
    for (int s = 0; s < t.n;) {
        Span season, episode;
        if (const auto end = t.bracketCode(s, season, episode)) {
            const int g = t.skipSpaces(*end);
            if (g < t.n) {
                int stop = g;
                while (stop < t.n && !t.lineTerminatorAt(stop))
                    ++stop;
                if (stop > g)
                    return Parsed{{g, stop}, season, episode, {}};
            }
        }
        const auto next = std::upper_bound(codes.begin(), codes.end(), s);
        if (next == codes.end())
            return std::nullopt;
        int p = *next;
        while (p > s + 1) {
            const int len = t.spaceBefore(p, s + 1);
            if (!len)
                break;
            p -= len;
        }
        if (!t.hasLineTerminator({s, p})) {
            t.bracketCode(*next, season, episode);
            return Parsed{{s, p}, season, episode, {}};
        }
        s += 1;
        while (s < t.n && (t.at(s) & 0xC0) == 0x80)
            ++s;
    }
    return std::nullopt;
}

// 6: "^S(\d+)E(\d+)\s*[-:\s]\s*(.+)$": the text after the code names the series.
std::optional<Parsed> leadingCodeForm(const Text& t)
{
    Span season, episode;
    const auto end = t.seasonEpisode(0, false, season, episode);
    if (!end || *end == t.n)
        return std::nullopt;
    const auto rest = t.optionalTail(*end);
    if (!rest)
        return std::nullopt;
    return Parsed{*rest, season, episode, {}};
}

// 7: "^(.+?)\s+(?:E|Ep|Episode)(\d+)(?:\s*[-:\s]\s*(.+))?$": season 1.
std::optional<Parsed> episodeOnlyForm(const Text& t)
{
    return afterSpaceRuns(t, [&t](int r) -> std::optional<Parsed> {
        int d = -1;
        if (t.letter(r, 'e') && t.isDigit(r + 1))
            d = r + 1;
        else if (t.word(r, "ep") && t.isDigit(r + 2))
            d = r + 2;
        else if (t.word(r, "episode") && t.isDigit(r + 7))
            d = r + 7;
        if (d < 0)
            return std::nullopt;
        const Span episode{d, t.skipDigits(d)};
        return withTail(t, episode.end, {}, episode);
    });
}

// 8: "^(.+?)[.\s]+S(\d+)E(\d+)(?:[.\s]+(.+))?$": dots read as spaces.
std::optional<Parsed> dottedForm(const Text& t)
{
    const auto separator = [&t](int i) { return i < t.n && t.at(i) == '.' ? 1 : t.spaceAt(i); };
    const auto skip = [&separator](int i) {
        while (const int len = separator(i))
            i += len;
        return i;
    };
    for (int k = 0; k < t.n;) {
        if (!separator(k)) {
            if (t.lineTerminatorAt(k))
                return std::nullopt;
            ++k;
            continue;
        }
        const int r = skip(k);
        const int p = k >= 1 ? k : 1;  // the lazy group takes at least one character
        Span season, episode;
        const auto end = p < r ? t.seasonEpisode(r, false, season, episode) : std::nullopt;
        if (end) {
            Span title;
            bool fits = true;
            if (*end < t.n) {
                const int g = skip(*end);
                if (g == *end)
                    fits = false;
                else if (g < t.n)
                    title = {g, t.n};
                else if (t.n - *end >= 2)
                    title = {t.n - 1, t.n};  // all separators: the last one is the title
                else
                    fits = false;
                if (fits && t.hasLineTerminator(title))
                    fits = false;
            }
            if (fits)
                return Parsed{{0, p}, season, episode, title, true};
        }
        if (t.hasLineTerminator({k, r}))
            return std::nullopt;
        k = r;
    }
    return std::nullopt;
}

// 9: "^(.+?)\s+S(\d+)$": episode 1.
std::optional<Parsed> seasonOnlyForm(const Text& t)
{
    return afterSpaceRuns(t, [&t](int r) -> std::optional<Parsed> {
        if (!t.letter(r, 's') || !t.isDigit(r + 1) || t.skipDigits(r + 1) != t.n)
            return std::nullopt;
        Parsed parsed;
        parsed.season = {r + 1, t.n};
        return parsed;
    });
}

// The name with surrounding white space removed.
Text trimmed(QUtf8StringView name)
{
    Text t(name.data(), int(name.size()));
    int b = t.skipSpaces(0);
    int e = t.n;
    while (const int len = t.spaceBefore(e, b))
        e -= len;
    return Text(t.s + b, e - b);
}

// What one pass over the bytes tells of the forms that can match at all; most names of a
// playlist are ruled out by it without trying a form.
struct Clues {
    bool sDigit = false;  // "s" or "S" before a digit
    bool eDigit = false;  // "e" or "E" before a digit
    bool pDigit = false;  // "p" or "P" before a digit ("Ep12")
    bool xDigit = false;  // a digit, "x" or "X", a digit
    bool spaceDigit = false;
    bool bracket = false;
};

std::optional<Clues> cluesOf(const Text& t)
{
    Clues clues;
    bool anyDigit = false;
    for (int i = 0; i < t.n; ++i) {
        const uchar c = t.at(i);
        if (uchar(c - '0') > 9) {
            clues.bracket |= c == '[';
            continue;
        }
        anyDigit = true;
        const uchar before = i > 0 ? t.at(i - 1) : 0;
        switch (before | 0x20) {
        case 's':
            clues.sDigit = true;
            break;
        case 'e':
            clues.eDigit = true;
            break;
        case 'p':
            clues.pDigit = true;
            break;
        case 'x':
            clues.xDigit |= i > 1 && t.isDigit(i - 2);
            break;
        default:
            // Any white space before a digit, ASCII or not (the last byte of a UTF-8 space).
            clues.spaceDigit |= before == ' ' || (before >= 9 && before <= 13) || before >= 0x80;
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    return clues;
}

std::optional<Parsed> parse(const Text& t)
{
    const std::optional<Clues> clues = cluesOf(t);
    if (!clues)
        return std::nullopt;
    const bool code = clues->sDigit && clues->eDigit;
    std::optional<Parsed> parsed;
    if (code && (parsed = codeForm(t)))
        return parsed;
    if (clues->xDigit && (parsed = crossForm(t)))
        return parsed;
    if (clues->spaceDigit && (parsed = wordsForm(t)))
        return parsed;
    if (code && (parsed = dashForm(t)))
        return parsed;
    if (code && clues->bracket && (parsed = bracketForm(t)))
        return parsed;
    if (code && (parsed = leadingCodeForm(t)))
        return parsed;
    if ((clues->eDigit || clues->pDigit) && (parsed = episodeOnlyForm(t)))
        return parsed;
    if (code && (parsed = dottedForm(t)))
        return parsed;
    if (clues->sDigit && (parsed = seasonOnlyForm(t)))
        return parsed;
    return std::nullopt;
}

bool isSpaceChar(QChar c)
{
    return isPatternSpace(c.unicode());
}

QString trimText(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isSpaceChar(text[b]))
        ++b;
    while (e > b && isSpaceChar(text[e - 1]))
        --e;
    return b == 0 && e == text.size() ? text : text.mid(b, e - b);
}

QString textOf(const Text& t, Span span, bool dotted)
{
    QString text = QString::fromUtf8(t.s + span.begin, span.end - span.begin);
    if (dotted)
        text.replace(u'.', u' ');
    return trimText(text);
}

QString digitsOf(const Text& t, Span span)
{
    return span.empty() ? QStringLiteral("1") : QString::fromLatin1(t.s + span.begin, span.end - span.begin);
}

// The digits as a number; 1 when they do not make one.
int numberOf(const Text& t, Span span)
{
    if (span.empty() || span.end - span.begin > 9)
        return 1;
    int value = 0;
    for (int i = span.begin; i < span.end; ++i)
        value = value * 10 + (t.at(i) - '0');
    return value;
}

// "^.+\s+S\d+$": a whole-season name.
bool isWholeSeasonName(const Text& t)
{
    int d = t.n;
    while (d > 0 && t.isDigit(d - 1))
        --d;
    if (d == t.n || d < 1 || !t.letter(d - 1, 's'))
        return false;
    int p = d - 1;
    const int r = p;
    while (const int len = t.spaceBefore(p, 0))
        p -= len;
    if (p == r || p < 1)
        return false;
    return !t.hasLineTerminator({0, p});
}

// The title without a trailing "\s+S\d+".
QString withoutSeasonSuffix(const QString& name)
{
    qsizetype d = name.size();
    while (d > 0 && name[d - 1].unicode() >= u'0' && name[d - 1].unicode() <= u'9')
        --d;
    if (d == name.size() || d < 1 || (name[d - 1].unicode() | 0x20) != u's')
        return name;
    qsizetype p = d - 1;
    while (p > 0 && isSpaceChar(name[p - 1]))
        --p;
    if (p == d - 1)
        return name;
    return trimText(name.left(p));
}

// One entry whose name is an episode's.
struct Hit {
    int index = 0;  // in the input
    Text name;      // its trimmed name
    Parsed parsed;
    std::string_view key;  // the series name's bytes
    std::size_t hash = 0;  // of key
    int group = -1;        // in its hash shard while grouping, then in the result
};

// A span of a name with the surrounding white space removed.
Span trimmedSpan(const Text& t, Span span)
{
    while (span.begin < span.end) {
        const int len = t.spaceAt(span.begin);
        if (!len)
            break;
        span.begin += len;
    }
    while (const int len = t.spaceBefore(span.end, span.begin))
        span.end -= len;
    return span;
}

// "Episode 1" ... made once per number: most episodes of a playlist have no title of their own.
QString episodeTitleOf(int number)
{
    static thread_local std::vector<QString> titles;
    if (number < 0 || number >= 4096)
        return QStringLiteral("Episode %1").arg(number);
    if (std::size_t(number) >= titles.size())
        titles.resize(std::size_t(number) + 1);
    QString& title = titles[std::size_t(number)];
    if (title.isEmpty())
        title = QStringLiteral("Episode %1").arg(number);
    return title;
}

// The episodes of one group, given in input order.
Series buildSeries(const QList<Channel>& channels, std::span<const Hit* const> items,
                   const QString& seriesName)
{
    // Ordered by season, then episode, then input order, a repeated pair keeping its first
    // entry: only the episodes kept are made.
    struct Slot {
        int season;
        int episode;
        int at;  // in items
        auto operator<=>(const Slot&) const = default;
    };
    std::vector<Slot> entries;
    entries.reserve(items.size());
    for (std::size_t at = 0; at < items.size(); ++at) {
        const Hit& item = *items[at];
        entries.push_back(
            {numberOf(item.name, item.parsed.season), numberOf(item.name, item.parsed.episode), int(at)});
    }
    if (lcGrouping().isDebugEnabled()) {
        for (std::size_t at = 0; at < std::min<std::size_t>(entries.size(), 10); ++at)
            qCDebug(lcGrouping).noquote()
                << "   🔍 Channel:" << channels.at(items[at]->index).name() << "season" << entries[at].season
                << "episode" << entries[at].episode;
        // Seasons in order of first appearance, with every episode they were given.
        std::vector<std::pair<int, int>> counts;
        for (const Slot& slot : entries) {
            auto seen = std::ranges::find(counts, slot.season, &std::pair<int, int>::first);
            if (seen == counts.end())
                seen = counts.insert(counts.end(), {slot.season, 0});
            ++seen->second;
        }
        qCDebug(lcGrouping).noquote() << "   📊 SeasonMap for" << seriesName;
        for (const auto& [number, count] : counts)
            qCDebug(lcGrouping).noquote() << "      Season" << number << ":" << count << "episodes";
    }
    std::ranges::sort(entries);
    const auto end = std::unique(entries.begin(), entries.end(), [](const Slot& a, const Slot& b) {
        return a.season == b.season && a.episode == b.episode;
    });

    // Seasons counted first, so that neither list grows one by one; the episodes share their
    // texts with the entries' records.
    qsizetype seasonCount = 0;
    for (auto slot = entries.begin(); slot != end; ++slot)
        seasonCount += slot == entries.begin() || slot->season != (slot - 1)->season;
    QList<Season> seasons;
    seasons.reserve(seasonCount);
    for (auto run = entries.begin(); run != end;) {
        const auto runEnd =
            std::find_if(run, end, [run](const Slot& slot) { return slot.season != run->season; });
        QList<Episode> episodes;
        episodes.reserve(runEnd - run);
        for (auto slot = run; slot != runEnd; ++slot) {
            const Hit& item = *items[std::size_t(slot->at)];
            QString title;
            if (!item.parsed.title.empty())
                title = textOf(item.name, item.parsed.title, item.parsed.dotted);
            if (title.isEmpty())
                title = episodeTitleOf(slot->episode);
            episodes.emplaceBack(channels.at(item.index), std::move(title), slot->episode, slot->season);
        }
        std::optional<QString> poster = episodes.constFirst().thumbnail();
        seasons.append(Season(run->season, std::move(episodes), std::move(poster)));
        run = runEnd;
    }

    const Channel& first = channels.at(items.front()->index);
    Series::Fields fields;
    fields.title = withoutSeasonSuffix(seriesName);
    fields.id = SeriesGroupingUtil::generateSeriesId(fields.title);
    fields.releaseYear = SeriesGroupingUtil::extractYear(fields.title);
    fields.seasons = std::move(seasons);
    fields.posterUrl = first.logo();
    fields.backdropUrl = fields.posterUrl;
    fields.genre = first.group();
    return Series(std::move(fields));
}

}  // namespace

std::optional<SeriesGroupingUtil::SeriesInfo> SeriesGroupingUtil::extractSeriesInfo(QUtf8StringView name)
{
    const Text t = trimmed(name);
    const auto parsed = parse(t);
    if (!parsed)
        return std::nullopt;
    return SeriesInfo{
        textOf(t, parsed->name, parsed->dotted),
        digitsOf(t, parsed->season),
        digitsOf(t, parsed->episode),
        parsed->title.empty() ? QString() : textOf(t, parsed->title, parsed->dotted),
    };
}

std::optional<SeriesGroupingUtil::SeriesInfo> SeriesGroupingUtil::extractSeriesInfo(QStringView name)
{
    const QByteArray bytes = name.toUtf8();
    return extractSeriesInfo(QUtf8StringView(bytes));
}

bool SeriesGroupingUtil::looksLikeSeries(QStringView name)
{
    const QByteArray bytes = name.toUtf8();
    return parse(trimmed(QUtf8StringView(bytes))).has_value();
}

bool SeriesGroupingUtil::shouldShowInSeriesTab(const Channel& channel)
{
    return parse(trimmed(channel.nameUtf8())).has_value();
}

QList<Season> SeriesGroupingUtil::mergeSeasons(QList<Season> seasons)
{
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const Season& a, const Season& b) { return a.seasonNumber() < b.seasonNumber(); });
    QList<Season> kept;
    for (const Season& season : seasons)
        if (kept.isEmpty() || kept.constLast().seasonNumber() != season.seasonNumber())
            kept.append(season);
    return kept;
}

QString SeriesGroupingUtil::generateSeriesId(QStringView title)
{
    const QString lower = title.toString().toLower();
    QString id = QStringLiteral("series_");
    bool inRun = false;
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            id += c;
            inRun = false;
        } else if (!inRun) {
            id += u'_';
            inRun = true;
        }
    }
    return id;
}

std::optional<QString> SeriesGroupingUtil::extractYear(QStringView title)
{
    const auto digit = [&title](qsizetype i) {
        return i >= 0 && i < title.size() && title[i].unicode() >= u'0' && title[i].unicode() <= u'9';
    };
    for (qsizetype i = 0; i + 5 < title.size(); ++i) {
        if (title[i] == u'(' && digit(i + 1) && digit(i + 2) && digit(i + 3) && digit(i + 4) &&
            title[i + 5] == u')')
            return title.mid(i + 1, 4).toString();
    }
    const auto wordChar = [&title, &digit](qsizetype i) {
        if (i < 0 || i >= title.size())
            return false;
        const char16_t u = title[i].unicode();
        return digit(i) || u == u'_' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    };
    for (qsizetype i = 0; i + 4 <= title.size(); ++i) {
        const bool century = (title[i] == u'1' && title.size() > i + 1 && title[i + 1] == u'9') ||
                             (title[i] == u'2' && title.size() > i + 1 && title[i + 1] == u'0');
        if (century && digit(i + 2) && digit(i + 3) && !wordChar(i - 1) && !wordChar(i + 4))
            return title.mid(i, 4).toString();
    }
    return std::nullopt;
}

QList<Series> SeriesGroupingUtil::groupChannelsIntoSeries(const QList<Channel>& channels)
{
    // Each name parsed once, its parts kept as ranges of its bytes, on several threads. Groups are
    // then found by the bytes of the series name, each key hashed once: every thread takes the
    // keys of one hash shard, so no two threads share a key and no table is merged; groups are
    // numbered in order of first appearance afterwards. Each group's series is built on several
    // threads again: the result is that of one pass over the input.
    struct Slice {
        std::vector<Hit> hits;                // room for every entry: no growth by copies
        std::deque<std::string> dottedNames;  // names read with their dots as spaces, kept for their views
    };
    constexpr std::size_t kMinPerThread = 16384;
    const std::size_t count = std::size_t(channels.size());
    const std::size_t cores = usableCores();
    // Many small slices taken in turn by the threads: a playlist lists its episodes together
    // (often all at its end), and one slice of them would keep one thread busy alone.
    const std::size_t sliceSize = std::max<std::size_t>(4096, (count + cores * 8 - 1) / (cores * 8));
    std::vector<Slice> slices((count + sliceSize - 1) / sliceSize);
    const std::size_t parsers = std::clamp<std::size_t>(count / kMinPerThread, 1, cores);
    runInSlices(parsers, 1, [&](std::size_t firstParser, std::size_t endParser) {
        for (std::size_t p = firstParser; p < endParser; ++p)
            for (std::size_t s = p; s < slices.size(); s += parsers) {
                Slice& slice = slices[s];
                const std::size_t end = std::min(count, (s + 1) * sliceSize);
                slice.hits.reserve(end - s * sliceSize);
                for (std::size_t i = s * sliceSize; i < end; ++i) {
                    const Text t = trimmed(channels.at(qsizetype(i)).nameUtf8());
                    const auto parsed = parse(t);
                    if (!parsed)
                        continue;
                    std::string_view key;
                    if (parsed->dotted) {
                        slice.dottedNames.push_back(textOf(t, parsed->name, true).toStdString());
                        key = slice.dottedNames.back();
                    } else {
                        const Span name = trimmedSpan(t, parsed->name);
                        key = std::string_view(t.s + name.begin, std::size_t(name.end - name.begin));
                    }
                    slice.hits.push_back({int(i), t, *parsed, key, std::hash<std::string_view>{}(key)});
                }
            }
    });
    // The hits in input order, where their slices made them.
    std::vector<std::size_t> firstHit(slices.size() + 1, 0);
    for (std::size_t s = 0; s < slices.size(); ++s)
        firstHit[s + 1] = firstHit[s] + slices[s].hits.size();
    const std::size_t hitCount = firstHit.back();
    const std::size_t shardCount = std::clamp<std::size_t>(hitCount / 4096, 1, cores);
    std::vector<Hit*> hits(hitCount);
    // Each hit's shard, side by side and worked out once: every shard scans them all.
    std::vector<std::uint16_t> shardOf(hitCount);
    for (std::size_t s = 0; s < slices.size(); ++s)
        for (std::size_t k = 0; k < slices[s].hits.size(); ++k) {
            hits[firstHit[s] + k] = &slices[s].hits[k];
            shardOf[firstHit[s] + k] = std::uint16_t(slices[s].hits[k].hash % shardCount);
        }

    // Shard `shard` numbers its keys' groups in order of first appearance; `firsts` holds the hit
    // where each first appeared.
    struct Shard {
        std::vector<std::size_t> firsts;
        std::vector<int> groupOf;  // a shard group's number in the result
    };
    // A key with its hash, compared by hash first: most keys of a bucket differ there.
    struct Key {
        std::size_t hash;
        std::string_view bytes;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const { return key.hash; }
    };
    std::vector<Shard> shards(shardCount);
    runInSlices(shardCount, 1, [&](std::size_t firstShard, std::size_t endShard) {
        for (std::size_t shard = firstShard; shard < endShard; ++shard) {
            std::unordered_map<Key, int, KeyHash> groupOf;
            std::vector<std::size_t>& firsts = shards[shard].firsts;
            for (std::size_t h = 0; h < hitCount; ++h) {
                if (shardOf[h] != shard)
                    continue;
                Hit& hit = *hits[h];
                const auto [slot, added] = groupOf.try_emplace(Key{hit.hash, hit.key}, int(firsts.size()));
                if (added)
                    firsts.push_back(h);
                hit.group = slot->second;
            }
        }
    });
    // Groups numbered in order of first appearance across the shards.
    std::vector<std::pair<std::size_t, std::pair<std::size_t, int>>> firsts;
    for (std::size_t shard = 0; shard < shardCount; ++shard)
        for (std::size_t g = 0; g < shards[shard].firsts.size(); ++g)
            firsts.push_back({shards[shard].firsts[g], {shard, int(g)}});
    std::ranges::sort(firsts);
    for (Shard& shard : shards)
        shard.groupOf.resize(shard.firsts.size());
    std::vector<std::string_view> names(firsts.size());
    for (std::size_t g = 0; g < firsts.size(); ++g) {
        const auto [shard, local] = firsts[g].second;
        shards[shard].groupOf[std::size_t(local)] = int(g);
        names[g] = hits[firsts[g].first]->key;
    }
    // Each group's hits in input order, side by side: members[starts[g], starts[g + 1]). The hits
    // are cut into parts; each part counts its hits per group, then writes them from its own
    // offset in each group.
    const std::size_t parts = std::clamp<std::size_t>(hitCount / 4096, 1, cores);
    const std::size_t partSize = (hitCount + parts - 1) / parts;
    std::vector<std::vector<int>> offsets(parts);
    runInSlices(parts, 1, [&](std::size_t firstPart, std::size_t endPart) {
        for (std::size_t part = firstPart; part < endPart; ++part) {
            offsets[part].assign(names.size(), 0);
            for (std::size_t h = part * partSize; h < std::min(hitCount, (part + 1) * partSize); ++h) {
                Hit& hit = *hits[h];
                hit.group = shards[shardOf[h]].groupOf[std::size_t(hit.group)];
                ++offsets[part][std::size_t(hit.group)];
            }
        }
    });
    std::vector<int> starts(names.size() + 1, 0);
    for (std::size_t g = 0, at = 0; g < names.size(); ++g) {
        starts[g] = int(at);
        for (std::vector<int>& offset : offsets)
            at += std::exchange(offset[g], int(at));
        starts[g + 1] = int(at);
    }
    std::vector<const Hit*> members(hitCount);
    runInSlices(parts, 1, [&](std::size_t firstPart, std::size_t endPart) {
        for (std::size_t part = firstPart; part < endPart; ++part)
            for (std::size_t h = part * partSize; h < std::min(hitCount, (part + 1) * partSize); ++h)
                members[std::size_t(offsets[part][std::size_t(hits[h]->group)]++)] = hits[h];
    });
    std::vector<std::optional<Series>> built(names.size());
    runInSlices(names.size(), 512, [&](std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            const std::span<const Hit* const> items(members.data() + starts[g],
                                                    std::size_t(starts[g + 1] - starts[g]));
            if (items.size() == 1 && !isWholeSeasonName(items.front()->name))
                continue;
            built[g] =
                buildSeries(channels, items, QString::fromUtf8(names[g].data(), qsizetype(names[g].size())));
        }
    });

    QList<Series> result;
    result.reserve(qsizetype(std::ranges::count_if(built, [](const auto& one) { return one.has_value(); })));
    QHash<QString, int> seriesOfTitle;
    seriesOfTitle.reserve(result.capacity());
    for (std::optional<Series>& one : built) {
        if (!one)
            continue;
        const auto earlier = seriesOfTitle.constFind(one->title());
        if (earlier == seriesOfTitle.cend()) {
            seriesOfTitle.insert(one->title(), int(result.size()));
            result.append(std::move(*one));
            continue;
        }
        // The same title again: its seasons join the earlier series, the first of each number kept.
        Series& kept = result[earlier.value()];
        QList<Season> seasons = kept.seasons();
        seasons.append(one->seasons());
        Series::Changes changes;
        changes.seasons = mergeSeasons(std::move(seasons));
        kept = kept.copyWith(changes);
    }
    if (!channels.isEmpty())
        qCDebug(lcIngest).noquote() << "📺 M3U series grouping:" << channels.size() << "channels →"
                                    << result.size() << "series";
    return result;
}

}  // namespace zuvelo
