#pragma once

#include "app/lifecycle_watch.h"
#include "app/router/app_router.h"
#include "app/session_end_routine.h"
#include "platform/hosted/hosted_session.h"

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QGuiApplication;
class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;

namespace zuvelo {

struct AccountScreensWiring;
struct AccountServicesWiring;
class ActivityTrackerService;
struct BrowseWiring;
class GeolocationService;
class HostedBackendClient;
class LocalStorage;
class Localization;
struct NavigationWiring;
class PendingWork;
struct PairingWiring;
struct PlaybackWiring;
class RestApiClient;
class ScreenRegistry;
struct SettingsWiring;
class SharedState;
class SingleInstance;
class SupabaseAuthRepository;
struct TVWiring;
struct WelcomeWiring;

// The application root and its one composition root: it builds and wires every service and
// model, in the start-up order, and hands them to QML as singletons (the router, the screen
// registry, the screens' controllers and services) and to C++ by constructor injection. Each
// subsystem's services are made by its wiring function, in the file of the subsystem's name
// beside this one; the root calls them in order and owns what they make. The shared state is
// created on first lookup in a fixed order and kept for the whole run. It also reacts to the
// application's lifecycle.
class MyApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MyApp* create(QQmlEngine*, QJSEngine*);
    // Which QML page shows each screen the router and the pages name.
    static QHash<QString, QUrl> screenTable();

    // Not default-constructible on purpose: QML would then make its own instance instead of
    // asking create() for this one.
    explicit MyApp(QGuiApplication& application, QObject* parent = nullptr);
    ~MyApp() override;

    // The start-up sequence before the first window: localisation, the local storage, the
    // session a previous run left as it was stored; then the models, the router and the
    // screens' services. Nothing here waits on the network: the stored session is confirmed with
    // the server (its refresh, its activity session) behind the first page. Answers why start-up
    // cannot go on, if it cannot.
    std::optional<QString> bringUp();
    // Development builds: ZUVELO_INSTANCE=<name> gives this process its own data folder,
    // settings, secret-store entry and single-instance name, so two signed-in instances run side
    // by side. Must run before anything reads those; a name other than [A-Za-z0-9_-]{1,32} is
    // ignored.
    static void applyDevelopmentInstance();
    // The steps the root starts once its window exists: the deep-link listener now (links of
    // later starts arrive through the single instance), the cast service after the first frame.
    void start(const QString& startLink, SingleInstance& instance);
    // What this start must tell the user once its window is up: that a damaged store was set
    // aside (translated); empty on a clean start.
    const QString& startNotice() const { return m_startNotice; }
    // The window's first page: the splash, which decides where the app starts once the stored
    // session is confirmed. When the server refuses that session, the routine that ends every
    // session opens the sign-in screen with the reason instead.
    Q_INVOKABLE void showFirstPage();
    // Waits until the stored session is confirmed with the server (refreshed when its token ran
    // out, or kept when no answer came); false when the server refused it.
    QCoro::Task<bool> storedSessionConfirmed();
    // At quit: ends the activity session and lets the work still under way (the player's last
    // save, on its way to the server) finish, waiting a little for both but never holding the
    // exit up for long.
    void finishBeforeExit();

    HostedBackendClient& backend() { return *m_backend; }
    ActivityTrackerService& activityTracker() { return *m_activityTracker; }
    AppRouter& router();
    SupabaseAuthRepository& accounts();
    GeolocationService& geolocation();
    // The one sign-out of this device; tells the user when the server could not be told.
    QCoro::Task<> signOut();
    // The name an activity session carries: the user's "full_name", else the e-mail's local part.
    static QString displayName(const HostedUser& user);

signals:
    // The version check found an update: the window shows the dialog.
    void updateAvailable(const QVariantMap& result);
    // A pairing link arrived, with a signed-in user; the pairing confirmation asks the user.
    void tvPairRequested(const QString& code);
    // What became of a pairing link that cannot be confirmed now (translated), in a snack-bar
    // tone: refused, or waiting for a sign-in.
    void pairingNotice(const QString& message, const QString& tone);
    // After the first frame, when the start has a notice: the window shows it.
    void noticeReady(const QString& message);
    // The app was started again: the window comes to the front.
    void activationRequested();
    // The stored session's confirmation has ended, whatever its outcome.
    void storedSessionSettled();

private:
    void onApplicationStateChanged(Qt::ApplicationState state);
    // What bringUp builds once the session steps are done: each subsystem's wiring, in order.
    void wireModelsAndScreens();
    QCoro::Task<> confirmStoredSession();
    QCoro::Task<> startActivitySession();
    // What a signed-in user leaves behind: the catalogue, the account rows the guard, the
    // catalogue model and the offline start keep, the remembered playback. Every sign-out road
    // ends here.
    void clearUserState();

    class SessionSteps;

    QGuiApplication& m_application;
    // First: what is held in it may be released while the members below go.
    std::unique_ptr<PendingWork> m_pendingWork;
    // In start-up order; destroyed in reverse, so the tracker outlives everything that reports to it.
    std::unique_ptr<Localization> m_localization;
    std::unique_ptr<HostedBackendClient> m_backend;
    std::unique_ptr<LocalStorage> m_localStorage;
    std::unique_ptr<QNetworkAccessManager> m_apiNetwork;
    std::unique_ptr<RestApiClient> m_api;
    std::unique_ptr<ActivityTrackerService> m_activityTracker;
    std::unique_ptr<AccountServicesWiring> m_accountServices;
    // The shared-state tree, each entry made on its first lookup.
    std::unique_ptr<SharedState> m_state;
    // Each subsystem's services and screens, in the order they are wired.
    std::unique_ptr<NavigationWiring> m_navigation;
    std::unique_ptr<AccountScreensWiring> m_accountScreens;
    std::unique_ptr<PlaybackWiring> m_playback;
    std::unique_ptr<TVWiring> m_tv;
    std::unique_ptr<PairingWiring> m_pairing;
    std::unique_ptr<ScreenRegistry> m_screens;
    std::unique_ptr<SettingsWiring> m_settings;
    std::unique_ptr<BrowseWiring> m_browse;
    std::unique_ptr<WelcomeWiring> m_welcome;
    std::unique_ptr<SessionSteps> m_sessionSteps;
    std::unique_ptr<SessionEndRoutine> m_sessionEnd;
    LifecycleWatch m_lifecycle;
    QString m_startNotice;
    enum class StoredSession { Pending, Settled, Refused };
    StoredSession m_storedSession = StoredSession::Pending;
};

}  // namespace zuvelo
