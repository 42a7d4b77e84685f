#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>

#include <optional>

class QHttpServerRequest;

namespace zuvelo::devstack {

class Jwt;

// A request header by name, case-insensitively; repeated headers joined by ", ".
QByteArray requestHeader(const QHttpServerRequest& request, QByteArrayView name);
// The query string as the real services read it: "+" is a space (the form-encoding rule), and
// "%2B" a plus.
QUrlQuery formQuery(const QHttpServerRequest& request);
// The token of an "Authorization: Bearer <token>" header, or empty.
QByteArray bearerToken(const QHttpServerRequest& request);

QHttpServerResponse jsonReply(int status, const QJsonValue& body);
QHttpServerResponse rawJsonReply(int status, const QByteArray& json);
QHttpServerResponse emptyReply(int status);

// The table layer's error body: code, details, hint, message.
QHttpServerResponse restError(int status, const QString& code, const QString& message,
                              const QJsonValue& details = QJsonValue::Null,
                              const QJsonValue& hint = QJsonValue::Null);

// The gateway's key check, in front of both the auth and the table prefixes: a missing or
// invalid apikey gets the gateway's 401 bodies.
std::optional<QHttpServerResponse> refuseWithoutApiKey(const QHttpServerRequest& request, const Jwt& jwt);

// The stack's test endpoints (mailbox, fault injection) answer the service-role key only, never
// the anonymous key every copy of the app carries: 401 without a valid key, 403 for another role.
std::optional<QHttpServerResponse> refuseWithoutServiceRole(const QHttpServerRequest& request,
                                                            const Jwt& jwt);

}  // namespace zuvelo::devstack
