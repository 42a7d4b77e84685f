/*
 * Checks a one-time code for the address and flow given to open, and limits how soon another code
 * can be requested. Verification and resend share one busy flag, so neither starts while the other
 * waits. The flow picks both the call that sends a new code and the page that follows a confirmed
 * one. Both coroutines test the visit after the wait, so a closed page receives neither messages
 * nor navigation from them.
 */
#include "presentation/screens/auth/otp_verification_controller.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/qml/root_instance.h"
#include "presentation/screens/auth/account_forms.h"
#include "services/navigation/routes.h"

namespace zuvelo {

OTPVerificationController::OTPVerificationController(AccountActions& actions, Navigator& navigator,
                                                     std::chrono::milliseconds tick, QObject* parent)
    : QObject(parent),
      m_actions(actions),
      m_navigator(navigator)
{
    // The countdown counts ticks, not time, so a shorter interval makes it run faster.
    m_timer.setInterval(tick);
    connect(&m_timer, &QTimer::timeout, this, &OTPVerificationController::tick);
}

OTPVerificationController* OTPVerificationController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<OTPVerificationController>::forQml();
}

void OTPVerificationController::open(const QString& email, const QString& flow)
{
    m_visit.begin();
    m_email = email;
    m_flow = flow.isEmpty() ? QStringLiteral("signup") : flow;
    // Set directly, since startResendTimer emits changed once for all the fields set here.
    m_loading = false;
    startResendTimer();
}

void OTPVerificationController::close()
{
    m_visit.end();
    m_timer.stop();
    setLoading(false);
}

void OTPVerificationController::startResendTimer()
{
    m_canResend = false;
    m_countdown = kResendSeconds;
    m_timer.start();  // restarts a running countdown
    emit changed();
}

void OTPVerificationController::tick()
{
    // Tick 90 brings the count to 0; tick 91 lands in the other branch, which enables the resend
    // and stops the timer.
    if (m_countdown > 0) {
        --m_countdown;
    } else {
        m_canResend = true;
        m_timer.stop();
    }
    emit changed();
}

void OTPVerificationController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit changed();
}

void OTPVerificationController::verify(const QString& code)
{
    if (!m_loading)
        handleVerifyOTP(code);
}

void OTPVerificationController::resend()
{
    if (!m_loading)
        handleResendOTP();
}

QCoro::Task<> OTPVerificationController::handleVerifyOTP(QString code)
{
    // A code of another length is dropped without a message or a call; only the length is tested
    // here.
    if (code.size() != 6)
        co_return;
    QPointer<OTPVerificationController> self(this);
    const quint64 visit = m_visit.current();
    setLoading(true);
    qCDebug(lcAuth) << "🔐 Verifying the one-time code";  // never the code itself
    std::optional<QString> failure;
    try {
        co_await m_actions.verifyOTP(m_email, code);
        qCDebug(lcAuth) << "✅ OTP verified successfully";
        if (!self || !m_visit.still(visit))
            co_return;
        const QVariantMap extra{{QStringLiteral("email"), m_email}, {QStringLiteral("otpCode"), code}};
        m_navigator.push(QString::fromLatin1(signupFlow() ? Routes::setupPassword : Routes::resetPassword),
                         extra);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // Needed on the error path, which jumps over the test inside the try, and after a push that
    // may have closed this page.
    if (!self || !m_visit.still(visit))
        co_return;
    if (failure) {
        const FailureNotice notice = AccountForms::codeVerificationFailure(*failure);
        emit failed(notice.message, notice.durationMs);
        emit codeCleared();
    }
    setLoading(false);
}

QCoro::Task<> OTPVerificationController::handleResendOTP()
{
    if (!m_canResend)
        co_return;
    QPointer<OTPVerificationController> self(this);
    const quint64 visit = m_visit.current();
    setLoading(true);
    std::optional<QString> failure;
    try {
        if (signupFlow())
            co_await m_actions.sendEmailOTP(m_email);
        else
            co_await m_actions.sendPasswordResetOTP(m_email);
        if (!self || !m_visit.still(visit))
            co_return;
        emit succeeded(tr("New verification code sent!"));
        // Only a successful send restarts the wait; after a failure m_canResend stays true and the
        // user can try again at once.
        startResendTimer();
        emit codeCleared();
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self || !m_visit.still(visit))
        co_return;
    if (failure)
        emit failed(tr("Failed to resend code: ") + redact(*failure), 4000);
    setLoading(false);
}

}  // namespace zuvelo
