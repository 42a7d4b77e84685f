/*
 * Sends a body held in memory, whole or as one byte range. The Range header is reduced to
 * inclusive offsets `from` and `to`, which are clamped to the body and checked before a single
 * helper writes status, headers and bytes in that order.
 */
#include "ranged_reply.h"

#include <QHttpServerRequest>
#include <QRegularExpression>

namespace zuvelo::devstack {

void writeRanged(QHttpServerResponder&& responder, const QHttpServerRequest& request, const QByteArray& body,
                 const QByteArray& contentType, QList<std::pair<QByteArray, QByteArray>> headers)
{
    using Status = QHttpServerResponder::StatusCode;
    // Captures `headers` by reference, so headers added or replaced later still go out.
    const auto answer = [&](Status status, QByteArrayView part) {
        responder.writeStatusLine(status);
        for (const auto& [name, value] : headers)
            responder.writeHeader(name, value);
        responder.writeHeader("Content-Length", QByteArray::number(part.size()));
        responder.writeBody(part.data(), part.size());
    };
    headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
    const qint64 size = body.size();
    // At most 18 digits always fit in a qint64. Lists of ranges don't match and get the whole
    // body, as does "bytes=-".
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d{0,18})-(\\d{0,18})$"));
    const auto m = range.match(QString::fromLatin1(request.value("Range")).trimmed());
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        answer(Status::Ok, body);
        return;
    }
    qint64 from = 0;
    qint64 to = size - 1;
    if (m.captured(1).isEmpty()) {  // the last n bytes
        // For 1000 bytes, "bytes=-300" starts at 700 and "bytes=-5000" at 0.
        from = std::max<qint64>(0, size - m.captured(2).toLongLong());
        if (m.captured(2).toLongLong() == 0)
            from = size;
    } else {
        from = m.captured(1).toLongLong();
        if (!m.captured(2).isEmpty())
            to = std::min(m.captured(2).toLongLong(), size - 1);
    }
    // Also catches reversed ranges, "bytes=-0" and each range of an empty body.
    if (from >= size || from > to) {
        headers = {{"Content-Range", "bytes */" + QByteArray::number(size)}};
        answer(Status::RequestRangeNotSatisfiable, {});
        return;
    }
    headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "bytes " + QByteArray::number(from) +
                                                                          '-' + QByteArray::number(to) + '/' +
                                                                          QByteArray::number(size)));
    // `to` is inclusive, hence the 1: 700-999 is 300 bytes.
    answer(Status::PartialContent, QByteArrayView(body).sliced(from, to - from + 1));
}

}  // namespace zuvelo::devstack
