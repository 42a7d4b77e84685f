// The root against the development stack: when the server ends the signed-in session (a
// refused refresh, this device removed elsewhere) the app lands on the sign-in screen and tells
// the user why; signing out ends the session here whatever the network. And a pairing link opened
// while signed out waits for a sign-in before it asks to hand the session over.
#include "app/app.h"
#include "core/l10n/localization.h"
#include "core/qml/root_instance.h"
#include "core/services/connectivity_service.h"
#include "core/services/deep_link_service.h"
#include "core/services/single_instance.h"
#include "data/repositories/supabase_auth_repository.h"
#include "data/services/accounts/activity_tracker_service.h"
#include "domain/entities/channel.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/storage/secret_store.h"
#include "presentation/screens/library/library_services.h"
#include "presentation/widgets/app_drawer_controller.h"

#include "support/tcp_relay.h"
#include "support/stack_settings.h"
#include "support/throwaway_home.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <exception>
#include <optional>
#include <string_view>

using namespace zuvelo;

namespace {

QHash<QString, QString> stackSettings()
{
    return readStackSettings(qEnvironmentVariable("ZUVELO_DEVSTACK_ENV"));
}

// Runs a task on a nested loop; true when it finished without throwing.
bool finishes(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    bool ok = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await task;
            ok = true;
        } catch (const std::exception&) {
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return ok;
}

struct Reply {
    int status = 0;
    QJsonObject json;
};

// One call to the stack's auth server, as another client would make it.
Reply authCall(const QString& path, const QByteArray& body, const QString& accessToken = {})
{
    const auto settings = stackSettings();
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(settings.value("BACKEND_URL") + "/auth/v1" + path));
    request.setRawHeader("apikey", settings.value("ANON_KEY").toUtf8());
    if (!accessToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object()};
}

// The demo account signed in by another client: a session of its own, as the stack answers it.
Reply signInDemoElsewhere()
{
    const auto settings = stackSettings();
    return authCall("/token?grant_type=password",
                    QJsonDocument(QJsonObject{{"email", settings.value("DEMO_EMAIL")},
                                              {"password", settings.value("DEMO_PASSWORD")}})
                        .toJson());
}

// Signs this one session out on the server, as another device's "sign out everywhere" would.
int signOutOnTheServer(const QString& accessToken)
{
    return authCall("/logout?scope=local", "{}", accessToken).status;
}

TEST(AppSessionEnd, ARefusedRefreshOpensTheSignInScreenWithTheReason)
{
    const auto settings = stackSettings();
    MyApp root(*qGuiApp);
    ASSERT_FALSE(root.bringUp().has_value());
    HostedAuth& auth = root.backend().auth();
    ASSERT_TRUE(finishes([&]() -> QCoro::Task<> {
        co_await auth.signInWithPassword(settings.value("DEMO_EMAIL"), settings.value("DEMO_PASSWORD"));
    }()));
    root.router().go(QStringLiteral("/home"));
    ASSERT_EQ(signOutOnTheServer(auth.currentSession()->accessToken), 204);

    QSignalSpy notices(&root.router(), &AppRouter::notice);
    EXPECT_FALSE(finishes([&]() -> QCoro::Task<> { co_await auth.refreshSession(); }()));
    ASSERT_TRUE(!notices.isEmpty() || notices.wait(5000));
    EXPECT_EQ(notices.last().first().toString(),
              "This device was removed from your account or signed out elsewhere. Please sign in again.");
    EXPECT_FALSE(auth.isSignedIn());
    QSignalSpy moved(&root.router(), &AppRouter::locationChanged);
    if (root.router().location() != u"/login")
        moved.wait(5000);
    EXPECT_EQ(root.router().location(), "/login");
}

// The session a previous run left is refused at the start (the server no longer knows it): the
// splash gives way to the sign-in screen with the same reason, and the routine runs once.
TEST(AppSessionEnd, ASessionRefusedAtStartOpensTheSignInScreenWithTheReason)
{
    const Reply signIn = signInDemoElsewhere();
    ASSERT_EQ(signIn.status, 200);
    ASSERT_EQ(signOutOnTheServer(signIn.json.value("access_token").toString()), 204);
    // What the last run stored, its access token run out: the start has to refresh it.
    QJsonObject left = signIn.json;
    left.insert("access_token", "run-out");
    left.insert("expires_at", 1);
    const QString key = HostedClientOptions::fromBuildSettings().sessionKey;
    ASSERT_TRUE(QCoro::waitFor(SecretStore::platform().write(key, QJsonDocument(left).toJson())));

    MyApp root(*qGuiApp);
    ASSERT_FALSE(root.bringUp().has_value());
    QSignalSpy notices(&root.router(), &AppRouter::notice);
    QSignalSpy pages(&root.router(), &AppRouter::pageReady);
    root.showFirstPage();  // the splash, which waits for the session's confirmation
    ASSERT_TRUE(!notices.isEmpty() || notices.wait(5000));
    EXPECT_EQ(notices.first().first().toString(),
              "This device was removed from your account or signed out elsewhere. Please sign in again.");
    EXPECT_FALSE(root.backend().auth().isSignedIn());
    EXPECT_EQ(root.router().location(), "/login");
    EXPECT_FALSE(QCoro::waitFor(root.storedSessionConfirmed()));  // the splash routes nothing
    QTest::qWait(300);  // nothing more arrives: one notice, the sign-in page last
    EXPECT_EQ(notices.count(), 1);
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(pages.first().first().toString(), "SplashScreen");
    EXPECT_EQ(pages.last().first().toString(), "LoginScreen");
    EXPECT_FALSE(QCoro::waitFor(SecretStore::platform().read(key)).has_value());
}

// A server that takes the connection and never answers holds nothing up at the start: the
// stored session counts at once and the splash is the first page, whether its token is still
// good (the activity session starts behind it) or has run out (its refresh is tried behind it).
TEST(AppSessionEnd, ASilentServerHoldsUpNeitherTheWindowNorTheSplash)
{
    const Reply signIn = signInDemoElsewhere();
    ASSERT_EQ(signIn.status, 200);
    const QString key = HostedClientOptions::fromBuildSettings().sessionKey;
    QTcpServer silent;  // takes connections, answers nothing
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(silent.serverPort());
    const QList<QByteArray> saved{qgetenv("ZUVELO_BACKEND_URL"), qgetenv("ZUVELO_API_URL")};
    qputenv("ZUVELO_BACKEND_URL", address);
    qputenv("ZUVELO_API_URL", address + "/api");
    for (const bool runOut : {false, true}) {
        QJsonObject stored = signIn.json;
        if (runOut) {
            stored.insert("access_token", "run-out");
            stored.insert("expires_at", 1);
        }
        ASSERT_TRUE(QCoro::waitFor(SecretStore::platform().write(key, QJsonDocument(stored).toJson())));
        QElapsedTimer clock;
        clock.start();
        MyApp root(*qGuiApp);
        ASSERT_FALSE(root.bringUp().has_value());
        QSignalSpy pages(&root.router(), &AppRouter::pageReady);
        root.showFirstPage();
        ASSERT_TRUE(!pages.isEmpty() || pages.wait(2000)) << runOut;
        EXPECT_LT(clock.elapsed(), 3000) << runOut;
        EXPECT_EQ(pages.first().first().toString(), "SplashScreen") << runOut;
        EXPECT_TRUE(root.backend().auth().isSignedIn()) << runOut;
    }
    qputenv("ZUVELO_BACKEND_URL", saved[0]);
    qputenv("ZUVELO_API_URL", saved[1]);
    QCoro::waitFor(SecretStore::platform().remove(key));
}

// The gateway fails the next sign-out of this user with a server error.
void failNextSignOut(const QString& userId)
{
    const auto settings = stackSettings();
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(settings.value("BACKEND_URL") + "/devstack/v1/faults"));
    request.setRawHeader("apikey", settings.value("SERVICE_ROLE_KEY").toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QJsonObject fault{{"path", "/auth/v1/logout"}, {"userId", userId}, {"status", 503}, {"count", 1}};
    QNetworkReply* reply = network.post(request, QJsonDocument(fault).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
}

// Signing out of this device never stops halfway: with the server failing the sign-out, the
// session is still forgotten here, the user state cleared and the user told.
TEST(AppSessionEnd, SignOutCompletesWhenTheServerCallFails)
{
    const auto settings = stackSettings();
    MyApp root(*qGuiApp);
    ASSERT_FALSE(root.bringUp().has_value());
    HostedAuth& auth = root.backend().auth();
    ASSERT_TRUE(finishes([&]() -> QCoro::Task<> {
        co_await auth.signInWithPassword(settings.value("DEMO_EMAIL"), settings.value("DEMO_PASSWORD"));
    }()));
    const QString key = HostedClientOptions::fromBuildSettings().sessionKey;
    ASSERT_TRUE(QCoro::waitFor(SecretStore::platform().read(key)).has_value());
    failNextSignOut(auth.currentUser()->id);

    QSignalSpy notices(&root.router(), &AppRouter::notice);
    EXPECT_TRUE(finishes(root.signOut()));  // reports the failure, does not throw
    EXPECT_FALSE(auth.isSignedIn());
    EXPECT_FALSE(QCoro::waitFor(SecretStore::platform().read(key)).has_value());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().first().toString(),
              "Signed out on this device. The server could not be reached, so it may still list this device "
              "for a while.");
}

// The next person to sign in on this device (or to browse as a guest) finds nothing of the
// account that left: its favourites stay on screen for nobody, whether or not the next
// catalogue ever loads.
TEST(AppSessionEnd, SignOutLeavesNoneOfTheAccountsFavouritesOnScreen)
{
    const auto settings = stackSettings();
    MyApp root(*qGuiApp);
    ASSERT_FALSE(root.bringUp().has_value());
    const auto signIn = [&] {
        return finishes([&]() -> QCoro::Task<> {
            co_await root.accounts().signIn(settings.value("DEMO_EMAIL"), settings.value("DEMO_PASSWORD"));
        }());
    };
    ASSERT_TRUE(signIn());
    LibraryServices* library = RootInstance<LibraryServices>::get();
    ASSERT_TRUE(library);
    const QString id = QStringLiteral("session-end-favourite");
    library->toggleFavorite(id, QStringLiteral("Kept Film"));
    QTRY_VERIFY(library->isFavorite(id));

    ASSERT_TRUE(finishes(root.signOut()));
    EXPECT_EQ(library->favoriteCount(), 0);
    EXPECT_FALSE(library->isFavorite(id));

    // The stack's favourites as they were: the same toggle adds (already there) and removes.
    ASSERT_TRUE(signIn());
    library->toggleFavorite(id, QStringLiteral("Kept Film"));
    QTRY_VERIFY(library->isFavorite(id));
    library->toggleFavorite(id, QStringLiteral("Kept Film"));
    QTRY_VERIFY(!library->isFavorite(id));
}

// Another device of the account removes this one from its device list: at this device's next
// heartbeat the refused token earns one refresh, which is refused too, and the session ends.
TEST(AppSessionEnd, ADeviceRemovedElsewhereIsSignedOutAtItsNextHeartbeat)
{
    const auto settings = stackSettings();
    qputenv("ZUVELO_HEARTBEAT_SECONDS", "1");
    MyApp root(*qGuiApp);
    ASSERT_FALSE(root.bringUp().has_value());
    qunsetenv("ZUVELO_HEARTBEAT_SECONDS");
    ASSERT_TRUE(finishes([&]() -> QCoro::Task<> {
        co_await root.accounts().signIn(settings.value("DEMO_EMAIL"), settings.value("DEMO_PASSWORD"));
    }()));
    root.router().go(QStringLiteral("/home"));
    ASSERT_TRUE(root.activityTracker().sessionId());

    const Reply other = signInDemoElsewhere();
    ASSERT_EQ(other.status, 200);
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(settings.value("API_URL") + "/devices/remove"));
    request.setRawHeader("Authorization", "Bearer " + other.json.value("access_token").toString().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QJsonObject removal{{"userId", root.backend().auth().currentUser()->id},
                              {"sessionId", *root.activityTracker().sessionId()}};
    QNetworkReply* reply = network.post(request, QJsonDocument(removal).toJson());
    QSignalSpy removed(reply, &QNetworkReply::finished);
    ASSERT_TRUE(removed.wait(5000));
    reply->deleteLater();
    ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    QSignalSpy notices(&root.router(), &AppRouter::notice);
    ASSERT_TRUE(notices.wait(10'000));
    EXPECT_EQ(notices.first().first().toString(),
              "This device was removed from your account or signed out elsewhere. Please sign in again.");
    EXPECT_FALSE(root.backend().auth().isSignedIn());
    QSignalSpy moved(&root.router(), &AppRouter::locationChanged);
    if (root.router().location() != u"/login")
        moved.wait(5000);
    EXPECT_EQ(root.router().location(), "/login");
}

// The app's addresses point at a port nothing listens on while it lives: the server is
// unreachable, as with the network gone.
class Unreachable {
public:
    Unreachable()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(probe.serverPort());
        probe.close();
        for (const char* name : {"ZUVELO_BACKEND_URL", "ZUVELO_API_URL"}) {
            m_saved.append(qgetenv(name));
            qputenv(name, name == std::string_view("ZUVELO_API_URL") ? dead + "/api" : dead);
        }
    }
    ~Unreachable()
    {
        qputenv("ZUVELO_BACKEND_URL", m_saved[0]);
        qputenv("ZUVELO_API_URL", m_saved[1]);
    }

private:
    QList<QByteArray> m_saved;
};

// The drawer's sign-out, the one a user meets, with its message.
QString drawerSignOut()
{
    AppDrawerController* drawer = RootInstance<AppDrawerController>::get();
    QSignalSpy messages(drawer, &AppDrawerController::message);
    drawer->logout();
    if (messages.isEmpty() && !messages.wait(20'000))
        return {};
    return RootInstance<Localization>::get()->text(messages.first().first().toString());
}

// Signing out forgets the session here first, whatever the network and the token's age; the
// message says whether the server heard of it.
TEST(AppSessionEnd, SignOutForgetsTheSessionWithOrWithoutTheServer)
{
    const auto settings = stackSettings();
    const QString key = HostedClientOptions::fromBuildSettings().sessionKey;
    const QString unreachable =
        "Signed out on this device. The server could not be reached, so it may still list this device for a "
        "while.";
    const struct {
        const char* name;
        bool offline;
        bool tokenRunOut;
        QString message;
    } cases[] = {
        {"online", false, false, "Logged out successfully"},
        {"offline, token valid", true, false, unreachable},
        {"offline, token run out", true, true, unreachable},
    };
    for (const auto& c : cases) {
        {
            MyApp online(*qGuiApp);
            ASSERT_FALSE(online.bringUp().has_value());
            ASSERT_TRUE(finishes([&]() -> QCoro::Task<> {
                co_await online.accounts().signIn(settings.value("DEMO_EMAIL"),
                                                  settings.value("DEMO_PASSWORD"));
            }()));
        }
        if (c.tokenRunOut) {  // as the app stored it, an hour later
            QJsonObject stored =
                QJsonDocument::fromJson(*QCoro::waitFor(SecretStore::platform().read(key))).object();
            stored.insert("access_token", "run-out");
            stored.insert("expires_at", 1);
            ASSERT_TRUE(QCoro::waitFor(SecretStore::platform().write(key, QJsonDocument(stored).toJson())));
        }
        std::optional<Unreachable> away;
        if (c.offline)
            away.emplace();
        MyApp root(*qGuiApp);
        ASSERT_FALSE(root.bringUp().has_value());
        ASSERT_TRUE(root.backend().auth().isSignedIn()) << c.name;

        EXPECT_EQ(drawerSignOut(), c.message) << c.name;
        EXPECT_FALSE(root.backend().auth().isSignedIn()) << c.name;
        EXPECT_FALSE(QCoro::waitFor(SecretStore::platform().read(key)).has_value()) << c.name;
    }
}

// Until `done` holds, the event loop runs (at most 10 s); whether it came to hold.
template <typename Condition> bool becomes(Condition done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// A pairing link opened while signed out asks the user to sign in, over the page they are on,
// and asks for the confirmation once they have; signed in, it asks at once. A code that cannot
// be a pairing code is refused with a message, and no confirmation is asked for it.
TEST(AppPairingLink, SignedOutTheLinkWaitsForTheSignInAndABadCodeIsRefused)
{
    const auto settings = stackSettings();
    MyApp root(*qGuiApp);
    ASSERT_FALSE(root.bringUp().has_value());
    if (root.backend().auth().isSignedIn()) {
        ASSERT_TRUE(finishes(root.signOut()));
    }
    QTemporaryDir lockFolder;
    SingleInstance instance(
        QStringLiteral("zuvelo-pairing-link-test-%1").arg(QCoreApplication::applicationPid()),
        lockFolder.path());
    ASSERT_TRUE(instance.claim());
    root.start(QString(), instance);
    root.router().go(QStringLiteral("/guest"));
    ASSERT_TRUE(becomes([&] { return root.router().location() == "/guest"; }));

    QSignalSpy asked(&root, &MyApp::tvPairRequested);
    QSignalSpy notices(&root, &MyApp::pairingNotice);
    DeepLinkService& links = DeepLinkService::instance();
    const QStringList refused{QStringLiteral("A").repeated(6000), QStringLiteral("AB1"),
                              QStringLiteral("%3Cb%3EHJJGKARV%3C%2Fb%3E"), QStringLiteral("HJJGK%20ARVINGB")};
    for (const QString& code : refused)
        links.handleDeepLink(QStringLiteral("zuvelo://tv-pair?code=") + code);
    ASSERT_TRUE(becomes([&] { return notices.size() == refused.size(); }));
    for (const QList<QVariant>& notice : notices) {
        EXPECT_EQ(notice.at(0).toString(), "This is not a valid TV pairing code.");
        EXPECT_EQ(notice.at(1).toString(), "error");
    }
    notices.clear();

    const QString code = QStringLiteral("HJJGKARVINGB3AVMVGX5BSSDHA");
    links.handleDeepLink(QStringLiteral("zuvelo://tv-pair?code=") + code);
    ASSERT_TRUE(becomes([&] { return root.router().location() == "/login"; }));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().at(0).toString(), "Sign in to pair your TV");
    EXPECT_EQ(notices.first().at(1).toString(), "info");
    EXPECT_TRUE(asked.isEmpty());

    ASSERT_TRUE(finishes([&]() -> QCoro::Task<> {
        co_await root.accounts().signIn(settings.value("DEMO_EMAIL"), settings.value("DEMO_PASSWORD"));
    }()));
    ASSERT_TRUE(becomes([&] { return !asked.isEmpty(); }));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().first().toString(), code);

    // Signed in, a link asks at once, and nothing was left waiting.
    links.handleDeepLink(QStringLiteral("https://") + links.apiHost() +
                         QStringLiteral("/tv-pair?code=ABC123"));
    ASSERT_TRUE(becomes([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked.last().first().toString(), "ABC123");
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(finishes(root.signOut()));
}

// The server hangs mid-session (takes each connection, answers nothing) and the user opens a
// film: the guard's account read gives way to the row read last once the server is found out of
// reach, so the player opens in a few seconds under the offline banner, not after the read's
// 30 s time-out. Its own process (a ctest entry of its own): the connectivity probes follow the
// backend address the process first sees, here the relay's.
TEST(AppServerHangs, APageOpensInSecondsWhenTheServerHangsMidSession)
{
    const auto settings = stackSettings();
    TcpRelay relay(QUrl(settings.value("BACKEND_URL")));
    qputenv("ZUVELO_BACKEND_URL", relay.url().toString().toUtf8());
    MyApp root(*qGuiApp);
    ASSERT_FALSE(root.bringUp().has_value());
    ASSERT_TRUE(finishes([&]() -> QCoro::Task<> {
        co_await root.accounts().signIn(settings.value("DEMO_EMAIL"), settings.value("DEMO_PASSWORD"));
    }()));
    ASSERT_TRUE(ConnectivityService::instance().hasInternetAccess());

    relay.silence();
    QSignalSpy pages(&root.router(), &AppRouter::pageReady);
    QElapsedTimer clock;
    clock.start();
    root.router().push(QStringLiteral("/player"), QVariant::fromValue(Channel()));
    // Meanwhile the window shows that the page is on its way.
    EXPECT_FALSE(pages.wait(700));
    EXPECT_TRUE(root.router().waiting());
    ASSERT_TRUE(!pages.isEmpty() || pages.wait(40'000));
    EXPECT_LT(clock.elapsed(), 10'000);
    EXPECT_FALSE(root.router().waiting());
    EXPECT_EQ(pages.first().first().toString(), "UnifiedPlayerScreen");
    EXPECT_FALSE(ConnectivityService::instance().hasInternetAccess());  // the offline banner shows
    EXPECT_TRUE(root.backend().auth().isSignedIn());
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useThrowawayHome(home);
    const auto settings = stackSettings();
    pointTheAppAtTheStack(settings);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ZuveloSessionEndTest"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
