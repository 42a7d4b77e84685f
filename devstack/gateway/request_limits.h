#pragma once

#include <QByteArray>
#include <QTcpServer>

namespace zuvelo::devstack {

// What one request may weigh, as the proxy in front of the real service allows.
struct RequestLimits {
    qsizetype requestLine = 16 * 1024;  // method, target and version: 414 beyond
    qsizetype head = 32 * 1024;         // request line and header fields: 431 beyond
    qint64 body = 16 * 1024 * 1024;     // the announced Content-Length: 413 beyond
};

// A TCP server for QHttpServer::bind() that weighs each request's head as it arrives, before
// the HTTP server buffers it, and answers an oversized one itself (414, 431, 413; 411 for a
// chunked body, whose size is not announced) and closes the connection. Requests within the
// limits pass untouched.
class LimitedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit LimitedTcpServer(RequestLimits limits, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    RequestLimits m_limits;
};

}  // namespace zuvelo::devstack
