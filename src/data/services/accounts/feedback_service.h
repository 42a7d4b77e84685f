#pragma once

#include "domain/entities/shared_enums.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class HostedBackendClient;
struct HostedUser;

// Stores the user's feedback as one row of the hosted "user_feedback" table, with the app's
// real version and operating system. Never raises.
class FeedbackService {
public:
    explicit FeedbackService(HostedBackendClient& hosted) : m_hosted(hosted) {}

    QCoro::Task<bool> submitFeedback(std::optional<QString> email, FeedbackType type, QString message,
                                     std::optional<QString> name, QString subject);

    // The row as it is inserted; given values win over the signed-in user's.
    static QJsonObject feedbackRow(const std::optional<HostedUser>& user, const std::optional<QString>& email,
                                   FeedbackType type, const QString& message,
                                   const std::optional<QString>& name, const QString& subject);
    // The operating system in lower case: "windows", "macos", "linux", ...
    static QString platformName();
    static QString appVersion();

private:
    HostedBackendClient& m_hosted;
};

}  // namespace zuvelo
