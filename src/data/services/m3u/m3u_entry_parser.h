#pragma once

#include "data/services/m3u/m3u_lines.h"
#include "data/services/m3u/md5_lanes.h"
#include "domain/entities/channel.h"
#include "domain/entities/channel_arena.h"
#include "domain/entities/channel_builder.h"
#include "domain/entities/content_type.h"

#include <QList>
#include <QString>
#include <QUtf8StringView>

#include <optional>
#include <vector>

namespace zuvelo {

// The result of one parse over playlist lines.
struct ChunkResult {
    QList<Channel> channels;
    qsizetype endIndex = 0;        // index of the first line not consumed
    qsizetype processedLines = 0;  // the same as endIndex
    bool isComplete = false;       // every line was consumed
};

// The entry rules of the chunked reader. A header is a line that begins with "#EXTINF:" after
// any white space; its URL is the first later line that does not begin with "#" (white space
// before it ignored too), trimmed. Each entry
// becomes a vod or series Channel whose id is its tvg-id, or "ch_" and 16 hex digits of the MD5 of
// "url|name". One parser per thread: it keeps a record builder and a hash between entries.
class M3uEntryParser {
public:
    M3uEntryParser();
    // Makes the records' blocks in `arena` (null: each on the heap); it must outlive the parses.
    explicit M3uEntryParser(ChannelArena* arena);

    // Parses from line `start` until `maxEntries` entries are made or the lines run out. While
    // more lines may still arrive (`linesFinal` false), a header whose URL line is not among them
    // yet stops the parse at the header, so the next parse picks it up; once the lines are final
    // such a header is dropped.
    ChunkResult parse(const M3uLines& lines, qsizetype start, qsizetype maxEntries, bool linesFinal);

    // The text after the header's last ",", trimmed; "Unknown Channel" when there is no "," or
    // it is the last character.
    static QUtf8StringView extractChannelName(QUtf8StringView header);
    // The first `name="value"` anywhere in the header, the name compared without case.
    static std::optional<QUtf8StringView> extractAttribute(QUtf8StringView header, QUtf8StringView name);
    // Series when the name, group or url look like an episode or a show; vod otherwise.
    static ContentType detectContentType(QUtf8StringView name, QUtf8StringView group, QUtf8StringView url);
    // The tvg-id unless it is empty or "null", else "ch_" and the first 16 hex digits of MD5("url|name").
    QString generateUniqueId(QUtf8StringView url, QUtf8StringView name, QUtf8StringView tvgId);

    // The header attributes an entry takes.
    struct Attributes {
        std::optional<QUtf8StringView> logo;
        std::optional<QUtf8StringView> group;
        std::optional<QUtf8StringView> tvgId;
        std::optional<QUtf8StringView> country;
    };

private:
    // An entry read from its lines, its record not made yet.
    struct Entry {
        QUtf8StringView name;
        QUtf8StringView url;
        Attributes attributes;
    };

    // Makes the records of the entries read so far (ids hashed a batch at a time).
    void flush(QList<Channel>& out);

    ChannelBuilder m_builder;
    ChannelArena* m_arena = nullptr;
    Md5Lanes m_md5;
    std::vector<Entry> m_pending;
    std::vector<Md5Lanes::Digest> m_digests;  // of m_pending, kept for the next flush
};

}  // namespace zuvelo
