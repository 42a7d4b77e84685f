/*
 * Converts the credentials object inside an account row to UserCredentials and back. Two values
 * are accepted under a snake_case or a camelCase key, but writing uses snake_case alone, so
 * camelCase input comes out converted.
 */
#include "domain/entities/user_credentials.h"

#include "core/utils/iso_date_time.h"
#include "core/utils/json_fields.h"

namespace zuvelo {

namespace {

using L = QLatin1StringView;

// The first of the keys that holds a value.
std::optional<QString> firstString(const QJsonObject& json, L key, L fallback)
{
    // The test is for a value, not for text: if optString returns an empty string, it is kept and
    // the second key is not tried.
    auto value = json::optString(json, key);
    return value ? value : json::optString(json, fallback);
}

}  // namespace

UserCredentials UserCredentials::fromJson(const QJsonObject& json, const Clock& clock)
{
    // The object may be absent, but one that is present must be complete: an error from
    // XtreamCodes::fromJson passes through here and fails the whole account row.
    const auto xtream = json::optObject(json, L("xtream_codes"));
    auto addedAt = json::optDateTime(json, L("added_at"));
    if (!addedAt)
        addedAt = json::optDateTime(json, L("addedAt"));
    return UserCredentials(Fields{
        .m3uUrl = firstString(json, L("m3u_url"), L("m3uUrl")),
        .xtreamCodes = xtream ? std::optional<XtreamCodes>(XtreamCodes::fromJson(*xtream)) : std::nullopt,
        .provider = json::optString(json, L("provider")).value_or(QStringLiteral("unknown")),
        .addedBy = json::optString(json, L("added_by")).value_or(QStringLiteral("admin")),
        .addedAt = addedAt ? *addedAt : localNow(clock),
    });
}

QJsonObject UserCredentials::toJson() const
{
    return QJsonObject{
        {L("m3u_url"), json::orNull(m3uUrl())},
        {L("xtream_codes"),
         xtreamCodes() ? QJsonValue(xtreamCodes()->toJson()) : QJsonValue(QJsonValue::Null)},
        {L("provider"), provider()},
        {L("added_by"), addedBy()},
        {L("added_at"), json::dateTimeValue(addedAt())},
    };
}

}  // namespace zuvelo
