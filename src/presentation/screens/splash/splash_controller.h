#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/user_account.h"
#include "presentation/screens/auth/screen_visit.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// What the splash decision reads and calls. The app wires it to the real services; tests fake it.
class SplashEnvironment {
public:
    struct LastPlayback {
        Channel channel;
        int positionSeconds = 0;
    };

    virtual ~SplashEnvironment() = default;
    // Waits until the session a previous run left is confirmed with the server; false when the
    // server refused it, whose end opens the sign-in page instead.
    virtual QCoro::Task<bool> storedSessionConfirmed() { co_return true; }
    virtual QCoro::Task<> cleanupOrphanedSession() = 0;
    virtual bool preferencesLoading() = 0;
    virtual bool hasSeenWelcome() = 0;
    virtual bool requiresQRLogin() = 0;
    virtual bool isDesktopPlatform() = 0;
    virtual bool hasSession() = 0;
    // The account row, none when there is none; throws when it cannot be read.
    virtual QCoro::Task<std::optional<UserAccount>> getCurrentUserAccount() = 0;
    virtual QCoro::Task<> signOut() = 0;
    virtual bool wasRecentlyWatching() = 0;
    virtual std::optional<LastPlayback> lastPlayback() = 0;
    virtual std::optional<SavedTab> lastTab() = 0;
    // The user's cached catalogue on screen, unless it is of other credentials than these.
    virtual QCoro::Task<bool> loadFromCacheOnly(UserCredentials credentials, QString userId) = 0;
    virtual QCoro::Task<> smartLoadUserContent() = 0;
    virtual void refreshPlaylistLater() = 0;
    virtual int loadedItemCount() = 0;
    virtual std::optional<QString> loadError() = 0;
    // Starts the version check and its dialog; the decision never waits for it.
    virtual void checkVersionInBackground() = 0;
};

// The splash's waits; tests shorten them.
struct SplashTimings {
    std::chrono::milliseconds minimumDisplay{1500};
    std::chrono::milliseconds minimumDisplayQr{2500};
    std::chrono::milliseconds preferencesPoll{50};
    int preferencesPolls = 20;
    std::chrono::milliseconds contentPoll{200};
    int contentPolls = 150;
    std::chrono::milliseconds textRotation{7000};
};

// Decides where the app really starts: welcome, guest, activation, a resumed player or the home
// after the user's catalogue is loaded from the cache or its download has begun. Every
// destination replaces the page stack, never before the minimum display time. The root owns the
// one instance the splash page shows.
class SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int textIndex READ textIndex NOTIFY textIndexChanged)
    // The translation key of the line shown now.
    Q_PROPERTY(QString loadingKey READ loadingKey NOTIFY textIndexChanged)

public:
    using Timings = SplashTimings;

    SplashController(SplashEnvironment& environment, Navigator& navigator, Timings timings = {},
                     QObject* parent = nullptr);
    static SplashController* create(QQmlEngine*, QJSEngine*);

    // Starts the decision shortly after the page's first frame, so the fade-in is not held up;
    // answers the page's visit. The decision ends without navigating once its page went (close).
    Q_INVOKABLE int start();
    Q_INVOKABLE void close(int visit);

    // The lines under the logo ("splash.loading_1" ...), shown in turn in the chosen language.
    static constexpr int kLoadingTextCount = 10;
    int textIndex() const { return m_textIndex; }
    QString loadingKey() const { return QStringLiteral("splash.loading_%1").arg(m_textIndex + 1); }

    // The decision; runs once, never fails, ends with at most one navigation.
    QCoro::Task<> initializeApp();

    // The page a signed-out user starts on: the TV welcome on a device that signs in by QR code,
    // else the guest home once the welcome pager was seen, else the pager. Pages with nothing
    // below them go back there.
    Q_INVOKABLE QString signedOutStart();

signals:
    void textIndexChanged();

private:
    // How the checks that need no session ended.
    enum class DeviceCheck { Navigated, SignedIn, Failed, Gone };

    void startTextRotation();
    QCoro::Task<> cleanupOrphanedSession();
    QCoro::Task<DeviceCheck> routeDeviceWithoutSession();
    QCoro::Task<> routeSignedInUser();
    QCoro::Task<> routeActiveAccount(UserAccount account);
    QCoro::Task<> resumePlayback(SplashEnvironment::LastPlayback last);
    QCoro::Task<> loadContentThenGoHome(UserAccount account);
    QCoro::Task<> waitForFirstContent();
    QCoro::Task<> ensureMinimumDisplayTime();
    QCoro::Task<> goHome();
    QCoro::Task<> waitFor(std::chrono::milliseconds duration);
    void go(const QString& location, const QVariant& extra = {});
    // The controller or the decision's page is gone: nothing may be touched or navigated.
    static bool gone(const QPointer<SplashController>& self, quint64 visit);

    SplashEnvironment* m_env;
    Navigator& m_navigator;
    Timings m_timings;
    int m_textIndex = 0;
    bool m_qrLogin = false;
    std::optional<std::chrono::steady_clock::time_point> m_startTime;
    ScreenVisit m_visit;
    quint64 m_decisionVisit = 0;  // the page the running decision belongs to
};

}  // namespace zuvelo
