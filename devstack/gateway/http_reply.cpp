#include "http_reply.h"

#include "jwt.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace zuvelo::devstack {

QByteArray requestHeader(const QHttpServerRequest& request, QByteArrayView name)
{
    QByteArray joined;
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!joined.isEmpty())
            joined += ", ";
        joined += value.trimmed();
    }
    return joined;
}

QByteArray bearerToken(const QHttpServerRequest& request)
{
    const QByteArray value = requestHeader(request, "authorization");
    if (value.size() > 7 && value.first(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        return value.mid(7).trimmed();
    return {};
}

QHttpServerResponse rawJsonReply(int status, const QByteArray& json)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), json,
                               static_cast<QHttpServerResponse::StatusCode>(status));
}

QHttpServerResponse jsonReply(int status, const QJsonValue& body)
{
    const QByteArray json = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                           : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return rawJsonReply(status, json);
}

QHttpServerResponse emptyReply(int status)
{
    return QHttpServerResponse(static_cast<QHttpServerResponse::StatusCode>(status));
}

QHttpServerResponse restError(int status, const QString& code, const QString& message,
                              const QJsonValue& details, const QJsonValue& hint)
{
    return jsonReply(status,
                     QJsonObject{{"code", code}, {"details", details}, {"hint", hint}, {"message", message}});
}

std::optional<QHttpServerResponse> refuseWithoutApiKey(const QHttpServerRequest& request, const Jwt& jwt)
{
    QByteArray key = requestHeader(request, "apikey");
    if (key.isEmpty())
        key = request.query().queryItemValue(QStringLiteral("apikey")).toUtf8();
    if (key.isEmpty())
        return jsonReply(401, QJsonObject{{"message", "No API key found in request"}});
    const auto verified = jwt.verify(key, QDateTime::currentSecsSinceEpoch());
    const QString role = verified.claims.value("role").toString();
    if (verified.problem != Jwt::Problem::None || (role != "anon" && role != "service_role")) {
        return jsonReply(
            401, QJsonObject{{"message", "Invalid API key"},
                             {"hint", "Double check your Supabase `anon` or `service_role` API key."}});
    }
    return std::nullopt;
}

}  // namespace zuvelo::devstack
