/*
 * Decides for each navigation whether the user may see the requested page, and caches the account
 * row that this decision needs. redirectFor handles a missing user, the auth pages and the splash
 * before reading the account; for the rest it asks AuthCache::getOrFetch and chooses by the
 * account's status. The cache holds one user's account for a limited time, and calls that overlap
 * for the same user share one fetch through a Pending object. m_inFlight names the fetch whose
 * result may still be stored; cache and clear reset it.
 */
#include "app/router/sign_in_guard.h"

#include "core/logging/log.h"

#include <QCoro/QCoroSignal>

namespace zuvelo {

// Shared by the call that fetches and those that wait for it, each holding a shared_ptr, so it
// outlives a reset of m_inFlight. It is a QObject so that finished can be awaited.
struct AuthCache::Pending : QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<GuardAccount> account;
    std::exception_ptr error;
signals:
    void finished();
};

std::optional<GuardAccount> AuthCache::get(const QString& userId) const
{
    // A stored empty account does not count as a hit, so a user without a row is read again next
    // time.
    if (!m_account || !m_storedAt || userId != m_userId)
        return std::nullopt;
    if (m_clock->now() - *m_storedAt > kFreshFor)
        return std::nullopt;
    return m_account;
}

void AuthCache::cache(const QString& userId, std::optional<GuardAccount> account)
{
    m_userId = userId;
    m_account = std::move(account);
    m_storedAt = m_clock->now();
    m_inFlight.reset();
}

void AuthCache::clear()
{
    m_userId.clear();
    m_account.reset();
    m_storedAt.reset();
    m_inFlight.reset();  // a read still running finishes for its waiters only
}

QCoro::Task<std::optional<GuardAccount>> AuthCache::getOrFetch(QString userId, GuardAuthSource& source)
{
    if (auto account = get(userId))
        co_return account;

    std::shared_ptr<Pending> pending;
    if (m_inFlight && m_inFlightUser == userId) {
        qCDebug(lcAuth) << "⏳ Waiting for pending account fetch to complete...";
        pending = m_inFlight;
    } else {
        qCDebug(lcAuth) << "🔄 Starting new account fetch...";
        pending = std::make_shared<Pending>();
        // Set before the fetch suspends, so that a second call for this user joins it. A fetch for
        // another user takes the slot over.
        m_inFlight = pending;
        m_inFlightUser = userId;
        try {
            pending->account = co_await source.fetchAccount();
            // False when clear, cache or a fetch for another user took the slot meanwhile; the
            // late result then reaches only its own callers.
            if (m_inFlight == pending)
                cache(userId, pending->account);
        } catch (...) {
            pending->error = std::current_exception();
            if (m_inFlight == pending)
                m_inFlight.reset();  // a failure is not cached
        }
        // Set before the signal: the fetching call skips the wait below, which would be for a
        // signal already sent.
        pending->done = true;
        emit pending->finished();
    }
    if (!pending->done)
        co_await qCoro(pending.get(), &Pending::finished);
    if (pending->error)
        std::rethrow_exception(pending->error);
    std::optional<GuardAccount> result = pending->account;  // a copy: other waiters read it too
    co_return result;
}

// Compares whole paths, so the location must come without a query; redirectFor consults it only
// for signed-out users.
bool SignInGuard::isPublic(const QString& location)
{
    static const QStringList publicLocations{
        "/",           "/onboarding", "/welcome",        "/tv-welcome",      "/tv-pairing",
        "/qr-scanner", "/guest",      "/register",       "/login",           "/player",
        "/explore",    "/contact-us", "/privacy-policy", "/terms-of-service"};
    return publicLocations.contains(location);
}

QCoro::Task<std::optional<Redirect>> SignInGuard::redirectFor(QString location)
{
    qCDebug(lcAuth).noquote() << "🔒 Auth guard checking route:" << location;
    const auto user = m_source.currentUser();
    const bool authFlow = location.startsWith(QLatin1StringView("/auth"));
    if (!user) {
        qCDebug(lcAuth) << "👤 No user logged in";
        if (isPublic(location)) {
            qCDebug(lcAuth).noquote() << "✅ Allowing access to public route:" << location;
            co_return std::nullopt;
        }
        if (authFlow) {
            qCDebug(lcAuth).noquote() << "✅ Allowing access to auth route:" << location;
            co_return std::nullopt;
        }
        qCDebug(lcAuth).noquote() << "🚫 Redirecting to guest mode from:" << location;
        // The router asks the guard again about "/guest", which is public, so the redirects end
        // there.
        co_return Redirect{QStringLiteral("/guest"), {}};
    }

    qCDebug(lcAuth).noquote() << "👤 User logged in:" << user->email;
    if (authFlow) {
        qCDebug(lcAuth).noquote() << "✅ Allowing logged-in user to complete auth flow:" << location;
        co_return std::nullopt;
    }
    // The splash reads the account itself and routes by its status as this guard would; reading
    // it here first would keep the window empty while a silent server is waited out.
    if (location == QLatin1StringView("/")) {
        qCDebug(lcAuth) << "✅ Allowing the splash, which checks the account itself";
        co_return std::nullopt;
    }

    std::optional<GuardAccount> account;
    try {
        account = co_await m_cache.getOrFetch(user->id, m_source);
    } catch (const std::exception& e) {
        // A read that failed says nothing against the account: the page is shown. (While the
        // network or the server fails, the row read last for this user answers instead; a
        // refused session has ended through its own road.)
        qCWarning(lcAuth).noquote() << "❌ Error in auth guard:" << e.what();
        co_return std::nullopt;
    }

    const bool signInPage =
        location == QLatin1StringView("/login") || location == QLatin1StringView("/register");
    // A sign-in page sends the user home; "/home" then passes this same branch without a redirect.
    if (!account) {
        qCDebug(lcAuth) << "⚠️ Account not found in database, but keeping Supabase session";
        if (signInPage)
            co_return Redirect{QStringLiteral("/home"), {}};
        co_return std::nullopt;
    }

    qCDebug(lcAuth).noquote() << "📊 Account status:" << account->status + QStringLiteral(", hasCredentials:")
                              << (account->hasCredentials ? "true" : "false");
    // Public pages are not exempt: a pending user who asks for "/player" lands on the waiting
    // page.
    if (account->status == QLatin1StringView("pending")) {
        qCDebug(lcAuth) << "⏳ Account is pending activation";
        if (location == QLatin1StringView("/waiting-activation"))
            co_return std::nullopt;
        qCDebug(lcAuth) << "🚫 Redirecting pending user to waiting activation";
        co_return Redirect{QStringLiteral("/waiting-activation"), {}};
    }
    if (account->status == QLatin1StringView("active")) {
        qCDebug(lcAuth).noquote() << "✅ User is active (credentials:"
                                  << (account->hasCredentials ? "true" : "false") << ")";
        // "/home" is not in this list, or the redirect would repeat.
        if (signInPage || location == QLatin1StringView("/waiting-activation") ||
            location == QLatin1StringView("/guest")) {
            qCDebug(lcAuth).noquote() << "🚫 Redirecting active user to home from:" << location;
            co_return Redirect{QStringLiteral("/home"), {}};
        }
        co_return std::nullopt;
    }

    qCDebug(lcAuth).noquote() << "⚠️ Account status is"
                              << account->status + QStringLiteral(", signing out");
    try {
        co_await m_source.signOut();
        m_cache.clear();
    } catch (const std::exception& e) {
        // The account may not use the app whether or not the sign-out reached the server.
        qCWarning(lcAuth).noquote() << "❌ Error in auth guard:" << e.what();
    }
    // Should the user still be signed in after a failure, the next pass redirects from "/guest" to
    // "/guest", which the router takes as acceptance.
    co_return Redirect{QStringLiteral("/guest"), {}};
}

}  // namespace zuvelo

#include "sign_in_guard.moc"
