/*
 * Converts a "users" row to a UserAccount and back. Reading fills a Fields value in one go, with
 * defaults for what the row may lack, and hands nested credentials to UserCredentials along with
 * the same clock. Writing produces the same keys, so defaults chosen while reading become real
 * values in the next row written.
 */
#include "domain/entities/user_account.h"

#include "core/utils/iso_date_time.h"
#include "core/utils/json_fields.h"

namespace zuvelo {

namespace {

using L = QLatin1StringView;
// Reader and writer share these column names, so renaming one changes both which stored rows can
// be read and what is written.
const L kId("id");
const L kAuthId("auth_id");
const L kEmail("email");
const L kName("name");
const L kPhone("phone");
const L kCountry("country");
const L kStatus("status");
const L kCredentials("credentials");
const L kCreatedAt("created_at");
const L kUpdatedAt("updated_at");
const L kCredentialsUpdatedAt("credentials_updated_at");
const L kTelegramHandle("telegram_handle");
const L kTelegramChatId("telegram_chat_id");
const L kTelegramLinkedAt("telegram_linked_at");
const L kPasswordResetAt("password_reset_at");

}  // namespace

UserAccount UserAccount::fromJson(const QJsonObject& row, const Clock& clock)
{
    // Read ahead of the others because it also stands in for a missing "auth_id": a row with id
    // "u1" and no "auth_id" gets the authId "u1".
    QString id = json::requireString(row, kId);
    const auto credentials = json::optObject(row, kCredentials);
    // Kept as optionals and tested below, since value_or(localNow(clock)) would ask the clock even
    // when the row has the time.
    const auto createdAt = json::optDateTime(row, kCreatedAt);
    const auto updatedAt = json::optDateTime(row, kUpdatedAt);
    // The initializers must follow the declaration order of Fields and run in that order; id is
    // copied, not moved, because authId still needs it. When both times are missing the clock is
    // asked twice, so createdAt and updatedAt may differ slightly.
    return UserAccount(Fields{
        .id = id,
        .authId = json::optString(row, kAuthId).value_or(id),
        .email = json::requireString(row, kEmail),
        .name = json::requireString(row, kName),
        .phone = json::optString(row, kPhone),
        .country = json::optString(row, kCountry),
        .status = json::optString(row, kStatus).value_or(QStringLiteral("pending")),
        .credentials = credentials
                           ? std::optional<UserCredentials>(UserCredentials::fromJson(*credentials, clock))
                           : std::nullopt,
        .createdAt = createdAt ? *createdAt : localNow(clock),
        .updatedAt = updatedAt ? *updatedAt : localNow(clock),
        .credentialsUpdatedAt = json::optDateTime(row, kCredentialsUpdatedAt),
        .telegramHandle = json::optString(row, kTelegramHandle),
        .telegramChatId = json::optString(row, kTelegramChatId),
        .telegramLinkedAt = json::optDateTime(row, kTelegramLinkedAt),
        .passwordResetAt = json::optDateTime(row, kPasswordResetAt),
    });
}

QJsonObject UserAccount::toJson() const
{
    const auto& f = m_fields;
    // The object includes the credentials with their password, so it must not be logged either.
    return QJsonObject{
        {kId, f.id},
        {kAuthId, f.authId},
        {kEmail, f.email},
        {kName, f.name},
        {kPhone, json::orNull(f.phone)},
        {kCountry, json::orNull(f.country)},
        {kStatus, f.status},
        {kCredentials, f.credentials ? QJsonValue(f.credentials->toJson()) : QJsonValue(QJsonValue::Null)},
        {kCreatedAt, json::dateTimeValue(f.createdAt)},
        {kUpdatedAt, json::dateTimeValue(f.updatedAt)},
        {kCredentialsUpdatedAt, json::orNull(f.credentialsUpdatedAt)},
        {kTelegramHandle, json::orNull(f.telegramHandle)},
        {kTelegramChatId, json::orNull(f.telegramChatId)},
        {kTelegramLinkedAt, json::orNull(f.telegramLinkedAt)},
        {kPasswordResetAt, json::orNull(f.passwordResetAt)},
    };
}

}  // namespace zuvelo
