#pragma once

#include "core/utils/clock.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace zuvelo {

// The signed-in user as the authentication server describes it.
struct HostedUser {
    QString id;
    QString email;
    QJsonObject userMetadata;  // "full_name", "name", ...
    QJsonObject raw;           // the whole user object

    // Requires "id"; none for anything else.
    static std::optional<HostedUser> fromJson(const QJsonObject& json);
};

// A signed-in session: the access token (a JWT whose "exp" says when it runs out), the refresh
// token that buys the next one, and the user.
struct HostedSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0;  // Unix seconds
    HostedUser user;

    // A reply counts as a session only when it carries an access token and a user. The expiry
    // is read from the token itself, falling back to "expires_at", then "expires_in".
    static std::optional<HostedSession> fromJson(const QJsonObject& json, const Clock& clock);
    QJsonObject toJson() const;

    // True when the access token runs out within the margin.
    bool expiresWithin(std::chrono::seconds margin, const Clock& clock) const;
};

// The "exp" claim of a JWT, read without checking the signature; none when unreadable.
std::optional<qint64> jwtExpiry(const QString& token);

}  // namespace zuvelo
