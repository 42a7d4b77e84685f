#include "app/app.h"
#include "core/config/build_settings.h"
#include "core/l10n/localization.h"
#include "core/logging/log.h"
#include "core/qml/qml_jit.h"
#include "core/services/deep_link_service.h"
#include "core/services/quit_on_signals.h"
#include "core/services/single_instance.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(Zuvelo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_NetworkPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_SplashPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_NotificationsPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_PlayerPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_TVPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_PairingPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_TouchPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_DetailsPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_LibraryPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_InfoPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_WelcomePlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_BrowsePlugin)

namespace {

using namespace zuvelo;

// A text of the start-up failure window in the user's language, English when the translations
// do not load: the app's own localisation may not exist yet when start-up fails.
QString startupText(const char* key, const char* english)
{
    Localization texts(QStringLiteral(":/translations"),
                       {[] { return QSettings().value(QStringLiteral("language")).toString(); }, {}});
    return texts.initialize() ? texts.text(QLatin1StringView(key)) : QString::fromLatin1(english);
}

// Start-up could not finish: say so in a window rather than exit without a word. Return or
// Escape close it as its button does.
int showStartupFailure(QGuiApplication& app, const QString& message)
{
    qCCritical(lcApp).noquote() << "❌ Start-up failed:" << message;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("message"), message},
                                 {QStringLiteral("heading"), startupText("startup.failed", "Zuvelo could not start")},
                                 {QStringLiteral("quitText"), startupText("startup.quit", "Quit")}});
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import Zuvelo.Theme
        ApplicationWindow {
            property string message
            property string heading
            property string quitText
            visible: true; width: 640; height: 360; title: "Zuvelo IPTV"
            color: "#0F1419"
            // As the main window does: a walk of the running app presses Return once Quit has the keys.
            onActiveFocusItemChanged: console.debug("🎯 Keys on:", activeFocusItem ? activeFocusItem.objectName : "nothing")
            Column {
                anchors.centerIn: parent; width: parent.width - 64; spacing: 16
                LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
                LayoutMirroring.childrenInherit: true
                Label {
                    objectName: "failureHeading"
                    text: heading; color: "white"; font.pixelSize: 24; font.bold: true
                    width: parent.width; wrapMode: Text.Wrap
                }
                Label {
                    objectName: "failureMessage"
                    text: message; color: "#B0B8C1"; wrapMode: Text.Wrap; width: parent.width
                }
                AppButton {
                    objectName: "quitButton"
                    anchors.left: parent.left
                    text: quitText; focus: true
                    onClicked: Qt.quit()
                    Keys.onReturnPressed: Qt.quit()
                    Keys.onEnterPressed: Qt.quit()
                    Keys.onEscapePressed: Qt.quit()
                }
            }
        })");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    zuvelo::logging::installRedactingHandler();
    zuvelo::disableQmlJit();  // before the first engine, the start-up failure window's included
    // libmpv renders through OpenGL: the scene graph must use it from the first window on.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Zuvelo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zuvelo"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(settings::kAppVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.zuvelo.Zuvelo"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    std::setlocale(LC_NUMERIC, "C");  // libmpv parses numbers with the C locale

    // First of all: one instance per data folder. A later start hands its arguments (a pairing
    // link, or nothing) to the running one and leaves before it touches the store, the session
    // or any service.
    MyApp::applyDevelopmentInstance();
    SingleInstance instance(DeepLinkService::defaultServerName(),
                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!instance.claim()) {
        // A full disk or a folder that is not writable: no instance can be running there, and
        // none can keep its data there either.
        if (instance.lockUnwritable()) {
            const QString message =
                startupText("startup.folder_unwritable", "Zuvelo cannot write to its data folder:\n%1");
            // The path reads left to right inside a right-to-left message.
            const QString folder = QChar(0x2066) + QDir::toNativeSeparators(instance.lockDirectory()) + QChar(0x2069);
            return showStartupFailure(app, message.arg(folder));
        }
        if (instance.forward(QCoreApplication::arguments().mid(1)))
            return 0;
        qCCritical(lcApp) << "❌ Zuvelo is already running but does not answer";
        return 1;
    }
    const QString startLink = DeepLinkService::initialLinkFrom(QCoreApplication::arguments());

    // The root brings the services up in their order (localisation, storage, session restore,
    // activity session) and wires every model and screen service.
    MyApp root(app);
    if (const auto failure = root.bringUp())
        return showStartupFailure(app, *failure);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));  // where our static QML modules live
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/App/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return showStartupFailure(app, QStringLiteral("The main window could not be created."));
    root.start(startLink, instance);
    int status = 0;
    {
        // Only while the loop runs: a stop during start-up or the clean-up below ends the
        // process at once, as before.
        QuitOnSignals stopRequests;
        status = app.exec();
    }
    root.finishBeforeExit();
    return status;
}
