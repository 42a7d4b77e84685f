#pragma once

#include "data/services/m3u/streamed_download.h"
#include "domain/entities/channel.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <QCoro/QCoroTask>

#include <memory>

class QNetworkAccessManager;

namespace zuvelo {

// Downloads an M3U playlist and reads it with a lenient dialect of its own into plain Channel
// records ("demo_<n>" ids, group "General" when none, no content type). Used to find series in
// a user's playlist. Never fails: an empty list stands for every failure.
class M3UFetchParserService {
public:
    // One client per request unless `network` is given. Head and idle time-outs bound a request.
    explicit M3UFetchParserService(QNetworkAccessManager* network = nullptr,
                                   StreamTimeouts timeouts = {std::chrono::seconds(30),
                                                              std::chrono::seconds(60)});

    QCoro::Task<QList<Channel>> fetchAndParseM3U(QString url) const;

    // Lines split at "\n", "\r\n" or "\r" and trimmed; a header ("#EXTINF", no colon needed) is
    // pending until the next line that does not begin with "#", which becomes its URL.
    static QList<Channel> parseM3UContent(QStringView content);

private:
    QNetworkAccessManager* m_network;
    StreamTimeouts m_timeouts;
};

}  // namespace zuvelo
