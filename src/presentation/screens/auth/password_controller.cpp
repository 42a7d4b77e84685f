/*
 * Serves three password forms: creating an account, asking for a reset code and setting a new
 * password. Each form's public method drops the press while a call is pending, and otherwise
 * starts a coroutine that validates before it raises the busy flag. After the wait the coroutine
 * checks that the controller and the visit still stand, then navigates, or turns the error text
 * into a notice through AccountForms and emits failed. Success and failure both lower the busy
 * flag at the end, while a dropped answer leaves that to close.
 */
#include "presentation/screens/auth/password_controller.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "presentation/screens/auth/account_forms.h"
#include "services/navigation/routes.h"

#include <QPointer>

namespace zuvelo {

PasswordController::PasswordController(AccountActions& actions, Navigator& navigator, QObject* parent)
    : FormController(parent),
      m_actions(actions),
      m_navigator(navigator)
{}

PasswordController* PasswordController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<PasswordController>::forQml();
}

bool PasswordController::checkPasswords(const QString& password, const QString& confirmation)
{
    const bool valid = setErrors({
        {QStringLiteral("password"), AccountForms::passwordError(password)},
        {QStringLiteral("passwordConfirm"), AccountForms::passwordConfirmationError(password, confirmation)},
    });
    if (!valid)
        return false;
    if (!AccountForms::passwordStrength(password).strongEnough()) {
        emit failed(tr("Please use a stronger password"), 4000, false);
        return false;
    }
    return true;
}

void PasswordController::createAccount(const QString& email, const QString& password,
                                       const QString& confirmation)
{
    if (!loading())
        handleCreateAccount(email, password, confirmation);
}

void PasswordController::requestReset(const QString& email)
{
    if (!loading())
        handleSendResetCode(email);
}

void PasswordController::resetPassword(const QString& password, const QString& confirmation)
{
    if (!loading())
        handleResetPassword(password, confirmation);
}

// The parameters are copies, as the caller's references may not outlive the first wait.
QCoro::Task<> PasswordController::handleCreateAccount(QString email, QString password, QString confirmation)
{
    if (!checkPasswords(password, confirmation))
        co_return;
    QPointer<PasswordController> self(this);
    const quint64 visit = m_visit.current();
    setLoading(true);
    qCDebug(lcAuth) << "📝 Creating account";
    std::optional<QString> failure;
    try {
        // There are three outcomes: an id leads to the welcome, an empty answer to the activation
        // page, and an exception to the notice at the end.
        const std::optional<QString> accountId =
            co_await m_actions.setPasswordAndCreateAccount(email, password);
        if (!self || !m_visit.still(visit))
            co_return;
        if (accountId) {
            qCDebug(lcAuth).noquote() << "✅ Account created successfully:" << *accountId;
            qCDebug(lcAuth) << "🚀 Starting content load after signup...";
            // Not awaited, so the navigation does not wait for the load to end.
            m_actions.loadUserContent();  // the welcome screen shows its progress
            qCDebug(lcAuth) << "🎉 Navigating to welcome screen";
            m_navigator.go(QString::fromLatin1(Routes::welcomeSuccess),
                           QVariantMap{{QStringLiteral("email"), email}});
        } else {
            // The password is set and the session open; the account waits for its row.
            qCWarning(lcAuth) << "⚠️ The account row was not created; the activation page takes over";
            m_navigator.go(QString::fromLatin1(Routes::waitingActivation),
                           QVariantMap{{QStringLiteral("setupFailed"), true}});
        }
    } catch (const std::exception& e) {
        failure = errorText(e);
        qCWarning(lcAuth).noquote() << "❌ Account creation error:" << *failure;
    }
    if (!self || !m_visit.still(visit))
        co_return;
    // Handled outside the catch, after the visit test, so a closed page gets no message.
    if (failure) {
        const FailureNotice notice = AccountForms::passwordSetupFailure(*failure);
        emit failed(notice.message, notice.durationMs, notice.startOverAction);
    }
    setLoading(false);
}

QCoro::Task<> PasswordController::handleSendResetCode(QString email)
{
    // An address that fails the rule ends here, with its message in the error map and no request
    // sent.
    if (!setErrors({{QStringLiteral("email"), AccountForms::emailError(email)}}))
        co_return;
    QPointer<PasswordController> self(this);
    const quint64 visit = m_visit.current();
    // The trimmed address serves both the request and the next page, so the two match.
    const QString address = email.trimmed();
    setLoading(true);
    std::optional<QString> failure;
    try {
        // The inner try swallows one kind of failure and carries on to the confirmation page; its
        // rethrow reaches the outer catch and becomes a notice.
        try {
            co_await m_actions.requestPasswordResetViaBackend(address);
        } catch (const std::exception& e) {
            // An unknown address gets the same answer as a known one, so the form cannot be used
            // to learn which addresses have an account.
            if (!errorText(e).contains(QLatin1StringView("not found")))
                throw;
        }
        if (!self || !m_visit.still(visit))
            co_return;
        m_navigator.push(QString::fromLatin1(Routes::passwordResetConfirmation),
                         QVariantMap{{QStringLiteral("email"), address}});
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self || !m_visit.still(visit))
        co_return;
    if (failure) {
        const FailureNotice notice = AccountForms::resetRequestFailure(*failure);
        // The notice's startOverAction is not passed on here; the third argument is fixed at
        // false.
        emit failed(notice.message, notice.durationMs, false);
    }
    setLoading(false);
}

QCoro::Task<> PasswordController::handleResetPassword(QString password, QString confirmation)
{
    if (!checkPasswords(password, confirmation))
        co_return;
    QPointer<PasswordController> self(this);
    const quint64 visit = m_visit.current();
    setLoading(true);
    std::optional<QString> failure;
    try {
        // The one-time-code screen has verified the code and signed the user in: a second
        // verification of the same code would always fail. Set the password, then leave the
        // session so the new password is what signs in.
        co_await m_actions.updatePassword(password);
        co_await m_actions.signOut();
        // Tested only after both calls, so closing the page midway does not interrupt the password
        // change or the sign-out; just the message and the navigation are dropped.
        if (!self || !m_visit.still(visit))
            co_return;
        emit succeeded(tr("Password reset successfully!"));
        m_navigator.go(QString::fromLatin1(Routes::login));
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self || !m_visit.still(visit))
        co_return;
    if (failure) {
        const FailureNotice notice = AccountForms::passwordResetFailure(*failure);
        emit failed(notice.message, notice.durationMs, false);
    }
    setLoading(false);
}

}  // namespace zuvelo
