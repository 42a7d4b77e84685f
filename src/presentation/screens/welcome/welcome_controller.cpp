/*
 * Takes the guest catalogue from the provider, turns it into plain maps for the QML pages and
 * passes their choices to the navigator. The welcome pager's properties read the provider
 * directly, and its changed signal is forwarded so that their bindings update. The guest home
 * works on copies instead: a load replaces the Channel lists and the maps built from them
 * together, and a page's index then picks from those same lists. Settings are written through the
 * environment before the navigation that follows them.
 */
#include "presentation/screens/welcome/welcome_controller.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "presentation/state/demo_channels_provider.h"
#include "services/navigation/routes.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace zuvelo {

namespace {

// A missing value becomes an invalid QVariant, which keeps it distinct from an empty string on the
// QML side.
QVariant orNull(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariantMap itemMap(const Channel& item, bool movie)
{
    const std::optional<double> rating = item.tmdbRating();
    const std::optional<QString> backdrop = item.tmdbBackdropUrl();
    const std::optional<QString> poster = item.tmdbPosterUrl();
    // The hero picture falls back from backdrop to poster to logo, for movies and channels alike.
    // The rating is text with one decimal, so 8 becomes "8.0".
    return {
        {QStringLiteral("name"), item.name()},
        // A channel card shows its logo, a movie card its best poster.
        {QStringLiteral("image"), orNull(movie ? item.bestPosterUrl() : item.logo())},
        {QStringLiteral("hero"), orNull(backdrop ? backdrop
                                        : poster ? poster
                                                 : item.logo())},
        {QStringLiteral("rating"), rating ? QVariant(QString::number(*rating, 'f', 1)) : QVariant()},
        {QStringLiteral("year"), orNull(item.releaseYear())},
        {QStringLiteral("overview"), orNull(item.tmdbOverview() ? item.tmdbOverview() : item.description())},
    };
}

QVariantList maps(const QList<Channel>& items, bool movies)
{
    QVariantList out;
    out.reserve(items.size());
    for (const Channel& item : items)
        out.append(itemMap(item, movies));
    return out;
}

}  // namespace

WelcomeController::WelcomeController(DemoChannelsProvider& provider, Navigator& navigator,
                                     WelcomeEnvironment& environment, QObject* parent)
    : QObject(parent),
      m_provider(provider),
      m_navigator(navigator),
      m_env(environment)
{
    connect(&provider, &DemoChannelsProvider::changed, this, &WelcomeController::providerChanged);
}

WelcomeController* WelcomeController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<WelcomeController>::forQml();
}

bool WelcomeController::isLoading() const
{
    return m_provider.isLoading();
}

bool WelcomeController::hasChannels() const
{
    return m_provider.hasChannels();
}

QStringList WelcomeController::posterUrls() const
{
    QStringList out;
    // Items without a poster are passed over and do not count towards the limit, so the wall fills
    // up from further down the catalogue.
    for (const Channel& item : m_provider.allItems()) {
        if (out.size() == kPosterWallSize)
            break;
        if (const auto poster = item.tmdbPosterUrl())
            out.append(*poster);
    }
    return out;
}

void WelcomeController::loadGuestHome()
{
    // The object goes in as a parameter because the coroutine frame keeps its parameters, while a
    // lambda capture would die with the temporary closure at the end of this statement.
    [](WelcomeController* self) -> QCoro::Task<void> { co_await self->runGuestHomeLoad(); }(this);
}

QCoro::Task<void> WelcomeController::runGuestHomeLoad()
{
    QPointer<WelcomeController> self(this);
    // Each load takes a new number. If a second load starts while the first waits, m_loadRun is 2
    // when run 1 resumes, and run 1 ends without touching the lists or emitting a signal.
    const quint64 run = ++m_loadRun;
    try {
        co_await m_provider.loadGuestContent();
        // The pointer is tested first: once the controller is gone, m_loadRun may not be read
        // either.
        if (!self || run != m_loadRun)
            co_return;
        // Lists and maps are all replaced before the first signal, so an index taken from the new
        // maps fits the lists that openItem gets.
        m_channels = m_provider.guestChannels();
        m_movies = m_provider.guestMovies();
        m_channelMaps = maps(m_channels, false);
        m_movieMaps = maps(m_movies, true);
        emit guestContentChanged();
        emit guestContentLoaded();
        qCDebug(lcUi).noquote() << QStringLiteral("✅ Guest content loaded: %1 channels, %2 movies")
                                       .arg(m_channels.size())
                                       .arg(m_movies.size());
    } catch (const std::exception& e) {
        // A late failure is dropped like a late result; a current one leaves the previous lists in
        // place.
        if (!self || run != m_loadRun)
            co_return;
        qCWarning(lcUi).noquote() << "❌ Failed to load guest content:" << e.what();
        emit guestContentFailed(tr("Failed to load content"));
    }
}

void WelcomeController::startGuestLoad()
{
    [](DemoChannelsProvider* provider) -> QCoro::Task<void> {
        co_await provider->loadGuestContent();
    }(&m_provider);
}

void WelcomeController::openItem(const QList<Channel>& items, int index)
{
    // Covers a page's "no selection" index of -1 and an index left over from a longer list.
    if (index < 0 || index >= items.size())
        return;
    m_navigator.push(QString::fromLatin1(Routes::player), QVariant::fromValue(items.at(index)));
}

void WelcomeController::openGuestChannel(int index)
{
    openItem(m_channels, index);
}

void WelcomeController::openGuestMovie(int index)
{
    openItem(m_movies, index);
}

void WelcomeController::signIn()
{
    if (m_env.requiresQRLogin()) {
        qCDebug(lcUi) << "📺 Guest Screen: TV user signing in -> QR pairing";
        m_navigator.go(QString::fromLatin1(Routes::tvPairing));
        return;
    }
    qCDebug(lcUi) << "📱 Guest Screen: Desktop/Mobile user signing in -> Email login";
    m_navigator.push(QString::fromLatin1(Routes::login));
}

void WelcomeController::navigateToAuth()
{
    m_env.markWelcomeScreenSeen();
    m_navigator.push(QString::fromLatin1(Routes::unifiedSignup));
}

void WelcomeController::navigateToExplore()
{
    m_env.markWelcomeScreenSeen();
    // One draw: the list tested for emptiness is the list shown.
    QList<Channel> pick = m_provider.exploreChannels();
    // If both picks are empty, the explore page still opens, with an empty list.
    if (pick.isEmpty())
        pick = m_provider.quickStartChannels();
    m_navigator.push(QString::fromLatin1(Routes::explore),
                     QVariantMap{{QStringLiteral("channels"), QVariant::fromValue(pick)},
                                 {QStringLiteral("initialIndex"), 0}});
}

void WelcomeController::showSignInQR()
{
    m_navigator.go(QString::fromLatin1(Routes::tvPairing));
}

void WelcomeController::continueAsGuest()
{
    // Without a session the sign-in guard turns this into the guest home.
    m_navigator.go(QString::fromLatin1(Routes::home));
}

bool WelcomeController::saveUserPreferences(const QString& json)
{
    // Going home comes after the write, so a failed write leaves the user on the questionnaire
    // with the answers still there.
    try {
        m_env.saveTextSetting(QStringLiteral("userPreferences"), json);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "❌ Failed to save the onboarding answers:" << e.what();
        emit preferencesSaveFailed();
        return false;
    }
    m_navigator.go(QString::fromLatin1(Routes::home));
    return true;
}

double WelcomeController::headerOpacity(double scrollOffset)
{
    // Offset 0 gives 0.5 and offset 75 gives 0.5 + 0.95 * 0.5 = 0.975; from about 79 on the second
    // clamp holds the result at 1. A negative offset counts as 0.
    const double ratio = std::clamp(scrollOffset / 150.0, 0.0, 1.0);
    return std::clamp(0.5 + 0.95 * ratio, 0.0, 1.0);
}

double WelcomeController::ensureVisibleTarget(double itemTop, double itemHeight, double offset,
                                              double viewportHeight, double maxExtent)
{
    // The top edge is tested first, so it wins for a row too tall to fit. Row top 300 at offset
    // 280 lies under the header (300 < 350) and gives 300 - 70 - 20 = 210. Row 900 to 1100 at
    // offset 100 in a view of 800 gives 1100 - 800 + 50 = 350.
    double target;
    if (itemTop < offset + kHeaderHeight)
        target = itemTop - kHeaderHeight - 20;
    else if (itemTop + itemHeight > offset + viewportHeight)
        target = itemTop + itemHeight - viewportHeight + 50;
    else
        return -1;
    // The result is at least 0, so it can't be mistaken for the -1 above. The inner max keeps the
    // clamp's bounds in order when maxExtent is negative.
    return std::clamp(target, 0.0, std::max(0.0, maxExtent));
}

int WelcomeController::nextHeroPage(int current, int movieCount)
{
    // Three movies turn 0, 1, 2, 0; eight movies still use five pages, so 4 goes to 0. The test
    // below also avoids a remainder by zero.
    const int pages = std::min(kHeroCount, movieCount);
    if (pages <= 0)
        return current;
    return (current + 1) % pages;
}

}  // namespace zuvelo
