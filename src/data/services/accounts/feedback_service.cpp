/*
 * Builds one feedback row from the caller's input, the signed-in user and facts about the running
 * app, then inserts it through the hosted client. The current user is read before the coroutine
 * suspends for the insert, so a sign-out during the request does not change the row. Building the
 * row needs no network access, and an exception on the way becomes false.
 */
#include "data/services/accounts/feedback_service.h"

#include "core/config/build_settings.h"
#include "core/logging/log.h"
#include "platform/hosted/hosted_backend_client.h"

#include <QSysInfo>

namespace zuvelo {
namespace {

// An empty text is sent as null, like a missing one.
QJsonValue nonEmptyOrNull(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

}  // namespace

// The last branch gives "linux" on Linux. Windows and macOS have branches of their own because
// kernelType() would give "winnt" and "darwin" there.
QString FeedbackService::platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QSysInfo::kernelType().toLower();
#endif
}

QString FeedbackService::appVersion()
{
    return QString::fromUtf8(settings::kAppVersion);
}

QJsonObject FeedbackService::feedbackRow(const std::optional<HostedUser>& user,
                                         const std::optional<QString>& email, FeedbackType type,
                                         const QString& message, const std::optional<QString>& name,
                                         const QString& subject)
{
    // The user's values replace only a missing argument, not an empty one: email "" with a
    // signed-in user stays "" here, and nonEmptyOrNull() then sends null.
    std::optional<QString> sender = email;
    std::optional<QString> senderName = name;
    if (user) {
        if (!sender)
            sender = user->email;
        // A metadata name that is not a string is ignored, so the row's name is then null.
        if (!senderName && user->userMetadata.value(QLatin1StringView("name")).isString())
            senderName = user->userMetadata.value(QLatin1StringView("name")).toString();
    }
    return QJsonObject{{"user_id", user ? QJsonValue(user->id) : QJsonValue(QJsonValue::Null)},
                       {"email", nonEmptyOrNull(sender)},
                       {"name", nonEmptyOrNull(senderName)},
                       {"subject", subject},
                       {"message", message},
                       {"feedback_type", feedbackTypeName(type)},
                       {"platform", platformName()},
                       {"app_version", appVersion()},
                       {"device_info", QJsonObject()},
                       {"status", "new"}};
}

QCoro::Task<bool> FeedbackService::submitFeedback(std::optional<QString> email, FeedbackType type,
                                                  QString message, std::optional<QString> name,
                                                  QString subject)
{
    try {
        const QJsonObject row =
            feedbackRow(m_hosted.auth().currentUser(), email, type, message, name, subject);
        // The result is not read: a failed insert shows only as an exception, which skips the
        // success path below.
        co_await m_hosted.from(QStringLiteral("user_feedback")).insert(row).execute();
        qCDebug(lcAuth) << "✅ Feedback submitted successfully";
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "❌ Error submitting feedback:" << e.what();
        co_return false;
    }
}

}  // namespace zuvelo
