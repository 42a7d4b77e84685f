#include "app/router/app_router.h"

#include "app/qml/root_instance.h"
#include "app/router/route_args.h"
#include "core/logging/log.h"
#include "domain/entities/country.h"

#include <QQmlEngine>

namespace zuvelo {
namespace {

QVariantMap none(const QVariant&)
{
    return {};
}

QVariant orNull(const auto& optional)
{
    return optional ? QVariant::fromValue(*optional) : QVariant();
}

// A map extra with required and optional text keys, passed on as properties of the same names.
std::function<QVariantMap(const QVariant&)> textMap(QStringList required, QStringList optional = {},
                                                    QVariantMap defaults = {}, bool mapRequired = true)
{
    return [=](const QVariant& extra) {
        if (!extra.isValid() && !mapRequired)
            return defaults;
        if (extra.metaType() != QMetaType::fromType<QVariantMap>())
            throw RouteError("This page needs a map of arguments");
        const QVariantMap map = extra.toMap();
        QVariantMap properties = defaults;
        for (const QString& key : required) {
            if (map.value(key).typeId() != QMetaType::QString)
                throw RouteError(("Missing text argument: " + key).toStdString());
            properties.insert(key, map.value(key));
        }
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

template <typename T> std::function<QVariantMap(const QVariant&)> record(const char* property)
{
    return [property](const QVariant& extra) {
        if (extra.metaType() != QMetaType::fromType<T>())
            throw RouteError(std::string("This page needs a record argument: ") + property);
        return QVariantMap{{QString::fromLatin1(property), extra}};
    };
}

}  // namespace

QList<Route> AppRouter::routeTable()
{
    return {
        {"/", "splash", "SplashScreen", none},
        {"/onboarding", "onboarding", "OnboardingScreen", none},
        {"/welcome", "welcome", "ImmersiveWelcomeScreen", none},
        {"/guest", "guest", "WelcomingGuestScreen", none},
        {"/tv-welcome", "tv-welcome", "TVWelcomeScreen", none},
        {"/tv-pairing", "tv-pairing", "TVPairingScreen", none},
        {"/qr-scanner", "qr-scanner", "QRScannerScreen", none},
        {"/register", "register", "RegisterScreen", none},
        {"/login", "login", "LoginScreen", none},
        {"/waiting-activation", "waitingActivation", "AccountSetupScreen", none},
        {"/auth", "auth", "ModernAuthScreen", none},
        {"/auth/email-signup", "emailSignup", "EmailSignupScreen", none},
        {"/auth/unified-signup", "unifiedSignup", "UnifiedSignupScreen", none},
        {"/auth/verify-otp", "verifyOTP", "OTPVerificationScreen",
         textMap({"email"}, {"flow"}, {{"flow", "signup"}})},
        {"/auth/setup-password", "setupPassword", "PasswordSetupScreen",
         [](const QVariant& extra) {
             // "otpCode" is checked but not passed on.
             auto properties = textMap({"email", "otpCode"})(extra);
             properties.remove(QStringLiteral("otpCode"));
             return properties;
         }},
        {"/auth/forgot-password", "forgotPassword", "ForgotPasswordScreen", none},
        {"/auth/password-reset-confirmation", "passwordResetConfirmation", "PasswordResetConfirmationScreen",
         textMap({"email"})},
        {"/auth/reset-password", "resetPassword", "ResetPasswordScreen", textMap({"email", "otpCode"})},
        {"/auth/welcome", "welcomeSuccess", "WelcomeSuccessScreen",
         textMap({}, {"email"}, {{"email", "User"}}, false)},
        {"/profile-selection", "profileSelection", "ProfileSelectionScreen", none},
        {"/profile-management", "profileManagement", "ProfileManagementScreen", none},
        {"/profile-create", "profileCreate", "ProfileCreateScreen", none},
        {"/home", "home", "AdaptiveNavigationScreen",
         [](const QVariant& extra) {
             if (!extra.isValid())
                 return QVariantMap{};
             if (extra.metaType() != QMetaType::fromType<QVariantMap>())
                 throw RouteError("This page needs a map of arguments");
             const QVariant index = extra.toMap().value(QStringLiteral("initialTabIndex"));
             if (!index.isValid() || index.isNull())
                 return QVariantMap{};
             bool ok = false;
             const int tab = index.toInt(&ok);
             if (!ok || index.typeId() == QMetaType::QString)
                 throw RouteError("initialTabIndex must be a number");
             return QVariantMap{{QStringLiteral("initialTabIndex"), tab}};
         }},
        {"/countries", "countries", "CountrySelectionScreen", none},
        {"/country/:code", "countryDetail", "CountryDetailScreen", record<Country>("country")},
        {"/player", "player", "UnifiedPlayerScreen",
         [](const QVariant& extra) {
             const auto args = playerRouteArgs(extra);
             return QVariantMap{
                 {"channel", orNull(args.channel)}, {"episode", orNull(args.episode)},
                 {"series", orNull(args.series)},   {"playbackType", int(args.playbackType)},
                 {"guestMode", args.guestMode},     {"startPosition", orNull(args.startPosition)}};
         }},
        {"/favorites", "favorites", "FavoritesScreen", none},
        {"/watch-history", "watch-history", "WatchHistoryScreen", none},
        {"/settings", "settings", "SettingsScreen", none},
        {"/ai-settings", "aiSettings", "AISettingsScreen", none},
        {"/my-devices", "myDevices", "MyDevicesScreen", none},
        {"/search", "search", "SearchScreen", none},
        {"/category", "category", "CategoryScreen",
         [](const QVariant& extra) {
             const auto args = categoryRouteArgs(extra);
             return QVariantMap{{"categoryName", args.categoryName},
                                {"countryCode", orNull(args.countryCode)},
                                {"contentType", orNull(args.contentType)}};
         }},
        {"/content-details", "contentDetails", "ContentDetailsScreen", record<Channel>("channel")},
        {"/explore", "explore", "SwipeableExploreScreen",
         [](const QVariant& extra) {
             if (extra.metaType() != QMetaType::fromType<QVariantMap>())
                 throw RouteError("This page needs a map of arguments");
             const QVariantMap map = extra.toMap();
             const QVariant channels = map.value(QStringLiteral("channels"));
             if (channels.metaType() != QMetaType::fromType<QList<Channel>>())
                 throw RouteError("channels must be a list of channels");
             const QVariant index = map.value(QStringLiteral("initialIndex"));
             return QVariantMap{{"channels", channels},
                                {"initialIndex", index.isValid() && !index.isNull() ? index.toInt() : 0}};
         }},
        {"/notifications", "notifications", "NotificationCenterScreen", none},
        {"/feedback", "feedback", "FeedbackScreen", none},
        {"/series-detail", "seriesDetail", "SeriesDetailScreen", record<Series>("series")},
        {"/contact-us", "contactUs", "ContactUsScreen", none},
        {"/privacy-policy", "privacyPolicy", "PrivacyPolicyScreen", none},
        {"/terms-of-service", "termsOfService", "TermsOfServiceScreen", none},
    };
}

void AppRouter::setInstance(AppRouter* router)
{
    RootInstance<AppRouter>::set(router);
}

AppRouter* AppRouter::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<AppRouter>::forQml();
}

AppRouter::AppRouter(NavigationGuard* guard, QObject* parent)
    : QObject(parent),
      m_guard(guard),
      m_routes(routeTable())
{}

QString AppRouter::matchedLocation(const QString& address)
{
    QString path = address.section(u'?', 0, 0).section(u'#', 0, 0);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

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

QCoro::Task<AppRouter::Page> AppRouter::resolve(QString location, QVariant extra)
{
    const QString requested = location;
    int redirects = 0;
    while (m_guard) {
        const auto redirect = co_await m_guard->redirectFor(matchedLocation(location));
        if (!redirect || matchedLocation(redirect->location) == matchedLocation(location)) {
            break;
        }
        if (!redirect->message.isEmpty())
            emit notice(redirect->message);
        if (++redirects > kRedirectLimit) {
            qCWarning(lcUi).noquote() << "❌ Too many redirects for" << requested;
            co_return Page{location,
                           QString::fromLatin1(kErrorScreen),
                           {{"message", QStringLiteral("Too many redirects: ") + requested}}};
        }
        location = redirect->location;
        extra = {};  // the extra belonged to the requested page
    }

    const Route* route = match(matchedLocation(location));
    if (!route)
        co_return Page{location,
                       QString::fromLatin1(kErrorScreen),
                       {{"message", QStringLiteral("Page not found: ") + location}}};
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

QCoro::Task<> AppRouter::navigate(QString location, QVariant extra, Mode mode)
{
    QPointer<AppRouter> self(this);
    const quint64 generation = ++m_generation;
    Page page = co_await resolve(location, extra);
    if (!self || generation != m_generation)
        co_return;  // a newer navigation started while this one was being guarded
    if (m_location != page.location) {
        m_location = page.location;
        emit locationChanged();
    }
    emit pageReady(page.screen, page.properties, mode);
}

}  // namespace zuvelo
