/*
 * Signs people in and out, sets passwords and brings their account row into being by combining the
 * hosted authentication service, the hosted "users" table and a REST API. Operations that change
 * something log their start, then hand a private coroutine holding the real steps to finishLogged,
 * which logs the outcome and passes failures on. Sign-ins converge on accountOfNewSession and
 * account creations on createRowSteps; both end by opening an activity session. Rows read or
 * created pass through accountFromRow, which also keeps them, so that fetchCurrentUserAccount can
 * still answer during an outage. Steps that need a signed-in user ask the hosted client at that
 * moment, because no user is stored here.
 */
#include "data/repositories/supabase_auth_repository.h"

#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"
#include "data/datasources/local/last_account_row.h"
#include "data/services/accounts/activity_tracker_service.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/hosted/hosted_error.h"
#include "platform/rest/rest_api_client.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <type_traits>
#include <utility>

namespace zuvelo {
namespace {

using namespace std::chrono_literals;

constexpr auto kRegisterTimeout = 30s;
constexpr auto kResetTimeout = 30s;
// The limit covers one attempt, not the whole creation. Three attempts that each use it up take 30
// s, and the default pauses between them add 1 s and 2 s, so a caller may wait about 33 s before
// the existing row is even looked for.
constexpr auto kCreateTimeout = 10s;

const QString kAccountNotFound = QStringLiteral(
    "Account not found. Please register first or contact support if you believe this is an error.");

// Logs the end of an operation whose start the caller logged, and passes its failure on.
template <typename T> QCoro::Task<T> finishLogged(QString operation, QCoro::Task<T> task)
{
    try {
        // A void task has no result to hold in a variable, so the two cases need separate
        // branches. In both, the await stands inside the try block, since that is where the task's
        // exception surfaces.
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            qCDebug(lcAuth).noquote() << "✅" << operation << "succeeded";
        } else {
            T value = co_await std::move(task);
            qCDebug(lcAuth).noquote() << "✅" << operation << "succeeded";
            co_return value;
        }
    } catch (const std::exception& e) {
        qCDebug(lcAuth).noquote() << "❌" << operation << "failed:" << errorText(e);
        // The bare throw passes on the same exception object with its own type. Throwing e instead
        // would slice it to std::exception, and callers could no longer tell a HostedError from an
        // AccountException.
        throw;
    }
}

void logStart(const char* operation)
{
    qCDebug(lcAuth).noquote() << "🔐" << operation << "started";
}

// The noreturn mark tells the compiler that code after the call runs only when a reply exists. The
// callers rely on this, as they dereference the reply right after the check.
[[noreturn]] void throwUnreachable(const Failure& failure)
{
    throw unreachableFrom(failure);
}

// The `error` text of a refusal, or the fallback; a body that is not JSON fails to decode.
QString refusalText(const RestReply& reply, const QString& fallback)
{
    // The check comes before the error text is read, so a refusal with, say, an HTML body and
    // status 502 raises ParseException with that status in its message, not the caller's fallback
    // text.
    if (!reply.json)
        throw ParseException(
            QStringLiteral("the service's reply (status %1) is not a JSON object").arg(reply.status));
    const QString error = reply.error();
    return error.isEmpty() ? fallback : error;
}

bool isTransportError(const HostedError& e)
{
    return e.kind() == HostedError::Kind::Network || e.kind() == HostedError::Kind::Timeout;
}

// No answer, or the server failing: nothing was said about the account itself.
bool unreachableOrFailing(const HostedError& e)
{
    // A 503 counts, because the server failed before it could judge the account. A 401 or 404 does
    // not: that is an answer, and a kept row must not hide it.
    return isTransportError(e) || e.status() >= 500;
}

// A creation that got no answer or a failing server may work when asked again.
bool worthAskingAgain(const Result<RestReply>& reply)
{
    // Statuses 408 (request timeout) and 429 (too many requests) are the client errors that may
    // pass with time. A 409 or 422 would come back the same, so it ends the attempts at once. So
    // does a 200 whose body could not be used, since the row may exist by then and can be read
    // instead.
    return !reply || reply->status >= 500 || reply->status == 408 || reply->status == 429;
}

QCoro::Task<> pause(std::chrono::milliseconds duration)
{
    // The timer lives in the coroutine's frame and so survives the suspension. It is started
    // before the await because QCoro does not wait on a timer that is inactive. The event loop
    // keeps running meanwhile, so the interface does not freeze.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

}  // namespace

ServiceUnreachableException unreachableFrom(const Failure& failure)
{
    // The REST client words its time-outs "Request timeout after N ms"; "timed out" stays
    // understood for texts from elsewhere.
    const QString message = failure.message();
    // The match ignores case. "Request timeout after 30000 ms" becomes "timeout: Request timeout
    // after 30000 ms", while "Host not found" becomes "network connection failed: Host not found".
    if (message.contains(QLatin1String("timeout"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        return ServiceUnreachableException(QStringLiteral("timeout: ") + message);
    return ServiceUnreachableException(QStringLiteral("network connection failed: ") + message);
}

TelegramLinkRequiredException::TelegramLinkRequiredException(QString telegramLinkUrl, QString email,
                                                             QString password)
    : AppException("TelegramLinkRequiredException: ",
                   QStringLiteral("The account must be linked to Telegram")),
      m_telegramLinkUrl(std::move(telegramLinkUrl)),
      m_email(std::move(email)),
      m_password(std::make_shared<QString>(std::move(password)))
{}

// The method can be const and still clear the password, because only the pointer is const here,
// not the string it points to. A second call, on this object or on a copy of it, returns an empty
// string.
QString TelegramLinkRequiredException::takePassword() const
{
    QString password = std::exchange(*m_password, QString());
    return password;
}

// The services and the clock are held by reference and the last row by plain pointer. None is
// owned, so they must outlive this object and any task it has started. A null lastRow turns off
// keeping and falling back on rows.
SupabaseAuthRepository::SupabaseAuthRepository(HostedBackendClient& hosted, RestApiClient& api,
                                               ActivityTrackerService& tracker, const Clock& clock,
                                               LastAccountRow* lastRow)
    : m_hosted(hosted),
      m_api(api),
      m_tracker(tracker),
      m_clock(clock),
      m_lastRow(lastRow)
{}

std::optional<HostedUser> SupabaseAuthRepository::currentUser() const
{
    return m_hosted.auth().currentUser();
}

bool SupabaseAuthRepository::isAuthenticated() const
{
    return m_hosted.auth().currentUser().has_value();
}

// "a@b@c" gives "a", and "@b" gives an empty string. The result serves as the account's first name
// on registration and row creation, so it can be empty there too.
QString SupabaseAuthRepository::nameFromEmail(const QString& email)
{
    const qsizetype at = email.indexOf(u'@');
    return at < 0 ? email : email.left(at);
}

// The time comes from the injected clock, cut to whole milliseconds and expressed in UTC, so the
// text does not depend on the device's time zone.
QString SupabaseAuthRepository::now() const
{
    const qint64 millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now().time_since_epoch()).count();
    return isoDateTimeText(QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC));
}

// ---- reading the account -------------------------------------------------------------------

QCoro::Task<Result<std::optional<UserAccount>>> SupabaseAuthRepository::fetchCurrentUserAccount()
{
    const std::optional<HostedUser> user = currentUser();
    if (!user)
        co_return std::optional<UserAccount>();
    // The error is copied out of the handler so that the choice between the kept row and a failure
    // is made once, below. Other exceptions, such as a row that cannot be mapped, become a
    // ServerFailure directly and do not fall back on the kept row.
    std::optional<HostedError> failure;
    try {
        const std::optional<QJsonObject> row = co_await m_hosted.from(QStringLiteral("users"))
                                                   .select()
                                                   .eq(QStringLiteral("id"), user->id)
                                                   .maybeSingle();
        if (!row) {
            // The backend answered and has no row for this user. The kept one is dropped, or a
            // later outage would bring back an account already known to be absent.
            if (m_lastRow)
                m_lastRow->forget();
            co_return std::optional<UserAccount>();
        }
        std::optional<UserAccount> account(accountFromRow(user->id, *row));
        co_return account;
    } catch (const HostedError& e) {
        failure = e;
    } catch (const std::exception& e) {
        co_return std::unexpected(ServerFailure(errorText(e)));
    }
    if (unreachableOrFailing(*failure)) {
        // With a 503 and a kept row the caller gets that account and no sign of failure beyond the
        // log. With a 503 and no kept row, or with a 403, the caller gets the failure.
        if (std::optional<UserAccount> account = keptAccount(user->id)) {
            qCWarning(lcAuth).noquote() << "📴 The account could not be read (" + failure->message() +
                                               "); using the one read last";
            co_return account;
        }
    }
    co_return std::unexpected(failure->toFailure());
}

std::optional<UserAccount> SupabaseAuthRepository::keptAccount(const QString& userId) const
{
    if (!m_lastRow)
        return std::nullopt;
    const std::optional<QJsonObject> kept = m_lastRow->forUser(userId);
    if (!kept)
        return std::nullopt;
    // An unreadable kept row counts as no row at all, so the fetch that asked for it reports its
    // own original error instead of a parsing one.
    try {
        return UserAccount::fromJson(*kept, m_clock);
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "⚠️ The kept account row is unreadable:" << errorText(e);
    }
    return std::nullopt;
}

UserAccount SupabaseAuthRepository::accountFromRow(const QString& userId, const QJsonObject& row)
{
    // Mapping comes first because it may raise. A row that cannot be read then never replaces the
    // last good one.
    UserAccount account = UserAccount::fromJson(row, m_clock);
    if (m_lastRow)
        m_lastRow->keep(userId, row);
    return account;
}

QCoro::Task<std::optional<UserAccount>> SupabaseAuthRepository::getCurrentUserAccount()
{
    const Result<std::optional<UserAccount>> result = co_await fetchCurrentUserAccount();
    if (!result) {
        qCWarning(lcAuth).noquote() << "❌ Failed to get user account:" << result.error().message();
        co_return std::optional<UserAccount>();
    }
    // An empty result has two causes: nobody is signed in, which is normal and stays silent, or
    // the signed-in user has no row, which is worth a warning. Callers get the same empty answer
    // for both.
    if (!*result && isAuthenticated())
        qCWarning(lcAuth) << "❌ Failed to get user account: no account row";
    std::optional<UserAccount> account = *result;
    co_return account;
}

// There is no empty result and no fallback on the kept row here. Both callers take an exception as
// the sign that no usable row was read, and decide for themselves what follows.
QCoro::Task<UserAccount> SupabaseAuthRepository::readAccountRow(QString userId)
{
    const QJsonObject row =
        co_await m_hosted.from(QStringLiteral("users")).select().eq(QStringLiteral("id"), userId).single();
    UserAccount account = accountFromRow(userId, row);
    co_return account;
}

QCoro::Task<> SupabaseAuthRepository::openActivitySession(const UserAccount& account)
{
    // The values are copied into this coroutine's frame, so they stay valid for the whole call to
    // the tracker. A false answer is only logged: the sign-in or account creation that led here
    // still succeeds.
    const QString id = account.id();
    const QString email = account.email();
    const QString name = account.name();
    const bool started = co_await m_tracker.startSession(id, email, name);
    qCDebug(lcAuth) << (started ? "📱 Activity session started" : "⚠️ Activity session did not start");
}

// ---- signing in and out --------------------------------------------------------------------

QCoro::Task<UserAccount> SupabaseAuthRepository::signIn(QString email, QString password)
{
    // A QCoro task begins to run as soon as it is created, not when it is awaited. The start must
    // therefore be logged before the steps are called, or their own log lines could come first.
    // The other logged operations keep the same order.
    logStart("signIn");
    return finishLogged(QStringLiteral("signIn"), signInSteps(std::move(email), std::move(password)));
}

QCoro::Task<UserAccount> SupabaseAuthRepository::signInSteps(QString email, QString password)
{
    const HostedSession session = co_await m_hosted.auth().signInWithPassword(email, password);
    co_return co_await accountOfNewSession(session);
}

QCoro::Task<UserAccount> SupabaseAuthRepository::signInWithHandedOverSession(QString refreshToken)
{
    logStart("signInWithHandedOverSession");
    return finishLogged(QStringLiteral("signInWithHandedOverSession"),
                        handOverSteps(std::move(refreshToken)));
}

QCoro::Task<UserAccount> SupabaseAuthRepository::handOverSteps(QString refreshToken)
{
    const HostedSession session = co_await m_hosted.auth().setSessionFromRefreshToken(refreshToken);
    co_return co_await accountOfNewSession(session);
}

// A session just begun: its account row, and this device's activity session for it (which ends
// a guest session left open).
QCoro::Task<UserAccount> SupabaseAuthRepository::accountOfNewSession(HostedSession session)
{
    if (session.user.id.isEmpty())
        throw AccountException(QStringLiteral("Failed to sign in"));

    // C++ does not allow co_await inside a catch block, and signing out has to be awaited. The
    // handlers therefore only record what happened, and the decision follows after them.
    std::optional<UserAccount> account;
    std::exception_ptr failure;
    bool unreachable = false;
    try {
        account.emplace(co_await readAccountRow(session.user.id));
    } catch (const HostedError& e) {
        failure = std::current_exception();
        // Only a missing answer (Network or Timeout) keeps the new session. Other failures,
        // including a row that arrived but could not be mapped, lead to the local sign-out below.
        unreachable = isTransportError(e);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (unreachable) {
        // The account may well exist: the user stays signed in and sees a network error.
        qCWarning(lcAuth) << "⚠️ The account row could not be reached; the session stays";
        // Rethrowing the stored pointer gives the caller the original HostedError, so its kind
        // still says that the network was the cause.
        std::rethrow_exception(failure);
    }
    if (failure) {
        qCWarning(lcAuth) << "❌ No readable account row; signing out";
        // The sign-in itself succeeded, so the session must be ended here. Otherwise
        // isAuthenticated() would stay true for a user who was just told that there is no account.
        co_await m_hosted.auth().signOut(HostedAuth::SignOutScope::Local);
        throw AccountException(kAccountNotFound);
    }
    co_await openActivitySession(*account);
    UserAccount result = *account;
    co_return result;
}

QCoro::Task<> SupabaseAuthRepository::signOut()
{
    logStart("signOut");
    return finishLogged(QStringLiteral("signOut"), signOutSteps());
}

QCoro::Task<> SupabaseAuthRepository::signOutSteps()
{
    // The activity session is ended first, while the user is still signed in; after the next step
    // there is no hosted session left to act under.
    co_await m_tracker.endSession();
    co_await m_hosted.auth().signOut(HostedAuth::SignOutScope::Local);
}

// ---- one-time codes ------------------------------------------------------------------------

QCoro::Task<> SupabaseAuthRepository::sendEmailOTP(QString email)
{
    logStart("sendEmailOTP");
    // The hosted call is already a task, so it goes to finishLogged without a coroutine of its
    // own. This and the password-reset variant differ only in the second argument.
    return finishLogged(QStringLiteral("sendEmailOTP"),
                        m_hosted.auth().signInWithOtp(std::move(email), true));
}

QCoro::Task<> SupabaseAuthRepository::sendPasswordResetOTP(QString email)
{
    logStart("sendPasswordResetOTP");
    return finishLogged(QStringLiteral("sendPasswordResetOTP"),
                        m_hosted.auth().signInWithOtp(std::move(email), false));
}

QCoro::Task<> SupabaseAuthRepository::verifyOTP(QString email, QString code)
{
    logStart("verifyOTP");
    return finishLogged(QStringLiteral("verifyOTP"), verifySteps(std::move(email), std::move(code)));
}

QCoro::Task<> SupabaseAuthRepository::verifySteps(QString email, QString code)
{
    const HostedAuthResponse response =
        co_await m_hosted.auth().verifyOtp(email, code, HostedAuth::OtpType::Email);
    // Both parts are required: account creation comes next, and it depends on the session that a
    // verified code opens. An answer without them counts as a wrong code.
    if (!response.session || !response.user)
        throw AccountException(QStringLiteral("Invalid OTP code"));
}

QCoro::Task<> SupabaseAuthRepository::resetPasswordWithOTP(QString email, QString newPassword, QString code)
{
    logStart("resetPasswordWithOTP");
    return finishLogged(QStringLiteral("resetPasswordWithOTP"),
                        resetWithCodeSteps(std::move(email), std::move(newPassword), std::move(code)));
}

QCoro::Task<> SupabaseAuthRepository::resetWithCodeSteps(QString email, QString newPassword, QString code)
{
    const HostedAuthResponse response =
        co_await m_hosted.auth().verifyOtp(email, code, HostedAuth::OtpType::Email);
    if (!response.user)
        throw AccountException(QStringLiteral("Invalid OTP code"));
    // updateUser acts on whoever is signed in, so it can only follow the code check, which signs
    // the user in. A rejected code leaves the password untouched.
    co_await m_hosted.auth().updateUser(newPassword);
}

QCoro::Task<> SupabaseAuthRepository::updatePassword(QString newPassword)
{
    logStart("updatePassword");
    return finishLogged(QStringLiteral("updatePassword"),
                        [](HostedBackendClient& hosted, QString password) -> QCoro::Task<> {
                            // The lambda takes its values as parameters, not captures. Captures
                            // live in the lambda object, which is gone once this statement ends,
                            // while parameters are stored in the coroutine's frame and last until
                            // the task finishes.
                            co_await hosted.auth().updateUser(std::move(password));
                        }(m_hosted, std::move(newPassword)));
}

// ---- creating the account ------------------------------------------------------------------

QCoro::Task<UserAccount> SupabaseAuthRepository::setPasswordAndCreateAccount(QString email, QString password)
{
    logStart("setPasswordAndCreateAccount");
    return finishLogged(QStringLiteral("setPasswordAndCreateAccount"),
                        createAccountSteps(std::move(email), std::move(password)));
}

QCoro::Task<UserAccount> SupabaseAuthRepository::createAccountSteps(QString email, QString password)
{
    const std::optional<HostedUser> user = currentUser();
    if (!user)
        throw AccountException(QStringLiteral("No authenticated user found. Please verify OTP first."));

    bool passwordSet = true;
    try {
        co_await m_hosted.auth().updateUser(password);
    } catch (const std::exception& e) {
        const QString text = errorText(e);
        // Only the same password counts as already set: any other refusal (a weak password is a
        // 422 too) leaves the account without the password the user chose.
        if (text.contains(QLatin1String("same_password"))) {
            // This case makes a repeat possible. If an earlier try set the password but failed to
            // get the row, entering the same password again is refused as unchanged, and the flow
            // must still go on to the row.
            qCDebug(lcAuth) << "ℹ️ The password was set already";
        } else {
            qCWarning(lcAuth).noquote() << "❌ Setting the password failed:" << text;
            passwordSet = false;
        }
    }
    // Stopping here means that no row is requested for an account whose password was not accepted.
    // The user sees a fixed text; the service's own reason is only in the log.
    if (!passwordSet)
        throw AccountException(QStringLiteral("Failed to set password. Please try again."));
    UserAccount account = co_await createRowSteps(email);
    co_return account;
}

QCoro::Task<UserAccount> SupabaseAuthRepository::createAccountRow()
{
    logStart("createAccountRow");
    const std::optional<HostedUser> user = currentUser();
    // Without a user the address stays empty and createRowSteps raises the error, so that failure
    // is logged like the others.
    QString email = user ? user->email : QString();
    return finishLogged(QStringLiteral("createAccountRow"), createRowSteps(std::move(email)));
}

// The service creates the row and decides its status (it activates an address confirmed by a
// code). A row the app wrote itself would wait, pending, for a check that never comes, so there
// is no other road: the service is asked again, and a row that exists already is read.
QCoro::Task<UserAccount> SupabaseAuthRepository::createRowSteps(QString email)
{
    const std::optional<HostedUser> user = currentUser();
    if (!user)
        throw AccountException(QStringLiteral("No authenticated user found. Please verify OTP first."));
    // The id is copied once, so the request, the fallback read and the kept row all concern the
    // same user, even if the session changes during the waits.
    const QString userId = user->id;
    if (email.isEmpty())
        email = user->email;

    std::optional<UserAccount> account = co_await askServiceForRow(userId, email);
    // No account from the service does not prove that there is no row. If it answers 409 because
    // the row exists, the attempts stop after the first and this read finds it. The same holds
    // when a creation worked but its reply was lost.
    if (!account) {
        qCInfo(lcAuth) << "🔍 Attempting to fetch existing user...";
        try {
            account.emplace(co_await readAccountRow(userId));
        } catch (const std::exception& e) {
            qCWarning(lcAuth).noquote() << "⚠️ Reading the existing row failed:" << errorText(e);
        }
    }
    if (!account)
        throw AccountRowMissingException();
    co_await openActivitySession(*account);
    UserAccount result = *account;
    co_return result;
}

QCoro::Task<std::optional<UserAccount>> SupabaseAuthRepository::askServiceForRow(QString userId,
                                                                                 QString email)
{
    const QJsonObject createBody{{"id", userId},
                                 {"email", email},
                                 {"name", nameFromEmail(email)},
                                 {"status", QStringLiteral("active")}};
    for (int attempt = 1; attempt <= kCreateAttempts; ++attempt) {
        const Result<RestReply> created =
            co_await m_api.post(QStringLiteral("/users/create"), createBody, kCreateTimeout);
        QString failure;
        if (!created) {
            failure = created.error().message();
        } else if (created->status != 200 && created->status != 201) {
            failure = QStringLiteral("API endpoint not available (%1)").arg(created->status);
        } else if (!created->json) {
            failure = QStringLiteral("the reply is not a JSON object");
        } else {
            try {
                // The reply is treated like a row read from the table, so a new account is also
                // kept for outages. A reply that cannot be mapped raises here and is recorded as a
                // failed attempt.
                std::optional<UserAccount> account(accountFromRow(userId, *created->json));
                co_return account;
            } catch (const std::exception& e) {
                failure = errorText(e);
            }
        }
        qCWarning(lcAuth).noquote()
            << QStringLiteral("⚠️ API creation failed (attempt %1): %2").arg(attempt).arg(failure);
        if (!worthAskingAgain(created) || attempt == kCreateAttempts)
            break;
        // The wait grows with the attempt number: by default 1 s after the first failure and 2 s
        // after the second. The third failure leaves the loop above without a pause.
        co_await pause(m_createRetryPause * attempt);
    }
    co_return std::nullopt;
}

// ---- the REST account endpoints ------------------------------------------------------------

QCoro::Task<UserAccount> SupabaseAuthRepository::registerViaBackend(QString email, QString password,
                                                                    QString telegramHandle)
{
    logStart("registerViaBackend");
    return finishLogged(QStringLiteral("registerViaBackend"),
                        registerSteps(std::move(email), std::move(password), std::move(telegramHandle)));
}

QCoro::Task<UserAccount> SupabaseAuthRepository::registerSteps(QString email, QString password,
                                                               QString telegramHandle)
{
    const QJsonObject body{{"email", email},
                           {"password", password},
                           {"telegramHandle", telegramHandle},
                           {"name", nameFromEmail(email)},
                           {"phone", QJsonValue::Null},
                           {"country", QJsonValue::Null}};
    const Result<RestReply> reply =
        co_await m_api.post(QStringLiteral("/auth/register"), body, kRegisterTimeout);
    if (!reply)
        throwUnreachable(reply.error());
    if (reply->status != 200 && reply->status != 201)
        throw AccountException(refusalText(*reply, QStringLiteral("Registration failed")));
    if (!reply->json)
        throw ParseException(QStringLiteral("the service's reply is not a JSON object"));
    // toBool accepts only a JSON boolean, so a missing field or the text "true" counts as false. A
    // link is demanded only when there is one to open; with an empty link the flow goes on to sign
    // in.
    const bool needsLink = reply->json->value(QLatin1String("requiresTelegramLink")).toBool(false);
    const QString link = reply->json->value(QLatin1String("telegramLinkUrl")).toString();
    if (needsLink && !link.isEmpty())
        throw TelegramLinkRequiredException(link, email, password);
    // Registration by REST opens no hosted session, so an ordinary sign-in follows. It reads the
    // row, opens the activity session and writes its own start and end lines within those of the
    // registration.
    UserAccount account = co_await signIn(email, password);
    co_return account;
}

QCoro::Task<> SupabaseAuthRepository::requestPasswordResetViaBackend(QString email)
{
    logStart("requestPasswordResetViaBackend");
    return finishLogged(QStringLiteral("requestPasswordResetViaBackend"),
                        resetRequestSteps(std::move(email)));
}

QCoro::Task<> SupabaseAuthRepository::resetRequestSteps(QString email)
{
    const QJsonObject body{{"email", email}};
    const Result<RestReply> reply =
        co_await m_api.post(QStringLiteral("/auth/reset-password"), body, kResetTimeout);
    if (!reply)
        throwUnreachable(reply.error());
    // Only 200 counts as success here, unlike registration, which also takes 201. The body of a
    // successful reply is not looked at, so it need not be JSON.
    if (reply->status != 200)
        throw AccountException(refusalText(*reply, QStringLiteral("Password reset failed")));
}

// ---- profile -------------------------------------------------------------------------------

QCoro::Task<> SupabaseAuthRepository::updateUserProfile(std::optional<QString> name,
                                                        std::optional<QString> phone,
                                                        std::optional<QString> country)
{
    logStart("updateUserProfile");
    return finishLogged(QStringLiteral("updateUserProfile"),
                        updateProfileSteps(std::move(name), std::move(phone), std::move(country)));
}

QCoro::Task<> SupabaseAuthRepository::updateProfileSteps(std::optional<QString> name,
                                                         std::optional<QString> phone,
                                                         std::optional<QString> country)
{
    const std::optional<HostedUser> user = currentUser();
    if (!user)
        throw AccountException(QStringLiteral("No user logged in"));
    // An absent value is written as JSON null, not left out, so it clears the column. A caller
    // that changes only the phone must pass the current name and country as well.
    const auto orNull = [](const std::optional<QString>& value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    const QJsonObject values{{"name", orNull(name)},
                             {"phone", orNull(phone)},
                             {"country", orNull(country)},
                             {"updated_at", now()}};
    // The filter on the id limits the update to the user's own row. The row kept for outages is
    // not touched, so it shows the old profile until the account is next read.
    co_await m_hosted.from(QStringLiteral("users"))
        .update(values)
        .eq(QStringLiteral("id"), user->id)
        .execute();
}

}  // namespace zuvelo
