#include "app/qml/screen_registry.h"

#include "app/router/app_router.h"

#include <QQmlEngine>

namespace zuvelo {

ScreenRegistry::ScreenRegistry()
{
    add(QString::fromLatin1(AppRouter::kErrorScreen),
        QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/App/qml/ErrorPage.qml")));
}

ScreenRegistry& ScreenRegistry::instance()
{
    static auto* registry = new ScreenRegistry;  // process lifetime; QML never owns it
    return *registry;
}

ScreenRegistry* ScreenRegistry::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

QUrl ScreenRegistry::urlFor(const QString& screen) const
{
    return m_urls.value(screen, QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/App/qml/PlaceholderScreen.qml")));
}

}  // namespace zuvelo
