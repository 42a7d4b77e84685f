/*
 * Ends a signed-in session through one of two coroutines: signOut for the user's own request, run
 * for an end announced by HostedAuth::sessionEnded. Both sign out with local scope and then clear
 * the user state, but only run opens the login page and emits the notice. Each raises its flag
 * before its first await, and run returns at once when it finds either flag set.
 */
#include "app/session_end_routine.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "platform/hosted/hosted_auth.h"
#include "services/navigation/navigator.h"
#include "services/navigation/routes.h"

#include <QPointer>

namespace zuvelo {

SessionEndRoutine::SessionEndRoutine(HostedAuth& auth, SessionEndSteps& steps, Navigator& navigator,
                                     QObject* parent)
    : QObject(parent),
      m_auth(auth),
      m_steps(steps),
      m_navigator(navigator)
{
    // run takes the code by value, so its coroutine keeps a copy after the signal's argument is
    // gone.
    connect(&m_auth, &HostedAuth::sessionEnded, this, [this](const QString& code) { run(code); });
}

QCoro::Task<bool> SessionEndRoutine::signOut()
{
    // This object may be destroyed during an await; self lives in the coroutine frame and is
    // tested before a member is used again.
    QPointer<SessionEndRoutine> self(this);
    qCDebug(lcAuth) << "🚪 Signing out on this device";
    m_signingOut = true;
    try {
        co_await m_steps.endActivitySession();
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "⚠️ The activity session could not be ended:"
                                    << redact(errorText(e));
    }
    if (!self)
        co_return false;
    bool told = true;
    try {
        co_await m_auth.signOut(HostedAuth::SignOutScope::Local);
    } catch (const std::exception& e) {
        told = false;
        qCWarning(lcAuth).noquote() << "⚠️ The server was not told of the sign-out:"
                                    << redact(errorText(e));
    }
    if (!self)
        co_return told;
    m_signingOut = false;
    m_steps.clearUserState();
    qCDebug(lcAuth) << "✅ User signed out";
    co_return told;
}

QCoro::Task<> SessionEndRoutine::run(QString code)
{
    // A second end joins the first; a sign-out under way ends the session its own way.
    if (m_running || m_signingOut)
        co_return;
    m_running = true;
    QPointer<SessionEndRoutine> self(this);
    qCWarning(lcAuth).noquote() << "🚪 Session ended by the server (" + code + "); signing out on this device";
    // Best-effort, and not waited for: the user reaches the sign-in screen at once.
    [](SessionEndSteps& steps) -> QCoro::Task<> {
        // The steps come in as a parameter, not a capture: the lambda object dies with the
        // statement while its coroutine may still be suspended.
        try {
            co_await steps.endActivitySession();
        } catch (const std::exception& e) {
            qCWarning(lcAuth).noquote()
                << "⚠️ The activity session could not be ended:" << redact(errorText(e));
        }
    }(m_steps);
    try {
        // The refusal has forgotten the session already; this makes sure nothing of it is left.
        co_await m_auth.signOut(HostedAuth::SignOutScope::Local);
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "⚠️ Local sign-out failed:" << redact(errorText(e));
    }
    if (!self)
        co_return;
    m_steps.clearUserState();
    m_navigator.go(QString::fromLatin1(Routes::login));
    emit notice(
        tr("This device was removed from your account or signed out elsewhere. Please sign in again."));
    // Lowered last, so an end signalled during the page change or the notice starts no second run.
    m_running = false;
}

}  // namespace zuvelo
