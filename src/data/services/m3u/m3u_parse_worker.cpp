#include "data/services/m3u/m3u_parse_worker.h"

#include "core/utils/thread_handover.h"
#include "data/services/m3u/m3u_entry_parser.h"

#include <QThread>

namespace zuvelo {

WorkerMessage M3uWorkerReplyPort::take()
{
    WorkerMessage message = std::move(m_messages.front());
    m_messages.pop_front();
    return message;
}

void M3uWorkerReplyPort::push(WorkerMessage message)
{
    m_messages.push_back(std::move(message));
    m_arrived.wake();
}

void M3uParseWorker::parseInWorker(const WorkerInput& input, const std::function<void(WorkerMessage)>& send,
                                   const std::atomic<bool>& stop)
{
    try {
        const M3uLines& lines = *input.lines;
        const qsizetype count = lines.size();
        if (input.startIndex >= count) {
            send(ParsedChunk{{}, input.startIndex, true, 100.0});
            return;
        }
        // The records of a large rest of a playlist live and go together: their blocks come from
        // slabs.
        ChannelArena arena;
        M3uEntryParser parser(
            std::size_t(count - input.startIndex) >= 2 * ChannelArena::kWorthFrom ? &arena : nullptr);
        qsizetype at = input.startIndex;
        while (!stop.load(std::memory_order_relaxed)) {
            ChunkResult chunk = parser.parse(lines, at, input.chunkSize, true);
            at = chunk.endIndex;
            if (!chunk.channels.isEmpty() || chunk.isComplete)
                send(ParsedChunk{std::move(chunk.channels), at, chunk.isComplete,
                                 double(at) / double(count) * 100.0});
            if (chunk.isComplete)
                return;
        }
    } catch (...) {
        send(QStringLiteral("ERROR"));
    }
}

M3uParseWorker::M3uParseWorker(WorkerInput input, M3uWorkerReplyPort* port)
{
    m_thread.reset(QThread::create([this, input = std::move(input), port] {
        parseInWorker(
            input,
            [port, lines = input.lines.get()](WorkerMessage message) {
                const auto* chunk = std::get_if<ParsedChunk>(&message);
                const qsizetype passed = chunk ? chunk->currentIndex : 0;
                // Queued to the port's thread; dropped if the port is gone by then.
                postTo(port,
                       [port, message = std::move(message)]() mutable { port->push(std::move(message)); });
                // The text of a large playlist would otherwise stay whole beside the records made
                // from it until the parse ends, and that sum is the peak of a first load.
                lines->releaseBefore(passed);
            },
            m_stop);
        handOver(this);
    }));
    m_thread->setObjectName(QStringLiteral("m3u-parse-worker"));
    m_thread->start();
}

M3uParseWorker::~M3uParseWorker()
{
    m_stop.store(true, std::memory_order_relaxed);
    m_thread->wait();
    takeOver(this);  // the thread's end, which Qt's wait does not show the thread sanitizer
}

}  // namespace zuvelo
