/*
 * Passes the TV screens' requests on to the navigator and the session and announces them by
 * signal. A navigation or state save is announced before the navigator or session is called, so
 * listeners hear of it even when that pointer is null. Sign-out and the country lookup are
 * coroutines that catch the session's exceptions here, log them redacted and do not let them reach
 * the caller.
 */
#include "presentation/screens/tv/tv_services.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/qml/root_instance.h"
#include "core/utils/tv_focus_helper.h"
#include "services/navigation/routes.h"

#include <QQmlEngine>

namespace zuvelo {

TVServices::TVServices(Navigator* navigator, TVSession* session, QObject* parent)
    : QObject(parent),
      m_navigator(navigator),
      m_session(session)
{}

// Call only after the root has created the instance, because the pointer is dereferenced.
TVServices& TVServices::instance()
{
    TVServices* services = RootInstance<TVServices>::get();
    Q_ASSERT_X(services, "TVServices", "the root creates it before the first TV screen");
    return *services;
}

TVServices* TVServices::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<TVServices>::forQml();
}

void TVServices::setSource(TVCatalogueSource* source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

void TVServices::setContentFetch(TVContentFetch* fetch)
{
    if (m_contentFetch == fetch)
        return;
    m_contentFetch = fetch;
    emit contentFetchChanged();
}

void TVServices::openPlayer(const QVariant& channel)
{
    // The type must match exactly: an empty variant or one merely convertible to a channel is
    // refused, and nothing is announced.
    if (channel.metaType() != QMetaType::fromType<Channel>()) {
        qCWarning(lcUi).noquote() << "⚠️ TV: the player needs a channel record";
        return;
    }
    qCDebug(lcUi).noquote() << "▶️ TV: opening the player for" << channel.value<Channel>().name();
    emit navigationRequested(QString::fromLatin1(Routes::player), channel, false);
    if (m_navigator)
        m_navigator->push(Routes::player, channel);
}

void TVServices::openSeries(const QVariant& series)
{
    if (series.metaType() != QMetaType::fromType<Series>()) {
        qCWarning(lcUi).noquote() << "⚠️ TV: the series page needs a series record";
        return;
    }
    // Reads the title in place without copying the record; the cast is valid only because the type
    // check above has passed.
    qCDebug(lcUi).noquote() << "📺 TV: opening the series"
                            << static_cast<const Series*>(series.constData())->title();
    emit navigationRequested(QString::fromLatin1(Routes::seriesDetail), series, false);
    if (m_navigator)
        m_navigator->push(Routes::seriesDetail, series);
}

void TVServices::openPage(const QString& screen, const QVariantMap& properties)
{
    qCDebug(lcUi).noquote() << "📺 TV: opening the page" << screen;
    emit pageRequested(screen, properties);
}

void TVServices::saveNavigationState(const QString& route, int tabIndex)
{
    emit navigationStateSaved(route, tabIndex);
    if (m_session)
        m_session->saveNavigationState(route, tabIndex);
}

// Drops the returned task, so this returns once the coroutine first suspends. The outcome arrives
// as navigationRequested or signOutFailed.
void TVServices::signOut()
{
    runSignOut();
}

QCoro::Task<> TVServices::runSignOut()
{
    // Runs before the session is asked, so the catalogue stays cleared even if the sign-out then
    // fails.
    if (m_source)
        m_source->clearChannels();
    try {
        if (m_session)
            co_await m_session->signOut();
    } catch (const std::exception& e) {
        // The same redacted text goes to the log and to the signal's listeners.
        const QString message = redact(errorText(e));
        qCWarning(lcAuth).noquote() << "❌ TV: sign-out failed:" << message;
        emit signOutFailed(message);
        co_return;
    }
    // Reached after a successful sign-out or without a session. The true flag announces a replaced
    // stack, matching go() below where the other routes use push().
    emit navigationRequested(QString::fromLatin1(Routes::login), {}, true);
    if (m_navigator)
        m_navigator->go(Routes::login);
}

void TVServices::showQuickAccess()
{
    qCDebug(lcUi).noquote() << "📺 TV: quick access requested";
    emit quickAccessRequested();
}

bool TVServices::shouldUseTVLayout(qreal width, qreal height) const
{
    return TVFocusHelper::shouldUseTVLayout(QSizeF(width, height));
}

// A missing session and a failed lookup both give none, so callers cannot tell them apart.
QCoro::Task<std::optional<QString>> TVServices::userCountryCode()
{
    std::optional<QString> code;
    if (m_session) {
        try {
            code = co_await m_session->userCountryCode();
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << "⚠️ TV: country lookup failed:" << redact(errorText(e));
            code.reset();
        }
    }
    co_return code;
}

}  // namespace zuvelo
