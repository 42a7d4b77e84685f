/*
 * Runs the TV side of pairing: requests a code, polls until it is confirmed or expires, then signs
 * in with the handed-over session and opens the home. Two timers drive it, one for polling and one
 * for the countdown. The shared m_visit counter ties the coroutines together: each notes its value
 * before waiting and gives up when it has changed, so stop, a new code or expiry cancels whatever
 * is still out.
 */
#include "presentation/screens/pairing/tv_pairing_controller.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "services/navigation/routes.h"

#include <QCoro/QCoroTimer>

namespace zuvelo {

TVPairingController::TVPairingController(TVPairingEnvironment& environment, Navigator& navigator,
                                         Timings timings, QObject* parent)
    : QObject(parent),
      m_environment(environment),
      m_navigator(navigator),
      m_timings(timings)
{
    m_poll.setInterval(m_timings.poll);
    m_countdown.setInterval(m_timings.countdown);
    connect(&m_poll, &QTimer::timeout, this, [this] { _checkPairingStatus(); });
    connect(&m_countdown, &QTimer::timeout, this, &TVPairingController::_countdownTick);
}

TVPairingController* TVPairingController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<TVPairingController>::forQml();
}

// The order decides when several states hold: loading hides an error, and an error hides the
// completing view.
TVPairingController::View TVPairingController::view() const
{
    if (m_loading)
        return View::Loading;
    if (!m_error.isEmpty())
        return View::Error;
    if (m_pairing)
        return View::Completing;
    return View::Code;
}

QString TVPairingController::pairingLink() const
{
    return m_code.isEmpty() ? QString() : TVPairingApi::pairingLink(m_environment.apiHost(), m_code);
}

// Stops first, so replies meant for the former code are dropped before the state is reset.
void TVPairingController::start()
{
    stop();
    m_code.clear();
    m_pairing = false;
    generatePairingCode();
}

void TVPairingController::stop()
{
    // Requests under way are not aborted; the raised number makes their coroutines return without
    // effect when they resume.
    ++m_visit;
    stopTimers();
    m_statusInFlight = false;
}

void TVPairingController::stopTimers()
{
    m_poll.stop();
    m_countdown.stop();
}

void TVPairingController::generatePairingCode()
{
    _generatePairingCode();
}

void TVPairingController::goBack()
{
    stop();
    m_navigator.go(QString::fromLatin1(Routes::login));
}

void TVPairingController::signInWithEmail()
{
    stop();
    m_navigator.go(QString::fromLatin1(Routes::login));
}

QCoro::Task<> TVPairingController::_generatePairingCode()
{
    stopTimers();
    // Each request gets its own number: if the first holds 5 and a second takes 6, the late reply
    // to 5 is discarded and cannot replace the newer code.
    const quint64 visit = ++m_visit;
    m_statusInFlight = false;
    m_loading = true;
    m_error.clear();
    emit changed();
    QPointer<TVPairingController> self(this);
    std::optional<PairingCode> issued;
    try {
        issued = co_await m_environment.generate();
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "❌ Pairing code request failed:" << e.what();
    }
    // The pointer is tested first, because m_visit is a member and must not be read once the
    // object is gone.
    if (!self || visit != m_visit)
        co_return;
    m_loading = false;
    // A failed request leaves both timers stopped, so nothing is polled until a code is requested
    // again.
    if (!issued) {
        m_error = tr("Failed to generate pairing code. Please try again.");
        emit changed();
        co_return;
    }
    m_code = issued->code;
    m_remaining = issued->expiresIn;
    emit changed();
    _startPolling();
    _startCountdown();
}

void TVPairingController::_startPolling()
{
    m_poll.start();
}

void TVPairingController::_startCountdown()
{
    m_countdown.start();
}

void TVPairingController::_countdownTick()
{
    --m_remaining;
    // With 2 remaining, the first tick leaves 1 and goes on; the second leaves 0 and the code
    // expires.
    if (m_remaining >= 1)
        return;
    stopTimers();
    ++m_visit;  // a status reply still on its way belongs to a dead code
    m_statusInFlight = false;
    m_error = tr("Pairing code expired. Please try again.");
    emit changed();
}

QCoro::Task<> TVPairingController::_checkPairingStatus()
{
    // One request at a time: a tick while the last one is out asks nothing.
    if (m_code.isEmpty() || m_pairing || m_statusInFlight)
        co_return;
    m_statusInFlight = true;
    const quint64 visit = m_visit;
    // Copied, because m_code may be replaced while the request is out.
    const QString code = m_code;
    QPointer<TVPairingController> self(this);
    const PairingStatus status = co_await m_environment.status(code);
    // A stale reply returns before the in-flight flag is cleared, since that flag may by now
    // belong to a newer request.
    if (!self || visit != m_visit)
        co_return;
    m_statusInFlight = false;
    if (!status.confirmed || m_pairing)
        co_return;
    // Set before the sign-in starts, so no further status request goes out, and the stopped
    // countdown cannot expire a code already confirmed.
    m_pairing = true;
    stopTimers();
    emit changed();
    co_await _completePairing(status);
}

QCoro::Task<> TVPairingController::_completePairing(PairingStatus status)
{
    const quint64 visit = m_visit;
    QPointer<TVPairingController> self(this);
    QString failure;
    try {
        // A confirmation without a token is thrown into the handler below, so it ends in the same
        // error view as a failed sign-in.
        if (!status.refreshToken)
            throw PairingException(QStringLiteral("No session was handed over"));
        const QString email = co_await m_environment.signInWithHandedOverSession(*status.refreshToken);
        if (!self || visit != m_visit)
            co_return;
        m_environment.loadUserContent();
        emit pairingSucceeded(tr("✓ Pairing Successful!"),
                              tr("Welcome %1!").arg(email) + u'\n' + tr("Loading your content..."), 2000);
        // Waits for content for a limited number of checks, then opens the home regardless. Any
        // loaded item ends the wait at once; loading that has stopped with no items ends it only
        // from the sixth check on, where check is 5.
        for (int check = 0; check < m_timings.contentChecks; ++check) {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(m_timings.contentCheck);
            co_await wait;
            if (!self || visit != m_visit)
                co_return;
            if (m_environment.loadedItemCount() > 0 || (!m_environment.contentLoading() && check > 4))
                break;
        }
        // Raises m_visit, so it has to come after the last comparison with the noted number.
        stop();
        qCDebug(lcUi) << "📺 TV paired; opening the home";
        m_navigator.go(QString::fromLatin1(Routes::home));
        co_return;
    } catch (const std::exception& e) {
        failure = zuvelo::errorText(e);
    }
    // Tested again here, since an exception jumps past the checks inside the try block.
    if (!self || visit != m_visit)
        co_return;
    qCWarning(lcUi) << "❌ Completing the pairing failed";
    m_error = tr("Failed to complete pairing: %1").arg(failure);
    // Lets polling work again for the next code; the timers stay stopped until one is issued.
    m_pairing = false;
    emit changed();
}

}  // namespace zuvelo
