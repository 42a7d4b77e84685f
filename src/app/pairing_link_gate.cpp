#include "app/pairing_link_gate.h"

#include "app/router/app_router.h"
#include "core/logging/log.h"
#include "core/services/deep_link_service.h"
#include "platform/hosted/hosted_auth.h"
#include "services/navigation/routes.h"

#include <utility>

namespace zuvelo {

PairingLinkGate::PairingLinkGate(HostedAuth& auth, AppRouter& router, QObject* parent)
    : QObject(parent),
      m_auth(auth),
      m_router(router)
{
    connect(&m_auth, &HostedAuth::authStateChanged, this, [this](HostedAuth::Event event) {
        if (event == HostedAuth::Event::SignedIn)
            onSignedIn();
    });
    // The sign-in page is due until the router shows it. The router tells of a new location
    // before it hands the page to the window: the sign-in page is asked for after that, on the
    // next turn of the loop, so it goes over the page and not under it.
    const auto askAgain = [this] {
        if (m_signInPageDue)
            askToSignIn();
    };
    connect(&m_router, &AppRouter::locationChanged, this, askAgain, Qt::QueuedConnection);
    connect(&m_router, &AppRouter::waitingChanged, this, askAgain, Qt::QueuedConnection);
}

void PairingLinkGate::take(const QString& code)
{
    if (!DeepLinkService::isPairingCode(code)) {
        qCDebug(lcApp) << "⚠️ TV pairing link refused: not a pairing code";
        emit notice(tr("This is not a valid TV pairing code."), QStringLiteral("error"));
        return;
    }
    if (m_auth.isSignedIn()) {
        m_waiting.clear();
        m_signInPageDue = false;
        emit confirmationRequested(code);
        return;
    }
    // Only the latest link waits: it is the one the user just opened.
    m_waiting = code;
    qCDebug(lcApp) << "🔗 TV pairing waits for a sign-in";
    emit notice(tr("Sign in to pair your TV"), QStringLiteral("info"));
    m_signInPageDue = true;
    m_signInPageTries = 0;
    QMetaObject::invokeMethod(this, &PairingLinkGate::askToSignIn, Qt::QueuedConnection);
}

void PairingLinkGate::askToSignIn()
{
    if (!m_signInPageDue)
        return;
    const QString location = m_router.location();
    // The user is on the way to signing in already (or has signed in).
    if (m_auth.isSignedIn() || location.startsWith(QLatin1StringView(Routes::login)) ||
        location.startsWith(QLatin1StringView(Routes::registration)) ||
        location.startsWith(QLatin1StringView("/auth"))) {
        m_signInPageDue = false;
        return;
    }
    // The splash replaces the whole stack with the first page it chooses: the sign-in page opens
    // over that page instead. A navigation on its way goes first.
    if (location.isEmpty() || location == QLatin1StringView(Routes::splash) || m_router.waiting())
        return;
    // A few tries at most, should the way to the page be dropped again and again.
    if (++m_signInPageTries > kSignInPageTries) {
        m_signInPageDue = false;
        return;
    }
    m_router.push(QString::fromLatin1(Routes::login));
}

void PairingLinkGate::onSignedIn()
{
    m_signInPageDue = false;
    if (m_waiting.isEmpty())
        return;
    const QString code = std::exchange(m_waiting, QString());
    qCDebug(lcApp) << "🔗 TV pairing link taken up after the sign-in";
    emit confirmationRequested(code);
}

}  // namespace zuvelo
