#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>

class QTcpSocket;

namespace zuvelo::devstack {

// What one request may weigh, and how long a connection may take, as the proxy in front of the
// real service allows.
struct RequestLimits {
    qsizetype requestLine = 16 * 1024;  // method, target and version: 414 beyond
    qsizetype head = 32 * 1024;         // request line and header fields: 431 beyond
    qint64 body = 16 * 1024 * 1024;     // the announced Content-Length: 413 beyond
    // From a request's first byte until its head and body have all arrived: 408 beyond.
    std::chrono::milliseconds headTimeout{10'000};
    // A connection that neither sends a request nor receives an answer for this long is closed.
    std::chrono::milliseconds idleTimeout{30'000};
};

// What one HTTP server is busy with: the requests it is handling now and its open connections.
struct ServerLoad {
    std::atomic<int> requests{0};
    std::atomic<int> connections{0};
};

// Watches one connection from request to request, seeing each piece before the HTTP server
// reads it: an oversized request is answered here (414, 431, 413; 411 for a chunked body,
// whose size is not announced) and the connection closed; so is a request that does not arrive
// in time (408), and a connection left idle. With `load`, counts the connection, and each
// request while the HTTP server handles it. Requests within the limits pass untouched.
void guardConnection(QTcpSocket* socket, const RequestLimits& limits, ServerLoad* load = nullptr);

}  // namespace zuvelo::devstack
