#pragma once

#include "data/services/xtream/cancellation_token.h"
#include "data/services/xtream/xtream_list_decoder.h"
#include "domain/entities/channel.h"
#include "domain/entities/xtream_codes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zuvelo {

// The client of the Xtream Codes player API: the three catalogue lists (live streams, video on
// demand, series) mapped to Channel records, and the detail of one series. Holds no state but its
// network access; create one where needed, on the thread that uses it.
//
// Every request is a GET with the IPTV request headers. User names and passwords are
// percent-encoded where they enter an address, and no address that carries them reaches a log
// line or an error text: errors are XtreamError with a plain description.
class XtreamApiService {
public:
    using Duration = std::chrono::milliseconds;
    // Time limits per fetch: the response head, then the whole body.
    struct Timeouts {
        Duration liveHead{std::chrono::seconds(30)};
        Duration liveBody{std::chrono::seconds(180)};
        Duration vodHead{std::chrono::seconds(30)};
        Duration vodBody{std::chrono::seconds(300)};
        Duration seriesHead{std::chrono::seconds(300)};
        // A panel that trickles the list would otherwise keep the download open for ever.
        Duration seriesBody{std::chrono::seconds(300)};
        Duration seriesInfo{std::chrono::seconds(30)};  // head and body together
        // Not a time but a bound of the same kind: a list reply larger than this fails as soon as
        // its length is announced or its body passes it, before it is held or decoded.
        qint64 maxListBytes{qint64(512) << 20};
    };

    // Uses network when given (it must outlive this service), else a network access of its own.
    explicit XtreamApiService(QNetworkAccessManager* network = nullptr);
    XtreamApiService(QNetworkAccessManager* network, Timeouts timeouts);
    ~XtreamApiService();
    XtreamApiService(const XtreamApiService&) = delete;
    XtreamApiService& operator=(const XtreamApiService&) = delete;

    // The panel address and account of a playlist URL: the "username" and "password" query
    // parameters when both are there, else the path ("/live/U/P/...", "/U/P/..."). None when the
    // URL carries no credentials or does not parse. Never throws.
    static std::optional<XtreamCodes> convertM3uUrlToXtream(const QString& playlistUrl);

    // The player API address of an action, as sent (credentials percent-encoded).
    static QUrl playerApiUrl(const XtreamCodes& codes, const QString& action, const QString& seriesId = {});

    // One list each; every failure is raised as XtreamError. Decoding runs on a worker thread.
    QCoro::Task<QList<Channel>> fetchLiveStreams(XtreamCodes codes, CancellationToken cancel = {});
    QCoro::Task<QList<Channel>> fetchVodStreams(XtreamCodes codes, CancellationToken cancel = {});
    QCoro::Task<QList<Channel>> fetchSeriesOnly(XtreamCodes codes, CancellationToken cancel = {});

    // Live, then VOD, then series rows; a kind that fails is logged and contributes nothing.
    QCoro::Task<QList<Channel>> fetchAllContent(XtreamCodes codes);

    // The decoded answer object; none on any failure (status, time-out, undecodable body, a body
    // that is not an object). Never throws.
    QCoro::Task<std::optional<QJsonObject>> fetchSeriesInfo(XtreamCodes codes, QString seriesId);

private:
    struct Fetch;
    struct Response {
        QByteArray body;
        QByteArray contentType;
    };
    QCoro::Task<Response> fetchBody(const Fetch& fetch, QUrl url, CancellationToken cancel);
    QCoro::Task<QList<Channel>> fetchList(XtreamListKind kind, XtreamCodes codes, CancellationToken cancel);

    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    QNetworkAccessManager* m_network;
    Timeouts m_timeouts;
};

}  // namespace zuvelo
