#pragma once

#include "core/error/failures.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace zuvelo {

// One answer of the service REST API, whatever its status: the calling service decides what a
// status means, so only a transport failure or a time-out is a Failure.
struct RestReply {
    int status = 0;
    QByteArray body;
    std::optional<QJsonObject> json;  // the body, when it is a JSON object

    // `success` is true.
    bool success() const;
    // The `error` text, or empty.
    QString error() const;
    // The `message` text, or empty.
    QString message() const;
};

// The client of the service's REST API: paths are appended to the base address (whose path ends
// in "/api"), bodies are JSON with "Content-Type" "application/json", and while a session exists
// its access token goes along as a bearer token. Every call has the time-out its caller gives;
// only a call whose token the server refused (401) is sent once more, with the token the renewal
// answers. The token and the bodies never reach the log.
class RestApiClient {
public:
    // The signed-in session's access token, or empty without a session. Asked at each call, so a
    // refreshed token is picked up.
    using AccessToken = std::function<QString()>;
    // Given the token the server refused, the token to try once more with, or empty for none.
    using RenewToken = std::function<QCoro::Task<QString>(QString refused)>;

    explicit RestApiClient(QNetworkAccessManager& network, AccessToken accessToken = {},
                           QString baseUrl = defaultBaseUrl(), RenewToken renewToken = {});

    static QString defaultBaseUrl();
    const QString& baseUrl() const { return m_baseUrl; }

    // `path` begins with "/" and may carry a query ("/premium/check-content?user_id=..."), taken as
    // written. `logPath` stands in for the path in the log when the path holds a secret.
    QCoro::Task<Result<RestReply>> get(QString path, std::chrono::milliseconds timeout,
                                       QString logPath = {}) const;
    // No body for std::nullopt.
    QCoro::Task<Result<RestReply>> post(QString path, std::optional<QJsonObject> body,
                                        std::chrono::milliseconds timeout) const;
    QCoro::Task<Result<RestReply>> patch(QString path, QJsonObject body,
                                         std::chrono::milliseconds timeout) const;
    // A body the caller has serialised already: a large one is made off the UI thread.
    QCoro::Task<Result<RestReply>> postJsonText(QString path, QByteArray json,
                                                std::chrono::milliseconds timeout) const;

private:
    QCoro::Task<Result<RestReply>> send(QByteArray method, QString path, std::optional<QByteArray> body,
                                        std::chrono::milliseconds timeout, QString logPath = {}) const;

    QPointer<QNetworkAccessManager> m_network;
    AccessToken m_accessToken;
    QString m_baseUrl;
    RenewToken m_renewToken;
};

}  // namespace zuvelo
