#include "presentation/screens/splash/splash_controller.h"

#include "core/logging/log.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

namespace zuvelo {

namespace {
struct Configuration {
    SplashEnvironment* environment = nullptr;
    SplashController::Go go;
    SplashTimings timings;
};
Configuration& configuration()
{
    static Configuration config;
    return config;
}
}  // namespace

void SplashController::configure(SplashEnvironment* environment, Go go, Timings timings)
{
    configuration() = {environment, std::move(go), timings};
}

SplashController::SplashController(QObject* parent)
    : QObject(parent),
      m_env(configuration().environment),
      m_go(configuration().go),
      m_timings(configuration().timings)
{
    startTextRotation();
}

void SplashController::start()
{
    if (!m_env) {
        qCWarning(lcUi) << "❌ Splash: no start-up environment configured";
        return;
    }
    QTimer::singleShot(300, this, [this] {
        qCDebug(lcUi) << "🎬 Splash: Animation started, beginning initialization...";
        initializeApp();
    });
}

SplashController::SplashController(SplashEnvironment& environment, Go go, Timings timings, QObject* parent)
    : QObject(parent),
      m_env(&environment),
      m_go(std::move(go)),
      m_timings(timings)
{
    startTextRotation();
}

void SplashController::startTextRotation()
{
    auto* rotation = new QTimer(this);
    rotation->setInterval(m_timings.textRotation);
    connect(rotation, &QTimer::timeout, this, [this] {
        m_textIndex = (m_textIndex + 1) % int(loadingTexts().size());
        emit textIndexChanged();
    });
    rotation->start();
}

QStringList SplashController::loadingTexts()
{
    return {QStringLiteral("Rolling out your red carpet..."),
            QStringLiteral("Tuning the channels to perfection..."),
            QStringLiteral("Warming up the popcorn machine..."),
            QStringLiteral("Polishing your favorite shows..."),
            QStringLiteral("Setting the stage for entertainment..."),
            QStringLiteral("Preparing your streaming paradise..."),
            QStringLiteral("Loading your next binge session..."),
            QStringLiteral("Getting the remote ready..."),
            QStringLiteral("Curating your watchlist..."),
            QStringLiteral("Bringing the cinema to you...")};
}

QCoro::Task<> SplashController::waitFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early: never navigate before the minimum
    timer.start(duration);
    co_await timer;
}

void SplashController::go(const QString& location, const QVariant& extra)
{
    m_go(location, extra);
}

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
    QPointer<SplashController> self(this);
    const auto tab = m_env->lastTab();
    co_await ensureMinimumDisplayTime();
    if (!self)
        co_return;
    if (!tab) {
        go(QStringLiteral("/home"));
        co_return;
    }
    qCDebug(lcUi) << "📍 Navigating to home with restored tab:" << *tab;
    go(QStringLiteral("/home"), QVariantMap{{QStringLiteral("initialTabIndex"), *tab}});
}

QCoro::Task<> SplashController::initializeApp()
{
    QPointer<SplashController> self(this);
    m_startTime = std::chrono::steady_clock::now();

    try {
        co_await m_env->cleanupOrphanedSession();
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Failed to cleanup orphaned session:" << e.what();
    }
    if (!self)
        co_return;

    // Phase A: everything a device without a session needs.
    bool signedIn = false;
    try {
        for (int waits = 0; m_env->preferencesLoading() && waits < m_timings.preferencesPolls; ++waits) {
            co_await waitFor(m_timings.preferencesPoll);
            if (!self)
                co_return;
        }
        m_env->checkVersionInBackground();
        m_qrLogin = m_env->requiresQRLogin();
        signedIn = m_env->hasSession();
        if (!signedIn) {
            qCDebug(lcUi).noquote() << "📺 Platform Detection (no user): requiresQRLogin=" +
                                           QString::fromLatin1(m_qrLogin ? "true" : "false") +
                                           QStringLiteral(", isDesktop=") +
                                           QString::fromLatin1(m_env->isDesktopPlatform() ? "true" : "false");
            co_await ensureMinimumDisplayTime();
            if (!self)
                co_return;
            if (m_qrLogin) {
                qCDebug(lcUi) << "🚀 Navigating to TV welcome (QR login)";
                go(QStringLiteral("/tv-welcome"));
            } else if (m_env->hasSeenWelcome()) {
                qCDebug(lcUi) << "🚀 Navigating to guest mode";
                go(QStringLiteral("/guest"));
            } else {
                qCDebug(lcUi) << "🚀 Navigating to welcome screen";
                go(QStringLiteral("/welcome"));
            }
            co_return;
        }
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "❌ Error in splash initialization:" << e.what();
    }
    if (!self)
        co_return;
    if (!signedIn) {  // phase A failed
        co_await ensureMinimumDisplayTime();
        if (!self)
            co_return;
        qCDebug(lcUi) << "🚀 Navigating to welcome (fallback)";
        go(QStringLiteral("/welcome"));
        co_return;
    }

    // Phase B: a device with a session.
    const QString signedOutDestination = m_qrLogin ? QStringLiteral("/tv-welcome") : QStringLiteral("/guest");
    try {
        const std::optional<UserAccount> account = co_await m_env->getCurrentUserAccount();
        if (!self)
            co_return;
        if (!account) {
            qCWarning(lcUi) << "⚠️ User logged in but account not found in database - keeping session";
            co_await ensureMinimumDisplayTime();
            if (self)
                go(QStringLiteral("/home"));
            co_return;
        }
        if (account->isPending()) {
            co_await ensureMinimumDisplayTime();
            if (self)
                go(QStringLiteral("/waiting-activation"));
            co_return;
        }
        if (account->isActive()) {
            if (m_env->wasRecentlyWatching()) {
                if (const auto last = m_env->lastPlayback()) {
                    qCDebug(lcUi).noquote() << QStringLiteral("🎬 Restoring player state: %1 at %2m")
                                                   .arg(last->channel.name())
                                                   .arg(last->positionSeconds / 60);
                    const auto type = last->channel.contentType();
                    const QVariant kind = !type || *type == ContentType::live
                                              ? QVariant(QStringLiteral("live"))
                                          : *type == ContentType::vod ? QVariant(QStringLiteral("movie"))
                                                                      : QVariant(QStringLiteral("episode"));
                    co_await ensureMinimumDisplayTime();
                    if (self)
                        go(QStringLiteral("/player"),
                           QVariantMap{{QStringLiteral("channel"), QVariant::fromValue(last->channel)},
                                       {QStringLiteral("type"), kind},
                                       {QStringLiteral("startPosition"), last->positionSeconds}});
                    co_return;
                }
            }
            if (!account->credentials()) {
                qCDebug(lcUi) << "✅ Active user without credentials - navigating to home with guest content";
                co_await goHome();
                co_return;
            }
            qCDebug(lcUi).noquote() << "👤 Splash: loading content for account" << account->id();
            const bool hit =
                co_await m_env->loadFromCacheOnly(account->credentials()->m3uUrl(), account->id());
            if (!self)
                co_return;
            qCDebug(lcUi) << "🔄 Splash: Cache result =" << hit;
            if (hit) {
                qCDebug(lcUi) << "⚡ Splash: CACHE HIT - navigating with cached content";
                co_await goHome();
                if (self)
                    m_env->refreshPlaylistLater();
                co_return;
            }
            qCDebug(lcUi) << "📭 Splash: CACHE MISS - downloading fresh content via Xtream API";
            co_await m_env->smartLoadUserContent();
            if (!self)
                co_return;
            for (int j = 0;
                 m_env->loadedItemCount() == 0 && !m_env->loadError() && j < m_timings.contentPolls; ++j) {
                if (j % 25 == 0)
                    qCDebug(lcUi).noquote()
                        << QStringLiteral("⏳ Splash: Waiting for initial content... (%1ms)").arg(j * 200);
                co_await waitFor(m_timings.contentPoll);
                if (!self)
                    co_return;
            }
            if (m_env->loadedItemCount() > 0)
                qCDebug(lcUi).noquote()
                    << QStringLiteral("✅ Splash: Content ready (%1 items), navigating to home")
                           .arg(m_env->loadedItemCount());
            else if (!m_env->loadError())
                qCWarning(lcUi) << "⚠️ Splash: Content wait timed out after 30s, navigating anyway";
            else
                qCWarning(lcUi) << "⚠️ Splash: Content loading had error, navigating anyway";
            co_await goHome();
            co_return;
        }
        qCWarning(lcUi) << "⚠️ User is suspended/expired - signing out";
        co_await m_env->signOut();
        co_await ensureMinimumDisplayTime();
        if (self)
            go(signedOutDestination);
        co_return;
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "❌ Error checking auth status in splash:" << e.what();
    }
    if (!self)
        co_return;
    co_await ensureMinimumDisplayTime();
    if (self)
        go(signedOutDestination);
}

}  // namespace zuvelo
