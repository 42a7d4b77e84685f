#include "core/services/single_instance.h"

#include "core/logging/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <memory>

namespace zuvelo {

namespace {

// A start's message is a run of frames, each a 32-bit big-endian length and that many bytes of
// one argument, closed by a frame of length 0: an argument arrives whole or not at all, however
// the socket cuts the stream.
constexpr quint32 kMaxArgument = 64 * 1024;  // a link or an argument; anything longer is not ours
constexpr int kMaxArguments = 32;

QByteArray frame(QByteArrayView bytes)
{
    const auto size = quint32(bytes.size());
    QByteArray out;
    out.reserve(4 + bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((size >> shift) & 0xff);
    out += bytes;
    return out;
}

QString lockPathIn(const QString& directory)
{
    // The data folder may not exist yet: it is made as the store makes it, for this user only.
    if (QDir().mkpath(directory))
        QFile::setPermissions(directory,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QDir(directory).filePath(QStringLiteral("instance.lock"));
}

}  // namespace

SingleInstance::SingleInstance(QString name, QString lockDirectory, QObject* parent)
    : QObject(parent),
      m_name(std::move(name)),
      m_directory(lockDirectory),
      m_lock(lockPathIn(lockDirectory))
{
    // A lock left by a crashed instance is taken over (its process is gone); a live one never
    // goes stale with age.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::lockUnwritable() const
{
    // A lock held by a live process fails with LockFailedError; the others mean the file could
    // not be made (a stale one is removed first, so a full disk shows here too).
    const QLockFile::LockError error = m_lock.error();
    return error == QLockFile::PermissionError || error == QLockFile::UnknownError;
}

QString SingleInstance::lockDirectory() const
{
    return m_directory;
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::claim()
{
    if (!m_lock.tryLock(0)) {
        if (lockUnwritable())
            qCWarning(lcApp).noquote() << "❌ The data folder's lock cannot be written:" << m_directory;
        else
            qCDebug(lcApp) << "📨 Another instance runs with this data folder";
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);  // only this user may hand over
    // We hold the lock, so a socket of that name is a leftover of a crashed instance.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) {
        qCWarning(lcApp).noquote() << "❌ Later starts cannot reach this instance:" << m_server->errorString();
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto pending = std::make_shared<QByteArray>();  // bytes of a frame not yet whole
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, pending] {
                *pending += socket->readAll();
                bool ended = false;
                while (pending->size() >= 4) {
                    const auto* head = reinterpret_cast<const uchar*>(pending->constData());
                    const quint32 size = quint32(head[0]) << 24 | quint32(head[1]) << 16 |
                                         quint32(head[2]) << 8 | quint32(head[3]);
                    if (size > kMaxArgument) {
                        socket->abort();  // not a start of ours
                        pending->clear();
                        return;
                    }
                    if (pending->size() < 4 + qsizetype(size))
                        break;
                    if (size == 0)
                        ended = true;
                    else if (m_received.size() < kMaxArguments)
                        m_received << QString::fromUtf8(pending->constData() + 4, qsizetype(size));
                    pending->remove(0, 4 + qsizetype(size));
                }
                if (ended)
                    emit received();
            });
        }
    });
    return true;
}

bool SingleInstance::forward(const QStringList& arguments, std::chrono::milliseconds patience) const
{
    QElapsedTimer waited;
    waited.start();
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(m_name);
        if (socket.waitForConnected(300))
            break;
        if (waited.elapsed() >= patience.count())
            return false;
        QThread::msleep(100);  // the running instance may not listen yet
    }
    QByteArray message;
    for (const QString& argument : arguments) {
        const QByteArray bytes = argument.toUtf8();
        if (!bytes.isEmpty() && bytes.size() <= qsizetype(kMaxArgument))
            message += frame(bytes);
    }
    message += frame({});  // the end of the message, so a start without arguments is heard too
    socket.write(message);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}

QStringList SingleInstance::takeReceived()
{
    return std::exchange(m_received, {});
}

}  // namespace zuvelo
