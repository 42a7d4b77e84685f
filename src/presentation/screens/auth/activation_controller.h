#pragma once

#include "presentation/screens/auth/account_actions.h"
#include "presentation/screens/auth/screen_visit.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The two screens between a new account and the home: the activation wait (a five-minute
// countdown, browsing meanwhile, sign-out; or, when the service did not create the account row,
// the way to ask it again) and the welcome (the content load, then home after eight seconds).
class ActivationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int elapsedSeconds READ elapsedSeconds NOTIFY changed)
    Q_PROPERTY(QString timeRemaining READ timeRemaining NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
    Q_PROPERTY(bool contentLoading READ contentLoading NOTIFY changed)
    // The account row is missing: no countdown, but Retry and Sign Out.
    Q_PROPERTY(bool setupFailed READ setupFailed NOTIFY changed)
    Q_PROPERTY(bool retrying READ retrying NOTIFY changed)

public:
    static constexpr int kTotalSeconds = 300;

    struct Timing {
        std::chrono::milliseconds tick{1000};
        std::chrono::milliseconds welcomeStay{8000};
    };
    ActivationController(AccountActions& actions, Navigator& navigator, Timing timing,
                         QObject* parent = nullptr);
    ActivationController(AccountActions& actions, Navigator& navigator, QObject* parent = nullptr)
        : ActivationController(actions, navigator, Timing{}, parent)
    {}
    static ActivationController* create(QQmlEngine*, QJSEngine*);

    int elapsedSeconds() const { return m_elapsed; }
    QString timeRemaining() const { return formatTimeRemaining(m_elapsed); }
    double progress() const { return std::min(1.0, double(m_elapsed) / kTotalSeconds); }
    bool signingOut() const { return m_signingOut; }
    bool contentLoading() const { return m_contentLoading; }
    bool setupFailed() const { return m_setupFailed; }
    bool retrying() const { return m_retrying; }

    static QString formatTimeRemaining(int elapsedSeconds);

    // The activation-wait screen; setupFailed when the account row is still to be created.
    Q_INVOKABLE void openSetup(bool setupFailed = false);
    Q_INVOKABLE void startBrowsing();
    Q_INVOKABLE void signOut();
    // Asks the service again for the account row; with it, the welcome screen follows.
    Q_INVOKABLE void retrySetup();
    void tick();
    // The welcome screen.
    Q_INVOKABLE void openWelcome();
    Q_INVOKABLE void startWatching();
    // Either page going away.
    Q_INVOKABLE void close();

    QCoro::Task<> handleSignOut();
    QCoro::Task<> handleRetrySetup();
    QCoro::Task<> loadUserContent();

signals:
    void changed();
    void failed(const QString& message);

private:
    AccountActions& m_actions;
    Navigator& m_navigator;
    QTimer m_ticks;
    QTimer m_welcomeStay;
    ScreenVisit m_visit;
    int m_elapsed = 0;
    bool m_signingOut = false;
    bool m_contentLoading = false;
    bool m_welcomeLeft = false;
    bool m_setupFailed = false;
    bool m_retrying = false;
};

}  // namespace zuvelo
