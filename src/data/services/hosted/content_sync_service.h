#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace zuvelo {

class HostedBackendClient;
class RestApiClient;

// Hands the movies and series episodes a playlist parse found to the service, which keeps them
// for its content notifications.
class ContentSyncService {
public:
    ContentSyncService(HostedBackendClient& client, const RestApiClient& api);

    // {success: true, cached_until} when the service took the lists, else {success: false, error}.
    // Never raises.
    QCoro::Task<QJsonObject> syncParsedContent(QJsonArray movies, QJsonArray series, QString playlistUrl);
    // The host of the playlist address; "Unknown" when it cannot be parsed.
    static QString extractProvider(const QString& playlistUrl);

private:
    QCoro::Task<QJsonObject> syncToServer(QJsonArray movies, QJsonArray series, QString playlistUrl);

    HostedBackendClient& m_client;
    const RestApiClient& m_api;
};

}  // namespace zuvelo
