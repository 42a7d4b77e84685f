#include "presentation/screens/tv/tv_services.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/utils/tv_focus_helper.h"

#include <QQmlEngine>

namespace zuvelo {

TVServices& TVServices::instance()
{
    static TVServices* services = new TVServices;  // lives as long as the process
    return *services;
}

TVServices* TVServices::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void TVServices::configure(TVCatalogueSource* source, Hooks hooks)
{
    instance().m_hooks = std::move(hooks);
    instance().setSource(source);
}

void TVServices::setSource(TVCatalogueSource* source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

void TVServices::openPlayer(const QVariant& channel)
{
    if (channel.metaType() != QMetaType::fromType<Channel>()) {
        qCWarning(lcUi).noquote() << "⚠️ TV: the player needs a channel record";
        return;
    }
    qCDebug(lcUi).noquote() << "▶️ TV: opening the player for" << channel.value<Channel>().name();
    emit navigationRequested(QStringLiteral("/player"), channel, false);
    if (m_hooks.push)
        m_hooks.push(QStringLiteral("/player"), channel);
}

void TVServices::saveNavigationState(const QString& route, int tabIndex)
{
    emit navigationStateSaved(route, tabIndex);
    if (m_hooks.saveNavigationState)
        m_hooks.saveNavigationState(route, tabIndex);
}

void TVServices::signOut()
{
    runSignOut();
}

QCoro::Task<> TVServices::runSignOut()
{
    if (m_source)
        m_source->clearChannels();
    try {
        if (m_hooks.signOut)
            co_await m_hooks.signOut();
    } catch (const std::exception& e) {
        const QString message = redact(errorText(e));
        qCWarning(lcAuth).noquote() << "❌ TV: sign-out failed:" << message;
        emit signOutFailed(message);
        co_return;
    }
    emit navigationRequested(QStringLiteral("/login"), {}, true);
    if (m_hooks.go)
        m_hooks.go(QStringLiteral("/login"), {});
}

void TVServices::showQuickAccess()
{
    qCDebug(lcUi).noquote() << "📺 TV: quick access requested";
    emit quickAccessRequested();
}

bool TVServices::shouldUseTVLayout(qreal width, qreal height) const
{
    return TVFocusHelper::shouldUseTVLayout(QSizeF(width, height));
}

QCoro::Task<std::optional<QString>> TVServices::userCountryCode()
{
    std::optional<QString> code;
    if (m_hooks.userCountryCode) {
        try {
            code = co_await m_hooks.userCountryCode();
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << "⚠️ TV: country lookup failed:" << redact(errorText(e));
            code.reset();
        }
    }
    co_return code;
}

}  // namespace zuvelo
