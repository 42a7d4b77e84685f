#include "presentation/screens/tv/search_scorer.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

namespace zuvelo {
namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Whether text at `at` reads as needle, with text's ASCII letters lower-cased.
bool matchesAt(QUtf8StringView text, qsizetype at, QByteArrayView needle)
{
    if (at + needle.size() > text.size())
        return false;
    const char* data = text.data();
    for (qsizetype j = 0; j < needle.size(); ++j)
        if (lowerAscii(data[at + j]) != needle[j])
            return false;
    return true;
}

bool containsFolded(QUtf8StringView text, QByteArrayView needle)
{
    for (qsizetype i = 0; i + needle.size() <= text.size(); ++i)
        if (matchesAt(text, i, needle))
            return true;
    return false;
}

}  // namespace

SearchScorer::SearchScorer(const QString& query)
    : m_query(query.toLower()),
      m_words(m_query.split(QLatin1Char(' '), Qt::SkipEmptyParts))
{
    m_ascii = std::all_of(query.cbegin(), query.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (m_ascii) {
        m_queryBytes = m_query.toLatin1();
        for (const QString& word : std::as_const(m_words))
            m_wordBytes.append(word.toLatin1());
    }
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

int SearchScorer::scoreAscii(QUtf8StringView name, QUtf8StringView group) const
{
    int total = 0;
    const bool starts = matchesAt(name, 0, m_queryBytes);
    // A non-ASCII byte never folds to an ASCII one, so byte-wise equality is text equality.
    if (starts && name.size() == m_queryBytes.size())
        total += 1000;
    if (starts)
        total += 500;
    const bool inName = starts || containsFolded(name, m_queryBytes);
    const bool inGroup = containsFolded(group, m_queryBytes);
    if (inName)
        total += 150;
    if (inGroup)
        total += 50;
    for (const QByteArray& word : m_wordBytes) {
        // A one-word query is its own word: reuse what the query found.
        const bool whole = word.size() == m_queryBytes.size();
        if (whole ? inName : containsFolded(name, word))
            total += 25;
        if (whole ? inGroup : containsFolded(group, word))
            total += 10;
    }
    return total;
}

int SearchScorer::score(const Channel& item) const
{
    if (m_ascii)
        return scoreAscii(item.nameUtf8(), item.groupUtf8());
    return score(item.name(), item.group().value_or(QString()));
}

QList<Channel> SearchScorer::rank(const QList<Channel>& items, qsizetype limit) const
{
    // Scored in slices on the thread pool (the calling thread takes part), each into its own
    // part of one array, so a 400k catalogue answers within a tenth of a second.
    std::vector<int> scores(size_t(items.size()));
    constexpr qsizetype kSlice = 16384;
    std::vector<qsizetype> slices;
    for (qsizetype from = 0; from < items.size(); from += kSlice)
        slices.push_back(from);
    QtConcurrent::blockingMap(slices, [&](qsizetype from) {
        const qsizetype to = std::min(from + kSlice, items.size());
        for (qsizetype i = from; i < to; ++i)
            scores[size_t(i)] = score(items[i]);
    });
    std::vector<std::pair<int, int>> kept;  // score, position
    for (size_t i = 0; i < scores.size(); ++i)
        if (scores[i] >= 1)
            kept.emplace_back(scores[i], int(i));
    const auto better = [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    const auto end = kept.begin() + std::min<qsizetype>(limit, qsizetype(kept.size()));
    std::partial_sort(kept.begin(), end, kept.end(), better);
    QList<Channel> result;
    result.reserve(end - kept.begin());
    for (auto it = kept.begin(); it != end; ++it)
        result.append(items[it->second]);
    return result;
}

}  // namespace zuvelo
