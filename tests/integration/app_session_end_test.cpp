// The root against the development stack: when the server ends the signed-in session, the app
// lands on the sign-in screen and tells the user why.
#include "app/app.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/storage/secret_store.h"

#include "support/throwaway_home.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <exception>

using namespace zuvelo;

namespace {

QHash<QString, QString> stackSettings()
{
    QHash<QString, QString> settings;
    QFile file(qEnvironmentVariable("ZUVELO_DEVSTACK_ENV"));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                settings.insert(QString::fromUtf8(line.left(equals)),
                                QString::fromUtf8(line.mid(equals + 1)));
        }
    }
    return settings;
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
              "Your session ended (for example, a password change elsewhere). Please sign in again.");
    EXPECT_FALSE(auth.isSignedIn());
    QSignalSpy moved(&root.router(), &AppRouter::locationChanged);
    if (root.router().location() != u"/login")
        moved.wait(5000);
    EXPECT_EQ(root.router().location(), "/login");
}

// The session a previous run left is refused at the start (the server no longer knows it): the
// first page is the sign-in screen with the same reason, and the routine runs once.
TEST(AppSessionEnd, ASessionRefusedAtStartOpensTheSignInScreenWithTheReason)
{
    const auto settings = stackSettings();
    const Reply signIn = authCall("/token?grant_type=password",
                                  QJsonDocument(QJsonObject{{"email", settings.value("DEMO_EMAIL")},
                                                            {"password", settings.value("DEMO_PASSWORD")}})
                                      .toJson());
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
    EXPECT_FALSE(root.backend().auth().isSignedIn());
    QSignalSpy notices(&root.router(), &AppRouter::notice);
    QSignalSpy pages(&root.router(), &AppRouter::pageReady);
    root.showFirstPage();
    ASSERT_TRUE(!notices.isEmpty() || notices.wait(5000));
    EXPECT_EQ(notices.first().first().toString(),
              "Your session ended (for example, a password change elsewhere). Please sign in again.");
    EXPECT_EQ(root.router().location(), "/login");
    QTest::qWait(300);  // nothing more arrives: one notice, one page
    EXPECT_EQ(notices.count(), 1);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.first().first().toString(), "LoginScreen");
    EXPECT_FALSE(QCoro::waitFor(SecretStore::platform().read(key)).has_value());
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

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useThrowawayHome(home);
    const auto settings = stackSettings();
    qputenv("ZUVELO_BACKEND_URL", settings.value("BACKEND_URL").toUtf8());
    qputenv("ZUVELO_ANON_KEY", settings.value("ANON_KEY").toUtf8());
    qputenv("ZUVELO_API_URL", settings.value("API_URL").toUtf8());
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ZuveloSessionEndTest"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
