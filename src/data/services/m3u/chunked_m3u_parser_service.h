#pragma once

#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_line_download.h"
#include "data/services/m3u/m3u_lines.h"
#include "data/services/m3u/m3u_parse_worker.h"
#include "data/services/m3u/streamed_download.h"
#include "domain/entities/channel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zuvelo {

// One step of a chunked parse as its consumer receives it.
struct ParsingProgress {
    QList<Channel> channels;       // only entries not delivered before
    qsizetype totalLines = 0;      // lines downloaded so far (all of them once the download ended)
    qsizetype processedLines = 0;  // first line this step's parse did not consume
    bool isFirstBatch = false;     // the instant batch
    bool isComplete = false;       // the last record of the parse
};

// Ends a chunked parse. The message is meant for the log and never holds the playlist address.
// A parse that ended at one of the playlist's limits says which.
class ChunkedParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit ChunkedParseError(const PlaylistLimitError& limit)
        : std::runtime_error(limit.what()),
          m_limit(limit)
    {}
    const std::optional<PlaylistLimitError>& limit() const { return m_limit; }

private:
    std::optional<PlaylistLimitError> m_limit;
};

struct ChunkedM3UParserOptions {
    StreamTimeouts timeouts;
    PlaylistLimits limits;
    // The pause after the instant batch, so the caller can show it before parsing goes on.
    std::chrono::milliseconds instantBatchPause{2000};
};

// One running parse of a playlist, driven by its consumer:
//
//     auto parse = service.parseM3UInChunks(url, onStatus);
//     while (auto step = co_await parse->next())
//         append(step->channels);
//
// Every entry arrives exactly once, in playlist order: first an instant batch of up to 100 entries
// once 200 lines have arrived, then the rest of the first 7,500 entries once 15,000 lines have
// arrived, then, after the download, chunks of 7,500 entries from a background worker. The
// download runs on a thread of its own, the first chunk is parsed in slices between which the
// event loop runs, and nothing is read from the network while the consumer holds a step. cancel() ends the
// parse, also while a next() is pending (which then answers none); destroying the parse between two next()
// calls does the same. Either way the transfer is aborted and the worker stopped.
class ChunkedM3UParse : public QObject {
    Q_OBJECT

public:
    using StatusCallback = std::function<void(const QString&)>;
    static constexpr qsizetype kInstantLines = 200;
    static constexpr qsizetype kInstantEntries = 100;
    static constexpr qsizetype kFirstChunkLines = 15'000;
    static constexpr qsizetype kChunkEntries = 7'500;
    static constexpr qsizetype kEntriesPerSlice = 1'000;

    using SourceFactory = std::function<std::unique_ptr<BodySource>()>;
    // `open` starts the download, on the download's thread, when the consumer asks for the first
    // step.
    ChunkedM3UParse(SourceFactory open, StatusCallback onStatus, ChunkedM3UParserOptions options);
    ~ChunkedM3UParse() override;

    // The next step, or none once the parse has ended. Throws ChunkedParseError (after the status
    // "Error loading content") when the download or the parse fails or the playlist passes one of
    // its limits; the parse has then ended, and the steps delivered before stay delivered.
    QCoro::Task<std::optional<ParsingProgress>> next();
    bool isDone() const { return m_phase == Phase::done; }
    void cancel();
    // Body bytes downloaded so far.
    qint64 bytesReceived() const { return m_bytesReceived; }

private:
    enum class Phase { notStarted, downloading, downloadEnded, startWorker, worker, finishing, done };
    enum class Deferred { none, pauseThenMore, backgroundStatus };

    QCoro::Task<std::optional<ParsingProgress>> advance();
    QCoro::Task<DownloadChunk> nextDownloadChunk();
    QCoro::Task<std::optional<ParsingProgress>> stepDuringDownload(bool linesFinal);
    QCoro::Task<ChunkResult> parseLines(qsizetype start, qsizetype maxEntries, bool linesFinal);
    ParsingProgress record(ChunkResult&& parsed, bool isFirstBatch, bool isComplete) const;
    void status(const QString& text) const;
    void stop();

    SourceFactory m_open;
    StatusCallback m_onStatus;
    ChunkedM3UParserOptions m_options;

    Phase m_phase = Phase::notStarted;
    Deferred m_deferred = Deferred::none;
    std::shared_ptr<M3uLines> m_lines = std::make_shared<M3uLines>();
    M3uEntryParser m_parser;
    std::unique_ptr<M3uLineDownload> m_download;
    bool m_instantDelivered = false;
    bool m_bodyChecked = false;  // the body's first line was seen to be a playlist's
    bool m_firstChunkDelivered = false;
    qsizetype m_deliveredEnd = 0;      // first line after the entries delivered so far
    qsizetype m_deliveredEntries = 0;  // entries delivered before the worker
    qint64 m_bytesReceived = 0;
    bool m_cancelled = false;
    M3uWorkerReplyPort m_port;  // declared before the worker, so it outlives it
    std::unique_ptr<M3uParseWorker> m_worker;
};

// Turns the M3U playlist at a URL into Channel records without waiting for the whole file. Keeps
// nothing between parses; one service serves every parse of its owner. Each download has a
// network access manager of its own, on the download's thread.
class ChunkedM3UParserService {
public:
    explicit ChunkedM3UParserService(ChunkedM3UParserOptions options = {});

    std::unique_ptr<ChunkedM3UParse> parseM3UInChunks(const QString& url,
                                                      ChunkedM3UParse::StatusCallback onStatus = {});

private:
    ChunkedM3UParserOptions m_options;
};

}  // namespace zuvelo
