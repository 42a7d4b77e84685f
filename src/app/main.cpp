#include "app/router/app_router.h"
#include "core/config/build_settings.h"
#include "core/logging/log.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zuvelo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_AppPlugin)

int main(int argc, char* argv[])
{
    zuvelo::logging::installRedactingHandler();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Zuvelo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zuvelo"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(zuvelo::settings::kAppVersion));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    zuvelo::AppRouter router(nullptr);
    zuvelo::AppRouter::setInstance(&router);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));  // where our static QML modules live
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/App/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
