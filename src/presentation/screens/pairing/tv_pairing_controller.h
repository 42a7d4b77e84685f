#pragma once

#include "data/services/pairing/tv_pairing_api.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// What the TV pairing screen uses of the rest of the app; the root wires the real services,
// tests fake them.
class TVPairingEnvironment {
public:
    virtual ~TVPairingEnvironment() = default;
    virtual QCoro::Task<PairingCode> generate() = 0;
    virtual QCoro::Task<PairingStatus> status(QString code) = 0;
    // Signs this device in with the handed-over session; answers the user's e-mail. Raises on
    // failure.
    virtual QCoro::Task<QString> signInWithHandedOverSession(QString refreshToken) = 0;
    // Starts loading the user's catalogue; not awaited.
    virtual void loadUserContent() = 0;
    virtual int loadedItemCount() = 0;
    virtual bool contentLoading() = 0;
    // The REST API host the pairing link names.
    virtual QString apiHost() = 0;
    // The catalogue model the completing view shows (channelCount, loadingProgress, loadingMessage).
    virtual QObject* catalogue() = 0;
};

struct TVPairingTimings {
    std::chrono::milliseconds poll{5000};
    std::chrono::milliseconds countdown{1000};
    std::chrono::milliseconds contentCheck{500};
    int contentChecks = 16;
};

// The TV side of pairing: asks for a code, shows its link, polls its status, counts its lifetime
// down, adopts the handed-over session and opens the home once content is there. One status
// request is in flight at a time and a confirmed code is handed over once, whatever replies
// overlap. The screen calls start() when it is shown and stop() when it is closed; work that
// ends after stop() changes nothing.
class TVPairingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY changed)
    Q_PROPERTY(QString pairingLink READ pairingLink NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QObject* catalogue READ catalogue CONSTANT)

public:
    enum class View { Loading, Code, Error, Completing };
    Q_ENUM(View)
    using Timings = TVPairingTimings;

    TVPairingController(TVPairingEnvironment& environment, Navigator& navigator, Timings timings = {},
                        QObject* parent = nullptr);
    static TVPairingController* create(QQmlEngine*, QJSEngine*);

    View view() const;
    const QString& pairingCode() const { return m_code; }
    QString pairingLink() const;
    const QString& errorText() const { return m_error; }
    int remainingSeconds() const { return m_remaining; }
    QObject* catalogue() { return m_environment.catalogue(); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void generatePairingCode();
    // "Go Back": the sign-in screen, since no page lies under this one.
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void signInWithEmail();

signals:
    void changed();
    // The TV was signed in: the window shows the success card for durationMs.
    void pairingSucceeded(const QString& title, const QString& message, int durationMs);

private:
    QCoro::Task<> _generatePairingCode();
    void _startPolling();
    void _startCountdown();
    void _countdownTick();
    QCoro::Task<> _checkPairingStatus();
    QCoro::Task<> _completePairing(PairingStatus status);
    void stopTimers();

    TVPairingEnvironment& m_environment;
    Navigator& m_navigator;
    Timings m_timings;
    QTimer m_poll;
    QTimer m_countdown;
    QString m_code;
    QString m_error;
    bool m_loading = true;
    bool m_pairing = false;
    bool m_statusInFlight = false;
    int m_remaining = 600;
    quint64 m_visit = 0;  // one per showing of the screen, and per new code
};

}  // namespace zuvelo
