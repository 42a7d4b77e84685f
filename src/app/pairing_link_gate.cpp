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
    connect(&m_router, &AppRouter::locationChanged, this, [this] {
        if (m_signInPageDue)
            askToSignIn();
    });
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
    askToSignIn();
}

void PairingLinkGate::askToSignIn()
{
    const QString location = m_router.location();
    // The splash replaces the whole stack with the first page it chooses: the sign-in page opens
    // over that page instead.
    if (location.isEmpty() || location == QLatin1StringView(Routes::splash))
        return;
    m_signInPageDue = false;
    if (m_auth.isSignedIn())
        return;
    // The user is on the way to signing in already.
    if (location.startsWith(QLatin1StringView(Routes::login)) ||
        location.startsWith(QLatin1StringView(Routes::registration)) ||
        location.startsWith(QLatin1StringView("/auth")))
        return;
    m_router.push(QString::fromLatin1(Routes::login));
}

void PairingLinkGate::onSignedIn()
{
    m_signInPageDue = false;
    if (m_waiting.isEmpty())
        return;
    const QString code = std::exchange(m_waiting, QString());
    emit confirmationRequested(code);
}

}  // namespace zuvelo
