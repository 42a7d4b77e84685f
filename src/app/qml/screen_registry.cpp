#include "app/qml/screen_registry.h"

#include "app/router/app_router.h"
#include "core/qml/root_instance.h"

#include <QQmlEngine>

namespace zuvelo {

ScreenRegistry::ScreenRegistry(QHash<QString, QUrl> urls) : m_urls(std::move(urls))
{
    m_urls.insert(QString::fromLatin1(AppRouter::kErrorScreen),
                  QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/App/qml/ErrorPage.qml")));
}

ScreenRegistry* ScreenRegistry::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<ScreenRegistry>::forQml();
}

QUrl ScreenRegistry::urlFor(const QString& screen) const
{
    return m_urls.value(screen, QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/App/qml/PlaceholderScreen.qml")));
}

}  // namespace zuvelo
