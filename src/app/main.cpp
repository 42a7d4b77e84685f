#include "core/config/build_settings.h"
#include "core/logging/log.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char* argv[])
{
    zuvelo::logging::installRedactingHandler();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Zuvelo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zuvelo"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(zuvelo::settings::kAppVersion));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            visible: true; width: 1280; height: 720; title: "Zuvelo"
            Label { anchors.centerIn: parent; text: "Zuvelo" }
        })");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
