/*
 * Runs a playlist source on a thread of its own while the caller awaits one request at a time.
 * ask() stores the request under the mutex and wakes run(), which serves it and posts the outcome
 * back to be picked up by the waiting coroutine. head() has to come first, since it opens the
 * source that readUntil() reads from. The source is made, used and destroyed on the download
 * thread, and abort() reaches it there through a posted call.
 */
#include "data/services/m3u/m3u_line_download.h"

#include "core/utils/thread_handover.h"

#include <QThread>

namespace zuvelo {

M3uLineDownload::M3uLineDownload(SourceFactory open, M3uLines& lines, qint64 maxLineBytes)
    : m_open(std::move(open)),
      m_lines(lines),
      m_reader(lines, maxLineBytes),
      m_threadContext(std::make_unique<QObject>())
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("m3u-download"));
    // Moved before the thread starts, so that calls posted to this object run on the download
    // thread.
    m_threadContext->moveToThread(m_thread.get());
    m_thread->start();
}

M3uLineDownload::~M3uLineDownload()
{
    // The order matters: abort() ends a wait inside the source, the flag then ends the wait for a
    // request, and only then can the join return. The join keeps run() from using members that are
    // gone.
    abort();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_requested.notify_one();
    m_thread->wait();
    takeOver(this);  // the thread's end, which Qt's wait does not show the thread sanitizer
}

void M3uLineDownload::abort()
{
    if (m_aborted.exchange(true))
        return;
    // A wait inside the source ends on the thread that owns it.
    postTo(m_threadContext.get(), [this] {
        // Null before head() has opened the source and again after the final chunk.
        if (m_source)
            m_source->abort();
    });
    m_answered.wake();
}

QCoro::Task<int> M3uLineDownload::head()
{
    const Outcome outcome = co_await ask(kHeadRequest);
    const int status = outcome.status;
    co_return status;
}

QCoro::Task<DownloadChunk> M3uLineDownload::readUntil(qsizetype lines)
{
    Outcome outcome = co_await ask(lines);
    DownloadChunk chunk = outcome.chunk;
    co_return chunk;
}

QCoro::Task<M3uLineDownload::Outcome> M3uLineDownload::ask(qsizetype request)
{
    m_outcome.reset();
    {
        std::lock_guard lock(m_mutex);
        m_request = request;
    }
    m_requested.notify_one();
    // Both an outcome and abort() wake this wait, so the condition is checked again; an outcome
    // that has already arrived still wins over an abort.
    while (!m_outcome && !m_aborted.load())
        co_await m_answered.wait();
    if (!m_outcome)
        throw DownloadError(DownloadError::Kind::Transport, QStringLiteral("Download aborted"));
    Outcome outcome = std::move(*m_outcome);
    m_outcome.reset();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome;
}

// The download thread: serves one request at a time and reads nothing in between.
void M3uLineDownload::run()
{
    while (true) {
        qsizetype request = 0;
        {
            std::unique_lock lock(m_mutex);
            m_requested.wait(lock, [this] { return m_request || m_stopping; });
            if (m_stopping)
                break;
            // Emptying the request makes the thread sleep until the next ask(). The wait tests
            // whether a value is present, so a request for 0 lines wakes it too.
            request = *std::exchange(m_request, std::nullopt);
        }
        // Waiting here runs an event loop on this thread, which lets the call posted by abort()
        // run while the source is suspended.
        Outcome outcome = QCoro::waitFor(serve(request));
        // Queued to the caller's thread; dropped if the download is gone by then.
        postTo(&m_answered, [this, outcome = std::move(outcome)]() mutable {
            m_outcome = std::move(outcome);
            m_answered.wake();
        });
    }
    m_source.reset();
    handOver(this);
}

QCoro::Task<M3uLineDownload::Outcome> M3uLineDownload::serve(qsizetype request)
{
    Outcome outcome;
    try {
        if (m_aborted.load())
            throw DownloadError(DownloadError::Kind::Transport, QStringLiteral("Download aborted"));
        if (request == kHeadRequest) {
            m_source = m_open();
            outcome.status = co_await m_source->head();
        } else {
            outcome.chunk = co_await readOnThread(request);
        }
    } catch (...) {
        // Carried over as data and rethrown by ask(), so a failure surfaces in the caller's
        // coroutine.
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<DownloadChunk> M3uLineDownload::readOnThread(qsizetype lines)
{
    DownloadChunk chunk;
    chunk.bytesReceived = m_received;
    chunk.totalBytes = m_source->announcedLength();
    // The target is the total held in m_lines, not a number of new lines: with 500 held, a request
    // for 500 reads nothing. A piece is fed whole, so the total may pass the target.
    while (m_lines.size() < lines && !m_aborted.load(std::memory_order_relaxed)) {
        const std::optional<QByteArray> piece = co_await m_source->nextPiece();
        chunk.bytesReceived = m_received = m_source->bytesReceived();
        chunk.totalBytes = m_source->announcedLength();
        if (!piece) {
            chunk.newLines += m_reader.finish();
            chunk.isFinal = true;
            // With no announced length the end is taken as verified; 900 bytes of an announced
            // 1000 are not.
            chunk.isVerified = !chunk.totalBytes || chunk.bytesReceived >= *chunk.totalBytes;
            m_source.reset();
            co_return chunk;
        }
        chunk.newLines += m_reader.feed(*piece);
    }
    // An abort also ends the loop, so without this check a partial read would pass for an ordinary
    // chunk.
    if (m_aborted.load())
        throw DownloadError(DownloadError::Kind::Transport, QStringLiteral("Download aborted"));
    co_return chunk;
}

}  // namespace zuvelo
