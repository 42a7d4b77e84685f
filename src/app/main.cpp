#include "app/app.h"
#include "app/channel_provider_catalogue_source.h"
#include "app/qml/screen_registry.h"
#include "core/config/build_settings.h"
#include "core/error/exceptions.h"
#include "core/l10n/localization.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/services/connectivity_service.h"
#include "core/services/deep_link_service.h"
#include "data/datasources/local/local_storage.h"
#include "data/services/accounts/activity_tracker_service.h"
#include "data/services/geolocation/geolocation_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/rest/rest_api_client.h"
#include "platform/storage/secret_store.h"
#include "presentation/screens/tv/tv_services.h"
#include "services/navigation_state_service.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoro/QCoroTask>

#include <clocale>

Q_IMPORT_QML_PLUGIN(Zuvelo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_SplashPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_PlayerPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_Screens_TVPlugin)

namespace {

using namespace zuvelo;

// Runs one start-up step to its end; QCoro::waitFor cannot carry an exception out of a task.
template <typename T> QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<T> step)
{
    try {
        co_await std::move(step);
    } catch (const std::exception& e) {
        co_return redact(errorText(e));
    }
    co_return std::nullopt;
}

// A development build may point at another local stack (tests start private ones on free
// ports); a production build is configured with CMake options only.
void applyDevelopmentOverrides([[maybe_unused]] HostedClientOptions& backend,
                               [[maybe_unused]] QString& apiBase)
{
#ifdef ZUVELO_DEV_OVERRIDES
    if (const QString url = qEnvironmentVariable("ZUVELO_BACKEND_URL"); !url.isEmpty())
        backend.url = QUrl(url);
    if (const QString key = qEnvironmentVariable("ZUVELO_ANON_KEY"); !key.isEmpty())
        backend.anonKey = key;
    if (const QString api = qEnvironmentVariable("ZUVELO_API_URL"); !api.isEmpty())
        apiBase = api;
#endif
}

// Ends the activity session at quit, waiting a little so the request can leave, but never
// holding the exit up for long.
void endActivitySession()
{
    QEventLoop loop;
    bool done = false;
    auto ending = [](bool& finished, QEventLoop& waiting) -> QCoro::Task<> {
        co_await ActivityTrackerService::instance().endSession();
        finished = true;
        waiting.quit();
    };
    auto task = ending(done, loop);
    if (!done) {
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        qCWarning(lcApp) << "⚠️ Activity session end did not finish before exit";
}

// Start-up could not finish: say so in a window rather than exit without a word.
int showStartupFailure(QGuiApplication& app, const QString& message)
{
    qCCritical(lcApp).noquote() << "❌ Start-up failed:" << message;
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("message"), message}});
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            property string message
            visible: true; width: 640; height: 360; title: "Zuvelo IPTV"
            color: "#0F1419"
            Column {
                anchors.centerIn: parent; width: parent.width - 64; spacing: 16
                Label { text: "Zuvelo could not start"; color: "white"; font.pixelSize: 24; font.bold: true }
                Label { text: message; color: "#B0B8C1"; wrapMode: Text.Wrap; width: parent.width }
                Button { text: "Quit"; onClicked: Qt.quit() }
            }
        })");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    zuvelo::logging::installRedactingHandler();
    // libmpv renders through OpenGL: the scene graph must use it from the first window on.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Zuvelo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Zuvelo"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(settings::kAppVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.zuvelo.Zuvelo"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    std::setlocale(LC_NUMERIC, "C");  // libmpv parses numbers with the C locale

    // A link given to a second start belongs to the instance already running.
    const QString startLink = DeepLinkService::initialLinkFrom(QCoreApplication::arguments());
    if (!startLink.isEmpty() &&
        DeepLinkService::forwardToRunningInstance(DeepLinkService::defaultServerName(), startLink))
        return 0;

    // Localisation first: every later text may need it. The choice is kept in the app's
    // settings file, since the preferences store opens later in the sequence.
    QSettings languageSettings;
    Localization localization(
        QStringLiteral(":/translations"),
        {[&] { return languageSettings.value(QStringLiteral("language")).toString(); },
         [&](const QString& code) { languageSettings.setValue(QStringLiteral("language"), code); }});
    if (!localization.initialize())
        return showStartupFailure(app, QStringLiteral("The translations could not be loaded."));
    qmlRegisterSingletonInstance("Zuvelo.L10n", 1, 0, "Localization", &localization);
    qmlRegisterSingletonInstance("Zuvelo.Network", 1, 0, "Connectivity", &ConnectivityService::instance());

    // The hosted backend, with the session a previous run left.
    HostedClientOptions backendOptions = HostedClientOptions::fromBuildSettings();
    QString apiBase = RestApiClient::defaultBaseUrl();
    applyDevelopmentOverrides(backendOptions, apiBase);
    HostedBackendClient backend(backendOptions, SecretStore::platform());
    LocalStorage localStorage;

    // The service's REST API and the activity tracker live for the whole process: the tracker may
    // still be ending a session while main's objects go away.
    auto* network = new QNetworkAccessManager;
    auto* api = new RestApiClient(
        *network,
        [&backend] {
            const auto& session = backend.auth().currentSession();
            return session ? session->accessToken : QString();
        },
        apiBase);
    ActivityTrackerService::configure([network, api, &localStorage] {
        return std::make_unique<ActivityTrackerService>(
            *api, *network, [&localStorage] { return localStorage.preferences(); });
    });
    // The preferences store lives in the local storage, and the activity session keeps its
    // device fingerprint and session id there: open it before the session step.
    if (const auto failure = QCoro::waitFor(failureOf(localStorage.init())))
        return showStartupFailure(app, *failure);

    bool restored = false;
    if (const auto failure = QCoro::waitFor(
            failureOf([&]() -> QCoro::Task<> { restored = co_await backend.auth().restoreSession(); }())))
        qCWarning(lcAuth).noquote() << "⚠️ Session restore failed:" << *failure;
    if (restored) {
        if (const auto user = backend.auth().currentUser()) {
            qCDebug(lcAuth).noquote() << "Supabase session restored for user:" << user->email;
            if (const auto failure = QCoro::waitFor(failureOf(ActivityTrackerService::instance().startSession(
                    user->id, user->email, MyApp::displayName(*user)))))
                qCWarning(lcApp).noquote() << "Failed to start activity tracking:" << *failure;
        }
    }

    MyApp root(localStorage, backend, *api);
    MyApp::setInstance(&root);
    // The TV layout, which a desktop always takes, over the root's catalogue and router.
    ChannelProviderCatalogueSource tvCatalogue(root.channelProvider());
    TVServices::configure(
        &tvCatalogue,
        {.push = [&root](const QString& l, const QVariant& e) { root.router().push(l, e); },
         .go = [&root](const QString& l, const QVariant& e) { root.router().go(l, e); },
         .signOut = [&root]() -> QCoro::Task<> { co_await root.signOut(); },
         .saveNavigationState = [&root](const QString& r,
                                        int i) { root.navigationState().saveNavigationState(r, i); },
         .userCountryCode = [&root] { return root.geolocation().getUserCountryCode(); }});

    auto& screens = ScreenRegistry::instance();
    for (const char* name : {"AdaptiveNavigationScreen", "ModernTVNavigationScreen"})
        screens.add(QString::fromLatin1(name),
                    QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/TV/ModernTVNavigationScreen.qml")));
    screens.add(QStringLiteral("SplashScreen"),
                QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Splash/SplashScreen.qml")));
    screens.add(QStringLiteral("UnifiedPlayerScreen"),
                QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Player/UnifiedPlayerScreen.qml")));
    for (const char* name : {"LoginScreen", "ModernAuthScreen", "RegisterScreen"})
        screens.add(
            QString::fromLatin1(name),
            QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/Screens/Auth/%1.qml").arg(QString::fromLatin1(name))));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));  // where our static QML modules live
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvelo/App/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return showStartupFailure(app, QStringLiteral("The main window could not be created."));
    root.start(startLink);
    const int status = app.exec();
    qCDebug(lcApp) << "🛑 App detached - ending activity tracking session";
    endActivitySession();
    return status;
}
