#include "request_limits.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace zuvelo::devstack {

namespace {

// Follows the byte stream of one connection from request to request: a head, then as many body
// bytes as it announced.
class RequestGuard : public QObject {
public:
    RequestGuard(QTcpSocket* socket, const RequestLimits& limits, ServerLoad* load)
        : QObject(socket),
          m_socket(socket),
          m_limits(limits),
          m_load(load)
    {
        connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::inspect);
        // An answer on its way is activity too: a long download is not an idle connection.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (!receiving())
                m_timer.start(m_limits.idleTimeout);
        });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &RequestGuard::timedOut);
        m_timer.start(m_limits.idleTimeout);
        if (m_load)
            ++m_load->connections;
    }
    ~RequestGuard() override
    {
        if (m_load)
            --m_load->connections;
    }

private:
    bool receiving() const { return !m_head.isEmpty() || m_bodyLeft > 0; }

    void timedOut()
    {
        if (!m_socket)
            return;
        if (receiving()) {
            refuse(408, "Request Timeout", "Request Timeout");
            return;
        }
        if (m_socket->bytesToWrite() > 0) {
            m_timer.start(m_limits.idleTimeout);
            return;
        }
        m_socket->abort();
    }

    void inspect()
    {
        if (m_refused) {
            m_socket->readAll();  // nothing more reaches the HTTP server
            return;
        }
        // The HTTP server reads all it is given on every signal, so what is available is new.
        const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
        if (fresh.isEmpty())
            return;
        if (!receiving())
            m_timer.start(m_limits.headTimeout);  // a request begins: it has this long to arrive
        QByteArrayView rest(fresh);
        int completed = 0;
        while (!rest.isEmpty() && !m_refused) {
            if (m_bodyLeft > 0) {
                const qint64 take = std::min<qint64>(m_bodyLeft, rest.size());
                m_bodyLeft -= take;
                rest = rest.sliced(take);
                if (m_bodyLeft == 0)
                    ++completed;
                continue;
            }
            m_head += rest;
            rest = {};
            const qsizetype end = m_head.indexOf("\r\n\r\n");
            if (end < 0) {
                checkHead(m_head, false);
                continue;
            }
            const QByteArray head = m_head.first(end + 4);
            const QByteArray after = m_head.sliced(end + 4);
            m_head.clear();
            if (!checkHead(head, true))
                break;
            if (m_bodyLeft == 0)
                ++completed;
            // What follows the body begins the next request.
            m_carry = after;
            rest = m_carry;
        }
        if (m_refused)
            return;
        if (!receiving())
            m_timer.start(m_limits.idleTimeout);
        if (m_load && completed > 0) {
            // The HTTP server handles the requests in this same signal, after this slot: they are
            // done when the event loop comes round again.
            m_load->requests += completed;
            QTimer::singleShot(0, this, [load = m_load, completed] { load->requests -= completed; });
        }
    }

    // Refuses a head over the limits; a complete head also has its body announcement checked.
    bool checkHead(const QByteArray& head, bool complete)
    {
        const qsizetype lineEnd = head.indexOf("\r\n");
        if ((lineEnd < 0 ? head.size() : lineEnd) > m_limits.requestLine)
            return refuse(414, "URI Too Long", "Request-URI Too Large");
        if (head.size() > m_limits.head)
            return refuse(431, "Request Header Fields Too Large", "Request Header Or Cookie Too Large");
        if (!complete)
            return true;
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.first(colon).trimmed().toLower();
            const QByteArray value = line.sliced(colon + 1).trimmed().toLower();
            if (name == "transfer-encoding" && value.contains("chunked"))
                return refuse(411, "Length Required", "A request body needs a Content-Length");
            if (name == "content-length") {
                bool ok = false;
                const qint64 length = value.toLongLong(&ok);
                if (!ok || length < 0)
                    return refuse(400, "Bad Request", "Invalid Content-Length");
                if (length > m_limits.body)
                    return refuse(413, "Payload Too Large", "Request Entity Too Large");
                m_bodyLeft = length;
            }
        }
        return true;
    }

    bool refuse(int status, const char* reason, const char* message)
    {
        m_refused = true;
        m_timer.stop();
        m_head.clear();
        m_bodyLeft = 0;
        m_socket->readAll();
        const QByteArray body = QByteArray(R"({"message":")") + message + "\"}";
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                        "\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        m_socket->disconnectFromHost();
        return false;
    }

    QPointer<QTcpSocket> m_socket;
    RequestLimits m_limits;
    ServerLoad* m_load;
    QTimer m_timer;      // the head time-out while a request arrives, else the idle one
    QByteArray m_head;   // the current request's head so far
    QByteArray m_carry;  // bytes after a head, kept while they are walked through
    qint64 m_bodyLeft = 0;
    bool m_refused = false;
};

}  // namespace

void guardConnection(QTcpSocket* socket, const RequestLimits& limits, ServerLoad* load)
{
    // Connected before the HTTP server connects its own reader, so this sees each piece first.
    new RequestGuard(socket, limits, load);
}

}  // namespace zuvelo::devstack
