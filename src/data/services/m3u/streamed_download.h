#pragma once

#include "core/utils/wake_latch.h"
#include "data/services/m3u/m3u_limits.h"

#include <QByteArray>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace zuvelo {

// How long a playlist download may wait: for the response head, and between two body pieces.
struct StreamTimeouts {
    std::chrono::milliseconds head{30'000};
    std::chrono::milliseconds idle{10 * 60'000};
};

// Why a playlist download failed. The message never carries the address, which holds the
// account's credentials.
class DownloadError : public std::runtime_error {
public:
    enum class Kind { HeadTimeout, IdleTimeout, Status, Transport };
    DownloadError(Kind kind, const QString& message, int status = 0)
        : std::runtime_error(message.toStdString()),
          m_kind(kind),
          m_status(status)
    {}
    Kind kind() const { return m_kind; }
    int status() const { return m_status; }  // the HTTP status for Kind::Status

private:
    Kind m_kind;
    int m_status;
};

// A response body read piece by piece: the network, or bytes in memory in tests and tools.
class BodySource {
public:
    virtual ~BodySource() = default;
    // Waits for the response head and answers its status.
    virtual QCoro::Task<int> head() = 0;
    // The length the response announced, if any.
    virtual std::optional<qint64> announcedLength() const = 0;
    // The next body piece, or none once the body has ended.
    virtual QCoro::Task<std::optional<QByteArray>> nextPiece() = 0;
    virtual qint64 bytesReceived() const = 0;
    // Ends the transfer; a pending head() or nextPiece() then fails soon after.
    virtual void abort() {}
};

// A whole response, for the readers that take a playlist at once.
struct FetchedBody {
    int status = 0;
    QByteArray body;  // read only for status 200
    QByteArray contentType;
};

// One GET of a playlist as IPTV servers expect it (the player's User-Agent, "Accept: */*",
// keep-alive), read piece by piece. Qt buffers at most readBufferSize bytes ahead of the reader,
// so a reader that stops reading also stops the transfer. A body that announces, or reaches, more
// than maxBytes fails with PlaylistLimitError before more of it is read. Destroying it aborts the
// transfer.
class StreamedDownload : public BodySource {
public:
    StreamedDownload(QNetworkAccessManager& network, const QUrl& url, StreamTimeouts timeouts,
                     qint64 readBufferSize = 1 << 20, qint64 maxBytes = PlaylistLimits{}.maxBytes);
    ~StreamedDownload() override;

    // Waits for the response head and answers its status. Throws DownloadError on a head
    // time-out or a transport failure.
    QCoro::Task<int> head() override;
    std::optional<qint64> announcedLength() const override;
    // The response's "Content-Type" header.
    QByteArray contentType() const;

    // The next body piece, or none once the body has ended. Throws DownloadError on an idle
    // time-out or a transport failure, PlaylistLimitError past maxBytes.
    QCoro::Task<std::optional<QByteArray>> nextPiece() override;
    qint64 bytesReceived() const override { return m_received; }
    void abort() override;

    // The whole response: throws DownloadError on a time-out or a transport failure, and
    // PlaylistLimitError for a body over limits.maxBytes or with a line over limits.maxLineBytes.
    static QCoro::Task<FetchedBody> fetch(QNetworkAccessManager& network, QUrl url, StreamTimeouts timeouts,
                                          PlaylistLimits limits = {});

    // The request headers every IPTV server gets.
    static void addPlayerHeaders(QNetworkRequest& request);

private:
    [[noreturn]] void throwTransportError() const;

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> m_reply;
    StreamTimeouts m_timeouts;
    qint64 m_maxBytes;
    qint64 m_received = 0;
    WakeLatch m_progressed;  // the reply said something: head, data or end
};

// "30s", or "10 minutes" for whole minutes; sub-second values in milliseconds.
QString durationText(std::chrono::milliseconds duration);

}  // namespace zuvelo
