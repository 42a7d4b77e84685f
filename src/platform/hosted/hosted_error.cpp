/*
 * Renders a failed backend call as one line of text and uses it for both what() and the message of
 * the converted Failure.
 */
#include "platform/hosted/hosted_error.h"

#include <QStringList>

namespace zuvelo {

HostedError::HostedError(Kind kind, QString message, int status, QString code, QString details, QString hint)
    : m_kind(kind),
      m_message(std::move(message)),
      m_status(status),
      m_code(std::move(code)),
      m_details(std::move(details)),
      m_hint(std::move(hint))
{
    // what() returns a pointer into m_what, so the text is made here, after the fields it reads
    // are set, and lives as long as the error.
    m_what = toString().toUtf8();
}

QString HostedError::toString() const
{
    QString prefix;
    switch (m_kind) {
    case Kind::Auth:
        prefix = QStringLiteral("AuthError");
        break;
    case Kind::Database:
        prefix = QStringLiteral("DatabaseError");
        break;
    case Kind::Network:
        prefix = QStringLiteral("NetworkError");
        break;
    case Kind::Timeout:
        prefix = QStringLiteral("TimeoutError");
        break;
    }
    QString text = prefix + QStringLiteral(": ") + m_message;
    // A refusal reads like "DatabaseError: duplicate key (status: 409, code: 23505)". Status 0 and
    // empty fields are left out, and the hint does not appear in the text.
    QStringList facts;
    if (m_status > 0)
        facts << QStringLiteral("status: %1").arg(m_status);
    if (!m_code.isEmpty())
        facts << QStringLiteral("code: %1").arg(m_code);
    if (!m_details.isEmpty())
        facts << QStringLiteral("details: %1").arg(m_details);
    if (!facts.isEmpty())
        text += QStringLiteral(" (") + facts.join(QStringLiteral(", ")) + u')';
    return text;
}

Failure HostedError::toFailure() const
{
    if (m_kind == Kind::Network || m_kind == Kind::Timeout)
        return NetworkFailure(toString());
    return ServerFailure(toString());
}

}  // namespace zuvelo
