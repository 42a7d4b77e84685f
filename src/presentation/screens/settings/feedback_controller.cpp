/*
 * Checks the feedback form, looks up the sender from the signed-in account and sends the texts
 * through the settings services. loadUser() stores the name and address that a later submit()
 * passes along, so a form sent before that read has finished goes out without them. A null
 * services pointer is accepted: no sender is loaded and a submission ends in failed.
 */
#include "presentation/screens/settings/feedback_controller.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"

#include <QPointer>

namespace zuvelo {

FeedbackController::FeedbackController(SettingsServices* services, QObject* parent)
    : QObject(parent),
      m_services(services)
{}

FeedbackController* FeedbackController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<FeedbackController>::forQml();
}

void FeedbackController::loadUser()
{
    qCDebug(lcUi) << "💬 Feedback: form shown";
    loadUserSteps();
}

QCoro::Task<> FeedbackController::loadUserSteps()
{
    // The old values go first, so a previous account's name and address are not shown during the
    // read, nor kept when nobody is signed in.
    m_name.reset();
    m_email.reset();
    emit userChanged();
    if (!m_services || m_services->currentUserId().isEmpty())
        co_return;
    QPointer<FeedbackController> self(this);
    const std::optional<UserAccount> account = co_await m_services->currentAccount();
    if (!self || !account)
        co_return;
    m_name = account->name();
    m_email = account->email();
    emit userChanged();
}

QVariantMap FeedbackController::validate(const QString& subject, const QString& message)
{
    QString subjectError;
    if (subject.trimmed().isEmpty())
        subjectError = QStringLiteral("feedback.subject_required");
    QString messageError;
    // The length is measured after trimming: "too short" with spaces around it counts 9 and is
    // refused, while 10 passes.
    const QString body = message.trimmed();
    if (body.isEmpty())
        messageError = QStringLiteral("feedback.message_required");
    else if (body.size() < 10)  // UTF-16 code units
        messageError = QStringLiteral("feedback.message_short");
    return {{"subject", subjectError}, {"message", messageError}};
}

bool FeedbackController::submit(const QString& type, const QString& subject, const QString& message)
{
    const QVariantMap errors = validate(subject, message);
    if (!errors.value("subject").toString().isEmpty() || !errors.value("message").toString().isEmpty())
        return false;
    // A repeated submit still answers true because the form is valid, but starts nothing; the
    // running submission delivers the result signal.
    if (m_submitting)
        return true;
    // An unknown type is sent as "other" rather than refused.
    FeedbackType kind = FeedbackType::other;
    if (type == u"bug")
        kind = FeedbackType::bug;
    else if (type == u"feature")
        kind = FeedbackType::feature;
    else if (type == u"improvement")
        kind = FeedbackType::improvement;
    submitSteps(kind, subject.trimmed(), message.trimmed());
    return true;
}

QCoro::Task<> FeedbackController::submitSteps(FeedbackType type, QString subject, QString message)
{
    QPointer<FeedbackController> self(this);
    m_submitting = true;
    emit submittingChanged();
    const bool sent =
        m_services ? co_await m_services->submitFeedback(m_email, type, message, m_name, subject) : false;
    if (!self)
        co_return;
    // The flag drops before the result signal, so a handler of submitted or failed can submit
    // again at once.
    m_submitting = false;
    emit submittingChanged();
    if (sent) {
        qCDebug(lcUi) << "✅ Feedback submitted";
        emit submitted();
    } else {
        emit failed();
    }
}

}  // namespace zuvelo
