/*
 * Gives the touch screens a scripted session and registers the root instances they look up. The
 * startup function runs while the application object is constructed and puts the touch services
 * over the same session that create() hands to QML. Calls from the screens are counted or
 * announced by signals, while the members that reset() restores decide the answers.
 */
#include "fake_touch_session.h"

#include "app/qml/screen_registry.h"
#include "core/qml/root_instance.h"
#include "core/utils/tv_focus_helper.h"
#include "presentation/widgets/app_drawer_controller.h"
#include "services/navigation/navigator.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QUrl>

#include <stdexcept>

namespace {

// The home's side drawer, over a sign-out and navigations that go nowhere.
class QuietDrawerServices final : public zuvelo::AppDrawerServices, public zuvelo::Navigator {
public:
    void clearChannels() override {}
    QCoro::Task<bool> signOut() override { co_return true; }
    void go(const QString&, const QVariant&) override {}
    void push(const QString&, const QVariant&) override {}
    void replace(const QString&, const QVariant&) override {}
};

// The touch screens reach their services through the root's instance; a harness has no root,
// so it gets one over this fake without a navigator (navigations are only announced), and a
// screen registry whose detail pages are a stub page.
void provideTouchServices()
{
    using namespace zuvelo;
    auto* services = new TouchServices(nullptr, &FakeTouchSession::instance(), QCoreApplication::instance());
    RootInstance<TouchServices>::set(services);
    const QUrl stub = QUrl::fromLocalFile(QStringLiteral(ZUVELO_TOUCH_STUB_PAGE));
    QHash<QString, QUrl> screens;
    // All three detail names lead to the one stub page; no other name is registered.
    for (const char* name : {"LiveTVChannelDetailScreen", "MovieDetailScreen", "SeriesDetailScreen"})
        screens.insert(QString::fromLatin1(name), stub);
    RootInstance<ScreenRegistry>::set(new ScreenRegistry(screens));
    // Static, so it outlives this function for the controller that is handed it. One object fills
    // both parameters because it implements both interfaces.
    static QuietDrawerServices drawerServices;
    RootInstance<AppDrawerController>::set(
        new AppDrawerController(drawerServices, drawerServices, QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(provideTouchServices)

namespace zuvelo {

FakeTouchSession& FakeTouchSession::instance()
{
    static auto* session = new FakeTouchSession(Token{});
    return *session;
}

FakeTouchSession* FakeTouchSession::create(QQmlEngine*, QJSEngine*)
{
    FakeTouchSession* session = &instance();
    // Keeps the QML engine from deleting the session, which the touch services also use.
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
    return session;
}

QCoro::Task<> FakeTouchSession::smartLoadUserContent(bool forceRefresh)
{
    // The count and flag are updated before the signals, so handlers already see this call.
    ++m_loadCalls;
    m_lastForce = forceRefresh;
    emit changed();
    emit loadRequested(forceRefresh);
    co_return;
}

QCoro::Task<bool> FakeTouchSession::toggleFavorite(QString channelId)
{
    // remove() returns false when the id was absent, and only then is it inserted: a first call
    // adds the favourite, a second takes it away.
    if (!m_favorites.remove(channelId))
        m_favorites.insert(channelId);
    emit favoriteToggled(channelId);
    co_return true;
}

QCoro::Task<bool> FakeTouchSession::hasPlaylistCredentials()
{
    // A read that goes on to throw is counted as well.
    ++m_reads;
    emit changed();
    if (m_failReads)
        throw std::runtime_error("the account row could not be read");
    // Credentials appear from the given read on: with 3, reads one and two answer false and the
    // third and later ones true. With 0 they never appear.
    co_return m_credentialsOnRead > 0 && m_reads >= m_credentialsOnRead;
}

std::optional<int> FakeTouchSession::lastTabIndex()
{
    // Negative means no tab was remembered; 0 is a real index.
    if (m_lastTab < 0)
        return std::nullopt;
    return m_lastTab;
}

void FakeTouchSession::forceTouchLayout(bool forced)
{
    // This setting is kept outside the session and reset() does not undo it, so a test that forces
    // the layout has to release it itself.
    TVFocusHelper::setTouchLayoutForced(forced);
}

void FakeTouchSession::reset()
{
    m_loadCalls = 0;
    m_lastForce = false;
    m_error.clear();
    m_signedIn = false;
    m_credentialsOnRead = 0;
    m_failReads = false;
    m_reads = 0;
    m_lastTab = -1;
    m_favorites.clear();
    // Emitted once, after every field is restored, so handlers do not see a half-reset session.
    emit changed();
}

}  // namespace zuvelo
