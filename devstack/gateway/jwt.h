#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zuvelo::devstack {

// HS256 JSON Web Tokens: the access tokens the gateway issues and the anonymous key.
class Jwt {
public:
    explicit Jwt(QByteArray secret) : m_secret(std::move(secret)) {}

    QByteArray sign(const QJsonObject& claims) const;

    enum class Problem { None, Malformed, BadSignature, Expired };
    struct Verified {
        Problem problem = Problem::None;
        QJsonObject claims;
    };
    // Checks the signature and, when the claims carry one, the expiry against nowSeconds.
    Verified verify(const QByteArray& token, qint64 nowSeconds) const;

private:
    QByteArray m_secret;
};

}  // namespace zuvelo::devstack
