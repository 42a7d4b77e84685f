#include "request_limits.h"

#include <QPointer>
#include <QTcpSocket>

namespace zuvelo::devstack {

namespace {

// Follows the byte stream of one connection from request to request: a head, then as many body
// bytes as it announced. It sees each piece before the HTTP server reads it.
class RequestGuard : public QObject {
public:
    RequestGuard(QTcpSocket* socket, RequestLimits limits)
        : QObject(socket),
          m_socket(socket),
          m_limits(limits)
    {
        connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::inspect);
    }

private:
    void inspect()
    {
        if (m_refused) {
            m_socket->readAll();  // nothing more reaches the HTTP server
            return;
        }
        // The HTTP server reads all it is given on every signal, so what is available is new.
        const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
        QByteArrayView rest(fresh);
        while (!rest.isEmpty() && !m_refused) {
            if (m_bodyLeft > 0) {
                const qint64 take = std::min<qint64>(m_bodyLeft, rest.size());
                m_bodyLeft -= take;
                rest = rest.sliced(take);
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
            // What follows the body begins the next request.
            m_carry = after;
            rest = m_carry;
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
    QByteArray m_head;   // the current request's head so far
    QByteArray m_carry;  // bytes after a head, kept while they are walked through
    qint64 m_bodyLeft = 0;
    bool m_refused = false;
};

}  // namespace

LimitedTcpServer::LimitedTcpServer(RequestLimits limits, QObject* parent)
    : QTcpServer(parent),
      m_limits(limits)
{}

void LimitedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP server connects its own reader, so this sees each piece first.
    new RequestGuard(socket, m_limits);
    addPendingConnection(socket);
}

}  // namespace zuvelo::devstack
