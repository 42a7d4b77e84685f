/*
 * Turns a requested path into a screen name with its properties and announces the result by a
 * signal. go, push and replace differ only in the stack mode they hand to navigate, which awaits
 * resolve and then emits pageReady. resolve follows the guard's redirects, looks the path up in
 * the route table and lets the route's build function check the extra argument; a RouteError
 * thrown there becomes the error page. Navigations may overlap while the guard is suspended, so
 * m_generation numbers them, and one that is no longer the latest ends without changing the
 * location or the page.
 */
#include "app/router/app_router.h"

#include "app/router/route_args.h"
#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "domain/entities/country.h"

#include <QQmlEngine>

namespace zuvelo {
namespace {

QVariantMap none(const QVariant&)
{
    return {};
}

// An empty optional becomes an invalid QVariant: its key stays in the property map, without a
// value.
QVariant orNull(const auto& optional)
{
    return optional ? QVariant::fromValue(*optional) : QVariant();
}

// A map extra with required and optional text keys, passed on as properties of the same names.
std::function<QVariantMap(const QVariant&)> textMap(QStringList required, QStringList optional = {},
                                                    QVariantMap defaults = {}, bool mapRequired = true)
{
    return [=](const QVariant& extra) {
        // mapRequired only excuses an absent extra; a value of another type still throws below.
        if (!extra.isValid() && !mapRequired)
            return defaults;
        if (extra.metaType() != QMetaType::fromType<QVariantMap>())
            throw RouteError("This page needs a map of arguments");
        const QVariantMap map = extra.toMap();
        QVariantMap properties = defaults;
        // A missing key reads as an invalid QVariant, so absence and a wrong type give the same
        // error; an empty text passes.
        for (const QString& key : required) {
            if (map.value(key).typeId() != QMetaType::QString)
                throw RouteError(("Missing text argument: " + key).toStdString());
            properties.insert(key, map.value(key));
        }
        // Absent optional keys leave the default in place: for verifyOTP, a map with only "email"
        // keeps "flow" at "signup", while a given "flow" overwrites it.
        for (const QString& key : optional) {
            const QVariant value = map.value(key);
            if (!value.isValid() || value.isNull())
                continue;
            if (value.typeId() != QMetaType::QString)
                throw RouteError(("Text expected for: " + key).toStdString());
            properties.insert(key, value);
        }
        return properties;
    };
}

// Only the pointer to the name is captured, so property must outlive the returned function; the
// callers pass string literals. The type has to match exactly, with no conversion, and the whole
// record becomes the one property.
template <typename T> std::function<QVariantMap(const QVariant&)> record(const char* property)
{
    return [property](const QVariant& extra) {
        if (extra.metaType() != QMetaType::fromType<T>())
            throw RouteError(std::string("This page needs a record argument: ") + property);
        return QVariantMap{{QString::fromLatin1(property), extra}};
    };
}

}  // namespace

// The order matters because match takes the first route that fits. A build function runs only when
// a navigation reaches its route, so a broken argument surfaces then.
QList<Route> AppRouter::routeTable()
{
    return {
        {Routes::splash, "splash", "SplashScreen", none},
        {Routes::onboarding, "onboarding", "OnboardingScreen", none},
        {Routes::welcome, "welcome", "ImmersiveWelcomeScreen", none},
        {Routes::guest, "guest", "WelcomingGuestScreen", none},
        {Routes::tvWelcome, "tv-welcome", "TVWelcomeScreen", none},
        {Routes::tvPairing, "tv-pairing", "TVPairingScreen", none},
        {Routes::qrScanner, "qr-scanner", "QRScannerScreen", none},
        {Routes::registration, "register", "RegisterScreen", none},
        {Routes::login, "login", "LoginScreen", none},
        {Routes::waitingActivation, "waitingActivation", "AccountSetupScreen",
         [](const QVariant& extra) {
             // After a sign-up whose account row the service did not create: the page offers to
             // ask again instead of counting down.
             const bool failed = extra.metaType() == QMetaType::fromType<QVariantMap>() &&
                                 extra.toMap().value(QStringLiteral("setupFailed")).toBool();
             // The property is set in either case; an extra that is absent or no map counts as
             // false rather than an error.
             return QVariantMap{{QStringLiteral("setupFailed"), failed}};
         }},
        {Routes::auth, "auth", "ModernAuthScreen", none},
        {Routes::emailSignup, "emailSignup", "EmailSignupScreen", none},
        {Routes::unifiedSignup, "unifiedSignup", "UnifiedSignupScreen", none},
        {Routes::verifyOTP, "verifyOTP", "OTPVerificationScreen",
         textMap({"email"}, {"flow"}, {{"flow", "signup"}})},
        {Routes::setupPassword, "setupPassword", "PasswordSetupScreen",
         [](const QVariant& extra) {
             // "otpCode" is checked but not passed on.
             auto properties = textMap({"email", "otpCode"})(extra);
             properties.remove(QStringLiteral("otpCode"));
             return properties;
         }},
        {Routes::forgotPassword, "forgotPassword", "ForgotPasswordScreen", none},
        {Routes::passwordResetConfirmation, "passwordResetConfirmation", "PasswordResetConfirmationScreen",
         textMap({"email"})},
        {Routes::resetPassword, "resetPassword", "ResetPasswordScreen", textMap({"email", "otpCode"})},
        {Routes::welcomeSuccess, "welcomeSuccess", "WelcomeSuccessScreen",
         textMap({}, {"email"}, {{"email", "User"}}, false)},
        {Routes::profileSelection, "profileSelection", "ProfileSelectionScreen", none},
        {Routes::profileManagement, "profileManagement", "ProfileManagementScreen", none},
        {Routes::profileCreate, "profileCreate", "ProfileCreateScreen", none},
        {Routes::home, "home", "AdaptiveNavigationScreen",
         [](const QVariant& extra) {
             if (!extra.isValid())
                 return QVariantMap{};
             if (extra.metaType() != QMetaType::fromType<QVariantMap>())
                 throw RouteError("This page needs a map of arguments");
             const QVariant index = extra.toMap().value(QStringLiteral("initialTabIndex"));
             // Without an index, a saved route is dropped as well.
             if (!index.isValid() || index.isNull())
                 return QVariantMap{};
             bool ok = false;
             const int tab = index.toInt(&ok);
             // toInt would accept the text "2" and set ok, so texts are refused by their type.
             if (!ok || index.typeId() == QMetaType::QString)
                 throw RouteError("initialTabIndex must be a number");
             // The route the index was saved under, when it was: it names the tab in both layouts.
             const QVariant route = extra.toMap().value(QStringLiteral("initialTabRoute"));
             if (route.isValid() && !route.isNull() && route.typeId() != QMetaType::QString)
                 throw RouteError("initialTabRoute must be a text");
             return QVariantMap{{QStringLiteral("initialTabIndex"), tab},
                                {QStringLiteral("initialTabRoute"), route.toString()}};
         }},
        {Routes::countries, "countries", "CountrySelectionScreen", none},
        {Routes::countryDetail, "countryDetail", "CountryDetailScreen", record<Country>("country")},
        {Routes::player, "player", "UnifiedPlayerScreen",
         [](const QVariant& extra) {
             const auto args = playerRouteArgs(extra);
             return QVariantMap{
                 {"channel", orNull(args.channel)}, {"episode", orNull(args.episode)},
                 {"series", orNull(args.series)},   {"playbackType", int(args.playbackType)},
                 {"guestMode", args.guestMode},     {"startPosition", orNull(args.startPosition)}};
         }},
        {Routes::favorites, "favorites", "FavoritesScreen", none},
        {Routes::watchHistory, "watch-history", "WatchHistoryScreen", none},
        {Routes::settings, "settings", "SettingsScreen", none},
        {Routes::aiSettings, "aiSettings", "AISettingsScreen", none},
        {Routes::myDevices, "myDevices", "MyDevicesScreen", none},
        {Routes::search, "search", "SearchScreen", none},
        {Routes::category, "category", "CategoryScreen",
         [](const QVariant& extra) {
             const auto args = categoryRouteArgs(extra);
             return QVariantMap{{"categoryName", args.categoryName},
                                {"countryCode", orNull(args.countryCode)},
                                {"contentType", orNull(args.contentType)}};
         }},
        {Routes::contentDetails, "contentDetails", "ContentDetailsScreen", record<Channel>("channel")},
        {Routes::explore, "explore", "SwipeableExploreScreen",
         [](const QVariant& extra) {
             if (extra.metaType() != QMetaType::fromType<QVariantMap>())
                 throw RouteError("This page needs a map of arguments");
             const QVariantMap map = extra.toMap();
             const QVariant channels = map.value(QStringLiteral("channels"));
             // A missing list fails this test as well, being an invalid QVariant; an empty list
             // passes.
             if (channels.metaType() != QMetaType::fromType<QList<Channel>>())
                 throw RouteError("channels must be a list of channels");
             const QVariant index = map.value(QStringLiteral("initialIndex"));
             return QVariantMap{{"channels", channels},
                                {"initialIndex", index.isValid() && !index.isNull() ? index.toInt() : 0}};
         }},
        {Routes::notifications, "notifications", "NotificationCenterScreen", none},
        {Routes::feedback, "feedback", "FeedbackScreen", none},
        {Routes::seriesDetail, "seriesDetail", "SeriesDetailScreen", record<Series>("series")},
        {Routes::contactUs, "contactUs", "ContactUsScreen", none},
        {Routes::privacyPolicy, "privacyPolicy", "PrivacyPolicyScreen", none},
        {Routes::termsOfService, "termsOfService", "TermsOfServiceScreen", none},
    };
}

AppRouter* AppRouter::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<AppRouter>::forQml();
}

// The guard is not owned and has to outlive the router; a null guard lets every navigation through
// unchecked. The table is stored once here and not changed afterwards, which keeps the pointers
// from match valid.
AppRouter::AppRouter(NavigationGuard* guard, QObject* parent)
    : QObject(parent),
      m_guard(guard),
      m_routes(routeTable())
{}

// Cuts at the first "?" and then at the first "#", so "/search?q=a#top" gives "/search" and "?q=a"
// gives "/".
QString AppRouter::matchedLocation(const QString& address)
{
    QString path = address.section(u'?', 0, 0).section(u'#', 0, 0);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// Compares segment by segment, with equal counts required: "/home" splits into an empty segment
// and "home", while "/home/" has three and does not fit it. A ":name" segment needs a non-empty
// counterpart, whose text is not passed on.
const Route* AppRouter::match(const QString& path) const
{
    const QStringList parts = path.split(u'/');
    for (const Route& route : m_routes) {
        const QStringList pattern = route.path.split(u'/');
        if (pattern.size() != parts.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < pattern.size() && same; ++i)
            same = pattern[i].startsWith(u':') ? !parts[i].isEmpty() : pattern[i] == parts[i];
        if (same)
            return &route;
    }
    return nullptr;
}

// Takes its arguments by value because the guard may suspend the coroutine after the caller's
// strings are gone. It leaves m_location alone, so a stale result can simply be dropped.
QCoro::Task<AppRouter::Page> AppRouter::resolve(QString location, QVariant extra)
{
    const QString requested = location;
    int redirects = 0;
    while (m_guard) {
        const auto redirect = co_await m_guard->redirectFor(matchedLocation(location));
        // A redirect to the path already being checked counts as acceptance: the loop ends, the
        // location keeps its query, and the redirect's message is not sent.
        if (!redirect || matchedLocation(redirect->location) == matchedLocation(location)) {
            break;
        }
        if (!redirect->message.isEmpty())
            emit notice(redirect->message);
        // With a limit of 5, five redirects are followed and the sixth gives the error page, whose
        // location is the fifth target.
        if (++redirects > kRedirectLimit) {
            qCWarning(lcUi).noquote() << "❌ Too many redirects for" << requested;
            co_return Page{location,
                           QString::fromLatin1(kErrorScreen),
                           {{"message", tr("Too many redirects: ") + requested}}};
        }
        location = redirect->location;
        extra = {};  // the extra belonged to the requested page
    }

    const Route* route = match(matchedLocation(location));
    if (!route)
        co_return Page{
            location, QString::fromLatin1(kErrorScreen), {{"message", tr("Page not found: ") + location}}};
    try {
        co_return Page{location, route->screen, route->build(extra)};
    } catch (const RouteError& e) {
        qCWarning(lcUi).noquote() << "❌ Cannot open" << route->path << ":" << e.message();
        co_return Page{location, QString::fromLatin1(kErrorScreen), {{"message", e.message()}}};
    }
}

void AppRouter::go(const QString& location, const QVariant& extra)
{
    navigate(location, extra, Mode::ReplaceStack);
}

void AppRouter::push(const QString& location, const QVariant& extra)
{
    navigate(location, extra, Mode::Push);
}

void AppRouter::replace(const QString& location, const QVariant& extra)
{
    navigate(location, extra, Mode::ReplaceTop);
}

// Makes the navigation in progress stale: its guard still runs on, but navigate then finds a newer
// number and shows nothing. The flag is cleared here because a stale navigation returns without
// clearing it.
void AppRouter::cancelPending()
{
    ++m_generation;
    setWaiting(false);
}

void AppRouter::setWaiting(bool waiting)
{
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    emit waitingChanged();
}

// Starts at once and runs on by itself, as go, push and replace drop the returned task.
QCoro::Task<> AppRouter::navigate(QString location, QVariant extra, Mode mode)
{
    QPointer<AppRouter> self(this);
    // If A takes number 1 and B takes 2 while A waits, A resumes with 1 against 2 and ends;
    // waiting stays true for B, which clears it.
    const quint64 generation = ++m_generation;
    setWaiting(true);
    Page page = co_await resolve(location, extra);
    // self is tested first because m_generation may only be read while the router exists.
    if (!self || generation != m_generation)
        co_return;  // a newer navigation started while this one was being guarded
    setWaiting(false);
    // The location is updated before pageReady, so that its listeners read the new one. Reopening
    // the same location skips locationChanged but still emits pageReady; an error page's location
    // is taken over too.
    if (m_location != page.location) {
        m_location = page.location;
        emit locationChanged();
    }
    emit pageReady(page.screen, page.properties, mode);
}

}  // namespace zuvelo
