/*
 * Runs the start-up decision as a chain of coroutines that ends in at most one call to go().
 * start() opens a visit and, 300 ms later, initializeApp() confirms the stored session, settles
 * the signed-out cases and hands a device with a session to routeSignedInUser(), which leads on to
 * activation, playback or home. The steps share m_decisionVisit, m_startTime and m_qrLogin, so
 * these must be set before the steps that read them. After a suspension a step asks gone() before
 * it navigates, because the page or the controller may have ended meanwhile.
 */
#include "presentation/screens/splash/splash_controller.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "services/navigation/routes.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

namespace zuvelo {

SplashController::SplashController(SplashEnvironment& environment, Navigator& navigator, Timings timings,
                                   QObject* parent)
    : QObject(parent),
      m_env(&environment),
      m_navigator(navigator),
      m_timings(timings)
{
    startTextRotation();
}

SplashController* SplashController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<SplashController>::forQml();
}

// The timer has the controller as its context, so it does not fire once that is destroyed. A visit
// that ended within the 300 ms starts no decision. m_decisionVisit is set before initializeApp(),
// which copies it when it begins.
int SplashController::start()
{
    const quint64 visit = m_visit.begin();
    QTimer::singleShot(300, this, [this, visit] {
        if (!m_visit.still(visit))
            return;
        qCDebug(lcUi) << "🎬 Splash: Animation started, beginning initialization...";
        m_decisionVisit = visit;
        initializeApp();
    });
    return int(visit);
}

void SplashController::close(int visit)
{
    m_visit.end(quint64(visit));
}

// Static with a QPointer, so it can be asked after the controller was destroyed. The null test has
// to come first: m_visit may only be read while the controller exists.
bool SplashController::gone(const QPointer<SplashController>& self, quint64 visit)
{
    return !self || !self->m_visit.still(visit);
}

void SplashController::startTextRotation()
{
    auto* rotation = new QTimer(this);
    rotation->setInterval(m_timings.textRotation);
    connect(rotation, &QTimer::timeout, this, [this] {
        // Wraps after the last line: with 10 lines, index 9 becomes 0 and loadingKey() gives
        // splash.loading_1 again.
        m_textIndex = (m_textIndex + 1) % kLoadingTextCount;
        emit textIndexChanged();
    });
    rotation->start();
}

QCoro::Task<> SplashController::waitFor(std::chrono::milliseconds duration)
{
    // The timer lives in the coroutine's frame and no member is read after the wait, so the
    // controller may go away meanwhile. It is started before co_await, which would return at once
    // for an inactive timer.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early: never navigate before the minimum
    timer.start(duration);
    co_await timer;
}

void SplashController::go(const QString& location, const QVariant& extra)
{
    m_navigator.go(location, extra);
}

// Time counts from the beginning of initializeApp(), not from start(). With the default 1500 ms
// minimum, 400 ms elapsed leaves a wait of 1100 ms; at 1800 ms the remainder is -300 and nothing
// is waited for. Without a start time it returns at once.
QCoro::Task<> SplashController::ensureMinimumDisplayTime()
{
    if (!m_startTime)
        co_return;
    using namespace std::chrono;
    const milliseconds minimum = m_qrLogin ? m_timings.minimumDisplayQr : m_timings.minimumDisplay;
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - *m_startTime);
    const auto remaining = minimum - elapsed;
    qCDebug(lcUi).noquote() << QStringLiteral("⏱️ Splash timing: elapsed=%1ms, min=%2ms, remaining=%3ms")
                                   .arg(elapsed.count())
                                   .arg(minimum.count())
                                   .arg(remaining.count());
    if (remaining.count() > 0) {
        qCDebug(lcUi).noquote()
            << QStringLiteral("⏳ Waiting %1ms before navigation...").arg(remaining.count());
        co_await waitFor(remaining);
    }
}

QCoro::Task<> SplashController::goHome()
{
    // The guard and the visit number are copied into the frame before the first suspension: after
    // it the controller may be destroyed, or m_decisionVisit may belong to a newer visit.
    QPointer<SplashController> self(this);
    const quint64 visit = m_decisionVisit;
    const auto tab = m_env->lastTab();
    co_await ensureMinimumDisplayTime();
    if (gone(self, visit))
        co_return;
    if (tab)
        qCDebug(lcUi) << "📍 Navigating to home with restored tab:" << tab->index;
    go(Routes::home, homeOnTab(tab));
}

QCoro::Task<> SplashController::initializeApp()
{
    QPointer<SplashController> self(this);
    const quint64 visit = m_decisionVisit;
    m_startTime = std::chrono::steady_clock::now();

    if (!co_await m_env->storedSessionConfirmed()) {
        qCDebug(lcUi) << "🚪 Splash: the stored session was refused; its end leads on";
        co_return;
    }
    if (gone(self, visit))
        co_return;
    // Best-effort, and no part of the decision: a silent server must not hold the start up.
    cleanupOrphanedSession();
    const DeviceCheck check = co_await routeDeviceWithoutSession();
    if (gone(self, visit) || check == DeviceCheck::Navigated || check == DeviceCheck::Gone)
        co_return;
    if (check == DeviceCheck::Failed) {
        co_await ensureMinimumDisplayTime();
        if (gone(self, visit))
            co_return;
        qCDebug(lcUi) << "🚀 Navigating to welcome (fallback)";
        go(Routes::welcome);
        co_return;
    }
    co_await routeSignedInUser();
}

// A session an earlier run left open is ended (the tracker keeps this run's own, should it have
// started meanwhile); a failure only is logged.
QCoro::Task<> SplashController::cleanupOrphanedSession()
{
    // The caller does not await this task, so an exception has to be handled here. No member is
    // read after the co_await, so this needs no gone() check.
    try {
        co_await m_env->cleanupOrphanedSession();
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Failed to cleanup orphaned session:" << e.what();
    }
}

// Phase A: everything a device without a session needs. Without a session it also picks the
// first page (TV welcome, guest or welcome).
QCoro::Task<SplashController::DeviceCheck> SplashController::routeDeviceWithoutSession()
{
    QPointer<SplashController> self(this);
    const quint64 visit = m_decisionVisit;
    try {
        // Polls at most 20 times 50 ms by default, about a second, then goes on even if the
        // preferences are still loading.
        for (int waits = 0; m_env->preferencesLoading() && waits < m_timings.preferencesPolls; ++waits) {
            co_await waitFor(m_timings.preferencesPoll);
            if (gone(self, visit))
                co_return DeviceCheck::Gone;
        }
        m_env->checkVersionInBackground();
        // Read after the preferences wait and kept for the rest of the decision: it selects the
        // minimum display time and the signed-out destination in routeSignedInUser(), so it must
        // be set before either is used.
        m_qrLogin = m_env->requiresQRLogin();
        if (m_env->hasSession())
            co_return DeviceCheck::SignedIn;
        qCDebug(lcUi).noquote() << "📺 Platform Detection (no user): requiresQRLogin=" +
                                       QString::fromLatin1(m_qrLogin ? "true" : "false") +
                                       QStringLiteral(", isDesktop=") +
                                       QString::fromLatin1(m_env->isDesktopPlatform() ? "true" : "false");
        co_await ensureMinimumDisplayTime();
        if (gone(self, visit))
            co_return DeviceCheck::Gone;
        const QString start = signedOutStart();
        if (start == QLatin1StringView(Routes::tvWelcome))
            qCDebug(lcUi) << "🚀 Navigating to TV welcome (QR login)";
        else if (start == QLatin1StringView(Routes::guest))
            qCDebug(lcUi) << "🚀 Navigating to guest mode";
        else
            qCDebug(lcUi) << "🚀 Navigating to welcome screen";
        go(start);
        co_return DeviceCheck::Navigated;
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "❌ Error in splash initialization:" << e.what();
    }
    // Reached only through the catch. The caller does the waiting and navigating for a failure,
    // since co_await is not allowed inside a handler.
    co_return DeviceCheck::Failed;
}

QString SplashController::signedOutStart()
{
    if (m_env->requiresQRLogin())
        return QString::fromLatin1(Routes::tvWelcome);
    return QString::fromLatin1(m_env->hasSeenWelcome() ? Routes::guest : Routes::welcome);
}

// Phase B: a device with a session. The account row decides; a failure leads where a signed-out
// device goes.
QCoro::Task<> SplashController::routeSignedInUser()
{
    QPointer<SplashController> self(this);
    const quint64 visit = m_decisionVisit;
    // Unlike signedOutStart(), this does not ask hasSeenWelcome(): a device without QR sign-in
    // gets the guest page even if the welcome pager was not seen.
    const QString signedOutDestination = QString::fromLatin1(m_qrLogin ? Routes::tvWelcome : Routes::guest);
    try {
        const std::optional<UserAccount> account = co_await m_env->getCurrentUserAccount();
        if (gone(self, visit))
            co_return;
        // A missing row is not an error: the session stays and home opens without loading a
        // catalogue. A failed read throws instead and ends in the catch below.
        if (!account) {
            qCWarning(lcUi) << "⚠️ User logged in but account not found in database - keeping session";
            co_await ensureMinimumDisplayTime();
            if (!gone(self, visit))
                go(Routes::home);
            co_return;
        }
        if (account->isPending()) {
            co_await ensureMinimumDisplayTime();
            if (!gone(self, visit))
                go(Routes::waitingActivation);
            co_return;
        }
        if (account->isActive()) {
            const UserAccount active = *account;
            // Awaited inside the try, so an exception from resuming playback or loading the
            // catalogue also reaches the catch and leads to the signed-out destination.
            co_await routeActiveAccount(active);
            co_return;
        }
        qCWarning(lcUi) << "⚠️ User is suspended/expired - signing out";
        co_await m_env->signOut();
        co_await ensureMinimumDisplayTime();
        if (!gone(self, visit))
            go(signedOutDestination);
        co_return;
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "❌ Error checking auth status in splash:" << e.what();
    }
    // Only the catch leads here, as the other paths have returned. The fallback stands outside the
    // handler because it has to co_await.
    if (gone(self, visit))
        co_return;
    co_await ensureMinimumDisplayTime();
    if (!gone(self, visit))
        go(signedOutDestination);
}

// An active account: back into the interrupted playback, else home once its content is there.
QCoro::Task<> SplashController::routeActiveAccount(UserAccount account)
{
    // An interrupted playback comes before the credentials check, so the player opens without
    // loading the catalogue first. If no playback is stored, the normal path follows.
    if (m_env->wasRecentlyWatching()) {
        if (const auto last = m_env->lastPlayback()) {
            const SplashEnvironment::LastPlayback playback = *last;
            co_await resumePlayback(playback);
            co_return;
        }
    }
    if (!account.credentials()) {
        qCDebug(lcUi) << "✅ Active user without credentials - navigating to home with guest content";
        co_await goHome();
        co_return;
    }
    co_await loadContentThenGoHome(account);
}

QCoro::Task<> SplashController::resumePlayback(SplashEnvironment::LastPlayback last)
{
    QPointer<SplashController> self(this);
    const quint64 visit = m_decisionVisit;
    qCDebug(lcUi).noquote() << QStringLiteral("🎬 Restoring player state: %1 at %2m")
                                   .arg(last.channel.name())
                                   .arg(last.positionSeconds / 60);
    // A missing content type counts as live, and the test for it must stay ahead of the
    // dereference. Types other than live and vod become an episode.
    const auto type = last.channel.contentType();
    const QVariant kind = !type || *type == ContentType::live ? QVariant(QStringLiteral("live"))
                          : *type == ContentType::vod         ? QVariant(QStringLiteral("movie"))
                                                              : QVariant(QStringLiteral("episode"));
    co_await ensureMinimumDisplayTime();
    if (!gone(self, visit))
        go(Routes::player, QVariantMap{{QStringLiteral("channel"), QVariant::fromValue(last.channel)},
                                       {QStringLiteral("type"), kind},
                                       {QStringLiteral("startPosition"), last.positionSeconds}});
}

// The cached catalogue goes home at once and refreshes behind it; a cache miss starts the
// download and goes home when the first items arrive, the load fails or the wait runs out.
QCoro::Task<> SplashController::loadContentThenGoHome(UserAccount account)
{
    QPointer<SplashController> self(this);
    const quint64 visit = m_decisionVisit;
    qCDebug(lcUi).noquote() << "👤 Splash: loading content for account" << account.id();
    // Dereferenced without a test: routeActiveAccount() has already ruled out an account without
    // credentials, and a new caller has to do the same.
    const UserCredentials credentials = *account.credentials();
    const QString userId = account.id();
    const bool hit = co_await m_env->loadFromCacheOnly(credentials, userId);
    if (gone(self, visit))
        co_return;
    qCDebug(lcUi) << "🔄 Splash: Cache result =" << hit;
    if (hit) {
        qCDebug(lcUi) << "⚡ Splash: CACHE HIT - navigating with cached content";
        co_await goHome();
        if (!gone(self, visit))
            m_env->refreshPlaylistLater();
        co_return;
    }
    qCDebug(lcUi) << "📭 Splash: CACHE MISS - downloading fresh content via Xtream API";
    co_await m_env->smartLoadUserContent();
    if (gone(self, visit))
        co_return;
    co_await waitForFirstContent();
    if (!gone(self, visit))
        co_await goHome();
}

QCoro::Task<> SplashController::waitForFirstContent()
{
    QPointer<SplashController> self(this);
    const quint64 visit = m_decisionVisit;
    // By default 150 polls of 200 ms, about 30 seconds. The conditions are read again after each
    // wait, so the loop ends within one poll of the first item or an error, and does not wait at
    // all if either is already there.
    for (int j = 0; m_env->loadedItemCount() == 0 && !m_env->loadError() && j < m_timings.contentPolls; ++j) {
        if (j % 25 == 0)
            qCDebug(lcUi).noquote()
                << QStringLiteral("⏳ Splash: Waiting for initial content... (%1ms)").arg(j * 200);
        co_await waitFor(m_timings.contentPoll);
        if (gone(self, visit))
            co_return;
    }
    // Items are tested first, so a partly loaded catalogue with an error is logged as ready. The
    // branches choose only the log line; the caller goes home in each case.
    if (m_env->loadedItemCount() > 0)
        qCDebug(lcUi).noquote() << QStringLiteral("✅ Splash: Content ready (%1 items), navigating to home")
                                       .arg(m_env->loadedItemCount());
    else if (!m_env->loadError())
        qCWarning(lcUi) << "⚠️ Splash: Content wait timed out after 30s, navigating anyway";
    else
        qCWarning(lcUi) << "⚠️ Splash: Content loading had error, navigating anyway";
}

}  // namespace zuvelo
