#pragma once

#include "app/router/app_router.h"
#include "core/utils/clock.h"

#include <QObject>

#include <exception>
#include <memory>

namespace zuvelo {

// What the guard needs of the signed-in user's account row.
struct GuardAccount {
    QString status;  // "active", "pending" or anything else
    bool hasCredentials = false;
};

// What the guard needs of the session and the account repository.
class GuardAuthSource {
public:
    struct User {
        QString id;
        QString email;
    };
    virtual ~GuardAuthSource() = default;
    virtual std::optional<User> currentUser() = 0;
    // The account row, none when the user has none; throws when it cannot be read.
    virtual QCoro::Task<std::optional<GuardAccount>> fetchAccount() = 0;
    virtual QCoro::Task<> signOut() = 0;
};

// Reads of the account row for the guard: fresh for 30 s, shared by concurrent navigations, kept
// per user so that a change of user never answers with the previous user's account.
class AuthCache {
public:
    static constexpr std::chrono::seconds kFreshFor{30};

    explicit AuthCache(const Clock& clock = Clock::system()) : m_clock(&clock) {}

    std::optional<GuardAccount> get(const QString& userId) const;
    void cache(const QString& userId, std::optional<GuardAccount> account);
    void clear();
    // The cached account, or the read already running for this user, or a new read.
    QCoro::Task<std::optional<GuardAccount>> getOrFetch(QString userId, GuardAuthSource& source);

private:
    struct Pending;
    const Clock* m_clock;
    QString m_userId;
    std::optional<GuardAccount> m_account;
    std::optional<Clock::TimePoint> m_storedAt;
    std::shared_ptr<Pending> m_inFlight;
    QString m_inFlightUser;
};

// The router's global redirect: public paths and the sign-in flow without a session; with one,
// the account's status decides.
class SignInGuard final : public NavigationGuard {
public:
    explicit SignInGuard(GuardAuthSource& source, const Clock& clock = Clock::system())
        : m_source(source),
          m_cache(clock)
    {}

    static bool isPublic(const QString& location);
    QCoro::Task<std::optional<Redirect>> redirectFor(QString location) override;
    // Sign-out must forget the account the guard read.
    void onSignedOut() { m_cache.clear(); }
    // An account row the app has just read for this user (the splash's), so the navigation it
    // leads to does not read it again.
    void remember(const QString& userId, std::optional<GuardAccount> account)
    {
        m_cache.cache(userId, std::move(account));
    }

private:
    GuardAuthSource& m_source;
    AuthCache m_cache;
};

}  // namespace zuvelo
