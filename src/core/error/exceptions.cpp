/*
 * Builds the exceptions' text once, so what() can return stored bytes.
 */
#include "core/error/exceptions.h"

namespace zuvelo {

// m_what is made from the prefix and message, so it must stay declared after them.
AppException::AppException(const char* prefix, QString message)
    : m_prefix(QString::fromLatin1(prefix)), m_message(std::move(message)),
      m_what(toString().toUtf8())
{
}

QString errorText(const std::exception& e)
{
    if (const auto* app = dynamic_cast<const AppException*>(&e))
        return app->toString();
    return QString::fromUtf8(e.what());
}

}  // namespace zuvelo
