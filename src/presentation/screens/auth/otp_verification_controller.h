#pragma once

#include "presentation/screens/auth/account_actions.h"
#include "presentation/screens/auth/screen_visit.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The one-time-code screen's logic: the code's verification, the resend countdown (90 seconds,
// "Resend" from the 91st tick on, restarted by each resend) and where a confirmed code leads.
// The page calls open() when it is shown and close() when it goes.
class OTPVerificationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool canResend READ canResend NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(bool signupFlow READ signupFlow NOTIFY changed)
    Q_PROPERTY(int codeLifetimeMinutes READ codeLifetimeMinutes CONSTANT)

public:
    static constexpr int kResendSeconds = 90;
    // The hosted service's one-time codes stay valid this long (its mailer setting).
    static constexpr int kCodeLifetimeMinutes = 60;

    OTPVerificationController(AccountActions& actions, Navigator& navigator,
                              std::chrono::milliseconds tick = std::chrono::seconds(1),
                              QObject* parent = nullptr);
    static OTPVerificationController* create(QQmlEngine*, QJSEngine*);

    bool loading() const { return m_loading; }
    bool canResend() const { return m_canResend; }
    int countdown() const { return m_countdown; }
    QString email() const { return m_email; }
    bool signupFlow() const { return m_flow == QLatin1StringView("signup"); }
    int codeLifetimeMinutes() const { return kCodeLifetimeMinutes; }

    Q_INVOKABLE void open(const QString& email, const QString& flow);
    Q_INVOKABLE void close();
    Q_INVOKABLE void verify(const QString& code);
    Q_INVOKABLE void resend();
    // One second of the countdown; the timer calls it, tests too.
    void tick();
    bool timerRunning() const { return m_timer.isActive(); }

    QCoro::Task<> handleVerifyOTP(QString code);
    QCoro::Task<> handleResendOTP();

signals:
    void changed();
    void failed(const QString& message, int durationMs);
    void succeeded(const QString& message);
    void codeCleared();

private:
    void startResendTimer();
    void setLoading(bool loading);

    AccountActions& m_actions;
    Navigator& m_navigator;
    QTimer m_timer;
    ScreenVisit m_visit;
    QString m_email;
    QString m_flow = QStringLiteral("signup");
    bool m_loading = false;
    bool m_canResend = false;
    int m_countdown = kResendSeconds;
};

}  // namespace zuvelo
