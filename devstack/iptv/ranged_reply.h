#pragma once

#include <QByteArray>
#include <QHttpServerResponder>
#include <QList>

#include <utility>

class QHttpServerRequest;

namespace zuvelo::devstack {

// Answers a whole body as a file server does: the part a "Range: bytes=a-b", "bytes=a-" or
// "bytes=-n" header asks for (206), 416 with the size when the range starts past the end, and
// the whole body (200) without a single byte range.
void writeRanged(QHttpServerResponder&& responder, const QHttpServerRequest& request, const QByteArray& body,
                 const QByteArray& contentType, QList<std::pair<QByteArray, QByteArray>> headers = {});

}  // namespace zuvelo::devstack
