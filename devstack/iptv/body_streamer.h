#pragma once

#include "catalogue_writer.h"

#include <QElapsedTimer>
#include <QHttpServerResponder>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QTcpSocket;

namespace zuvelo::devstack {

// How a streamed body goes out.
struct BodyPace {
    int bytesPerTick = 0;  // 0: as fast as the socket drains; otherwise a trickle
    int intervalMs = 0;
    // A live stream: `burstBytes` at once, then no faster than `bytesPerSecond` by the wall clock
    // (checked every intervalMs), however late the timer fires.
    qint64 bytesPerSecond = 0;
    qint64 burstBytes = 0;
    // A truncated body: announce `declaredLength`, send only `cutAfter` bytes, close the connection.
    std::optional<qint64> cutAfter;
    qint64 declaredLength = 0;
};

// Sends a generated body on a QHttpServer connection without holding it whole: the head first,
// then a piece from the source each time the socket has drained (chunked transfer encoding, so
// the connection stays reusable). Lives as a child of the socket and ends with it.
class BodyStreamer : public QObject {
    Q_OBJECT
public:
    static void start(QHttpServerResponder&& responder, const QByteArray& contentType,
                      std::unique_ptr<ChunkSource> source, BodyPace pace = {});

private:
    BodyStreamer(QHttpServerResponder&& responder, std::unique_ptr<ChunkSource> source, BodyPace pace);
    void pump();
    qsizetype allowance();
    void writeChunk(const QByteArray& data);
    void finish();

    QHttpServerResponder m_responder;
    QPointer<QTcpSocket> m_socket;
    std::unique_ptr<ChunkSource> m_source;
    BodyPace m_pace;
    QByteArray m_pending;  // generated but not yet sent (a trickle, or a cut body)
    bool m_sourceDone = false;
    qint64 m_sent = 0;
    QTimer m_tick;
    QElapsedTimer m_clock;  // a live stream's pace
    qint64 m_dropped = 0;   // live bytes a stalled client missed; they are not sent late
};

}  // namespace zuvelo::devstack
