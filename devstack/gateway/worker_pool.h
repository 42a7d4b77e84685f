#pragma once

#include "request_limits.h"

#include <QTcpServer>

#include <functional>
#include <memory>
#include <vector>

class QHttpServer;

namespace zuvelo::devstack {

// The gateway's requests are served by a few worker threads, each with an HTTP server of its own
// (the same routes) that `setup` builds on that thread, with what else it needs there (its own
// database connection, which setup answers and the worker keeps until its server is gone): one
// slow statement holds up its own worker only. This server listens and
// hands each connection to the worker with the fewest requests in progress, then the fewest
// connections; a connection stays with its worker.
class WorkerPool : public QTcpServer {
    Q_OBJECT
public:
    using Setup = std::function<std::shared_ptr<void>(QHttpServer& server)>;

    WorkerPool(int workers, RequestLimits limits, Setup setup, QObject* parent = nullptr);
    // Ends the workers and waits for them.
    ~WorkerPool() override;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class Worker;
    std::vector<std::unique_ptr<Worker>> m_workers;
};

}  // namespace zuvelo::devstack
