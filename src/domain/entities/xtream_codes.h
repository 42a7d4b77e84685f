#pragma once

#include <QJsonObject>
#include <QString>

namespace zuvelo {

// The three values of an Xtream Codes account. Carries a password: never log it.
class XtreamCodes {
public:
    XtreamCodes(QString serverUrl, QString username, QString password)
        : m_serverUrl(std::move(serverUrl)),
          m_username(std::move(username)),
          m_password(std::move(password))
    {}

    const QString& serverUrl() const { return m_serverUrl; }
    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }

    // Keys "server_url", "username", "password", all required; throws JsonReadError.
    static XtreamCodes fromJson(const QJsonObject& json);
    // The same keys the reader reads.
    QJsonObject toJson() const;

    bool operator==(const XtreamCodes&) const = default;

private:
    QString m_serverUrl;
    QString m_username;
    QString m_password;
};

}  // namespace zuvelo
