#pragma once

#include "core/utils/wake_latch.h"
#include "data/services/m3u/m3u_line_reader.h"
#include "data/services/m3u/m3u_lines.h"
#include "data/services/m3u/streamed_download.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace zuvelo {

// One step of the download: how many complete non-blank lines it added to the line list.
struct DownloadChunk {
    qsizetype newLines = 0;
    qint64 bytesReceived = 0;
    std::optional<qint64> totalBytes;
    bool isFinal = false;
    bool isVerified = false;  // final step: no length announced, or at least that many bytes arrived
};

// The download of a playlist and its split into lines, on a thread of its own: at loopback speed a
// reply on the UI thread floods it with events, and splitting hundreds of megabytes into lines is
// work of its own. The caller only gets each finished step. The thread reads only while the caller
// waits for a step, so a caller that holds a step also stops the transfer, and the lines are never
// written while the caller reads them.
class M3uLineDownload {
public:
    using SourceFactory = std::function<std::unique_ptr<BodySource>()>;

    // `open` is called on the download's thread by head(); what it makes lives and ends there.
    // A line longer than maxLineBytes fails the read with PlaylistLimitError.
    M3uLineDownload(SourceFactory open, M3uLines& lines, qint64 maxLineBytes = PlaylistLimits{}.maxLineBytes);
    // Aborts the transfer and waits for the thread.
    ~M3uLineDownload();
    M3uLineDownload(const M3uLineDownload&) = delete;
    M3uLineDownload& operator=(const M3uLineDownload&) = delete;

    // Starts the transfer and answers the response's status. Throws DownloadError.
    QCoro::Task<int> head();
    // Reads until the line list holds at least `lines` lines or the body has ended (the final
    // step, which tells whether the announced length arrived). Throws DownloadError, or
    // PlaylistLimitError past a limit of the source or of the reader.
    QCoro::Task<DownloadChunk> readUntil(qsizetype lines);
    // Ends the transfer; a pending head() or readUntil() then throws soon after.
    void abort();

private:
    struct Outcome {
        int status = 0;
        DownloadChunk chunk;
        std::exception_ptr error;
    };
    static constexpr qsizetype kHeadRequest = -1;

    QCoro::Task<Outcome> ask(qsizetype request);
    void run();
    QCoro::Task<Outcome> serve(qsizetype request);
    QCoro::Task<DownloadChunk> readOnThread(qsizetype lines);

    SourceFactory m_open;
    M3uLines& m_lines;

    // Shared by both threads.
    std::mutex m_mutex;
    std::condition_variable m_requested;
    std::optional<qsizetype> m_request;
    bool m_stopping = false;
    std::atomic<bool> m_aborted{false};

    // The download thread's own.
    M3uLineReader m_reader;
    std::unique_ptr<BodySource> m_source;
    qint64 m_received = 0;
    std::unique_ptr<QObject> m_threadContext;  // lives on the download thread: abort() posts to it

    // The caller's thread's own.
    std::optional<Outcome> m_outcome;
    WakeLatch m_answered;
    std::unique_ptr<QThread> m_thread;
};

}  // namespace zuvelo
