/*
 * Runs the two sign-up forms as coroutines: check the fields, raise the loading flag, await the
 * account action, then navigate or emit a signal. Each coroutine notes the current visit before
 * its wait and compares it afterwards, so an answer for a page that has gone changes nothing. The
 * invokable methods only guard against a second submit and start the coroutine.
 */
#include "presentation/screens/auth/signup_controller.h"

#include "core/error/exceptions.h"
#include "core/qml/root_instance.h"
#include "data/repositories/supabase_auth_repository.h"
#include "presentation/screens/auth/account_forms.h"
#include "services/navigation/routes.h"

#include <QPointer>

namespace zuvelo {

SignupController::SignupController(AccountActions& actions, Navigator& navigator, QObject* parent)
    : FormController(parent),
      m_actions(actions),
      m_navigator(navigator)
{}

SignupController* SignupController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<SignupController>::forQml();
}

void SignupController::sendCode(const QString& email)
{
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    // The coroutine takes its strings by value, so they outlive this call.
    if (!loading())
        handleSendOTP(email);
}

void SignupController::signUp(const QString& email, const QString& handle, const QString& handleConfirm,
                              const QString& password, const QString& passwordConfirm)
{
    if (!loading())
        handleSignup(email, handle, handleConfirm, password, passwordConfirm);
}

bool SignupController::openTelegramLink(const QString& url)
{
    return m_actions.openLink(url);
}

QCoro::Task<> SignupController::handleSendOTP(QString email)
{
    if (!setErrors({{QStringLiteral("email"), AccountForms::emailError(email)}}))
        co_return;
    QPointer<SignupController> self(this);
    const quint64 visit = m_visit.current();
    // The same trimmed address goes to the sender and to the verify screen, so both work on one
    // spelling.
    const QString address = email.trimmed();
    setLoading(true);
    std::optional<QString> failure;
    try {
        co_await m_actions.sendEmailOTP(address);
        if (!self || !m_visit.still(visit))
            co_return;
        m_navigator.push(QString::fromLatin1(Routes::verifyOTP),
                         QVariantMap{{QStringLiteral("email"), address},
                                     {QStringLiteral("flow"), QStringLiteral("signup")}});
    } catch (const std::exception& e) {
        // Only the text is kept here; the notice waits for the visit check below, which a thrown
        // error has not passed yet.
        failure = errorText(e);
    }
    if (!self || !m_visit.still(visit))
        co_return;
    if (failure) {
        const FailureNotice notice = AccountForms::emailSignupFailure(*failure);
        emit failed(notice.message, notice.durationMs, notice.signInAction);
    }
    setLoading(false);
}

QCoro::Task<> SignupController::handleSignup(QString email, QString handle, QString handleConfirm,
                                             QString password, QString passwordConfirm)
{
    // Every check runs before setErrors is called, so one submit shows all the wrong fields
    // together.
    const bool valid = setErrors({
        {QStringLiteral("email"), AccountForms::emailError(email)},
        {QStringLiteral("handle"), AccountForms::handleError(handle)},
        {QStringLiteral("handleConfirm"), AccountForms::handleConfirmationError(handle, handleConfirm)},
        {QStringLiteral("password"), AccountForms::passwordError(password)},
        {QStringLiteral("passwordConfirm"),
         AccountForms::passwordConfirmationError(password, passwordConfirm)},
    });
    if (!valid)
        co_return;
    // Strength is no field error: it is tested once all fields pass, and is told through the
    // failed signal.
    if (!AccountForms::passwordStrength(password).strongEnough()) {
        emit failed(tr("Please use a stronger password (minimum: Medium strength)"), 4000, false);
        co_return;
    }
    QPointer<SignupController> self(this);
    const quint64 visit = m_visit.current();
    setLoading(true);
    std::optional<QString> failure;
    std::optional<QString> link;
    try {
        // E-mail and handle are trimmed, the password is sent exactly as typed.
        co_await m_actions.registerViaBackend(email.trimmed(), password, handle.trimmed());
        if (!self || !m_visit.still(visit))
            co_return;
        emit succeeded(tr("Account created successfully!"));
        m_navigator.go(QString::fromLatin1(Routes::home));
    } catch (const TelegramLinkRequiredException& e) {
        // Handlers are tried in order, so this specific one stands before the general one; the
        // link is a further step for the user, not a failure notice.
        link = e.telegramLinkUrl();
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self || !m_visit.still(visit))
        co_return;
    if (link) {
        emit telegramLinkRequired(*link);
    } else if (failure) {
        const FailureNotice notice = AccountForms::unifiedSignupFailure(*failure);
        if (notice.accountExists)
            emit accountExists();
        else
            emit failed(notice.message, notice.durationMs, false);
    }
    setLoading(false);
}

}  // namespace zuvelo
