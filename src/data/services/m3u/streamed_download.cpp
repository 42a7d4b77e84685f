/*
 * Drives one HTTP GET as awaitable steps: the reply's signals all wake one latch, and head() and
 * nextPiece() loop over the reply's state, sleeping on that latch between looks. fetch() shows the
 * order of use: await head(), then draw pieces until an empty optional marks the end. Time-outs,
 * transport failures and size overruns leave these loops as exceptions.
 */
#include "data/services/m3u/streamed_download.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zuvelo {

namespace {

// Deleter of m_reply. Signals are cut first, because abort() emits finished and teardown must wake
// no one; deleteLater() keeps the reply alive until control returns to the event loop, in case one
// of its own signals is still being delivered.
void abortAndDelete(QNetworkReply* reply)
{
    if (!reply)
        return;
    reply->disconnect();
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

}  // namespace

// 600'000 ms gives "10 minutes", 90'000 fails the whole-minute test and gives "90s", and 1'500
// gives "1500ms"; zero comes out as "0s".
QString durationText(std::chrono::milliseconds duration)
{
    const auto ms = duration.count();
    if (ms >= 60'000 && ms % 60'000 == 0)
        return QStringLiteral("%1 minutes").arg(ms / 60'000);
    if (ms % 1000 == 0)
        return QStringLiteral("%1s").arg(ms / 1000);
    return QStringLiteral("%1ms").arg(ms);
}

void StreamedDownload::addPlayerHeaders(QNetworkRequest& request)
{
    request.setRawHeader("User-Agent", "VLC/3.0.20 LibVLC/3.0.20");
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Connection", "keep-alive");
}

StreamedDownload::StreamedDownload(QNetworkAccessManager& network, const QUrl& url, StreamTimeouts timeouts,
                                   qint64 readBufferSize, qint64 maxBytes)
    : m_reply(nullptr, &abortAndDelete),
      m_timeouts(timeouts),
      m_maxBytes(maxBytes)
{
    QNetworkRequest request(url);
    addPlayerHeaders(request);
    m_reply.reset(network.get(request));
    m_reply->setReadBufferSize(readBufferSize);
    QObject::connect(m_reply.get(), &QNetworkReply::metaDataChanged, &m_progressed, &WakeLatch::wake);
    QObject::connect(m_reply.get(), &QNetworkReply::readyRead, &m_progressed, &WakeLatch::wake);
    QObject::connect(m_reply.get(), &QNetworkReply::finished, &m_progressed, &WakeLatch::wake);
}

StreamedDownload::~StreamedDownload() = default;

void StreamedDownload::abort()
{
    if (!m_reply->isFinished())
        m_reply->abort();  // emits finished, which wakes a pending wait
}

void StreamedDownload::throwTransportError() const
{
    // The enum's name, not errorString(): Qt's text embeds the URL, and with it the credentials.
    const auto error = m_reply->error();
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    throw DownloadError(DownloadError::Kind::Transport,
                        QStringLiteral("Network error %1 (%2)").arg(int(error)).arg(QLatin1String(name)));
}

QCoro::Task<int> StreamedDownload::head()
{
    // One deadline covers the whole wait: after a wake at 12 s of 30, the next wait gets only 18
    // s, so repeated signals cannot stretch it.
    const auto deadline = std::chrono::steady_clock::now() + m_timeouts.head;
    while (true) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Tested before isFinished(): a 404 also sets a reply error, yet its status must be
        // answered rather than thrown as a transport failure.
        if (status.isValid()) {
            const int code = status.toInt();
            co_return code;
        }
        if (m_reply->isFinished())
            throwTransportError();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !(co_await m_progressed.wait(left)))
            throw DownloadError(
                DownloadError::Kind::HeadTimeout,
                QStringLiteral("Connection timeout after %1").arg(durationText(m_timeouts.head)));
    }
}

std::optional<qint64> StreamedDownload::announcedLength() const
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return std::nullopt;
    return length.toLongLong();
}

QByteArray StreamedDownload::contentType() const
{
    return m_reply->rawHeader("Content-Type");
}

QCoro::Task<std::optional<QByteArray>> StreamedDownload::nextPiece()
{
    // A length equal to m_maxBytes passes; the running count below covers bodies with no announced
    // length.
    if (const std::optional<qint64> announced = announcedLength(); announced && *announced > m_maxBytes) {
        m_reply->abort();
        throw PlaylistLimitError(PlaylistLimitError::Kind::size, m_maxBytes);
    }
    while (true) {
        // Buffered bytes go out before the end is looked at, so a reply that has already finished
        // still yields its tail.
        if (m_reply->bytesAvailable() > 0) {
            // At most a bounded piece per step: what a fast connection buffered meanwhile can be
            // many megabytes, and the caller splits each piece into lines on its own thread.
            constexpr qint64 kMaxPiece = qint64(1) << 20;
            QByteArray piece = m_reply->read(kMaxPiece);
            m_received += piece.size();
            if (m_received > m_maxBytes) {
                m_reply->abort();
                throw PlaylistLimitError(PlaylistLimitError::Kind::size, m_maxBytes);
            }
            co_return std::optional<QByteArray>(std::move(piece));
        }
        if (m_reply->isFinished()) {
            // A body that stops short of its announced length is still a body: the caller
            // compares the counts.
            const auto error = m_reply->error();
            if (error != QNetworkReply::NoError &&
                !(error == QNetworkReply::RemoteHostClosedError && m_received > 0))
                throwTransportError();
            co_return std::optional<QByteArray>();
        }
        // Unlike the deadline in head(), this limit starts afresh with every wait, so a slow body
        // may take longer in total as long as signals keep coming.
        if (!(co_await m_progressed.wait(m_timeouts.idle)))
            throw DownloadError(DownloadError::Kind::IdleTimeout,
                                QStringLiteral("Stream timeout after %1").arg(durationText(m_timeouts.idle)));
    }
}

QCoro::Task<FetchedBody> StreamedDownload::fetch(QNetworkAccessManager& network, QUrl url,
                                                 StreamTimeouts timeouts, PlaylistLimits limits)
{
    StreamedDownload download(network, url, timeouts, 1 << 20, limits.maxBytes);
    FetchedBody fetched;
    fetched.status = co_await download.head();
    fetched.contentType = download.contentType();
    // Any other status returns with an empty body; nextPiece() would throw for a 4xx or 5xx once
    // its bytes ran out, as Qt reports those as reply errors.
    if (fetched.status == 200) {
        while (std::optional<QByteArray> piece = co_await download.nextPiece())
            fetched.body += *piece;
        // Checked on the joined body, since a line can straddle two pieces.
        checkLineLengths(fetched.body, limits.maxLineBytes);
    }
    co_return fetched;
}

}  // namespace zuvelo
