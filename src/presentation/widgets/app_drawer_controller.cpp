/*
 * Backs the app drawer: opens routes, gives the version and runs the sign-out. logout starts a
 * coroutine that clears the channels, awaits the sign-out, reports the outcome and ends on the
 * guest route.
 */
#include "presentation/widgets/app_drawer_controller.h"

#include "core/config/build_settings.h"
#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "services/navigation/navigator.h"
#include "services/navigation/routes.h"

#include <QPointer>

namespace zuvelo {

AppDrawerController::AppDrawerController(AppDrawerServices& services, Navigator& navigator, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_navigator(navigator)
{}

AppDrawerController* AppDrawerController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<AppDrawerController>::forQml();
}

QString AppDrawerController::version()
{
    return QString::fromUtf8(settings::kAppVersion);
}

void AppDrawerController::open(const QString& route)
{
    if (route == QLatin1StringView(Routes::home))
        m_navigator.go(route);
    else
        m_navigator.push(route);
}

void AppDrawerController::logout()
{
    // The flag drops a second request while a sign-out is running. The task is not awaited: it
    // starts at once and carries on by itself.
    if (!m_signingOut)
        logoutSteps();
}

QCoro::Task<> AppDrawerController::logoutSteps()
{
    // Set before the first suspension, so a repeated logout call already sees it.
    m_signingOut = true;
    emit signingOutChanged();
    // The controller may be destroyed while the sign-out is awaited; members are touched
    // afterwards only if this pointer still holds.
    QPointer<AppDrawerController> self(this);
    m_services.clearChannels();
    const bool told = co_await m_services.signOut();
    if (!self)
        co_return;
    m_signingOut = false;
    emit signingOutChanged();
    // Signed out here either way; the server that could not be told is worth a word.
    if (told)
        emit message(QStringLiteral("drawer.logout_success"), true, 2000);
    else
        emit message(QStringLiteral("signout.server_unreachable"), false, 4000);
    qCDebug(lcUi) << "🚪 Drawer sign-out done, opening the guest home";
    emit loggedOut();
    m_navigator.go(QString::fromLatin1(Routes::guest));
}

}  // namespace zuvelo
