#pragma once

#include "core/error/failures.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace zuvelo {

// A failed call to the hosted backend. Its text form carries the message, the HTTP status and
// the error code, so callers that choose a message by keyword (for example "same_password" or
// "422") find them; it never carries a token.
class HostedError : public std::exception {
public:
    enum class Kind {
        Auth,      // the authentication server refused the call
        Database,  // the table layer or a procedure refused the call
        Network,   // no usable reply arrived
        Timeout,   // no reply within the call's time-out
    };

    HostedError(Kind kind, QString message, int status = 0, QString code = {}, QString details = {},
                QString hint = {});

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    int status() const { return m_status; }  // 0 when no HTTP reply arrived
    const QString& code() const { return m_code; }
    const QString& details() const { return m_details; }
    const QString& hint() const { return m_hint; }

    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

    // The same failure for callers that return Result<T>: transport kinds become
    // NetworkFailure, refusals ServerFailure; the message is the text form.
    Failure toFailure() const;

private:
    Kind m_kind;
    QString m_message;
    int m_status;
    QString m_code;
    QString m_details;
    QString m_hint;
    QByteArray m_what;
};

}  // namespace zuvelo
