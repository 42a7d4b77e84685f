/*
 * Stores requested faults in one map and plays them out on later requests. set() checks a request
 * and files the fault under its path, method and user; take() finds the best match and counts its
 * uses down; answerWithFault() then acts on what take() returned. The map is touched only under
 * the mutex, and take() hands out a copy, so a fault is played without holding the lock.
 */
#include "fault_book.h"

#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace zuvelo::devstack {

namespace {

// The refresh grant of the auth server, and its sign-out: the auth paths a fault may be set on.
const QString kRefreshPath = QStringLiteral("/auth/v1/token");
const QString kLogoutPath = QStringLiteral("/auth/v1/logout");
const QString kPairingPrefix = QStringLiteral("/api/tv-pair/");
constexpr int kHangMs = 60'000;  // how long a "hang" fault keeps its connection without an answer

}  // namespace

// Each check returns before the lock is taken, so a refused request leaves the book as it was.
std::optional<QString> FaultBook::set(const QJsonObject& request)
{
    const QString path = request.value("path").toString();
    const bool refresh = path == kRefreshPath;
    // The pairing requests can be held back or dropped too, for the clients' time-outs.
    const bool pairing = path.startsWith(kPairingPrefix);
    if (!refresh && path != kLogoutPath && !path.startsWith(QLatin1String("/api/")) &&
        !path.startsWith(QLatin1String("/rest/v1/")))
        return QStringLiteral(
            "path must begin with /api/ or /rest/v1/, or be /auth/v1/token or /auth/v1/logout");
    const QString modeName = request.value("mode").toString(QStringLiteral("status"));
    Fault fault;
    if (modeName == QLatin1String("hang"))
        fault.mode = Mode::Hang;
    else if (modeName == QLatin1String("drop"))
        fault.mode = Mode::Drop;
    else if (modeName != QLatin1String("status"))
        return QStringLiteral("mode must be status, hang or drop");
    // The sign-out can drop too: a device signs out with the network gone.
    if (!refresh && !pairing && path != kLogoutPath && fault.mode != Mode::Status)
        return QStringLiteral("/api/ (but /api/tv-pair/) and /rest/v1/ paths take status faults only");
    const QString method = request.value("method").toString().toUpper();
    if (!method.isEmpty() && method != QLatin1String("GET") && method != QLatin1String("POST") &&
        method != QLatin1String("PATCH") && method != QLatin1String("DELETE"))
        return QStringLiteral("method must be GET, POST, PATCH or DELETE");
    fault.status = request.value("status").toInt(500);
    if (fault.status < 400 || fault.status > 599)
        return QStringLiteral("status must be between 400 and 599");
    // A negative skip counts as 0.
    fault.skip = std::max(0, request.value("skip").toInt(0));
    fault.remaining = request.value("count").toInt(1);
    // A missing userId or method leaves that part of the key empty, which is the key take() tries
    // for anyone or for any method.
    const QString k = key(path, method, request.value("userId").toString());
    const QMutexLocker lock(&m_mutex);
    // Clearing removes only the entry with exactly this path, method and user; wider or narrower
    // faults stay. Storing replaces an entry with the same key, including what was left of its
    // counts.
    if (fault.remaining <= 0)
        m_faults.remove(k);
    else
        m_faults.insert(k, fault);
    return std::nullopt;
}

std::optional<FaultBook::Fault> FaultBook::take(const QString& path, const QString& userId,
                                                const QString& method)
{
    const QMutexLocker lock(&m_mutex);
    auto it = m_faults.end();
    // For user u1 and GET the keys tried are u1 with GET, u1 with any method, anyone with GET,
    // then anyone with any method. The first hit ends the search, so the user outweighs the
    // method.
    const QStringList users = userId.isEmpty() ? QStringList{QString()} : QStringList{userId, QString()};
    const QStringList methods = method.isEmpty() ? QStringList{QString()} : QStringList{method, QString()};
    for (const QString& who : users)
        for (const QString& how : methods)
            if (it == m_faults.end())
                it = m_faults.find(key(path, how, who));
    if (it == m_faults.end())
        return std::nullopt;
    // With skip 1 and count 2, the first request passes, the second and third fail, and the fourth
    // finds no entry. While a specific fault is skipping, a wider one is not consulted.
    if (it->skip > 0) {
        --it->skip;
        return std::nullopt;
    }
    // The copy has to come before the erase, which invalidates the iterator.
    const Fault fault = *it;
    if (--it->remaining <= 0)
        m_faults.erase(it);
    return fault;
}

void answerWithFault(const FaultBook::Fault& fault, QHttpServerResponder&& responder,
                     const std::function<QHttpServerResponse()>& work,
                     const std::function<QHttpServerResponse(int status)>& statusReply)
{
    switch (fault.mode) {
    case FaultBook::Mode::Status:
        statusReply(fault.status).write(std::move(responder));
        return;
    case FaultBook::Mode::Drop:
        work();  // the work is done; its answer never leaves
        if (QTcpSocket* socket = responder.socket())
            socket->abort();
        return;
    case FaultBook::Mode::Hang:
        break;
    }
    // A responder can be moved but not copied, so shared ownership lets the lambda below keep it
    // alive after this function returns.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    QPointer<QTcpSocket> socket = held->socket();
    if (!socket)
        return;
    // Whichever side closes the connection, this signal lets go of the held responder.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [held]() mutable { held.reset(); });
    // The socket is the timer's context, so the callback is dropped if the socket is destroyed
    // first. Otherwise the abort leads to the disconnected handler above.
    QTimer::singleShot(kHangMs, socket, [socket] {
        if (socket)
            socket->abort();
    });
}

}  // namespace zuvelo::devstack
