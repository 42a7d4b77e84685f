/*
 * Runs the wait for an account and the short welcome after it, both on one controller with one
 * visit and two timers. openSetup starts the count, and sign-out or a repeated request for the
 * account row runs as a coroutine beside it. openWelcome starts a content load and a stay timer
 * together; the timer or a press leads home through startWatching. Each coroutine notes the visit
 * before it waits and drops its result if that visit is over, so openSetup or openWelcome must
 * come first and close last.
 */
#include "presentation/screens/auth/activation_controller.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/qml/root_instance.h"
#include "services/navigation/routes.h"

#include <QPointer>

namespace zuvelo {

ActivationController::ActivationController(AccountActions& actions, Navigator& navigator, Timing timing,
                                           QObject* parent)
    : QObject(parent),
      m_actions(actions),
      m_navigator(navigator)
{
    m_ticks.setInterval(timing.tick);
    connect(&m_ticks, &QTimer::timeout, this, &ActivationController::tick);
    m_welcomeStay.setSingleShot(true);
    m_welcomeStay.setInterval(timing.welcomeStay);
    connect(&m_welcomeStay, &QTimer::timeout, this, &ActivationController::startWatching);
}

ActivationController* ActivationController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<ActivationController>::forQml();
}

// Turns elapsed seconds into text: 235 elapsed leaves 65, shown as 1 min 5s; 241 leaves 59, shown
// without minutes; 300 or more gives the closing phrase.
QString ActivationController::formatTimeRemaining(int elapsedSeconds)
{
    const int remaining = kTotalSeconds - elapsedSeconds;
    if (remaining <= 0)
        return tr("Almost done...");
    const int minutes = remaining / 60;
    const int seconds = remaining % 60;
    if (minutes >= 1)
        return tr("%1 min %2s remaining").arg(minutes).arg(seconds);
    return tr("%1s remaining").arg(seconds);
}

void ActivationController::openSetup(bool setupFailed)
{
    m_visit.begin();
    m_elapsed = 0;
    m_signingOut = false;
    m_retrying = false;
    m_setupFailed = setupFailed;
    // A missing row is not on its way: nothing to count down to.
    if (!m_setupFailed)
        m_ticks.start();
    emit changed();
}

void ActivationController::tick()
{
    ++m_elapsed;  // goes on past the end: "Almost done..." stays
    emit changed();
}

void ActivationController::startBrowsing()
{
    // Not awaited, so the navigation does not wait for the load to end.
    m_actions.loadUserContent();
    // The guard decides: a still pending account comes straight back here.
    m_navigator.go(QString::fromLatin1(Routes::home));
}

void ActivationController::signOut()
{
    if (!m_signingOut)
        handleSignOut();
}

QCoro::Task<> ActivationController::handleSignOut()
{
    // The controller may be destroyed or the page left during the wait; self is tested first
    // because m_visit lives in this object.
    QPointer<ActivationController> self(this);
    const quint64 visit = m_visit.current();
    // Set before the first wait, so a second press finds it true in signOut and starts nothing;
    // openSetup clears it if the answer is dropped.
    m_signingOut = true;
    emit changed();
    std::optional<QString> failure;
    try {
        co_await m_actions.signOut();
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self || !m_visit.still(visit))
        co_return;
    m_signingOut = false;
    emit changed();
    if (failure) {
        qCWarning(lcAuth).noquote() << "❌ Sign-out failed:" << redact(*failure);
        emit failed(tr("Sign out failed. Please try again."));
        co_return;
    }
    m_navigator.go(QString::fromLatin1(Routes::auth));
}

void ActivationController::retrySetup()
{
    if (!m_retrying && !m_signingOut)
        handleRetrySetup();
}

QCoro::Task<> ActivationController::handleRetrySetup()
{
    QPointer<ActivationController> self(this);
    const quint64 visit = m_visit.current();
    m_retrying = true;
    emit changed();
    // Stays empty when the request throws, and that alone decides below between the message and
    // the welcome screen.
    std::optional<QString> email;
    try {
        email = co_await m_actions.createAccountRow();
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "❌ The account row is still missing:" << redact(errorText(e));
    }
    if (!self || !m_visit.still(visit))
        co_return;
    m_retrying = false;
    emit changed();
    if (!email) {
        emit failed(tr("Your account could not be set up yet. Please try again in a moment."));
        co_return;
    }
    m_actions.loadUserContent();  // the welcome screen shows its progress
    m_navigator.go(QString::fromLatin1(Routes::welcomeSuccess),
                   QVariantMap{{QStringLiteral("email"), *email}});
}

void ActivationController::openWelcome()
{
    m_visit.begin();
    m_welcomeLeft = false;
    // Raised before the load starts, since a load that ends without waiting clears it at once.
    m_contentLoading = true;
    emit changed();
    loadUserContent();
    m_welcomeStay.start();
}

QCoro::Task<> ActivationController::loadUserContent()
{
    QPointer<ActivationController> self(this);
    const quint64 visit = m_visit.current();
    try {
        co_await m_actions.loadUserContent();
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "⚠️ Error loading content on welcome screen:" << errorText(e);
    }
    if (!self || !m_visit.still(visit))
        co_return;
    m_contentLoading = false;  // "Ready to go!" after a failure as well
    emit changed();
}

void ActivationController::startWatching()
{
    if (m_welcomeLeft)
        return;  // once: the stay timer after a press, or a second press, does nothing
    m_welcomeLeft = true;
    m_welcomeStay.stop();
    m_navigator.go(QString::fromLatin1(Routes::home));
}

// Ending the visit drops pending answers; stopping the stay timer keeps it from sending the user
// home from a page already left.
void ActivationController::close()
{
    m_visit.end();
    m_ticks.stop();
    m_welcomeStay.stop();
}

}  // namespace zuvelo
