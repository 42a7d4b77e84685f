#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace zuvelo {

// Base of the two layer exceptions: a message plus a fixed prefix in the text form.
class AppException : public std::exception {
public:
    const QString& message() const { return m_message; }
    // "<Kind>: <message>"; callers embed this whole text when they wrap a cause.
    QString toString() const { return m_prefix + m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

protected:
    AppException(const char* prefix, QString message);

private:
    QString m_prefix;
    QString m_message;
    QByteArray m_what;
};

// Raised by every failing operation of the storage layer.
class CacheException : public AppException {
public:
    explicit CacheException(QString message) : AppException("CacheException: ", std::move(message)) {}
};

// Raised by the M3U reader.
class ParseException : public AppException {
public:
    explicit ParseException(QString message) : AppException("ParseException: ", std::move(message)) {}
};

// Raised by a JSON reader of a record when the object cannot be read as a whole: a required key is
// missing, a key holds another JSON type, or a date-time text is not ISO-8601. The storage layer
// above catches it and wraps it in its own failure.
class JsonReadError : public AppException {
public:
    explicit JsonReadError(QString message) : AppException("JsonReadError: ", std::move(message)) {}
};

// The text form of whatever was caught: ours keep their prefix, others give what().
QString errorText(const std::exception& e);

}  // namespace zuvelo
