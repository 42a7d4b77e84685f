#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace zuvelo {

class HostedAuth;
class Navigator;

// What goes with a signed-in user when the session ends.
class SessionEndSteps {
public:
    virtual ~SessionEndSteps() = default;
    // The device's activity session; best-effort, may throw.
    virtual QCoro::Task<> endActivitySession() = 0;
    // The catalogue on screen and everything kept for that user in memory.
    virtual void clearUserState() = 0;
};

// The one road out of a session the server ended (its refresh token was refused: used
// elsewhere, revoked by a password change, signed out everywhere). Ends the activity session
// best-effort, signs out locally, clears the catalogue and per-user state, opens the sign-in
// screen and tells the user why. Without it the old catalogue would stay on screen while every
// hosted write fails.
class SessionEndRoutine : public QObject {
    Q_OBJECT

public:
    SessionEndRoutine(HostedAuth& auth, SessionEndSteps& steps, Navigator& navigator,
                      QObject* parent = nullptr);

    // Runs once for an ended session; a second end while it runs joins the first.
    QCoro::Task<> run(QString code);
    // The user signs out on this device (sidebar, settings, guard, splash): the same steps
    // without the page change, which the caller chooses. Never throws and never stops halfway:
    // the activity session ends best-effort, the session is forgotten here before the server is
    // told (whatever the network and the token's age), and the user state is cleared. True when
    // the server heard of it. A session the server ends meanwhile changes nothing of this road.
    QCoro::Task<bool> signOut();

signals:
    // The translated reason, for the window to show.
    void notice(const QString& message);

private:
    HostedAuth& m_auth;
    SessionEndSteps& m_steps;
    Navigator& m_navigator;
    bool m_running = false;
    bool m_signingOut = false;
};

}  // namespace zuvelo
