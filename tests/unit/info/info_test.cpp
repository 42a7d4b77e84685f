#include "presentation/screens/info/link_launcher.h"
#include "presentation/widgets/app_drawer_controller.h"
#include "services/navigation/navigator.h"
#include "support/task_outcome.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zuvelo::AppDrawerController;
using zuvelo::DesktopLinkLauncher;

namespace {

// A sign-out that takes a moment and reports whether the server heard of it.
class Services final : public zuvelo::AppDrawerServices {
public:
    explicit Services(bool told) : m_told(told) {}
    void clearChannels() override { steps << QStringLiteral("clear"); }
    QCoro::Task<bool> signOut() override
    {
        steps << QStringLiteral("signOut");
        QTimer timer;
        timer.start(20ms);
        co_await timer;
        co_return m_told;
    }
    QStringList steps;

private:
    bool m_told;
};

class Navigation final : public zuvelo::Navigator {
public:
    void go(const QString& location, const QVariant&) override { calls << "go " + location; }
    void push(const QString& location, const QVariant&) override { calls << "push " + location; }
    void replace(const QString& location, const QVariant&) override { calls << "replace " + location; }
    QStringList calls;
};

}  // namespace

// The drawer's pages: the home replaces the stack, everything else goes on top of the host page.
TEST(AppDrawerController, HomeReplacesTheStackOtherPagesArePushed)
{
    Services services(true);
    Navigation navigation;
    AppDrawerController drawer(services, navigation);
    for (const char* route : {"/home", "/favorites", "/contact-us", "/terms-of-service"})
        drawer.open(QString::fromLatin1(route));
    EXPECT_EQ(navigation.calls,
              QStringList({"go /home", "push /favorites", "push /contact-us", "push /terms-of-service"}));
}

// Without the server the sign-out still completes here: the guest home, and a message that
// says the server was not told instead of a success.
TEST(AppDrawerController, OfflineLogoutEndsOnTheGuestHomeAndSaysSo)
{
    for (const bool told : {false, true}) {
        Services services(told);
        Navigation navigation;
        AppDrawerController drawer(services, navigation);
        QSignalSpy messages(&drawer, &AppDrawerController::message);
        QSignalSpy closed(&drawer, &AppDrawerController::loggedOut);
        drawer.logout();
        drawer.logout();  // while the first runs
        EXPECT_TRUE(drawer.signingOut());
        ASSERT_TRUE(closed.wait(2000));
        EXPECT_FALSE(drawer.signingOut());
        EXPECT_EQ(services.steps, QStringList({"clear", "signOut"}));
        EXPECT_EQ(navigation.calls, QStringList({"go /guest"}));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][0].toString(), told ? "drawer.logout_success" : "signout.server_unreachable");
        EXPECT_EQ(messages[0][1].toBool(), told);
    }
}

// An app link opens only where a handler for its scheme exists; a web page always has one.
TEST(DesktopLinkLauncher, AppLinksNeedAHandlerWebLinksDoNot)
{
    DesktopLinkLauncher launcher;
    EXPECT_EQ(outcomeOf(launcher.canOpen(QUrl(QStringLiteral("https://t.me/zuvelo_app")))).value, true);
    EXPECT_EQ(outcomeOf(launcher.canOpen(QUrl(QStringLiteral("zuvelo-no-such-app://channel")))).value, false);
    EXPECT_EQ(outcomeOf(launcher.canOpen(QUrl(QStringLiteral("no scheme")))).value, false);
}
