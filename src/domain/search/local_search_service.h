#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/content_type.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuvelo {

// The lower-cased searchable texts of a catalogue, made once per catalogue so that each query is
// a scan of contiguous buffers. Every item is one record: its fields in a fixed order, each ended
// by a unit separator, list members (cast, genres) joined by a group separator. The records are
// kept in a few segments, built and searched one per thread. A query first finds the records
// that hold any of its words (one pass per word, jumping to the next record after a hit),
// then scores only those.
class LocalSearchIndex {
public:
    LocalSearchIndex() = default;
    explicit LocalSearchIndex(QList<Channel> items);

    // The matches of the query, best first, at most `limit` (LocalSearchService::searchChannels).
    QList<Channel> search(const QString& query, std::optional<ContentType> contentType = std::nullopt,
                          qsizetype limit = 1000) const;

    const QList<Channel>& items() const { return m_items; }
    // Bytes held beyond the items themselves (texts, offsets, flags).
    std::size_t extraBytes() const;

private:
    struct Segment {
        std::size_t first = 0;              // index of its first item
        std::string text;                   // its records back to back
        std::vector<std::uint32_t> starts;  // record i is [starts[i], starts[i + 1])
        std::vector<std::uint8_t> meta;     // content type and the TMDB flags
    };

    QList<Channel> m_items;
    std::vector<Segment> m_segments;
};

// Ranks catalogue items already in memory against a query, without any request: matches in the
// name first, then in cast, director, genres, group, overview, description and release year.
class LocalSearchService {
public:
    static constexpr qsizetype kMaxResults = 1000;

    // The matching items (score above 0), best first, at most kMaxResults; equal scores keep
    // catalogue order. With a content type only items of exactly that type are considered. The
    // TMDB bonus alone never lists an item: it only orders items that matched.
    static QList<Channel> searchChannels(const QList<Channel>& channels, const QString& query,
                                         std::optional<ContentType> contentType = std::nullopt);

    // The score of one item for the prepared (lower-cased, trimmed) query and its words.
    static int _calculateRelevanceScore(const Channel& channel, const QString& query,
                                        const QStringList& words);
    // Non-overlapping occurrences of pattern in text; 0 for an empty pattern.
    static int _countOccurrences(QStringView text, QStringView pattern);
};

}  // namespace zuvelo
