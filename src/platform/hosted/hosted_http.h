#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace zuvelo {

// One request to the hosted backend, relative to its base address.
struct HostedRequest {
    QByteArray method = "GET";
    QString path;                          // "/rest/v1/users"
    QList<QPair<QString, QString>> query;  // decoded; encoded once when sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString bearer;  // the access token, or the anonymous key
    std::optional<std::chrono::milliseconds> timeout;
};

struct HostedResponse {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;  // names in lower case

    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

// The transport under the hosted backend client: base address, the apikey header, a
// time-out on every call. A reply with any HTTP status is returned; only transport failures
// throw (HostedError of kind Network or Timeout).
class HostedHttp {
public:
    HostedHttp(QNetworkAccessManager* network, QUrl baseUrl, QString anonKey,
               std::chrono::milliseconds timeout);

    QCoro::Task<HostedResponse> send(HostedRequest request);

    const QString& anonKey() const { return m_anonKey; }
    const QUrl& baseUrl() const { return m_baseUrl; }

    // The query items as a query string, each name and value percent-encoded.
    static QString encodeQuery(const QList<QPair<QString, QString>>& items);

private:
    QPointer<QNetworkAccessManager> m_network;
    QUrl m_baseUrl;
    QString m_anonKey;
    std::chrono::milliseconds m_timeout;
};

}  // namespace zuvelo
