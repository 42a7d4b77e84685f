/*
 * Signs and checks tokens made of three base64url parts joined by dots, the third being the
 * HMAC-SHA256 of the first two under one secret used in both directions. Signing builds the text
 * and appends its MAC. Verifying decodes the parts, checks the algorithm and recomputes the MAC
 * before it parses the payload, so no claims come back from a token whose signature does not
 * match.
 */
#include "jwt.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace zuvelo::devstack {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray mac(const QByteArray& secret, const QByteArray& data)
{
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
}

// Compares without an early exit, so timing says nothing about where a forged signature fails.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QByteArray Jwt::sign(const QJsonObject& claims) const
{
    const QByteArray header =
        QJsonDocument(QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}}).toJson(QJsonDocument::Compact);
    const QByteArray body = header.toBase64(kBase64Url) + '.' +
                            QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    return body + '.' + mac(m_secret, body).toBase64(kBase64Url);
}

Jwt::Verified Jwt::verify(const QByteArray& token, qint64 nowSeconds) const
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return {Problem::Malformed, {}};
    // Decodes strictly: a character outside the base64url alphabet yields no value instead of
    // being skipped, and the token ends as Malformed.
    const auto decode = [](const QByteArray& part) {
        return QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding |
                                                        QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto header = decode(parts[0]);
    const auto payload = decode(parts[1]);
    const auto signature = decode(parts[2]);
    if (!header || !payload || !signature)
        return {Problem::Malformed, {}};
    const auto headerJson = QJsonDocument::fromJson(*header).object();
    if (headerJson.value("alg").toString() != QLatin1String("HS256"))
        return {Problem::Malformed, {}};
    // The MAC covers the encoded text as received; a payload serialised again could differ in key
    // order or spacing.
    if (!sameBytes(mac(m_secret, parts[0] + '.' + parts[1]), *signature))
        return {Problem::BadSignature, {}};
    const auto doc = QJsonDocument::fromJson(*payload);
    if (!doc.isObject())
        return {Problem::Malformed, {}};
    const QJsonObject claims = doc.object();
    // With exp 1000 a token passes at 999 and is Expired at 1000. Without exp it does not expire;
    // a non-numeric exp reads as 0.
    if (claims.contains("exp") && claims.value("exp").toDouble() <= double(nowSeconds))
        return {Problem::Expired, claims};
    return {Problem::None, claims};
}

}  // namespace zuvelo::devstack
