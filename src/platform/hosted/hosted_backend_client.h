#pragma once

#include "core/utils/clock.h"
#include "platform/hosted/hosted_auth.h"
#include "platform/hosted/hosted_http.h"
#include "platform/hosted/hosted_query.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace zuvelo {

class SecretStore;

struct HostedClientOptions {
    QUrl url;         // the backend's base address
    QString anonKey;  // the anonymous client key
    std::chrono::milliseconds timeout{30'000};
    QString sessionKey = QStringLiteral("hosted_backend_session");
    // Access tokens are refreshed this long before they run out.
    std::chrono::seconds refreshMargin{30};
    // A refresh that gets no answer or a server failure is tried again at once, up to this many
    // attempts, each short enough that the retry lands inside the server's reuse interval (10 s
    // on hosted projects), where a token whose reply was lost is still answered.
    int refreshAttempts = 3;
    std::chrono::milliseconds refreshAttemptTimeout{4'000};

    // The build's settings (the development stack by default).
    static HostedClientOptions fromBuildSettings();
};

// The app's one client of the hosted backend: authentication (auth()), tables (from()) and
// remote procedures (rpc()). Every call is asynchronous, has a time-out, and raises a
// HostedError on failure. Table calls carry the signed-in user's token (refreshed ahead of its
// expiry, and once more when the server refuses it), or the anonymous key.
class HostedBackendClient : public QObject {
    Q_OBJECT

public:
    HostedBackendClient(HostedClientOptions options, SecretStore& secrets,
                        const Clock& clock = Clock::system(), QNetworkAccessManager* network = nullptr,
                        QObject* parent = nullptr);
    ~HostedBackendClient() override;

    HostedAuth& auth() { return *m_auth; }
    const HostedAuth& auth() const { return *m_auth; }

    HostedQuery from(const QString& table) { return HostedQuery(this, table); }

    // The manager every call goes through.
    QNetworkAccessManager& network() { return *m_network; }

    // Calls a procedure with named arguments; answers its JSON (null for no body).
    QCoro::Task<QJsonValue> rpc(QString function, QJsonObject params = {});

    // Sends a table-layer request as the current caller; raises HostedError for any status
    // of 400 and above.
    QCoro::Task<HostedResponse> sendRest(HostedRequest request);

private:
    HostedClientOptions m_options;
    QNetworkAccessManager* m_network;
    std::unique_ptr<HostedHttp> m_http;
    HostedAuth* m_auth;
};

}  // namespace zuvelo
