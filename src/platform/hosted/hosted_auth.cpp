/*
 * Keeps one user session against a hosted auth server: signs in and out, stores the session, and
 * renews its short-lived access token. Sign-in calls go through call() and end in setSession(),
 * which replaces the session in memory, writes it to the secret store and announces it;
 * clearSession() undoes this. The announcements also start and stop the background refresh timer.
 * Refreshes triggered by the timer, a restore, a refused token or an outgoing request meet in
 * refreshSession(), which lets one run at a time. Since the session can change at each co_await,
 * code that resumes checks it again before relying on it.
 */
#include "platform/hosted/hosted_auth.h"

#include "core/logging/log.h"
#include "platform/hosted/hosted_error.h"
#include "platform/storage/secret_store.h"

#include <QJsonDocument>

#include <QCoro/QCoroSignal>

#include <exception>

namespace zuvelo {

namespace {

QString otpTypeName(HostedAuth::OtpType type)
{
    switch (type) {
    case HostedAuth::OtpType::Email:
        return QStringLiteral("email");
    case HostedAuth::OtpType::Signup:
        return QStringLiteral("signup");
    case HostedAuth::OtpType::Recovery:
        return QStringLiteral("recovery");
    case HostedAuth::OtpType::MagicLink:
        return QStringLiteral("magiclink");
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a new enumerator is left out.
    return QStringLiteral("email");
}

// The /token path serves both password sign-in and refresh; this query parameter tells the server
// which of the two the body is for.
QList<QPair<QString, QString>> grantType(const QString& grant)
{
    QList<QPair<QString, QString>> query;
    query << qMakePair(QStringLiteral("grant_type"), grant);
    return query;
}

QString scopeName(HostedAuth::SignOutScope scope)
{
    switch (scope) {
    case HostedAuth::SignOutScope::Local:
        return QStringLiteral("local");
    case HostedAuth::SignOutScope::Global:
        return QStringLiteral("global");
    case HostedAuth::SignOutScope::Others:
        return QStringLiteral("others");
    }
    return QStringLiteral("local");
}

// A failure of the server or of the way to it, not a verdict on the token.
bool transientStatus(int status)
{
    // A 503 or a 429 says nothing about the token, so the session is kept and the call may be
    // repeated. A 400 or 401 falls outside this test and counts as a refusal, which ends the
    // session during a refresh.
    return status >= 500 || status == 408 || status == 429;
}

}  // namespace

HostedAuth::HostedAuth(HostedHttp& http, SecretStore& store, const Clock& clock, QString storageKey,
                       RefreshPolicy refresh, QObject* parent)
    : QObject(parent),
      m_http(http),
      m_store(store),
      m_clock(clock),
      m_storageKey(std::move(storageKey)),
      m_refreshPolicy(refresh)
{
    // Only sets the period; the timer starts with the first event that announces a session.
    m_autoRefresh.setInterval(std::chrono::seconds(10));
    connect(&m_autoRefresh, &QTimer::timeout, this, &HostedAuth::autoRefreshTick);
    // Every event but SignedOut implies a session is held. The isActive() check matters because
    // starting a running QTimer begins its countdown anew, so each event would push the next tick
    // further away.
    connect(this, &HostedAuth::authStateChanged, this, [this](Event event) {
        if (event == Event::SignedOut)
            m_autoRefresh.stop();
        else if (!m_autoRefresh.isActive())
            m_autoRefresh.start();
    });
}

void HostedAuth::setAutoRefreshInterval(std::chrono::milliseconds interval)
{
    m_autoRefresh.setInterval(interval);
}

void HostedAuth::autoRefreshTick()
{
    // Skipping while a refresh runs keeps the tick from joining it as a waiter and logging the
    // same failure a second time.
    if (!m_session || m_refreshing || !m_session->expiresWithin(m_refreshPolicy.margin, m_clock))
        return;
    // Runs on its own; a failure is logged, and a refusal has signed the user out.
    [](HostedAuth* self) -> QCoro::Task<> {
        // The object comes in as a parameter, not a capture: parameters are copied into the
        // coroutine frame, while the lambda itself is a temporary that is gone once the call first
        // suspends. Nobody awaits the task, so errors of this kind have to be handled here.
        try {
            co_await self->refreshSession();
        } catch (const HostedError& error) {
            qCWarning(lcAuth).noquote() << "⚠️ Background session refresh failed:" << error.message();
        }
    }(this);
}

// GCC 12 moves out of `*member` in a co_return statement; coroutines return this copy instead.
HostedSession HostedAuth::currentCopy() const
{
    // Needs a held session, as the optional is read without a check.
    return *m_session;
}

std::optional<HostedUser> HostedAuth::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

void HostedAuth::throwAuthError(const HostedResponse& response) const
{
    // Never returns normally, so callers can go on to read the reply as a success after their
    // status check.
    throw authErrorOf(response);
}

// Builds one error from the several shapes a failed reply can take. For example {"code": 400,
// "error_code": "otp_expired", "msg": "Token has expired"} gives the message "Token has expired"
// and the code "otp_expired", because the numeric code is not a string and is passed over.
HostedError HostedAuth::authErrorOf(const HostedResponse& response)
{
    const QJsonObject body = response.json().object();
    QString message;
    // The order is the priority: the first key holding a string wins, so the readable texts come
    // before the bare "error". A body that is not a JSON object yields an empty object here and
    // matches none.
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        if (body.value(QLatin1String(key)).isString()) {
            message = body.value(QLatin1String(key)).toString();
            break;
        }
    }
    // With no message in the JSON the raw body stands in, cut to 500 bytes so that a whole error
    // page does not become the message. An empty body with status 502 gives "HTTP 502".
    if (message.isEmpty())
        message = response.body.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status)
                                          : QString::fromUtf8(response.body.left(500));
    QString code = body.value(QLatin1String("code")).isString()
                       ? body.value(QLatin1String("code")).toString()
                       : body.value(QLatin1String("error_code")).toString();
    // Last resort when the body names no code, as with a reply that is not JSON.
    if (code.isEmpty())
        code = QString::fromUtf8(response.headers.value("x-sb-error-code"));
    return HostedError(HostedError::Kind::Auth, message, response.status, code);
}

// Sends one request below /auth/v1, so "/token" becomes "/auth/v1/token". The parameters are taken
// by value because they must outlive the caller's temporaries while the coroutine is suspended. An
// HTTP error status is not turned into an exception here: each caller checks it, since some of
// them treat certain statuses as harmless.
QCoro::Task<HostedResponse> HostedAuth::call(QByteArray method, QString path, QJsonObject body,
                                             QList<QPair<QString, QString>> query, QString bearer,
                                             std::optional<std::chrono::milliseconds> timeout)
{
    HostedRequest request;
    request.method = std::move(method);
    request.path = QStringLiteral("/auth/v1") + path;
    request.query = std::move(query);
    request.bearer = std::move(bearer);
    request.timeout = timeout;
    // Asks for the current error shape: {"code": "...", "message": "..."}.
    request.headers << qMakePair(QByteArrayLiteral("X-Supabase-Api-Version"),
                                 QByteArrayLiteral("2024-01-01"));
    // Other methods carry a body even when it is empty: /logout sends "{}".
    if (request.method != "GET")
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    co_return co_await m_http.send(std::move(request));
}

// The order matters. Memory changes first, so requests made while the store is writing already use
// the new tokens; the JSON is made before the first suspension, so it is this session that gets
// written; the event comes last, when the write has been tried. A failed write is only logged, and
// the session stays usable in memory.
QCoro::Task<> HostedAuth::setSession(HostedSession session, Event event)
{
    m_session = std::move(session);
    const QByteArray stored = QJsonDocument(m_session->toJson()).toJson(QJsonDocument::Compact);
    if (!co_await m_store.write(m_storageKey, stored))
        qCWarning(lcAuth) << "⚠️ The session could not be stored; it lasts until the app closes";
    Q_EMIT authStateChanged(event);
}

// The session leaves memory before the store is touched, so nothing can pick up its token while
// the removal runs. The stored entry is removed even if no session was held, but SignedOut is sent
// only if there was one to end.
QCoro::Task<> HostedAuth::clearSession()
{
    const bool hadSession = m_session.has_value();
    m_session.reset();
    co_await m_store.remove(m_storageKey);
    if (hadSession)
        Q_EMIT authStateChanged(Event::SignedOut);
}

QCoro::Task<HostedSession> HostedAuth::signInWithPassword(QString email, QString password)
{
    qCDebug(lcAuth) << "🔐 Signing in with password";
    QJsonObject body;
    // Spaces around the address are dropped, while the password is sent exactly as typed, since a
    // space may be part of it.
    body.insert(QStringLiteral("email"), email.trimmed());
    body.insert(QStringLiteral("password"), password);
    const auto response =
        co_await call("POST", QStringLiteral("/token"), body, grantType(QStringLiteral("password")));
    if (response.status >= 400)
        throwAuthError(response);
    // A success status alone is not enough: without a readable session nothing is stored and no
    // event is sent.
    auto session = HostedSession::fromJson(response.json().object(), m_clock);
    if (!session)
        throw HostedError(HostedError::Kind::Auth, QStringLiteral("The sign-in reply holds no session"),
                          response.status);
    co_await setSession(*session, Event::SignedIn);
    qCDebug(lcAuth) << "✅ Signed in";
    co_return currentCopy();
}

// Trades a refresh token received from elsewhere for a session of its own. The current session is
// replaced only after the server has accepted the token, so a failed hand-over leaves it
// untouched.
QCoro::Task<HostedSession> HostedAuth::setSessionFromRefreshToken(QString refreshToken)
{
    qCDebug(lcAuth) << "🔐 Taking over a session handed to this device";
    QJsonObject body;
    body.insert(QStringLiteral("refresh_token"), refreshToken);
    const auto response =
        co_await call("POST", QStringLiteral("/token"), body, grantType(QStringLiteral("refresh_token")));
    if (response.status >= 400)
        throwAuthError(response);
    auto session = HostedSession::fromJson(response.json().object(), m_clock);
    if (!session)
        throw HostedError(HostedError::Kind::Auth, QStringLiteral("The hand-over reply holds no session"),
                          response.status);
    co_await setSession(*session, Event::SignedIn);
    qCDebug(lcAuth) << "✅ Signed in with the handed-over session";
    co_return currentCopy();
}

// Has two good outcomes. If the server replies with a session, the user is signed in at once;
// otherwise the result carries only the user, its session stays empty, and no event is sent.
QCoro::Task<HostedAuthResponse> HostedAuth::signUp(QString email, QString password, QJsonObject data)
{
    qCDebug(lcAuth) << "👤 Signing up";
    QJsonObject request;
    request.insert(QStringLiteral("email"), email.trimmed());
    request.insert(QStringLiteral("password"), password);
    request.insert(QStringLiteral("data"), data);
    const auto response = co_await call("POST", QStringLiteral("/signup"), request);
    if (response.status >= 400)
        throwAuthError(response);
    const QJsonObject body = response.json().object();
    HostedAuthResponse result;
    if (auto session = HostedSession::fromJson(body, m_clock)) {
        co_await setSession(*session, Event::SignedIn);
        result.session = m_session;
        result.user = m_session->user;
    } else {
        // Confirmation pending: the body is the user itself.
        result.user = HostedUser::fromJson(body);
    }
    co_return result;
}

// Only asks the server to send the code: no session starts and no event is sent until verifyOtp()
// succeeds with that code.
QCoro::Task<> HostedAuth::signInWithOtp(QString email, bool shouldCreateUser)
{
    qCDebug(lcAuth) << "📧 Sending a one-time code";
    QJsonObject body;
    body.insert(QStringLiteral("email"), email.trimmed());
    body.insert(QStringLiteral("create_user"), shouldCreateUser);
    body.insert(QStringLiteral("data"), QJsonObject());
    const auto response = co_await call("POST", QStringLiteral("/otp"), body);
    if (response.status >= 400)
        throwAuthError(response);
}

QCoro::Task<HostedAuthResponse> HostedAuth::verifyOtp(QString email, QString token, OtpType type)
{
    qCDebug(lcAuth) << "🔑 Verifying a one-time code";
    QJsonObject request;
    request.insert(QStringLiteral("email"), email.trimmed());
    // A code pasted from a mail often brings spaces along, which would make it fail.
    request.insert(QStringLiteral("token"), token.trimmed());
    request.insert(QStringLiteral("type"), otpTypeName(type));
    const auto response = co_await call("POST", QStringLiteral("/verify"), request);
    if (response.status >= 400)
        throwAuthError(response);
    const QJsonObject body = response.json().object();
    HostedAuthResponse result;
    if (auto session = HostedSession::fromJson(body, m_clock)) {
        co_await setSession(*session, Event::SignedIn);
        result.session = m_session;
        result.user = m_session->user;
    } else {
        // Here the user sits under "user", unlike in the sign-up reply, where the body is the
        // user. A missing key gives an empty object to parse.
        result.user = HostedUser::fromJson(body.value(QLatin1String("user")).toObject());
    }
    co_return result;
}

QCoro::Task<> HostedAuth::resetPasswordForEmail(QString email)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email.trimmed());
    const auto response = co_await call("POST", QStringLiteral("/recover"), body);
    if (response.status >= 400)
        throwAuthError(response);
}

// Changes the password, the user data or both, and then puts the user from the reply into the held
// session.
QCoro::Task<HostedUser> HostedAuth::updateUser(QString password, QJsonObject data)
{
    // Comes before the session check on purpose. The call may refresh, and the session can end
    // meanwhile; with no session it returns the anonymous key, which must not be sent as if it
    // were a user's token.
    const QString bearer = co_await bearerToken();
    if (!m_session)
        throw HostedError(HostedError::Kind::Auth, QStringLiteral("Auth session missing!"), 401,
                          QStringLiteral("no_authorization"));
    QJsonObject body;
    // Empty arguments are left out of the body rather than sent as empty values, so a call with
    // only data does not touch the password.
    if (!password.isEmpty())
        body.insert(QStringLiteral("password"), password);
    if (!data.isEmpty())
        body.insert(QStringLiteral("data"), data);
    const auto response = co_await call("PUT", QStringLiteral("/user"), body, {}, bearer);
    if (response.status >= 400)
        throwAuthError(response);
    auto user = HostedUser::fromJson(response.json().object());
    if (!user)
        throw HostedError(HostedError::Kind::Auth, QStringLiteral("The reply holds no user"),
                          response.status);
    // The session may have ended during the request; then the user is returned but nothing is
    // stored. The copy is taken from the session as it is now, so tokens refreshed in the meantime
    // are kept and only the user changes.
    if (m_session) {
        HostedSession updated = *m_session;
        updated.user = *user;
        co_await setSession(std::move(updated), Event::UserUpdated);
    }
    qCDebug(lcAuth) << "✅ User updated";
    co_return *user;
}

// Asks the server for the user and leaves the held session as it is; currentUser() answers from
// memory without a request.
QCoro::Task<HostedUser> HostedAuth::getUser()
{
    const QString bearer = co_await bearerToken();
    if (!m_session)
        throw HostedError(HostedError::Kind::Auth, QStringLiteral("Auth session missing!"), 401,
                          QStringLiteral("no_authorization"));
    const auto response = co_await call("GET", QStringLiteral("/user"), {}, {}, bearer);
    if (response.status >= 400)
        throwAuthError(response);
    auto user = HostedUser::fromJson(response.json().object());
    if (!user)
        throw HostedError(HostedError::Kind::Auth, QStringLiteral("The reply holds no user"),
                          response.status);
    co_return *user;
}

// The scope decides the order: a local sign-out clears this device first and then tells the
// server, the wider scopes wait for the server first.
QCoro::Task<> HostedAuth::signOut(SignOutScope scope)
{
    qCDebug(lcAuth) << "🚪 Signing out";
    if (!m_session) {
        // Still worth calling with no session in memory, because an entry may be left in the
        // store.
        co_await clearSession();
        co_return;
    }
    // A copy, because clearSession() empties m_session while the server still has to be sent these
    // tokens.
    const HostedSession ending = *m_session;
    if (scope != SignOutScope::Local) {
        // Ending other devices' sessions is the server's work: without its answer nothing ends.
        co_await endOnServer(ending, scope);
        co_await clearSession();
        qCDebug(lcAuth) << "✅ Signed out";
        co_return;
    }
    // This device forgets the session before the server hears of it, so neither the network nor
    // the token's age nor a slow answer can keep the user signed in here.
    co_await clearSession();
    // An error from here reaches the caller with the user already signed out on this device.
    co_await endOnServer(ending, scope);
    qCDebug(lcAuth) << "✅ Signed out";
}

// The session is no longer this client's to refresh, so an access token that runs out is traded
// once, with the session's own refresh token, only to carry the sign-out.
QCoro::Task<> HostedAuth::endOnServer(HostedSession session, SignOutScope scope)
{
    // Works on the copy passed in and leaves m_session and the store alone, so it can run after
    // the local session is gone.
    QString bearer = session.accessToken;
    if (session.expiresWithin(m_refreshPolicy.margin, m_clock)) {
        QJsonObject body;
        body.insert(QStringLiteral("refresh_token"), session.refreshToken);
        const auto refreshed =
            co_await call("POST", QStringLiteral("/token"), body, grantType(QStringLiteral("refresh_token")),
                          {}, m_refreshPolicy.attemptTimeout);
        // A 503 says nothing about the session, so it is thrown; a 400 means the refresh token is
        // no longer accepted, which leaves nothing to sign out of.
        if (refreshed.status >= 400) {
            if (transientStatus(refreshed.status))
                throwAuthError(refreshed);
            co_return;  // refused: the server has ended the session already
        }
        const auto renewed = HostedSession::fromJson(refreshed.json().object(), m_clock);
        if (!renewed)
            throw HostedError(HostedError::Kind::Auth, QStringLiteral("The refresh reply holds no session"),
                              refreshed.status);
        bearer = renewed->accessToken;
    }
    QList<QPair<QString, QString>> query;
    query << qMakePair(QStringLiteral("scope"), scopeName(scope));
    const auto response = co_await call("POST", QStringLiteral("/logout"), QJsonObject(), query, bearer,
                                        m_refreshPolicy.attemptTimeout);
    // The server no longer knowing the session is as good as ending it.
    if (response.status >= 400 && response.status != 401 && response.status != 403 && response.status != 404)
        throwAuthError(response);
}

// Gives the token to repeat a refused request with, or an empty string if there is none. If two
// requests are refused with token A, the first refreshes to B; the second then finds that B is not
// the one refused and gets it without another refresh.
QCoro::Task<QString> HostedAuth::renewRefusedToken(QString refused)
{
    if (m_session && m_session->accessToken == refused) {
        qCDebug(lcAuth) << "🔄 The server refused the access token; refreshing once";
        try {
            co_await refreshSession();
        } catch (const HostedError& error) {
            // A refusal has ended the session (sessionEnded); a failed try keeps it for later.
            qCWarning(lcAuth).noquote() << "⚠️ Refresh after a refused token failed:" << error.message();
            co_return QString();
        }
    }
    // Read again after the wait: it holds the new token after a refresh, and stays empty if the
    // session has ended.
    QString token;
    if (m_session)
        token = m_session->accessToken;
    co_return token;
}

// Loading and refreshing are separate steps, so listeners hear of the stored session before any
// request is made. The result tells whether a session is held at the end, not whether the refresh
// worked.
QCoro::Task<bool> HostedAuth::restoreSession()
{
    if (!co_await loadStoredSession())
        co_return false;
    co_return co_await refreshStoredSessionIfDue();
}

QCoro::Task<bool> HostedAuth::loadStoredSession()
{
    const auto stored = co_await m_store.read(m_storageKey);
    if (!stored) {
        qCDebug(lcAuth) << "🔍 No stored session";
        co_return false;
    }
    auto session = HostedSession::fromJson(QJsonDocument::fromJson(*stored).object(), m_clock);
    // A session without a refresh token could not be renewed once its access token runs out, so it
    // is dropped like an unreadable one.
    if (!session || session->refreshToken.isEmpty()) {
        qCWarning(lcAuth) << "⚠️ The stored session is unreadable; forgetting it";
        co_await m_store.remove(m_storageKey);
        co_return false;
    }
    // Set directly rather than through setSession(), which would write back what was just read.
    m_session = std::move(session);
    qCDebug(lcAuth) << "✅ Session restored";
    // This also starts the refresh timer, through the handler connected in the constructor.
    Q_EMIT authStateChanged(Event::SignedIn);
    co_return true;
}

QCoro::Task<bool> HostedAuth::refreshStoredSessionIfDue()
{
    if (m_session && m_session->expiresWithin(m_refreshPolicy.margin, m_clock)) {
        try {
            co_await refreshSession();
        } catch (const HostedError& error) {
            qCWarning(lcAuth).noquote() << "⚠️ Session refresh at restore failed:" << error.message();
        }
    }
    // A refusal forgot the session; a network failure keeps it for a later try.
    co_return m_session.has_value();
}

// Runs one refresh at a time. The first caller does the work; those arriving meanwhile wait for
// refreshFinished and share its outcome, either the new session or the same exception. Three
// requests that find the token running out together thus present the refresh token in one run, not
// three.
QCoro::Task<HostedSession> HostedAuth::refreshSession()
{
    if (m_refreshing) {
        co_await qCoro(this, &HostedAuth::refreshFinished);
        if (m_refreshError)
            std::rethrow_exception(m_refreshError);
        // The session can be gone by the time a waiter resumes, even after a refresh that
        // succeeded.
        if (!m_session)
            throw HostedError(HostedError::Kind::Auth, QStringLiteral("Auth session missing!"), 400,
                              QStringLiteral("session_not_found"));
        co_return currentCopy();
    }
    if (!m_session || m_session->refreshToken.isEmpty())
        throw HostedError(HostedError::Kind::Auth, QStringLiteral("Auth session missing!"), 400,
                          QStringLiteral("session_not_found"));
    // Raised before the first co_await, so a caller that comes in while this one is suspended sees
    // it. The old error is cleared with it, or waiters would rethrow the failure of an earlier
    // run.
    m_refreshing = true;
    m_refreshError = nullptr;
    try {
        co_await refreshWithRetries();
    } catch (...) {
        // Catches everything, not only HostedError: an exception leaving here directly would keep
        // the flag raised and later callers waiting for a signal that never comes.
        m_refreshError = std::current_exception();
    }
    // Lowered before the signal, so a caller woken by it can start a new refresh instead of
    // waiting for a signal already sent.
    m_refreshing = false;
    Q_EMIT refreshFinished();
    if (m_refreshError)
        std::rethrow_exception(m_refreshError);
    co_return currentCopy();
}

// A rotated-out token presented again soon is answered with the current one, so trying again at
// once with the same token is safe after a lost reply; later, the server would take it for a
// stolen token and end the session everywhere.
QCoro::Task<> HostedAuth::refreshWithRetries()
{
    // A policy of zero or fewer attempts still makes one.
    const int attempts = std::max(1, m_refreshPolicy.attempts);
    for (int attempt = 1;; ++attempt) {
        // A sign-out while an attempt was under way leaves nothing to refresh.
        if (!m_session)
            throw HostedError(HostedError::Kind::Auth, QStringLiteral("Auth session missing!"), 400,
                              QStringLiteral("session_not_found"));
        qCDebug(lcAuth) << "🔄 Refreshing the session" << attempt << "/" << attempts;
        // Remembered to tell, once the answer is in, whether the session is still the one the
        // request was made for.
        const QString presented = m_session->refreshToken;
        QJsonObject body;
        body.insert(QStringLiteral("refresh_token"), presented);
        std::optional<HostedResponse> response;
        std::optional<HostedError> transient;
        // After this block exactly one of the two is set: response if the server answered at all,
        // transient if the request got no answer. Any other kind of error would not be cured by
        // trying again and leaves at once.
        try {
            response =
                co_await call("POST", QStringLiteral("/token"), body,
                              grantType(QStringLiteral("refresh_token")), {}, m_refreshPolicy.attemptTimeout);
        } catch (const HostedError& error) {
            if (error.kind() != HostedError::Kind::Network && error.kind() != HostedError::Kind::Timeout)
                throw;
            transient = error;
        }
        // Signed out (or in as someone else) while the request ran: its answer belongs to nobody.
        if (!m_session || m_session->refreshToken != presented)
            throw HostedError(HostedError::Kind::Auth, QStringLiteral("Auth session missing!"), 400,
                              QStringLiteral("session_not_found"));
        if (response && response->status < 400) {
            auto session = HostedSession::fromJson(response->json().object(), m_clock);
            if (!session)
                throw HostedError(HostedError::Kind::Auth,
                                  QStringLiteral("The refresh reply holds no session"), response->status);
            // Memory and store receive the new refresh token before this returns, so waiters are
            // released only when the rotated token is in place.
            co_await setSession(*session, Event::TokenRefreshed);
            co_return;
        }
        if (response && !transientStatus(response->status)) {
            // The server refused the token: this session is over, here as on the server.
            HostedError refusal = authErrorOf(*response);
            qCWarning(lcAuth).noquote() << "🚪 The server ended the session:" << refusal.code();
            // The session is cleared first, so listeners of sessionEnded find the user signed out.
            // They get SignedOut before it; signOut() sends SignedOut alone, which lets them tell
            // a server's refusal from the user's own choice.
            co_await clearSession();
            Q_EMIT sessionEnded(refusal.code());
            throw refusal;
        }
        // Reached with an answer of 408, 429 or 5xx, or with none at all; from here both are
        // handled as one error.
        if (!transient)
            transient = authErrorOf(*response);
        // With three attempts, failures one and two go round again without a pause, and the third
        // is thrown. The session is not cleared, so a later tick or request can try again.
        if (attempt >= attempts) {
            qCWarning(lcAuth).noquote()
                << "⚠️ Session refresh failed; the session is kept:" << transient->message();
            throw *transient;
        }
        qCWarning(lcAuth).noquote() << "⚠️ Session refresh failed; trying again at once:"
                                    << transient->message();
    }
}

// Chooses what a request is authorised with: the anonymous key while signed out, otherwise an
// access token that is refreshed first if it runs out within the margin.
QCoro::Task<QString> HostedAuth::bearerToken()
{
    if (!m_session) {
        QString anonymous = m_http.anonKey();
        co_return anonymous;
    }
    if (m_session->expiresWithin(m_refreshPolicy.margin, m_clock)) {
        std::exception_ptr failure;
        try {
            co_await refreshSession();
        } catch (const HostedError&) {
            failure = std::current_exception();
        }
        // A token that has not run out yet still serves while the network is away.
        if (failure) {
            // A margin of zero asks whether the token has already run out. If the margin is 60
            // seconds and 40 are left, a failed refresh still yields the old token; at 0 left the
            // failure is passed on. After a refusal the session is gone, so that failure is passed
            // on too.
            if (m_session && !m_session->expiresWithin(std::chrono::seconds(0), m_clock)) {
                QString token = m_session->accessToken;
                co_return token;
            }
            std::rethrow_exception(failure);
        }
    }
    // Copied into a local before co_return: GCC 12 returns an empty value for a conditional
    // expression of two lvalues there.
    QString token = m_http.anonKey();
    // Checked once more, because the session may have ended during the refresh; the anonymous key
    // then stands.
    if (m_session)
        token = m_session->accessToken;
    co_return token;
}

}  // namespace zuvelo
