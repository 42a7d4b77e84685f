#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/content_type.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zuvelo {

// The lower-cased searchable texts of a catalogue, made once per catalogue so that each query is
// a scan of contiguous buffers. Every item is one record: its own fields in a fixed order, each
// ended by a unit separator, list members (cast, genres) joined by a group separator; the texts
// many records repeat (group, director, year, genres) are kept once per segment, searched once
// per query, and the records that hold them inherit their hits. The records are kept in
// segments, built and searched in parallel. A query first finds the records that hold any of its
// words (one pass for all of them, each word jumping to the next record after a hit, which also
// tells whether the name holds it). A one-word query instead counts the field ends it passes in
// one pass over the texts, so it learns which fields hold the word, whether one is the word
// itself or the name begins with it, and how often the overview holds it: from that alone it
// bounds every record, and scores those whose lists (cast, genres) lack the word. Of the records
// found it scores the names, then scores the other texts only of records that could still reach
// the best results of the whole catalogue: what a record's other texts can earn at most is
// bounded by the fields that hold the words, their lengths and how often each byte occurs in its
// overview, kept beside the record. A letter or digit alone, what the search sees when the user
// starts typing, is answered from ranks made with the index.
class LocalSearchIndex {
public:
    LocalSearchIndex();
    explicit LocalSearchIndex(QList<Channel> items);
    ~LocalSearchIndex();
    LocalSearchIndex(const LocalSearchIndex&) = delete;
    LocalSearchIndex& operator=(const LocalSearchIndex&) = delete;

    // The matches of the query, best first, at most `limit` (LocalSearchService::searchChannels).
    QList<Channel> search(const QString& query, std::optional<ContentType> contentType = std::nullopt,
                          qsizetype limit = 1000) const;

    const QList<Channel>& items() const { return m_items; }
    // Bytes held beyond the items themselves (texts, offsets, flags).
    std::size_t extraBytes() const;

    // What a record holds besides its text: where each of its fields ends, counted from the
    // record's start (a record past 64 KiB is marked in its meta byte and split when searched),
    // the shortest and longest cast member and genre, which classes of bytes (by their low five
    // bits) each field holds, and how often the overview holds each class (at most 255).
    struct RecordShape {
        std::array<std::uint16_t, 9> ends;
        std::uint16_t castMin = 0, castMax = 0, genreMin = 0, genreMax = 0;
        std::array<std::uint32_t, 9> classes;
        std::array<std::uint8_t, 32> overviewBytes;
    };

    // What most records of a broad query need besides their text: the name's length and the most
    // the other texts can earn for any query.
    struct RecordBrief {
        std::uint16_t nameLength;
        std::uint16_t cap;
    };

    // The distinct texts of one field of a segment, each ended by a unit separator: text i is
    // [starts[i], starts[i + 1] - 1). Text 0 is the empty one.
    struct SharedTexts {
        std::string text;
        std::vector<std::uint32_t> starts;
    };

    // A part of the catalogue, built and searched by one thread. The texts many records repeat
    // (group, director, year, genres) are kept once in its tables, and each record holds their
    // numbers: a query reads each of those texts once, not once per record that holds it.
    struct Segment {
        std::size_t first = 0;                             // index of its first item
        std::string text;                                  // its records' own texts back to back
        std::vector<std::uint32_t> starts;                 // record i is [starts[i], starts[i + 1])
        std::array<SharedTexts, 4> tables;                 // group, director, year, genres
        std::vector<std::array<std::uint16_t, 4>> shared;  // one per record: its text in each table
        std::vector<std::uint8_t> meta;                    // content type and the TMDB flags
        std::vector<RecordShape> shapes;                   // one per record
        std::vector<RecordBrief> brief;                    // one per record
        std::vector<std::uint64_t> letters;                // one per record: the letters and digits it holds
    };

private:
    // The memory of the last query, kept for the next.
    struct Scratch;
    std::unique_ptr<Scratch> takeScratch() const;
    void keepScratch(std::unique_ptr<Scratch> scratch) const;

    QList<Channel> m_items;
    std::vector<Segment> m_segments;
    // The best answers to each one-character query, for each content type and for any: indices
    // of items, best first.
    std::vector<std::vector<std::uint32_t>> m_characterHits;
    mutable std::mutex m_scratchMutex;
    mutable std::unique_ptr<Scratch> m_scratch;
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
    // Builds the index of a catalogue on the calling thread (a worker), so that its first search
    // finds it made; it replaces the one kept before. An empty list only drops the kept index.
    static void prepare(const QList<Channel>& channels);

    // The score of one item for the prepared (lower-cased, trimmed) query and its words.
    static int _calculateRelevanceScore(const Channel& channel, const QString& query,
                                        const QStringList& words);
    // Non-overlapping occurrences of pattern in text; 0 for an empty pattern.
    static int _countOccurrences(QStringView text, QStringView pattern);
};

}  // namespace zuvelo
