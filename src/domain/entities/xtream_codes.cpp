/*
 * Reads and writes the three strings of an Xtream Codes account under one shared set of keys.
 */
#include "domain/entities/xtream_codes.h"

#include "core/utils/json_fields.h"

namespace zuvelo {

namespace {
const QLatin1StringView kServerUrl("server_url");
const QLatin1StringView kUsername("username");
const QLatin1StringView kPassword("password");
}  // namespace

XtreamCodes XtreamCodes::fromJson(const QJsonObject& json)
{
    // Arguments are evaluated in no fixed order, so with several keys missing, which one throws
    // first may vary.
    return XtreamCodes(json::requireString(json, kServerUrl), json::requireString(json, kUsername),
                       json::requireString(json, kPassword));
}

QJsonObject XtreamCodes::toJson() const
{
    return QJsonObject{{kServerUrl, m_serverUrl}, {kUsername, m_username}, {kPassword, m_password}};
}

}  // namespace zuvelo
