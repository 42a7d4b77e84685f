/*
 * Checks how the router turns a location and its extra into a screen with properties, and how it
 * treats navigations that overlap. The resolve() helper waits for a single resolution and returns
 * its page, which serves the checks of redirects and extras. The overlap checks instead call go(),
 * push() or replace() and watch pageReady, some of them with a guard that suspends until its timer
 * is released. The player and category readers are also called directly, where a bad extra shows
 * as a RouteError rather than as the error screen.
 */
#include "app/app.h"
#include "app/router/app_router.h"
#include "app/router/route_args.h"
#include "domain/entities/country.h"
#include "services/navigation/navigator.h"
#include "support/source_dir.h"

#include <QCoro/QCoroSignal>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// Redirects by a fixed table; counts its calls.
class TableGuard final : public NavigationGuard {
public:
    QHash<QString, QString> redirects;
    int calls = 0;
    QCoro::Task<std::optional<Redirect>> redirectFor(QString location) override
    {
        ++calls;
        if (redirects.contains(location))
            co_return Redirect{redirects.value(location), {}};
        co_return std::nullopt;
    }
};

// Lets every navigation through, each once released: a guard whose server is slow to answer.
class HeldGuard final : public NavigationGuard {
    Q_DISABLE_COPY_MOVE(HeldGuard)
public:
    // Single shot, because a repeating timer with interval 0 would fire on every turn of the event
    // loop and leave the gate open after one release().
    HeldGuard() { m_gate.setSingleShot(true); }
    // Lets the navigations waiting now through, on the next turn of the event loop.
    void release() { m_gate.start(0); }
    QCoro::Task<std::optional<Redirect>> redirectFor(QString location) override
    {
        // With no suspension for /search the task is finished when the call returns, so that page
        // can get through while an earlier navigation still waits on the gate.
        if (location != QStringLiteral("/search"))  // the one page that is not held
            co_await qCoro(&m_gate, &QTimer::timeout);
        co_return std::nullopt;
    }

private:
    QTimer m_gate;
};

// Runs an event loop until the coroutine has finished. The default extra is an invalid QVariant,
// the same as a navigation that brings none.
AppRouter::Page resolve(AppRouter& router, const char* location, QVariant extra = {})
{
    return QCoro::waitFor(router.resolve(QString::fromLatin1(location), std::move(extra)));
}

Channel channel(std::optional<ContentType> type)
{
    ChannelFields fields;
    fields.id = QStringLiteral("1");
    fields.name = QStringLiteral("News");
    fields.url = QStringLiteral("http://x/1.ts");
    fields.contentType = type;
    return Channel(fields);
}

TEST(AppRouter, UnknownPathShowsPageNotFoundWithTheAddress)
{
    AppRouter router(nullptr);
    const auto page = resolve(router, "/nowhere?x=1");
    EXPECT_EQ(page.screen, QString::fromLatin1(AppRouter::kErrorScreen));
    EXPECT_EQ(page.properties.value("message").toString(), QStringLiteral("Page not found: /nowhere?x=1"));
}

TEST(AppRouter, RedirectsAreFollowedUpToTheLimit)
{
    TableGuard guard;
    // Two redirects in a row, /a to /b to /settings; the table has no entry for /settings, so the
    // chain ends there.
    guard.redirects = {{"/a", "/b"}, {"/b", "/settings"}};
    AppRouter router(&guard);
    EXPECT_EQ(resolve(router, "/a").screen, QStringLiteral("SettingsScreen"));

    TableGuard loop;
    loop.redirects = {{"/a", "/b"}, {"/b", "/a"}};
    AppRouter looping(&loop);
    const auto page = resolve(looping, "/a");
    EXPECT_EQ(page.screen, QString::fromLatin1(AppRouter::kErrorScreen));
    // One call for the first location and one after each allowed redirect: with a limit of 2 the
    // guard would be asked about /a, /b and /a before the error screen.
    EXPECT_EQ(loop.calls, AppRouter::kRedirectLimit + 1);
}

TEST(AppRouter, PathParameterMatchesAndTheRecordDecides)
{
    AppRouter router(nullptr);
    // The record says FR while the path says us, so the test can tell which of the two reaches the
    // page.
    const Country country{QStringLiteral("FR"), QStringLiteral("France"), QStringLiteral("🇫🇷"), 3};
    const auto page = resolve(router, "/country/us", QVariant::fromValue(country));
    EXPECT_EQ(page.screen, QStringLiteral("CountryDetailScreen"));
    EXPECT_EQ(page.properties.value("country").value<Country>().countryCode, QStringLiteral("FR"));
    // A country code as a plain string does not stand in for a Country record: the path matches,
    // yet the error screen comes.
    EXPECT_EQ(resolve(router, "/country/us", QStringLiteral("FR")).screen,
              QString::fromLatin1(AppRouter::kErrorScreen));
}

TEST(AppRouter, ExtrasFollowEachRouteContract)
{
    AppRouter router(nullptr);
    EXPECT_EQ(resolve(router, "/auth/welcome").properties.value("email"), QStringLiteral("User"));
    EXPECT_TRUE(resolve(router, "/home").properties.isEmpty());
    EXPECT_EQ(
        resolve(router, "/home", QVariantMap{{"initialTabIndex", 2}}).properties.value("initialTabIndex"), 2);
    EXPECT_EQ(resolve(router, "/home", homeOnTab(SavedTab{5, QStringLiteral("/home/settings")}))
                  .properties.value("initialTabRoute"),
              QStringLiteral("/home/settings"));
    // One bad value rejects the whole extra, although the index is valid. QVariant could convert 3
    // to a string, so the route must look at the stored type.
    EXPECT_EQ(resolve(router, "/home", QVariantMap{{"initialTabIndex", 2}, {"initialTabRoute", 3}}).screen,
              QString::fromLatin1(AppRouter::kErrorScreen));
    const auto otp = resolve(router, "/auth/verify-otp", QVariantMap{{"email", "a@b.c"}});
    EXPECT_EQ(otp.properties.value("flow"), QStringLiteral("signup"));
    const auto password =
        resolve(router, "/auth/setup-password", QVariantMap{{"email", "a@b.c"}, {"otpCode", "123456"}});
    EXPECT_EQ(password.screen, QStringLiteral("PasswordSetupScreen"));
    // The code is required, as the next check shows by leaving it out, but it is not handed on to
    // the page.
    EXPECT_FALSE(password.properties.contains("otpCode"));
    EXPECT_EQ(resolve(router, "/auth/setup-password", QVariantMap{{"email", "a@b.c"}}).screen,
              QString::fromLatin1(AppRouter::kErrorScreen));
    const auto explore =
        resolve(router, "/explore", QVariantMap{{"channels", QVariant::fromValue(QList<Channel>{})}});
    EXPECT_EQ(explore.properties.value("initialIndex"), 0);
    const auto category = categoryRouteArgs(QStringLiteral("Sports"));
    EXPECT_EQ(category.categoryName, QStringLiteral("Sports"));
    EXPECT_FALSE(category.countryCode || category.contentType);
    EXPECT_THROW(categoryRouteArgs(QVariant(42)), RouteError);
}

struct PlayerCase {
    QVariant type;  // invalid: no "type" key
    PlaybackType expected;
};

// Text is matched without regard to case and need not be the bare word. "movie-episode" names both
// kinds and gives movie; "radio" names neither and falls back to live, as a missing type does.
TEST(PlayerRoute, MapTypeDecidesTheKindMovieFirst)
{
    const QList<PlayerCase> cases{
        {QVariant(), PlaybackType::live},
        {QStringLiteral("MoVie"), PlaybackType::movie},
        {QStringLiteral("series_episode"), PlaybackType::episode},
        {QStringLiteral("movie-episode"), PlaybackType::movie},
        {QStringLiteral("radio"), PlaybackType::live},
        {QVariant::fromValue(PlaybackType::episode), PlaybackType::episode},
    };
    for (const auto& c : cases) {
        // An invalid type stays out of the map, so the first case tests an absent key rather than
        // a key with an empty value.
        QVariantMap map;
        if (c.type.isValid())
            map.insert(QStringLiteral("type"), c.type);
        EXPECT_EQ(playerRouteArgs(map).playbackType, c.expected) << c.type.toString().toStdString();
    }
}

TEST(PlayerRoute, RecordAndMapForms)
{
    const auto series = playerRouteArgs(QVariant::fromValue(channel(ContentType::series)));
    EXPECT_EQ(series.playbackType, PlaybackType::episode);
    ASSERT_TRUE(series.channel);
    EXPECT_EQ(series.channel->id(), QStringLiteral("1"));
    // A record without a content type plays as a movie, whereas a map without a type plays as
    // live.
    EXPECT_EQ(playerRouteArgs(QVariant::fromValue(channel(std::nullopt))).playbackType, PlaybackType::movie);
    EXPECT_EQ(playerRouteArgs(QVariant::fromValue(channel(ContentType::live))).playbackType,
              PlaybackType::live);

    const auto resumed = playerRouteArgs(QVariantMap{{"type", "movie"}, {"startPosition", 754}});
    EXPECT_FALSE(resumed.guestMode);
    EXPECT_EQ(resumed.startPosition, 754);
    EXPECT_THROW(playerRouteArgs(QStringLiteral("movie")), RouteError);
    try {
        playerRouteArgs(QVariant());
    } catch (const RouteError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid player route parameters"));
    }
}

TEST(AppRouter, LaterNavigationWinsOverOneStillGuarded)
{
    AppRouter router(nullptr);
    QSignalSpy spy(&router, &AppRouter::pageReady);
    router.go(QStringLiteral("/settings"));
    router.push(QStringLiteral("/search"));
    // pageReady may already have been emitted inside push(); wait() sees only later emissions and
    // could then time out, hence the size check first.
    ASSERT_TRUE(spy.size() >= 1 || spy.wait(1000));
    EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("SearchScreen"));
    EXPECT_EQ(router.location(), QStringLiteral("/search"));
}

// The router says a navigation is waiting while its guard holds it, and no longer once the page
// is ready, or once a later navigation has got through.
TEST(AppRouter, WaitingLastsWhileTheGuardHoldsTheLatestNavigation)
{
    HeldGuard guard;
    AppRouter router(&guard);
    QSignalSpy pages(&router, &AppRouter::pageReady);
    EXPECT_FALSE(router.waiting());
    router.push(QStringLiteral("/settings"));
    EXPECT_TRUE(router.waiting());
    // Gives the event loop 100 ms, to show that the guard holds the page back and not a lack of
    // turns.
    EXPECT_FALSE(pages.wait(100));
    EXPECT_TRUE(router.waiting());
    guard.release();
    ASSERT_TRUE(!pages.isEmpty() || pages.wait(1000));
    EXPECT_FALSE(router.waiting());

    // A held navigation overtaken by one that gets through waits no more.
    router.push(QStringLiteral("/settings"));
    EXPECT_TRUE(router.waiting());
    router.push(QStringLiteral("/search"));
    // Checked with no event loop turn after the push: /search passes the guard at once and ends
    // the wait.
    EXPECT_FALSE(router.waiting());
    EXPECT_EQ(pages.last().at(0).toString(), QStringLiteral("SearchScreen"));
    // Lets the overtaken /settings past its guard, so the silence that follows comes from the
    // router dropping it.
    guard.release();
    EXPECT_FALSE(pages.wait(100));  // the overtaken page is not shown
    EXPECT_FALSE(router.waiting());
}

// A page that leaves while the navigation it asked for is still guarded takes that navigation
// with it: the page beneath is not replaced once the guard answers.
TEST(AppRouter, ANavigationWhosePageLeftIsDropped)
{
    HeldGuard guard;
    AppRouter router(&guard);
    QSignalSpy pages(&router, &AppRouter::pageReady);
    router.replace(QStringLiteral("/settings"));
    EXPECT_TRUE(router.waiting());
    router.cancelPending();
    EXPECT_FALSE(router.waiting());
    // The guard still answers after the cancel; without this release the missing page would prove
    // nothing.
    guard.release();
    EXPECT_FALSE(pages.wait(100));

    router.push(QStringLiteral("/settings"));  // later ones go through as ever
    guard.release();
    ASSERT_TRUE(!pages.isEmpty() || pages.wait(1000));
    EXPECT_EQ(pages.last().at(0).toString(), QStringLiteral("SettingsScreen"));
}

}  // namespace

// No route leads to a page that does not exist: every screen of the route table has its QML
// page, and every page named in the table is a file of the sources.
TEST(AppRouter, EveryRouteScreenHasAPage)
{
    const QHash<QString, QUrl> pages = MyApp::screenTable();
    for (const Route& route : AppRouter::routeTable())
        EXPECT_TRUE(pages.contains(route.screen))
            << route.path.toStdString() << " -> " << route.screen.toStdString();

    // File names without their folders, so a page can move within src and still be found by the
    // name its address ends in.
    QSet<QString> files;
    for (QDirIterator it(test::sourcePath(QStringLiteral("src")), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        files.insert(QFileInfo(it.next()).fileName());
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        EXPECT_EQ(it.value().scheme(), QStringLiteral("qrc")) << it.key().toStdString();
        EXPECT_TRUE(files.contains(it.value().fileName())) << it.value().toString().toStdString();
    }
}
