#include "data/services/hosted/content_sync_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "data/services/common/worker_task.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/rest/rest_api_client.h"

#include <QJsonDocument>
#include <QThreadPool>
#include <QUrl>

#include <stdexcept>
#include <utility>

namespace zuvelo {

namespace {

// A failure raised here; its text form is "Exception: " and the message.
class SyncError : public std::runtime_error {
public:
    explicit SyncError(const QString& message) : std::runtime_error(("Exception: " + message).toStdString())
    {}
};

}  // namespace

ContentSyncService::ContentSyncService(HostedBackendClient& client, const RestApiClient& api)
    : m_client(client),
      m_api(api)
{}

QString ContentSyncService::extractProvider(const QString& playlistUrl)
{
    const QUrl url(playlistUrl, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("Unknown");
    return url.host();
}

QCoro::Task<QJsonObject> ContentSyncService::syncParsedContent(QJsonArray movies, QJsonArray series,
                                                               QString playlistUrl)
{
    QJsonObject answer;
    qCDebug(lcCatalogue) << "🔔 Syncing parsed content:" << movies.size() << "movies," << series.size()
                         << "series episodes";
    try {
        const QJsonObject reply =
            co_await syncToServer(std::move(movies), std::move(series), std::move(playlistUrl));
        const QJsonValue cachedUntil = reply.value(QLatin1StringView("cached_until"));
        qCDebug(lcCatalogue).noquote()
            << "✅ Notification cache updated:" << cachedUntil.toVariant().toString();
        answer = QJsonObject{{"success", true}, {"cached_until", cachedUntil}};
    } catch (const std::exception& e) {
        const QString error = errorText(e);
        qCWarning(lcCatalogue).noquote() << "❌ Notification sync error:" << error;
        answer = QJsonObject{{"success", false}, {"error", error}};
    }
    co_return answer;
}

QCoro::Task<QJsonObject> ContentSyncService::syncToServer(QJsonArray movies, QJsonArray series,
                                                          QString playlistUrl)
{
    if (!m_client.auth().currentUser())
        throw SyncError(QStringLiteral("User not authenticated"));
    if (!m_client.auth().currentSession())
        throw SyncError(QStringLiteral("No active session"));
    // A playlist's films and episodes make a text that takes far longer than a frame to write: it
    // is written on a worker, where the lists are let go too.
    auto write = [movies = std::move(movies), series = std::move(series), playlistUrl]() mutable {
        const QJsonObject body{{"movies", std::exchange(movies, {})},
                               {"series", std::exchange(series, {})},
                               {"m3u_url", playlistUrl},
                               {"provider", extractProvider(playlistUrl)}};
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    };
    QByteArray text = co_await runOnWorker(*QThreadPool::globalInstance(), std::move(write));
    const Result<RestReply> reply = co_await m_api.postJsonText(QStringLiteral("/content/sync"),
                                                                std::move(text), std::chrono::seconds(30));
    if (!reply)
        throw SyncError(reply.error().message());
    if (reply->status != 200)
        throw SyncError(QStringLiteral("Server sync failed: %1").arg(reply->status));
    if (!reply->json)
        throw SyncError(QStringLiteral("Server sync answered no JSON object"));
    co_return *reply->json;
}

}  // namespace zuvelo
