#pragma once

#include "core/utils/clock.h"
#include "platform/hosted/hosted_error.h"
#include "platform/hosted/hosted_http.h"
#include "platform/hosted/hosted_session.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <optional>

namespace zuvelo {

class SecretStore;

// What a sign-up or a code verification answers: a session when the user is signed in, the
// user alone when the address still has to be confirmed.
struct HostedAuthResponse {
    std::optional<HostedSession> session;
    std::optional<HostedUser> user;
};

// The authentication part of the hosted backend client: password sign-in, sign-up, e-mail
// one-time codes, password change, sign-out, and the session with its refresh. The session is
// kept in the secret store (never in a plain file, never in a log line) and restored at start.
class HostedAuth : public QObject {
    Q_OBJECT

public:
    enum class Event { SignedIn, SignedOut, TokenRefreshed, UserUpdated };
    Q_ENUM(Event)
    enum class OtpType { Email, Signup, Recovery, MagicLink };
    enum class SignOutScope { Local, Global, Others };

    // When a token is refreshed, and how a refresh without a usable answer is tried again.
    struct RefreshPolicy {
        std::chrono::seconds margin{30};  // refreshed this long before it runs out
        int attempts = 3;                 // tries of one refresh while no answer or a 5xx comes
        std::chrono::milliseconds attemptTimeout{4'000};
    };

    HostedAuth(HostedHttp& http, SecretStore& store, const Clock& clock, QString storageKey,
               RefreshPolicy refresh, QObject* parent = nullptr);

    const std::optional<HostedSession>& currentSession() const { return m_session; }
    std::optional<HostedUser> currentUser() const;
    bool isSignedIn() const { return m_session.has_value(); }

    QCoro::Task<HostedSession> signInWithPassword(QString email, QString password);
    // Adopts the session another device handed over: trades its refresh token for a session that
    // becomes the current, persisted one. A refused or expired token fails with the auth error.
    QCoro::Task<HostedSession> setSessionFromRefreshToken(QString refreshToken);
    QCoro::Task<HostedAuthResponse> signUp(QString email, QString password, QJsonObject data = {});
    // Sends an e-mail one-time code; shouldCreateUser false refuses unknown addresses.
    QCoro::Task<> signInWithOtp(QString email, bool shouldCreateUser = true);
    QCoro::Task<HostedAuthResponse> verifyOtp(QString email, QString token, OtpType type = OtpType::Email);
    QCoro::Task<> resetPasswordForEmail(QString email);
    // Sets the signed-in user's password (and merges user metadata when given).
    QCoro::Task<HostedUser> updateUser(QString password, QJsonObject data = {});
    // Asks the server who the current token belongs to.
    QCoro::Task<HostedUser> getUser();
    // Ends the session here and on the server. A local sign-out forgets the session here first,
    // whatever the network and the token's age, then tells the server; when the server could not
    // be told it throws, with the session already gone here. A session the server no longer knows
    // counts as ended there.
    QCoro::Task<> signOut(SignOutScope scope = SignOutScope::Local);

    // Reads the stored session; refreshes it when it runs out soon. False when there is none
    // or the server refused it (then it is forgotten).
    QCoro::Task<bool> restoreSession();
    // The two halves of restoreSession, for a start that must not wait on the server before its
    // window shows: the stored session is read and taken as signed in, without a call; then,
    // when it runs out soon, it is refreshed. The second is false when the server refused it
    // (forgotten, with sessionEnded) or there is none; a refresh without an answer keeps it.
    QCoro::Task<bool> loadStoredSession();
    QCoro::Task<bool> refreshStoredSessionIfDue();
    // Trades the refresh token for a new session. Concurrent callers share one refresh. A time-out,
    // a lost reply or a server failure keeps the token and tries again at once (within the
    // policy's attempts); only a refusal (4xx) ends the session, with sessionEnded.
    QCoro::Task<HostedSession> refreshSession();
    // A call carrying `refused` was answered 401: refreshes once (unless a refresh has replaced
    // that token already) and answers the token to try again with, or empty when there is none.
    // A refused refresh ends the session (sessionEnded).
    QCoro::Task<QString> renewRefusedToken(QString refused);
    // The bearer for the next call: the access token, refreshed first when it runs out within
    // the margin, or the anonymous key when signed out.
    QCoro::Task<QString> bearerToken();

    // While signed in, a timer checks every interval whether the access token runs out within
    // the margin and refreshes it, so a token read from currentSession() stays usable.
    void setAutoRefreshInterval(std::chrono::milliseconds interval);

Q_SIGNALS:
    void authStateChanged(zuvelo::HostedAuth::Event event);
    void refreshFinished();
    // The server refused the session's refresh token (used elsewhere, revoked by a password
    // change or a sign-out everywhere): the session is gone here too. code: the server's reason.
    void sessionEnded(const QString& code);

private:
    QCoro::Task<HostedResponse> call(QByteArray method, QString path, QJsonObject body,
                                     QList<QPair<QString, QString>> query = {}, QString bearer = {},
                                     std::optional<std::chrono::milliseconds> timeout = {});
    QCoro::Task<> setSession(HostedSession session, Event event);
    QCoro::Task<> clearSession();
    QCoro::Task<> endOnServer(HostedSession session, SignOutScope scope);
    [[noreturn]] void throwAuthError(const HostedResponse& response) const;
    static HostedError authErrorOf(const HostedResponse& response);
    QCoro::Task<> refreshWithRetries();
    HostedSession currentCopy() const;
    void autoRefreshTick();

    HostedHttp& m_http;
    SecretStore& m_store;
    const Clock& m_clock;
    QString m_storageKey;
    RefreshPolicy m_refreshPolicy;
    std::optional<HostedSession> m_session;
    bool m_refreshing = false;
    QTimer m_autoRefresh;
    std::exception_ptr m_refreshError;
};

}  // namespace zuvelo
