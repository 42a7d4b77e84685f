#pragma once

#include "core/utils/clock.h"
#include "domain/entities/user_credentials.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zuvelo {

// The signed-in person's row of the hosted "users" table.
class UserAccount {
public:
    struct Fields {
        QString id;
        QString authId;
        QString email;
        QString name;
        std::optional<QString> phone;
        std::optional<QString> country;
        QString status = QStringLiteral("pending");
        std::optional<UserCredentials> credentials;
        QDateTime createdAt;
        QDateTime updatedAt;
        std::optional<QDateTime> credentialsUpdatedAt;
        std::optional<QString> telegramHandle;
        std::optional<QString> telegramChatId;
        std::optional<QDateTime> telegramLinkedAt;
        std::optional<QDateTime> passwordResetAt;
    };

    explicit UserAccount(Fields fields) : m_fields(std::move(fields)) {}

    const QString& id() const { return m_fields.id; }
    const QString& authId() const { return m_fields.authId; }
    const QString& email() const { return m_fields.email; }
    const QString& name() const { return m_fields.name; }
    const std::optional<QString>& phone() const { return m_fields.phone; }
    const std::optional<QString>& country() const { return m_fields.country; }
    const QString& status() const { return m_fields.status; }
    const std::optional<UserCredentials>& credentials() const { return m_fields.credentials; }
    const QDateTime& createdAt() const { return m_fields.createdAt; }
    const QDateTime& updatedAt() const { return m_fields.updatedAt; }
    const std::optional<QDateTime>& credentialsUpdatedAt() const { return m_fields.credentialsUpdatedAt; }
    const std::optional<QString>& telegramHandle() const { return m_fields.telegramHandle; }
    const std::optional<QString>& telegramChatId() const { return m_fields.telegramChatId; }
    const std::optional<QDateTime>& telegramLinkedAt() const { return m_fields.telegramLinkedAt; }
    const std::optional<QDateTime>& passwordResetAt() const { return m_fields.passwordResetAt; }
    const Fields& fields() const { return m_fields; }

    // Exact, case-sensitive tests of the status; any other status is neither.
    bool isActive() const { return m_fields.status == QLatin1StringView("active"); }
    bool isPending() const { return m_fields.status == QLatin1StringView("pending"); }

    // Maps a "users" row. Throws JsonReadError when "id", "email" or "name" is missing or null,
    // a key holds another JSON type, or a date-time is not ISO-8601. Missing times take the
    // clock's local time.
    static UserAccount fromJson(const QJsonObject& row, const Clock& clock = Clock::system());
    // Every key of the row, null for none; times as ISO-8601 (UTC ends in "Z").
    QJsonObject toJson() const;

private:
    Fields m_fields;
};

}  // namespace zuvelo
