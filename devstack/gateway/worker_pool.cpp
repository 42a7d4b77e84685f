/*
 * Accepts connections on one thread and passes their raw descriptors to worker threads, each
 * running its own event loop and HTTP server. A descriptor travels as a queued call, and its
 * socket is created only on the worker that will serve it. The load counters are what the
 * accepting thread reads to choose a worker.
 */
#include "worker_pool.h"

#include <QHttpServer>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>

namespace zuvelo::devstack {

namespace {

// Feeds an HTTP server the connections the pool hands over: it does not listen itself.
class HandoffServer : public QTcpServer {
public:
    HandoffServer(const RequestLimits& limits, ServerLoad& load, QObject* parent)
        : QTcpServer(parent),
          m_limits(limits),
          m_load(load)
    {}

    void adopt(qintptr descriptor)
    {
        incomingConnection(descriptor);
        // QTcpServer emits this itself only for connections it accepted; without it the HTTP
        // server would not learn of the pending socket.
        emit newConnection();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        guardConnection(socket, m_limits, &m_load);
        addPendingConnection(socket);
    }

private:
    RequestLimits m_limits;
    ServerLoad& m_load;
};

}  // namespace

class WorkerPool::Worker : public QThread {
public:
    Worker(const RequestLimits& limits, Setup setup) : m_limits(limits), m_setup(std::move(setup)) {}

    // Starts the thread and waits until its server takes connections.
    void begin()
    {
        start();
        m_ready.acquire();
    }

    // Called on the pool's thread; the queued call runs adopt() in the worker's event loop, and
    // one posted before exec() starts waits in the queue.
    void hand(qintptr descriptor)
    {
        QMetaObject::invokeMethod(
            m_handoff, [handoff = m_handoff, descriptor] { handoff->adopt(descriptor); },
            Qt::QueuedConnection);
    }

    // One request outweighs up to 999 connections: 1 request with 2 connections weighs 1002, 30
    // idle connections only 30.
    int weight() const { return m_load.requests.load() * 1000 + m_load.connections.load(); }

protected:
    void run() override
    {
        std::shared_ptr<void> kept;
        {
            // Built here, not in the constructor, so that the server and its sockets belong to
            // this thread.
            QHttpServer server;
            kept = m_setup(server);
            m_handoff = new HandoffServer(m_limits, m_load, &server);
            server.bind(m_handoff);
            // Released only once m_handoff is set and bound, as hand() uses that pointer from the
            // other thread.
            m_ready.release();
            exec();
        }
        kept.reset();  // after the server whose routes use it
    }

private:
    RequestLimits m_limits;
    Setup m_setup;
    ServerLoad m_load;
    HandoffServer* m_handoff = nullptr;
    QSemaphore m_ready;
};

WorkerPool::WorkerPool(int workers, RequestLimits limits, Setup setup, QObject* parent) : QTcpServer(parent)
{
    // At least one worker is made even for 0 or less, since incomingConnection() takes front()
    // unchecked.
    for (int i = 0; i < std::max(1, workers); ++i) {
        m_workers.push_back(std::make_unique<Worker>(limits, setup));
        m_workers.back()->setObjectName(QStringLiteral("gateway-worker-%1").arg(i));
        m_workers.back()->begin();
    }
}

WorkerPool::~WorkerPool()
{
    for (const auto& worker : m_workers) {
        worker->quit();
        worker->wait();
    }
}

void WorkerPool::incomingConnection(qintptr descriptor)
{
    Worker* lightest = m_workers.front().get();
    for (const auto& worker : m_workers) {
        // Strictly less, so a tie goes to the earlier worker.
        if (worker->weight() < lightest->weight())
            lightest = worker.get();
    }
    lightest->hand(descriptor);
}

}  // namespace zuvelo::devstack
