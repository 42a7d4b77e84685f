#include "body_streamer.h"

#include <QTcpSocket>

namespace zuvelo::devstack {
namespace {

constexpr qsizetype kPiece = 256 * 1024;
constexpr qint64 kHighWater = 1 << 20;  // bytes queued in the socket before we wait for it to drain

}  // namespace

void BodyStreamer::start(QHttpServerResponder&& responder, const QByteArray& contentType,
                         std::unique_ptr<ChunkSource> source, BodyPace pace)
{
    QTcpSocket* socket = responder.socket();
    responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    responder.writeHeader("Content-Type", contentType);
    if (pace.cutAfter) {
        responder.writeHeader("Content-Length", QByteArray::number(pace.declaredLength));
        responder.writeHeader("Connection", "close");
    } else {
        responder.writeHeader("Transfer-Encoding", "chunked");
    }
    auto* streamer = new BodyStreamer(std::move(responder), std::move(source), pace);
    streamer->setParent(socket);
    connect(socket, &QTcpSocket::bytesWritten, streamer, &BodyStreamer::pump);
    if (pace.bytesPerTick > 0 || pace.bytesPerSecond > 0) {
        connect(&streamer->m_tick, &QTimer::timeout, streamer, &BodyStreamer::pump);
        streamer->m_tick.start(pace.intervalMs);
    }
    streamer->m_clock.start();
    streamer->pump();
}

BodyStreamer::BodyStreamer(QHttpServerResponder&& responder, std::unique_ptr<ChunkSource> source,
                           BodyPace pace)
    : m_responder(std::move(responder)),
      m_socket(m_responder.socket()),
      m_source(std::move(source)),
      m_pace(pace)
{}

void BodyStreamer::pump()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_pace.bytesPerTick == 0 && m_socket->bytesToWrite() > kHighWater)
        return;  // bytesWritten calls again once the socket has drained
    const bool trickle = m_pace.bytesPerTick > 0;
    if (trickle && sender() != &m_tick && m_sent > 0)
        return;  // a trickle moves on the timer only

    const qsizetype want = trickle ? m_pace.bytesPerTick : m_pace.bytesPerSecond > 0 ? allowance() : kPiece;
    if (want <= 0)
        return;
    while (!m_sourceDone && m_pending.size() < want)
        m_sourceDone = !m_source->fill(m_pending, want);

    qsizetype take = std::min(m_pending.size(), want);
    if (m_pace.cutAfter)
        take = std::min<qsizetype>(take, *m_pace.cutAfter - m_sent);
    if (take > 0) {
        writeChunk(m_pending.left(take));
        m_pending.remove(0, take);
        m_sent += take;
    }
    const bool cut = m_pace.cutAfter && m_sent >= *m_pace.cutAfter;
    if (cut || (m_sourceDone && m_pending.isEmpty()))
        finish();
}

// What a live stream may send now. A client that stopped reading misses what fell due meanwhile,
// as it would on a real channel, rather than getting it in one rush later.
qsizetype BodyStreamer::allowance()
{
    const qint64 due = m_pace.burstBytes + m_clock.elapsed() * m_pace.bytesPerSecond / 1000 - m_dropped;
    const qint64 behind = due - m_sent - std::max<qint64>(m_pace.burstBytes, kPiece);
    if (behind > 0)
        m_dropped += behind;
    return qsizetype(std::clamp<qint64>(due - m_dropped - m_sent, 0, kPiece));
}

void BodyStreamer::writeChunk(const QByteArray& data)
{
    if (m_pace.cutAfter) {
        m_responder.writeBody(data);
        return;
    }
    m_responder.writeBody(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
}

void BodyStreamer::finish()
{
    m_tick.stop();
    disconnect(m_socket, nullptr, this, nullptr);
    if (m_pace.cutAfter)
        m_socket->disconnectFromHost();  // closes once the queued bytes are out
    else
        m_responder.writeBody("0\r\n\r\n");
    deleteLater();
}

}  // namespace zuvelo::devstack
