#pragma once

#include <QObject>
#include <QString>

namespace zuvelo {

class AppRouter;
class HostedAuth;

// Stands between a pairing link and the confirmation that hands this device's session to a TV.
// A code that cannot be a pairing code is refused with a message and no dialog. Signed out, the
// user is asked to sign in first: the code waits for the sign-in, and the confirmation follows
// it. Signed in, the confirmation is asked at once. The sign-in page opens over the page the user
// is on, once the splash has chosen the first page (its choice would replace it).
class PairingLinkGate : public QObject {
    Q_OBJECT

public:
    PairingLinkGate(HostedAuth& auth, AppRouter& router, QObject* parent = nullptr);

    // The code of a pairing link that opened the app.
    void take(const QString& code);
    // The code waiting for a sign-in, if any.
    const QString& waitingCode() const { return m_waiting; }

signals:
    // The user is asked whether to pair the TV of this code.
    void confirmationRequested(const QString& code);
    // A translated message for the window, in a snack-bar tone ("error", "info").
    void notice(const QString& message, const QString& tone);

private:
    void askToSignIn();
    void onSignedIn();

    HostedAuth& m_auth;
    AppRouter& m_router;
    QString m_waiting;
    bool m_signInPageDue = false;
    static constexpr int kSignInPageTries = 3;
    int m_signInPageTries = 0;
};

}  // namespace zuvelo
