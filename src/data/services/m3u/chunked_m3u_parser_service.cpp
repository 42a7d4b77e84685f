#include "data/services/m3u/chunked_m3u_parser_service.h"

#include "core/logging/log.h"
#include "core/utils/thread_handover.h"

#include <QNetworkAccessManager>
#include <QThreadPool>

#include <QCoro/QCoroTimer>

#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zuvelo {

ChunkedM3UParse::ChunkedM3UParse(SourceFactory open, StatusCallback onStatus, ChunkedM3UParserOptions options)
    : m_open(std::move(open)),
      m_onStatus(std::move(onStatus)),
      m_options(options)
{}

ChunkedM3UParse::~ChunkedM3UParse()
{
    stop();
    // A large playlist's lines hold hundreds of megabytes: returning them to the system takes a
    // while, so it is done on a pool thread. Nothing reads them any more (the worker has ended,
    // and the reader is not fed again).
    // They were made on the download's thread, in its own allocator arena, which keeps freed room
    // to itself unless asked to give it back.
    if (m_lines.use_count() == 1 && m_lines->size() >= kFirstChunkLines)
        startOnPool(*QThreadPool::globalInstance(), [lines = std::move(m_lines)]() mutable {
            lines.reset();
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        });
}

void ChunkedM3UParse::stop()
{
    m_worker.reset();
    m_download.reset();
}

void ChunkedM3UParse::cancel()
{
    if (m_phase == Phase::done || m_cancelled)
        return;
    m_cancelled = true;
    m_worker.reset();
    // A pending step wakes up, sees the flag and answers none; it also frees the download.
    if (m_download)
        m_download->abort();
    m_port.interrupt();
}

void ChunkedM3UParse::status(const QString& text) const
{
    if (m_onStatus)
        m_onStatus(text);
}

ParsingProgress ChunkedM3UParse::record(ChunkResult&& parsed, bool isFirstBatch, bool isComplete) const
{
    return ParsingProgress{std::move(parsed.channels), m_lines->size(), parsed.endIndex, isFirstBatch,
                           isComplete};
}

QCoro::Task<std::optional<ParsingProgress>> ChunkedM3UParse::next()
{
    std::optional<ParsingProgress> step;
    if (m_cancelled) {
        m_phase = Phase::done;
        stop();
    }
    if (m_phase == Phase::done)
        co_return step;
    std::optional<QString> failure;
    std::optional<PlaylistLimitError> limit;
    try {
        step = co_await advance();
    } catch (const PlaylistLimitError& e) {
        failure = QString::fromUtf8(e.what());
        limit = e;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (m_cancelled) {
        m_phase = Phase::done;
        stop();
        step.reset();
        co_return step;
    }
    if (failure) {
        m_phase = Phase::done;
        stop();
        qCWarning(lcIngest).noquote() << "❌ Chunked parsing error:" << *failure;
        status(tr("Error loading content"));
        if (limit)
            throw ChunkedParseError(*limit);
        throw ChunkedParseError(failure->toStdString());
    }
    co_return step;
}

QCoro::Task<DownloadChunk> ChunkedM3UParse::nextDownloadChunk()
{
    // Only the lines the next step needs: the instant batch, then the first chunk, then the rest.
    const qsizetype wanted = !m_instantDelivered      ? kInstantLines
                             : !m_firstChunkDelivered ? kFirstChunkLines
                                                      : std::numeric_limits<qsizetype>::max();
    DownloadChunk chunk = co_await m_download->readUntil(wanted);
    m_bytesReceived = chunk.bytesReceived;
    if (!m_bodyChecked) {
        // A web page where the playlist should be (a provider's error or sign-in page, a portal
        // in front of the network) would parse as a playlist without entries, and replace the
        // stored catalogue with nothing.
        for (qsizetype i = 0; i < m_lines->size() && !m_bodyChecked; ++i) {
            const QUtf8StringView line = m_lines->at(i);
            QByteArray text = QByteArray(line.data(), line.size()).trimmed();
            if (text.startsWith("\xEF\xBB\xBF"))
                text = text.mid(3).trimmed();
            if (text.isEmpty())
                continue;
            m_bodyChecked = true;
            if (text.startsWith('<')) {
                m_download.reset();
                qCWarning(lcIngest) << "⚠️ The playlist address answered with a web page";
                throw ChunkedParseError("The playlist address answered with a web page, not a playlist");
            }
        }
        if (chunk.isFinal)
            m_bodyChecked = true;
    }
    if (chunk.isFinal) {
        m_download.reset();
        if (!chunk.isVerified) {
            // A cut connection is not the end of the playlist: treating it as complete would
            // record, cache and upload a partial catalogue in place of the whole one.
            qCWarning(lcIngest).noquote() << "⚠️ Playlist body ended short:" << chunk.bytesReceived
                                          << "of" << *chunk.totalBytes << "bytes";
            throw ChunkedParseError(QStringLiteral("The playlist download ended early (%1 of %2 bytes)")
                                        .arg(chunk.bytesReceived)
                                        .arg(*chunk.totalBytes)
                                        .toStdString());
        }
    }
    co_return chunk;
}

QCoro::Task<ChunkResult> ChunkedM3UParse::parseLines(qsizetype start, qsizetype maxEntries, bool linesFinal)
{
    // The first chunk takes longer than a frame: it is made in slices, and the event loop runs
    // between them. Nothing writes the lines meanwhile, as the download reads only while a step
    // is asked for. The records are made on this thread, as the catalogue that keeps them is.
    ChunkResult parsed;
    parsed.endIndex = start;
    while (true) {
        const qsizetype wanted = std::min(kEntriesPerSlice, maxEntries - parsed.channels.size());
        ChunkResult slice = m_parser.parse(*m_lines, parsed.endIndex, wanted, linesFinal);
        const bool stoppedShort = slice.channels.size() < wanted;  // out of lines, or a URL to come
        parsed.channels.append(std::move(slice.channels));
        parsed.endIndex = slice.endIndex;
        parsed.processedLines = slice.processedLines;
        parsed.isComplete = slice.isComplete;
        if (stoppedShort || slice.isComplete || parsed.channels.size() >= maxEntries)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (m_cancelled)
            break;
    }
    co_return parsed;
}

QCoro::Task<std::optional<ParsingProgress>> ChunkedM3UParse::stepDuringDownload(bool linesFinal)
{
    std::optional<ParsingProgress> step;
    if (!m_instantDelivered && m_lines->size() >= kInstantLines) {
        status(tr("Ready! Loading content..."));
        ChunkResult parsed = co_await parseLines(0, kInstantEntries, linesFinal);
        m_instantDelivered = true;
        m_deliveredEnd = parsed.endIndex;
        m_deliveredEntries = parsed.channels.size();
        m_deferred = Deferred::pauseThenMore;
        step = record(std::move(parsed), true, false);
    } else if (m_instantDelivered && !m_firstChunkDelivered && m_lines->size() >= kFirstChunkLines) {
        // Continues where the instant batch stopped, so its entries are not made twice.
        ChunkResult parsed =
            co_await parseLines(m_deliveredEnd, kChunkEntries - m_deliveredEntries, linesFinal);
        m_firstChunkDelivered = true;
        m_deliveredEnd = parsed.endIndex;
        m_deliveredEntries += parsed.channels.size();
        m_deferred = Deferred::backgroundStatus;
        step = record(std::move(parsed), false, false);
    }
    co_return step;
}

QCoro::Task<std::optional<ParsingProgress>> ChunkedM3UParse::advance()
{
    std::optional<ParsingProgress> step;
    // What follows the step the consumer took last.
    const Deferred deferred = std::exchange(m_deferred, Deferred::none);
    if (deferred == Deferred::pauseThenMore) {
        if (m_options.instantBatchPause.count() > 0)
            co_await QCoro::sleepFor(m_options.instantBatchPause);
        if (m_cancelled)
            co_return step;
        status(tr("Loading more content..."));
    } else if (deferred == Deferred::backgroundStatus) {
        status(tr("Loading remaining content in background..."));
    }

    if (m_phase == Phase::notStarted) {
        status(tr("Downloading M3U playlist..."));
        m_download =
            std::make_unique<M3uLineDownload>(std::move(m_open), *m_lines, m_options.limits.maxLineBytes);
        const int code = co_await m_download->head();
        if (code != 200) {
            m_download.reset();
            throw DownloadError(DownloadError::Kind::Status,
                                QStringLiteral("Failed to download M3U: %1").arg(code), code);
        }
        m_phase = Phase::downloading;
    }

    while (m_phase == Phase::downloading) {
        const DownloadChunk chunk = co_await nextDownloadChunk();
        if (m_cancelled)
            co_return step;
        if (chunk.isFinal)
            m_phase = Phase::downloadEnded;
        step = co_await stepDuringDownload(chunk.isFinal);
        if (m_cancelled)
            co_return std::optional<ParsingProgress>();
        if (step)
            co_return step;
    }

    if (m_phase == Phase::downloadEnded) {
        m_phase = Phase::startWorker;
        if (!m_instantDelivered) {
            // A small playlist: its first entries now, and the worker only when lines remain.
            status(tr("Parsing content..."));
            ChunkResult parsed = co_await parseLines(0, kInstantEntries, true);
            if (m_cancelled)
                co_return step;
            m_instantDelivered = true;
            m_deliveredEnd = parsed.endIndex;
            const bool complete = parsed.isComplete;
            if (complete)
                m_phase = Phase::done;
            step = record(std::move(parsed), true, complete);
            co_return step;
        }
    }

    if (m_phase == Phase::startWorker) {
        status(tr("Loading remaining content in background..."));
        m_worker =
            std::make_unique<M3uParseWorker>(WorkerInput{m_lines, m_deliveredEnd, kChunkEntries}, &m_port);
        m_phase = Phase::worker;
    }

    while (m_phase == Phase::worker) {
        if (!m_port.hasMessage()) {
            co_await m_port.nextMessage();
            if (m_cancelled)
                co_return step;
            continue;
        }
        WorkerMessage message = m_port.take();
        if (auto* chunk = std::get_if<ParsedChunk>(&message)) {
            const bool complete = chunk->isComplete;
            step = ParsingProgress{std::move(chunk->channels), m_lines->size(), chunk->currentIndex, false,
                                   complete};
            if (complete) {
                m_worker.reset();
                m_phase = Phase::finishing;
            }
            co_return step;
        }
        if (std::get<QString>(message) == QLatin1String("ERROR"))
            throw ChunkedParseError("Background parsing failed");
    }

    if (m_phase == Phase::finishing) {
        status(tr("Content loaded successfully!"));
        m_phase = Phase::done;
    }
    co_return step;
}

namespace {

// A download with a network access manager of its own: a manager serves only the thread that
// made it, and the download runs on a thread of its own.
class OwnNetworkDownload : public BodySource {
public:
    OwnNetworkDownload(const QUrl& url, StreamTimeouts timeouts, qint64 maxBytes)
        : m_download(*m_network, url, timeouts, 1 << 20, maxBytes)
    {}
    QCoro::Task<int> head() override { return m_download.head(); }
    std::optional<qint64> announcedLength() const override { return m_download.announcedLength(); }
    QCoro::Task<std::optional<QByteArray>> nextPiece() override { return m_download.nextPiece(); }
    qint64 bytesReceived() const override { return m_download.bytesReceived(); }
    void abort() override { m_download.abort(); }

private:
    std::unique_ptr<QNetworkAccessManager> m_network = std::make_unique<QNetworkAccessManager>();
    StreamedDownload m_download;
};

}  // namespace

ChunkedM3UParserService::ChunkedM3UParserService(ChunkedM3UParserOptions options) : m_options(options) {}

std::unique_ptr<ChunkedM3UParse>
ChunkedM3UParserService::parseM3UInChunks(const QString& url, ChunkedM3UParse::StatusCallback onStatus)
{
    const StreamTimeouts timeouts = m_options.timeouts;
    const qint64 maxBytes = m_options.limits.maxBytes;
    auto open = [url = QUrl(url), timeouts, maxBytes]() -> std::unique_ptr<BodySource> {
        return std::make_unique<OwnNetworkDownload>(url, timeouts, maxBytes);
    };
    return std::make_unique<ChunkedM3UParse>(std::move(open), std::move(onStatus), m_options);
}

}  // namespace zuvelo
