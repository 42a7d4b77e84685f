#pragma once

#include "support/local_http_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

struct Fetched {
    int status = 0;  // 0: no HTTP answer
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int pieces = 0;  // readyRead signals: how many parts the body arrived in
    qint64 elapsedMs = 0;
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    bool finished = false;                  // false: the body was still coming at the time limit
};

// A GET that runs the event loop (and so the in-process server) until the reply ends.
inline Fetched fetch(const QString& url, const QList<std::pair<QByteArray, QByteArray>>& headers = {},
                     int timeoutMs = 20000)
{
    static QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    Fetched out;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        ++out.pieces;
        out.body += reply->readAll();
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    out.body += reply->readAll();
    out.elapsedMs = clock.elapsed();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.error = reply->error();
    out.finished = reply->isFinished();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        out.headers.insert(name.toLower(), value);
    if (!reply->isFinished())
        reply->abort();
    return out;
}
