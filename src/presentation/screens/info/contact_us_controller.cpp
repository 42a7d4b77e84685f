/*
 * Opens the maker's Telegram or X channel, trying the app link first and the web link second.
 * launch picks the pair of links by channel name and starts launchUrl, which asks the LinkLauncher
 * whether the app link can be opened. The page hears only about failures, through launchFailed.
 */
#include "contact_us_controller.h"

#include "core/config/build_settings.h"
#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "link_launcher.h"

#include <QPointer>

#include <exception>

namespace zuvelo {

ContactUsController::Links ContactUsController::Links::fromBuildSettings()
{
    // The order follows the fields of Links, app before web for both channels; launchUrl takes the
    // web link first.
    return {QString::fromUtf8(settings::kMakerHandle),
            QUrl(QString::fromUtf8(settings::kTelegramChannelAppLink)),
            QUrl(QString::fromUtf8(settings::kTelegramChannelWebLink)),
            QUrl(QString::fromUtf8(settings::kXAppLink)), QUrl(QString::fromUtf8(settings::kXWebLink))};
}

ContactUsController::ContactUsController(LinkLauncher& launcher, Links links, QObject* parent)
    : QObject(parent),
      m_launcher(launcher),
      m_links(std::move(links))
{}

ContactUsController* ContactUsController::create(QQmlEngine*, QJSEngine*)
{
    // QML calls this for the singleton, since the constructor needs a launcher and links that QML
    // cannot supply.
    return RootInstance<ContactUsController>::forQml();
}

void ContactUsController::launch(const QString& channel)
{
    // An exact, case-sensitive match; another name does nothing and emits nothing.
    if (channel == QLatin1StringView("telegram"))
        launchUrl(m_links.telegramWeb, QStringLiteral("Telegram"), m_links.telegramApp);
    else if (channel == QLatin1StringView("x"))
        launchUrl(m_links.xWeb, QStringLiteral("X"), m_links.xApp);
}

// The parameters are taken by value so that they live in the coroutine's frame across the wait.
QCoro::Task<> ContactUsController::launchUrl(QUrl webLink, QString name, QUrl appLink)
{
    QPointer<ContactUsController> self(this);
    try {
        if (appLink.isValid() && co_await m_launcher.canOpen(appLink)) {
            if (!self)
                co_return;
            if (m_launcher.open(appLink))
                co_return;
            qCDebug(lcUi).noquote() << "🔗" << name << "app refused the link; opening the web page";
        }
        // Also reached when canOpen answered false, where the test inside the block was skipped.
        if (!self)
            co_return;
        if (!m_launcher.open(webLink))
            emit launchFailed(QStringLiteral("contact.could_not_open"), name, QString());
    } catch (const std::exception& e) {
        if (self)
            emit launchFailed(QStringLiteral("contact.error_opening"), name, errorText(e));
    }
}

}  // namespace zuvelo
