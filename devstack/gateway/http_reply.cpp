/*
 * Reads headers, query values and tokens from requests, builds JSON replies, and turns away
 * callers whose API key does not fit. Both refuse functions rest on apiKeyRole(), which yields
 * either a role or a finished 401 reply; an empty optional from them means the request may go on.
 */
#include "http_reply.h"

#include "jwt.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <variant>

namespace zuvelo::devstack {

// Repeated headers are joined in order, so values a and b give "a, b". A header that is absent
// gives an empty array.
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

QUrlQuery formQuery(const QHttpServerRequest& request)
{
    // The query is taken still encoded so that a plus meaning a space can be told from an escaped
    // one: "a+b%2Bc" becomes "a%20b%2Bc", which decodes to "a b+c".
    QString query = request.url().query(QUrl::FullyEncoded);
    query.replace(u'+', QLatin1String("%20"));
    return QUrlQuery(query);
}

QByteArray bearerToken(const QHttpServerRequest& request)
{
    const QByteArray value = requestHeader(request, "authorization");
    // The size test comes first because first(7) needs at least seven bytes. A bare "Bearer" or
    // another scheme gives an empty token.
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
    // A body that is neither array nor object, such as null or a string, goes out as {}, since
    // toObject() then yields an empty object.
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

namespace {

// The role of the request's API key; empty when it has none. A key that is not one of the
// project's gets the gateway's 401.
std::variant<QString, QHttpServerResponse> apiKeyRole(const QHttpServerRequest& request, const Jwt& jwt)
{
    // The header wins; the query parameter is read only when the header is absent or empty.
    QByteArray key = requestHeader(request, "apikey");
    if (key.isEmpty())
        key = formQuery(request).queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
    if (key.isEmpty())
        return jsonReply(401, QJsonObject{{"message", "No API key found in request"}});
    const auto verified = jwt.verify(key, QDateTime::currentSecsSinceEpoch());
    const QString role = verified.claims.value("role").toString();
    // The role is trusted only together with a clean verification, and a valid token with another
    // role, such as a signed-in user's, is refused like a bad key.
    if (verified.problem != Jwt::Problem::None || (role != "anon" && role != "service_role")) {
        return jsonReply(
            401, QJsonObject{{"message", "Invalid API key"},
                             {"hint", "Double check your Supabase `anon` or `service_role` API key."}});
    }
    return role;
}

}  // namespace

std::optional<QHttpServerResponse> refuseWithoutApiKey(const QHttpServerRequest& request, const Jwt& jwt)
{
    auto role = apiKeyRole(request, jwt);
    // get_if gives null when the variant holds a role, so only a refusal is moved out and
    // returned.
    if (auto* refused = std::get_if<QHttpServerResponse>(&role))
        return std::move(*refused);
    return std::nullopt;
}

std::optional<QHttpServerResponse> refuseWithoutServiceRole(const QHttpServerRequest& request, const Jwt& jwt)
{
    auto role = apiKeyRole(request, jwt);
    if (auto* refused = std::get_if<QHttpServerResponse>(&role))
        return std::move(*refused);
    // A valid anon key gets 403 here, while a missing or invalid key has already been answered
    // with 401.
    if (std::get<QString>(role) != QLatin1String("service_role"))
        return jsonReply(403, QJsonObject{{"message", "This endpoint requires the service_role key"}});
    return std::nullopt;
}

}  // namespace zuvelo::devstack
