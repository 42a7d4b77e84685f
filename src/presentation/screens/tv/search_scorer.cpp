#include "presentation/screens/tv/search_scorer.h"

#include "core/utils/lower_case_utf8.h"
#include "core/utils/parallel_slices.h"
#include "domain/search/best_hits.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace zuvelo {
namespace {

using search::Hit;
using search::keepBest;

// Items per slice of the lower-cased texts; each slice is built and scanned on its own thread.
constexpr std::size_t kItemsPerSlice = 16'384;

// The names and groups of a catalogue in lower case, back to back: item i of a slice has its
// name at [bounds[2i], bounds[2i + 1]) and its group up to bounds[2i + 2]. Holds the list it was
// made from, so that list's buffer cannot change or be reused while this lives: the same buffer
// and size mean the same items.
struct FoldedCatalogue {
    struct Slice {
        std::size_t first = 0;
        std::string text;
        std::vector<std::uint32_t> bounds;
    };
    QList<Channel> items;
    std::vector<Slice> slices;

    explicit FoldedCatalogue(const QList<Channel>& list) : items(list)
    {
        const auto count = std::size_t(items.size());
        const std::size_t parts = std::max<std::size_t>(1, (count + kItemsPerSlice - 1) / kItemsPerSlice);
        slices.resize(parts);
        const Channel* data = items.constData();  // never detaches the list on the threads
        runInSlices(parts, 1, [&](std::size_t from, std::size_t to) {
            for (std::size_t part = from; part < to; ++part) {
                Slice& slice = slices[part];
                slice.first = part * kItemsPerSlice;
                const std::size_t last = std::min(count, slice.first + kItemsPerSlice);
                std::size_t bytes = 0;
                for (std::size_t i = slice.first; i < last; ++i)
                    bytes += std::size_t(data[i].nameUtf8().size() + data[i].groupUtf8().size());
                slice.text.reserve(bytes + bytes / 32);
                slice.bounds.reserve(2 * (last - slice.first) + 1);
                for (std::size_t i = slice.first; i < last; ++i) {
                    const Channel& item = data[i];
                    slice.bounds.push_back(std::uint32_t(slice.text.size()));
                    appendLowerUtf8(slice.text, item.nameUtf8());
                    slice.bounds.push_back(std::uint32_t(slice.text.size()));
                    appendLowerUtf8(slice.text, item.groupUtf8());
                }
                slice.bounds.push_back(std::uint32_t(slice.text.size()));
            }
        });
    }
};

// The lower-cased texts of `items`, made on the first query of a catalogue and kept for the
// next. Queries that arrive while they are made wait for them rather than make them twice.
std::shared_ptr<const FoldedCatalogue> foldedOf(const QList<Channel>& items)
{
    static QMutex mutex;
    static std::shared_ptr<const FoldedCatalogue> last;
    QMutexLocker lock(&mutex);
    if (!last || last->items.constData() != items.constData() || last->items.size() != items.size()) {
        last.reset();  // the previous catalogue goes before the next is made
        last = std::make_shared<const FoldedCatalogue>(items);
    }
    return last;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string lowerUtf8(QUtf8StringView text)
{
    std::string out;
    appendLowerUtf8(out, text);
    return out;
}

}  // namespace

SearchScorer::SearchScorer(const QString& query)
    : m_query(query.toLower()),
      m_words(m_query.split(QLatin1Char(' '), Qt::SkipEmptyParts)),
      m_queryBytes(m_query.toStdString())
{
    for (const QString& word : std::as_const(m_words))
        m_wordBytes.push_back(word.toStdString());
}

int SearchScorer::score(const QString& name, const QString& group) const
{
    const QString n = name.toLower();
    const QString g = group.toLower();
    int total = 0;
    if (n == m_query)
        total += 1000;
    if (n.startsWith(m_query))
        total += 500;
    if (n.contains(m_query))
        total += 150;
    if (g.contains(m_query))
        total += 50;
    for (const QString& word : m_words) {
        if (n.contains(word))
            total += 25;
        if (g.contains(word))
            total += 10;
    }
    return total;
}

int SearchScorer::scoreFolded(std::string_view name, std::string_view group) const
{
    const std::string_view query = m_queryBytes;
    int total = 0;
    const bool starts = name.starts_with(query);
    if (starts && name.size() == query.size())
        total += 1000;
    if (starts)
        total += 500;
    const bool inName = starts || contains(name, query);
    const bool inGroup = contains(group, query);
    if (inName)
        total += 150;
    if (inGroup)
        total += 50;
    for (const std::string& word : m_wordBytes) {
        // A one-word query is its own word: reuse what the query found.
        const bool whole = word.size() == query.size();
        if (whole ? inName : contains(name, word))
            total += 25;
        if (whole ? inGroup : contains(group, word))
            total += 10;
    }
    return total;
}

int SearchScorer::score(const Channel& item) const
{
    return scoreFolded(lowerUtf8(item.nameUtf8()), lowerUtf8(item.groupUtf8()));
}

QList<Channel> SearchScorer::rank(const QList<Channel>& items, qsizetype limit) const
{
    if (items.isEmpty() || limit <= 0)
        return {};
    const std::shared_ptr<const FoldedCatalogue> folded = foldedOf(items);
    const auto keep = std::size_t(limit);
    // Each slice keeps its own best on its own thread; once it holds `keep` hits, only a hit
    // better than the worst of them can enter.
    std::vector<std::vector<Hit>> found(folded->slices.size());
    runInSlices(folded->slices.size(), 1, [&](std::size_t from, std::size_t to) {
        for (std::size_t part = from; part < to; ++part) {
            const FoldedCatalogue::Slice& slice = folded->slices[part];
            std::vector<Hit>& hits = found[part];
            const std::string_view text = slice.text;
            const std::size_t count = slice.bounds.size() / 2;
            int floor = 0;  // a hit must score above this
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t* at = slice.bounds.data() + 2 * i;
                const int score =
                    scoreFolded(text.substr(at[0], at[1] - at[0]), text.substr(at[1], at[2] - at[1]));
                if (score <= floor)
                    continue;
                hits.push_back({score, std::uint32_t(slice.first + i)});
                if (hits.size() >= 4 * keep + 64) {
                    keepBest(hits, keep);
                    // Later items lose ties, so the worst kept score is now the bar.
                    floor = hits.size() == keep ? hits.back().score : floor;
                }
            }
            keepBest(hits, keep);
        }
    });
    return search::bestItems(found, folded->items, keep);
}

}  // namespace zuvelo
