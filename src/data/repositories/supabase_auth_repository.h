#pragma once

#include "core/error/exceptions.h"
#include "core/error/failures.h"
#include "core/utils/clock.h"
#include "domain/entities/user_account.h"
#include "platform/hosted/hosted_session.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace zuvelo {

class ActivityTrackerService;
class HostedBackendClient;
class LastAccountRow;
class RestApiClient;
struct RestReply;

// A failure the account repository reports itself. Its text form, "Exception: " and the
// message, is what the account screens search for keywords, so the messages are fixed texts.
class AccountException : public AppException {
public:
    explicit AccountException(QString message) : AppException("Exception: ", std::move(message)) {}
};

// A REST call that got no answer: the network failed or the time-out passed. Time-outs carry
// the word "timeout" in their text, which the screens look for.
class ServiceUnreachableException : public AppException {
public:
    explicit ServiceUnreachableException(QString message)
        : AppException("ServiceUnreachableException: ", std::move(message))
    {}
};

// The exception for a REST call that got no answer; a time-out's text starts "timeout: ".
ServiceUnreachableException unreachableFrom(const Failure& failure);

// The password is set, but the service did not create the account row, even when asked again:
// the account waits for its row (the activation page offers to try again).
class AccountRowMissingException : public AccountException {
public:
    AccountRowMissingException()
        : AccountException(QStringLiteral("Could not create the account. Please try again."))
    {}
};

// A registration that must be linked to Telegram before it is used. The link activates the account
// once opened, so it is a credential: the text form, which reaches the log, leaves it out. The password is
// kept for the one sign-in after the link and handed out once: every copy of the exception shares it, and
// takePassword() clears it.
class TelegramLinkRequiredException : public AppException {
public:
    TelegramLinkRequiredException(QString telegramLinkUrl, QString email, QString password);

    const QString& telegramLinkUrl() const { return m_telegramLinkUrl; }
    const QString& email() const { return m_email; }
    QString takePassword() const;

private:
    QString m_telegramLinkUrl;
    QString m_email;
    std::shared_ptr<QString> m_password;
};

// The app's one road to a person's account: the hosted authentication service (sign-in, codes,
// password, sign-out), the person's row of the hosted "users" table, and the account endpoints
// of the service REST API. It keeps no state; screens build their own instance. Successful
// sign-ins and account creations open an activity session; signing out ends it.
//
// Failures reach the caller as exceptions: HostedError from the hosted backend unchanged,
// AccountException for the repository's own, ServiceUnreachableException for REST transport
// failures. No log line carries a password, a token, an e-mail address or credentials.
class SupabaseAuthRepository {
public:
    // lastRow, when given, keeps each account row read, and stands in for the row while the
    // network or the server fails.
    SupabaseAuthRepository(HostedBackendClient& hosted, RestApiClient& api, ActivityTrackerService& tracker,
                           const Clock& clock = Clock::system(), LastAccountRow* lastRow = nullptr);

    std::optional<HostedUser> currentUser() const;
    bool isAuthenticated() const;

    // The signed-in user's account row, or none (signed out, no row, or any failure). Never raises.
    QCoro::Task<std::optional<UserAccount>> getCurrentUserAccount();
    // The same read, telling failures apart: none when signed out or when there is no row, a
    // NetworkFailure when the backend could not be reached, a ServerFailure otherwise. While the
    // network or the server fails, the row last read for this user answers instead.
    QCoro::Task<Result<std::optional<UserAccount>>> fetchCurrentUserAccount();
    // The row last read for this user, which stands in while the network or the server fails;
    // none when there is none (or it is unreadable).
    std::optional<UserAccount> keptAccount(const QString& userId) const;

    QCoro::Task<UserAccount> signIn(QString email, QString password);
    QCoro::Task<> signOut();
    // Signs this device in with the session another device handed over (its refresh token), then
    // as signIn: the account row and an activity session of its own.
    QCoro::Task<UserAccount> signInWithHandedOverSession(QString refreshToken);
    QCoro::Task<> sendEmailOTP(QString email);
    QCoro::Task<> sendPasswordResetOTP(QString email);
    QCoro::Task<> verifyOTP(QString email, QString code);
    // Sets the first password, then has the service create the account row (createAccountRow).
    QCoro::Task<UserAccount> setPasswordAndCreateAccount(QString email, QString password);
    // The signed-in user's account row, created by the service's own route, which is asked again
    // while it fails or gives no answer; a row that exists already is read. Raises
    // AccountRowMissingException when there is still none.
    QCoro::Task<UserAccount> createAccountRow();
    QCoro::Task<UserAccount> registerViaBackend(QString email, QString password, QString telegramHandle);
    QCoro::Task<> requestPasswordResetViaBackend(QString email);
    QCoro::Task<> resetPasswordWithOTP(QString email, QString newPassword, QString code);
    // Sets the signed-in user's password; after a verified reset code, which has signed them in.
    QCoro::Task<> updatePassword(QString newPassword);
    QCoro::Task<> updateUserProfile(std::optional<QString> name, std::optional<QString> phone,
                                    std::optional<QString> country);

    // The part of an e-mail address before the first "@" (the whole text without one).
    static QString nameFromEmail(const QString& email);

    // How often, and how far apart, the creation of the account row is tried.
    static constexpr int kCreateAttempts = 3;
    void setCreateRetryPause(std::chrono::milliseconds pause) { m_createRetryPause = pause; }

private:
    QCoro::Task<UserAccount> signInSteps(QString email, QString password);
    QCoro::Task<UserAccount> handOverSteps(QString refreshToken);
    QCoro::Task<UserAccount> accountOfNewSession(HostedSession session);
    QCoro::Task<UserAccount> createAccountSteps(QString email, QString password);
    QCoro::Task<UserAccount> createRowSteps(QString email);
    QCoro::Task<std::optional<UserAccount>> askServiceForRow(QString userId, QString email);
    QCoro::Task<UserAccount> registerSteps(QString email, QString password, QString telegramHandle);
    QCoro::Task<> resetRequestSteps(QString email);
    QCoro::Task<> verifySteps(QString email, QString code);
    QCoro::Task<> resetWithCodeSteps(QString email, QString newPassword, QString code);
    QCoro::Task<> updateProfileSteps(std::optional<QString> name, std::optional<QString> phone,
                                     std::optional<QString> country);
    QCoro::Task<> signOutSteps();

    QCoro::Task<UserAccount> readAccountRow(QString userId);
    // Maps a row just read and keeps it as the last one for this user.
    UserAccount accountFromRow(const QString& userId, const QJsonObject& row);
    QCoro::Task<> openActivitySession(const UserAccount& account);
    QString now() const;

    HostedBackendClient& m_hosted;
    RestApiClient& m_api;
    ActivityTrackerService& m_tracker;
    const Clock& m_clock;
    LastAccountRow* m_lastRow;
    std::chrono::milliseconds m_createRetryPause{1'000};
};

}  // namespace zuvelo
