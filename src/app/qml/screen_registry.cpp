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
    // Every screen of the route table is registered (a test holds the two together); a name that
    // is not gets the error page.
    return m_urls.value(screen, m_urls.value(QString::fromLatin1(AppRouter::kErrorScreen)));
}

}  // namespace zuvelo
