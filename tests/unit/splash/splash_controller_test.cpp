/*
 * Sets the splash controller against a fake environment and checks where it goes, with what extra
 * data and how soon. A test fills in the fake's answers and calls run(), which builds a new
 * navigator and controller, waits for initializeApp() to finish and returns what the navigator
 * recorded. The same environment can serve several runs, so answers set earlier still hold and the
 * counters keep adding up.
 */
#include "presentation/screens/splash/splash_controller.h"

#include "support/log_capture.h"
#include "support/recording_navigator.h"
#include "support/test_accounts.h"

#include <QCoro/QCoroTimer>

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;
using namespace zuvelo;

namespace {

// The timings below are asserted as lower bounds; a coarse timer may fire up to 5 % early.
QCoro::Task<> sleepAtLeast(std::chrono::milliseconds duration)
{
    // The timer lives in the coroutine frame and so survives the suspension below.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}

class FakeEnvironment final : public SplashEnvironment {
public:
    bool session = false;
    bool seenWelcome = false;
    bool qr = false;
    // Counted down by one at each query: 3 gives three times true, then false from there on.
    int preferencesLoadingFor = 0;  // polls
    std::optional<UserAccount> account;
    bool accountFails = false;
    bool signOutFails = false;
    bool recentlyWatching = false;
    std::optional<LastPlayback> playback;
    std::optional<SavedTab> tab;
    bool cacheHit = false;
    std::chrono::milliseconds itemsArriveAfter{-1};  // after smartLoad returns; -1: never
    std::optional<QString> errorAfterLoad;
    int refreshes = 0;
    int signOuts = 0;
    int versionChecks = 0;
    int items = 0;
    std::optional<QString> error;

    std::chrono::milliseconds cleanupTakes{0};
    std::chrono::milliseconds confirmationTakes{0};
    bool storedSessionRefused = false;

    // Ends in an exception whether or not it waited first, so a run that calls it also shows that
    // a failed cleanup does not stop the start-up.
    QCoro::Task<> cleanupOrphanedSession() override
    {
        if (cleanupTakes.count() > 0)
            co_await sleepAtLeast(cleanupTakes);
        throw std::runtime_error("no network");
    }
    QCoro::Task<bool> storedSessionConfirmed() override
    {
        if (confirmationTakes.count() > 0)
            co_await sleepAtLeast(confirmationTakes);
        co_return !storedSessionRefused;
    }
    bool preferencesLoading() override { return preferencesLoadingFor-- > 0; }
    bool hasSeenWelcome() override { return seenWelcome; }
    bool requiresQRLogin() override { return qr; }
    bool isDesktopPlatform() override { return true; }
    bool hasSession() override { return session; }
    QCoro::Task<std::optional<UserAccount>> getCurrentUserAccount() override
    {
        if (accountFails)
            throw std::runtime_error("read failed");
        auto copy = account;
        co_return copy;
    }
    QCoro::Task<> signOut() override
    {
        // Counted before the throw, so a failed sign-out is still seen as attempted.
        ++signOuts;
        if (signOutFails)
            throw std::runtime_error("offline");
        co_return;
    }
    bool wasRecentlyWatching() override { return recentlyWatching; }
    std::optional<LastPlayback> lastPlayback() override { return playback; }
    std::optional<SavedTab> lastTab() override { return tab; }
    QCoro::Task<bool> loadFromCacheOnly(UserCredentials, QString) override { co_return cacheHit; }
    QCoro::Task<> smartLoadUserContent() override
    {
        // The items appear from the event loop after this coroutine has returned, as with a
        // download that goes on in the background; the controller has to find them by polling.
        if (itemsArriveAfter.count() >= 0)
            QTimer::singleShot(itemsArriveAfter, Qt::PreciseTimer, [this] { items = 10; });
        error = errorAfterLoad;
        co_return;
    }
    void refreshPlaylistLater() override { ++refreshes; }
    int loadedItemCount() override { return items; }
    std::optional<QString> loadError() override { return error; }
    void checkVersionInBackground() override { ++versionChecks; }
};

// Without a navigation the defaults remain: an empty location, -1 and 0.
struct Outcome {
    QString location;
    QVariant extra;
    qint64 elapsedMs = -1;
    int navigations = 0;
};

// Short timings keep the test fast while keeping their ratios.
SplashController::Timings fast()
{
    SplashController::Timings t;
    t.minimumDisplay = 150ms;
    t.minimumDisplayQr = 250ms;
    t.preferencesPoll = 5ms;
    // 15 polls of 10 ms give up after about 150 ms.
    t.contentPoll = 10ms;
    t.contentPolls = 15;
    return t;
}

Outcome run(FakeEnvironment& env)
{
    Outcome outcome;
    QElapsedTimer clock;
    // The callback refers to outcome and clock, so both are declared before the navigator and
    // outlive it.
    RecordingNavigator navigator([&](const RecordingNavigator::Call& call) {
        EXPECT_EQ(call.mode, RecordingNavigator::Mode::Go);  // every destination replaces the stack
        outcome.location = call.location;
        outcome.extra = call.extra;
        outcome.elapsedMs = clock.elapsed();
        ++outcome.navigations;
    });
    SplashController controller(env, navigator, fast());
    // Started after the set-up, so elapsedMs covers initializeApp() alone. waitFor() keeps the
    // event loop running, which the timers need.
    clock.start();
    QCoro::waitFor(controller.initializeApp());
    return outcome;
}

TEST(SplashController, WithoutSessionGoesToWelcomeGuestOrTvWelcomeAfterTheMinimumTime)
{
    FakeEnvironment env;
    auto outcome = run(env);
    EXPECT_EQ(outcome.location, QStringLiteral("/welcome"));
    EXPECT_GE(outcome.elapsedMs, 150);
    EXPECT_EQ(env.versionChecks, 1);

    env.seenWelcome = true;
    env.preferencesLoadingFor = 100;  // still loading after 20 polls: goes on with the current flag
    EXPECT_EQ(run(env).location, QStringLiteral("/guest"));

    // seenWelcome is still true here, so the QR sign-in outranks the guest page; it also has the
    // longer minimum time.
    env.qr = true;
    outcome = run(env);
    EXPECT_EQ(outcome.location, QStringLiteral("/tv-welcome"));
    EXPECT_GE(outcome.elapsedMs, 250);
}

TEST(SplashController, AccountStatusDecides)
{
    FakeEnvironment env;
    env.session = true;
    EXPECT_EQ(run(env).location, QStringLiteral("/home"));  // no account row: keeps the session

    env.account = testAccount("pending", QDateTime::currentDateTimeUtc(), true);
    EXPECT_EQ(run(env).location, QStringLiteral("/waiting-activation"));

    env.account = testAccount("expired", QDateTime::currentDateTimeUtc(), true);
    // An expired account is signed out, and a failure to do so does not hold the splash back. The
    // destination is the guest page although seenWelcome is false, so that flag plays no part
    // here.
    env.signOutFails = true;
    EXPECT_EQ(run(env).location, QStringLiteral("/guest"));
    EXPECT_EQ(env.signOuts, 1);

    // An account read that throws does not reach the caller; with QR sign-in required it ends at
    // the TV page.
    env.accountFails = true;
    env.qr = true;
    EXPECT_EQ(run(env).location, QStringLiteral("/tv-welcome"));
}

TEST(SplashController, RecentPlaybackResumesThePlayer)
{
    FakeEnvironment env;
    env.session = true;
    env.account = testAccount("active", QDateTime::currentDateTimeUtc(), true);
    env.recentlyWatching = true;
    ChannelFields fields;
    fields.id = QStringLiteral("9");
    fields.name = QStringLiteral("Film");
    fields.url = QStringLiteral("http://x/9.mkv");
    fields.contentType = ContentType::vod;
    // There is no cache hit, yet the player opens: recent playback takes precedence over loading
    // content. ContentType::vod is passed on as "movie", and position 1200 becomes the start.
    env.playback = SplashEnvironment::LastPlayback{Channel(fields), 1200};
    const auto outcome = run(env);
    EXPECT_EQ(outcome.location, QStringLiteral("/player"));
    const QVariantMap extra = outcome.extra.toMap();
    EXPECT_EQ(extra.value("type"), QStringLiteral("movie"));
    EXPECT_EQ(extra.value("startPosition"), 1200);
    EXPECT_EQ(extra.value("channel").value<Channel>().id(), QStringLiteral("9"));
}

TEST(SplashController, CacheHitGoesHomeWithTheRestoredTabThenRefreshes)
{
    FakeEnvironment env;
    env.session = true;
    env.account = testAccount("active", QDateTime::currentDateTimeUtc(), true);
    env.cacheHit = true;
    env.tab = SavedTab{2, QStringLiteral("/home/live_tv")};
    const auto outcome = run(env);
    EXPECT_EQ(outcome.location, QStringLiteral("/home"));
    EXPECT_EQ(outcome.extra.toMap().value("initialTabIndex"), 2);
    EXPECT_EQ(outcome.extra.toMap().value("initialTabRoute"), QStringLiteral("/home/live_tv"));
    EXPECT_EQ(env.refreshes, 1);

    // Without a saved tab the extra is an invalid QVariant and not a map with empty values.
    env.tab.reset();
    EXPECT_FALSE(run(env).extra.isValid());
}

TEST(SplashController, CacheMissWaitsForFirstItemsOrErrorOrTimeOut)
{
    FakeEnvironment env;
    env.session = true;
    env.account = testAccount("active", QDateTime::currentDateTimeUtc(), true);
    LogCapture log;

    // The polls add up to about 150 ms while the items come at 300 ms, but late timers can stretch
    // the polling past that point. Either log line is therefore accepted below.
    env.itemsArriveAfter = 300ms;  // later than the minimum display time
    auto outcome = run(env);
    EXPECT_EQ(outcome.location, QStringLiteral("/home"));
    EXPECT_GE(outcome.elapsedMs, 150);
    EXPECT_TRUE(log.contains(QStringLiteral("Content wait timed out")) ||
                log.contains(QStringLiteral("✅ Splash: Content ready")));

    FakeEnvironment broken;
    broken.session = true;
    broken.account = testAccount("active", QDateTime::currentDateTimeUtc(), true);
    // The error is set as the load returns, so the wait ends with the error line and not with the
    // time-out.
    broken.errorAfterLoad = QStringLiteral("boom");
    LogCapture brokenLog;
    EXPECT_EQ(run(broken).location, QStringLiteral("/home"));
    EXPECT_TRUE(
        brokenLog.contains(QStringLiteral("⚠️ Splash: Content loading had error, navigating anyway")));

    // Neither items nor an error come, so the polls run out; the home page opens all the same.
    FakeEnvironment silent;
    silent.session = true;
    silent.account = testAccount("active", QDateTime::currentDateTimeUtc(), true);
    LogCapture silentLog;
    EXPECT_EQ(run(silent).location, QStringLiteral("/home"));
    EXPECT_TRUE(silentLog.contains(
        QStringLiteral("⚠️ Splash: Content wait timed out after 30s, navigating anyway")));
}

// The decision waits for the stored session's confirmation, never for the best-effort cleanup of
// an earlier run's activity session; a refused session's end opens the sign-in page, so the
// splash opens nothing.
TEST(SplashController, DecidesOnceTheStoredSessionIsConfirmedWithoutWaitingForTheCleanup)
{
    FakeEnvironment env;
    env.session = true;
    env.account = testAccount("active", QDateTime::currentDateTimeUtc(), false);
    env.cleanupTakes = 3s;  // a server that does not answer
    env.confirmationTakes = 400ms;
    auto outcome = run(env);
    EXPECT_EQ(outcome.location, QStringLiteral("/home"));
    // 400 ms shows that the confirmation was awaited; staying under 2000 shows that the cleanup,
    // which takes 3 s, was not.
    EXPECT_GE(outcome.elapsedMs, 400);
    EXPECT_LT(outcome.elapsedMs, 2000);

    env.storedSessionRefused = true;
    outcome = run(env);
    EXPECT_EQ(outcome.navigations, 0);
    // The splash does not sign out by itself after the refusal.
    EXPECT_EQ(env.signOuts, 0);
}

TEST(SplashController, ActiveWithoutCredentialsGoesHomeAtOnce)
{
    FakeEnvironment env;
    env.session = true;
    // With false the account has no credentials to load content with, and home is still the
    // destination.
    env.account = testAccount("active", QDateTime::currentDateTimeUtc(), false);
    EXPECT_EQ(run(env).location, QStringLiteral("/home"));
}

}  // namespace
