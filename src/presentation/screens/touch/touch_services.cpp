/*
 * Connects the touch screens with the navigator, the account session and the catalogue source, and
 * passes their requests on. Play and detail requests are checked for the right record type and
 * then go through push, which announces them before navigating. The navigator and session may be
 * null, and source and shell are weak pointers that turn null when their object is destroyed, so
 * the methods using them test first and fall back to doing nothing or to a neutral value.
 */
#include "presentation/screens/touch/touch_services.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/qml/root_instance.h"
#include "core/utils/country_helper.h"
#include "core/utils/tv_focus_helper.h"
#include "domain/entities/country.h"
#include "domain/entities/series.h"
#include "services/navigation/home_tabs.h"
#include "services/navigation/routes.h"

#include <QFile>
#include <QQmlEngine>
#include <QUrl>

namespace zuvelo {

// An unset content type gives an empty type text, and any set type other than live or series
// counts as "vod". Missing optional texts become empty strings. The "record" entry is what
// playChannel and openPlayer accept, not the map itself.
QVariantMap describeChannel(const Channel& channel)
{
    const auto type = channel.contentType();
    const QString typeText = !type                          ? QString()
                             : *type == ContentType::live   ? QStringLiteral("live")
                             : *type == ContentType::series ? QStringLiteral("series")
                                                            : QStringLiteral("vod");
    return {{QStringLiteral("id"), channel.id()},
            {QStringLiteral("name"), channel.name()},
            {QStringLiteral("image"), channel.bestPosterUrl().value_or(QString())},
            {QStringLiteral("logo"), channel.logo().value_or(QString())},
            {QStringLiteral("group"), channel.group().value_or(QString())},
            {QStringLiteral("type"), typeText},
            {QStringLiteral("record"), QVariant::fromValue(channel)}};
}

TouchServices::TouchServices(Navigator* navigator, TouchSession* session, QObject* parent)
    : QObject(parent),
      m_navigator(navigator),
      m_session(session)
{}

TouchServices& TouchServices::instance()
{
    TouchServices* services = RootInstance<TouchServices>::get();
    // The assertion is active in debug builds only; the root must exist before the first call in
    // every build.
    Q_ASSERT_X(services, "TouchServices", "the root creates it before the first touch screen");
    return *services;
}

TouchServices* TouchServices::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<TouchServices>::forQml();
}

void TouchServices::setSource(TVCatalogueSource* source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

void TouchServices::setShell(QObject* shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    emit shellChanged();
}

void TouchServices::push(const QString& location, const QVariant& extra)
{
    // Announced first and regardless of the navigator, so listeners learn of the request even when
    // there is none.
    emit navigationRequested(location, extra);
    if (m_navigator)
        m_navigator->push(location, extra);
}

void TouchServices::playChannel(const QVariant& channel)
{
    // QML can pass any value, and converting a wrong one would silently give a default channel.
    // The exact type is therefore required before value() is used.
    if (channel.metaType() != QMetaType::fromType<Channel>()) {
        qCWarning(lcUi).noquote() << "⚠️ Touch: the player needs a channel record";
        return;
    }
    const auto type = channel.value<Channel>().contentType();
    // Only live items play as live; series items and items without a type are sent as "movie".
    const bool live = type && *type == ContentType::live;
    qCDebug(lcUi).noquote() << "▶️ Touch: playing" << channel.value<Channel>().name();
    push(QString::fromLatin1(Routes::player),
         QVariantMap{{QStringLiteral("channel"), channel},
                     {QStringLiteral("type"), live ? QStringLiteral("live") : QStringLiteral("movie")},
                     {QStringLiteral("guestMode"), false}});
}

void TouchServices::openPlayer(const QVariant& channel)
{
    if (channel.metaType() != QMetaType::fromType<Channel>()) {
        qCWarning(lcUi).noquote() << "⚠️ Touch: the player needs a channel record";
        return;
    }
    // Unlike playChannel, the extra is the bare record and not a map with type and guest mode.
    push(QString::fromLatin1(Routes::player), channel);
}

void TouchServices::openSeriesDetail(const QVariant& series)
{
    if (series.metaType() != QMetaType::fromType<Series>()) {
        qCWarning(lcUi).noquote() << "⚠️ Touch: the series page needs a series record";
        return;
    }
    push(QString::fromLatin1(Routes::seriesDetail), series);
}

void TouchServices::openCountry(const QString& code, int channelCount)
{
    // Name and flag are derived from the code, so callers need only the code and the count. Code
    // "DE" leads to the location "/country/DE".
    const Country country{code, CountryHelper::codeToName(code), CountryHelper::codeToFlag(code),
                          channelCount};
    push(QStringLiteral("/country/") + code, QVariant::fromValue(country));
}

void TouchServices::navigateToTab(int index)
{
    if (!m_shell) {
        qCDebug(lcUi).noquote() << "⚠️ Touch: the navigation shell is not available";
        return;
    }
    // The shell is called by name because its type is not known here. Functions written in QML
    // take QVariant parameters, so the index has to be passed as one for the call to match.
    QMetaObject::invokeMethod(m_shell, "switchTab", Q_ARG(QVariant, index));
}

bool TouchServices::isFavorite(const QString& channelId) const
{
    return m_session && m_session->isFavorite(channelId);
}

void TouchServices::toggleFavorite(const QString& channelId)
{
    runToggle(channelId);
}

// Takes the id by value: the coroutine can outlive the caller's string, and a reference would then
// dangle.
QCoro::Task<> TouchServices::runToggle(QString channelId)
{
    if (!m_session)
        co_return;
    // The new state arrives with the catalogue's notification; the answer is not needed here.
    co_await m_session->toggleFavorite(channelId);
}

QString TouchServices::catalogueError() const
{
    // Without a session the text is empty, which the home controller reads as "no failure".
    return m_session ? m_session->catalogueError() : QString();
}

void TouchServices::reloadCatalogue()
{
    // The returned task is dropped; the load carries on by itself and its outcome shows through
    // the catalogue.
    if (m_session)
        m_session->smartLoadUserContent(true);
}

void TouchServices::loadIfEmpty()
{
    // Testing isLoading as well keeps a second load from starting while the first has not
    // delivered channels yet.
    if (!m_source || m_source->channelCount() > 0 || m_source->isLoading())
        return;
    qCDebug(lcUi).noquote() << "📱 Touch navigation: loading content on start";
    m_source->loadLastPlaylist();
}

int TouchServices::lastTabIndex()
{
    const std::optional<int> index = m_session ? m_session->lastTabIndex() : std::nullopt;
    return index.value_or(-1);
}

int TouchServices::homeTabIndex(const QString& route, int index, bool tvLayout) const
{
    // The namespace is needed: inside the class the plain name means this method, which would call
    // itself without end.
    return zuvelo::homeTabIndex(route, index, tvLayout);
}

void TouchServices::saveNavigationState(const QString& route, int tabIndex)
{
    emit navigationStateSaved(route, tabIndex);
    if (m_session)
        m_session->saveNavigationState(route, tabIndex);
}

bool TouchServices::shouldUseTVLayout(qreal width, qreal height) const
{
    return TVFocusHelper::shouldUseTVLayout(QSizeF(width, height));
}

bool TouchServices::hasPage(const QUrl& url) const
{
    // QFile knows resources by a leading colon, so "qrc:/a/B.qml" is looked up as ":/a/B.qml".
    // URLs of other schemes give false without a lookup.
    return url.scheme() == QLatin1StringView("qrc") && QFile::exists(u':' + url.path());
}

QVariantMap TouchServices::describe(const QVariant& channel) const
{
    // A value that is not a channel record gives an empty map instead of a card with default
    // fields.
    if (channel.metaType() != QMetaType::fromType<Channel>())
        return {};
    return describeChannel(channel.value<Channel>());
}

}  // namespace zuvelo
