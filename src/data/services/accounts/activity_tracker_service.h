#pragma once

#include "core/utils/clock.h"
#include "platform/rest/rest_api_client.h"
#include "platform/storage/preferences_store.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zuvelo {

// Intervals and addresses of the tracker; tests shorten the times.
struct ActivityTrackerSettings {
    std::chrono::milliseconds heartbeatInterval{120'000};
    std::chrono::milliseconds startTimeout{10'000};
    std::chrono::milliseconds heartbeatTimeout{10'000};
    std::chrono::milliseconds endTimeout{5'000};
    std::chrono::milliseconds viewingTimeout{10'000};
    std::chrono::milliseconds ipTimeout{5'000};
    // The pauses after a failed first and second attempt to end a session.
    std::array<std::chrono::milliseconds, 2> endRetryDelays{std::chrono::milliseconds(500),
                                                            std::chrono::milliseconds(1'000)};
    QString ipEchoUrl;  // empty: ServiceAddresses::current().ipEchoUrl
};

// Reports to the service's REST API what the app is doing: one activity session per running app
// and user (or anonymous viewer) with a heartbeat, and one viewing record per played item. It
// also ends, at start-up, a session that an earlier run left open.
//
// One instance per process, owned by the application root; every operation catches its own failures, logs
// them and answers false or nothing. Session starts and ends are serialised, so a device never holds two open
// sessions even when starts overlap. Neither e-mail addresses nor IP addresses are logged.
class ActivityTrackerService : public QObject {
    Q_OBJECT

public:
    // The preferences store; it may throw (for example before local storage is open), and the
    // tracker then falls back as the failure cases say.
    using Preferences = std::function<PreferencesStore()>;

    ActivityTrackerService(RestApiClient& api, QNetworkAccessManager& network, Preferences preferences,
                           const Clock& clock = Clock::system(), ActivityTrackerSettings settings = {},
                           QObject* parent = nullptr);
    ~ActivityTrackerService() override;

    // True when the REST API opened a session. An open session is ended first.
    QCoro::Task<bool> startSession(QString userId, std::optional<QString> email = std::nullopt,
                                   std::optional<QString> name = std::nullopt);
    // As startSession, for the installation's persistent anonymous id.
    QCoro::Task<bool> startGuestSession();
    // Closes the viewing record, stops the heartbeat, ends the session with up to three attempts.
    QCoro::Task<> endSession();
    // Ends a session an earlier run stored and left open (never this run's own).
    QCoro::Task<> cleanupOrphanedSession();
    // True when the viewing record was opened; opens a guest session first when none is open.
    QCoro::Task<bool> startWatching(std::optional<QString> category, QString contentId, QString contentTitle,
                                    QString contentType);
    // Closes the open viewing record, if any.
    QCoro::Task<> stopWatching();
    // Closes that viewing record; the open one is forgotten only when it is that one, so a
    // player that closes late does not end the record of the playback that replaced it.
    QCoro::Task<> stopViewing(QString activityId);

    const std::optional<QString>& sessionId() const { return m_sessionId; }
    const std::optional<QString>& viewingActivityId() const { return m_viewingActivityId; }
    const std::optional<QString>& userId() const { return m_userId; }
    bool heartbeatRunning() const { return m_heartbeat.isActive(); }

    // The description of this device sent with every session start.
    static QJsonObject deviceDescription();

Q_SIGNALS:
    void lifecycleReleased();

private:
    class LifecycleLock;

    QCoro::Task<bool> start(QString userId, std::optional<QString> email, std::optional<QString> name,
                            bool guest);
    QCoro::Task<> endOpenSession();
    QCoro::Task<std::optional<QString>> publicIpAddress();
    QString deviceFingerprint();
    QString anonymousUserId();
    // The identifier stored under key, made and stored on first use; unstored when the store fails.
    QString storedIdentifier(const QString& key, const char* prefix, int suffixLength, const char* label);
    std::optional<QString> firstInstallDate();
    QString newIdentifier(const char* prefix, int suffixLength, bool withSuffix) const;
    void startHeartbeat();
    void beat();
    QCoro::Task<> sendHeartbeat(QString sessionId);

    RestApiClient& m_api;
    RestApiClient m_ipEcho;
    Preferences m_preferences;
    const Clock& m_clock;
    ActivityTrackerSettings m_settings;

    std::optional<QString> m_sessionId;
    std::optional<QString> m_viewingActivityId;
    std::optional<QString> m_userId;
    QTimer m_heartbeat;
    bool m_lifecycleBusy = false;
};

}  // namespace zuvelo
