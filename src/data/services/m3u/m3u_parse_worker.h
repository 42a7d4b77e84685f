#pragma once

#include "core/utils/wake_latch.h"
#include "data/services/m3u/m3u_lines.h"
#include "domain/entities/channel.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <variant>

class QThread;

namespace zuvelo {

// What the background worker gets: every downloaded line (shared, not appended to any more), the
// line at which to begin and the entries per chunk. The worker thread lets go of the text of the
// lines it has passed (parseInWorker alone leaves the lines as they are).
struct WorkerInput {
    std::shared_ptr<M3uLines> lines;
    qsizetype startIndex = 0;
    qsizetype chunkSize = 7500;
};

// One chunk the worker parsed.
struct ParsedChunk {
    QList<Channel> channels;
    qsizetype currentIndex = 0;  // first line not consumed
    bool isComplete = false;
    double progressPercent = 0;  // currentIndex / line count * 100
};

// A worker message: a parsed chunk, or the text "ERROR".
using WorkerMessage = std::variant<ParsedChunk, QString>;

// Where the worker's messages arrive, in order, on the thread that owns the port.
class M3uWorkerReplyPort : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    bool hasMessage() const { return !m_messages.empty(); }
    WorkerMessage take();
    void push(WorkerMessage message);
    // co_await port.nextMessage() until hasMessage().
    WakeLatch::Awaiter nextMessage() { return m_arrived.wait(); }
    // Wakes a pending nextMessage() without a message.
    void interrupt() { m_arrived.wake(); }

private:
    std::deque<WorkerMessage> m_messages;
    WakeLatch m_arrived;
};

// The background worker of a chunked parse: one thread that parses the remaining lines in chunks
// and posts each chunk to the reply port as soon as it is made. Destroying the worker stops it
// after the chunk in hand and waits for the thread; the port must outlive the worker.
class M3uParseWorker {
public:
    M3uParseWorker(WorkerInput input, M3uWorkerReplyPort* port);
    ~M3uParseWorker();
    M3uParseWorker(const M3uParseWorker&) = delete;
    M3uParseWorker& operator=(const M3uParseWorker&) = delete;

    // The worker's body, on whatever thread calls it: sends chunks of the entries from the start
    // line on (an empty complete chunk when nothing is left, "ERROR" on any failure). Stops
    // early once `stop` is set.
    static void parseInWorker(const WorkerInput& input, const std::function<void(WorkerMessage)>& send,
                              const std::atomic<bool>& stop);

private:
    std::atomic<bool> m_stop{false};
    std::unique_ptr<QThread> m_thread;
};

}  // namespace zuvelo
