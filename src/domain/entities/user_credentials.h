#pragma once

#include "core/utils/clock.h"
#include "domain/entities/xtream_codes.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zuvelo {

// The IPTV credentials inside an account row. Carries secrets: never log them.
class UserCredentials {
public:
    struct Fields {
        std::optional<QString> m3uUrl;
        std::optional<XtreamCodes> xtreamCodes;
        QString provider = QStringLiteral("unknown");
        QString addedBy = QStringLiteral("admin");
        QDateTime addedAt;
    };

    explicit UserCredentials(Fields fields) : m_fields(std::move(fields)) {}

    const std::optional<QString>& m3uUrl() const { return m_fields.m3uUrl; }
    const std::optional<XtreamCodes>& xtreamCodes() const { return m_fields.xtreamCodes; }
    const QString& provider() const { return m_fields.provider; }
    const QString& addedBy() const { return m_fields.addedBy; }
    const QDateTime& addedAt() const { return m_fields.addedAt; }

    // True when there is a playlist address that is not empty.
    bool hasM3u() const { return m_fields.m3uUrl && !m_fields.m3uUrl->isEmpty(); }

    // "m3u_url" (else "m3uUrl"), "xtream_codes", "provider" ("unknown"), "added_by" ("admin"),
    // "added_at" (else "addedAt"; absent: the clock's local time). Throws JsonReadError.
    static UserCredentials fromJson(const QJsonObject& json, const Clock& clock = Clock::system());
    // Writes the snake_case keys the reader reads first, so stored credentials read back whole.
    QJsonObject toJson() const;

private:
    Fields m_fields;
};

}  // namespace zuvelo
