// The service addresses a development build takes from its environment.
#include "core/config/service_addresses.h"
#include "core/services/connectivity_service.h"
#include "core/utils/tmdb_image.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace zuvelo;

namespace {

// The lookup keeps its own copy of the map, so it stays valid after the argument is gone. A name
// that is not in the map gives a null string, which is how a case stands for an unset variable.
ServiceAddresses::Environment environment(QHash<QString, QString> values)
{
    return [values](const char* name) { return values.value(QString::fromLatin1(name)); };
}

// The starting point of each case. The other addresses share no host with these, so a field that
// kept its value can be told from one that was overridden.
ServiceAddresses defaults()
{
    return {"http://build/ip/echo",
            "http://build/ip/geo",
            "http://build/tmdb",
            {"http://build/", "http://other/"}};
}

TEST(ServiceAddresses, OverridesFollowThePrivateStack)
{
    struct Case {
        const char* name;
        QHash<QString, QString> env;
        ServiceAddresses expected;
    };
    const QList<Case> cases{
        {"nothing set: the build's", {}, defaults()},
        {"the backend moves them all",
         {{"ZUVELO_BACKEND_URL", "http://127.0.0.1:40001/"}},
         {"http://127.0.0.1:40001/ip/echo",
          "http://127.0.0.1:40001/ip/geo",
          "http://127.0.0.1:40001/tmdb",
          {"http://127.0.0.1:40001/", "http://127.0.0.1:40001/health"}}},
        {"each has its own, over the backend's",
         {{"ZUVELO_BACKEND_URL", "http://127.0.0.1:40001"},
          {"ZUVELO_IP_ECHO_URL", "http://e/echo"},
          {"ZUVELO_IP_GEO_URL", "http://g/geo"},
          {"ZUVELO_TMDB_IMAGE_BASE", "http://i/tmdb"},
          {"ZUVELO_CONNECTIVITY_PROBES", " http://p1/ ,http://p2/health,"}},
         {"http://e/echo", "http://g/geo", "http://i/tmdb", {"http://p1/", "http://p2/health"}}},
        {"one alone changes only itself",
         {{"ZUVELO_IP_GEO_URL", "http://g/geo"}},
         {"http://build/ip/echo", "http://g/geo", "http://build/tmdb", {"http://build/", "http://other/"}}},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh defaults, so no override carries over into the next one.
        const ServiceAddresses got = defaults().withOverrides(environment(c.env));
        EXPECT_EQ(got.ipEchoUrl, c.expected.ipEchoUrl) << c.name;
        EXPECT_EQ(got.ipGeoUrl, c.expected.ipGeoUrl) << c.name;
        EXPECT_EQ(got.tmdbImageBase, c.expected.tmdbImageBase) << c.name;
        EXPECT_EQ(got.connectivityProbes, c.expected.connectivityProbes) << c.name;
    }
}

TEST(ServiceAddresses, TheCurrentAddressesReachTheirUsers)
{
    // The current addresses are shared by the whole process, so they are put back at the end. The
    // checks between are EXPECT, not ASSERT: a failed one still reaches the restoring line.
    const ServiceAddresses saved = ServiceAddresses::current();
    ServiceAddresses::setCurrent(
        defaults().withOverrides(environment({{"ZUVELO_BACKEND_URL", "http://stack:1"}})));
    EXPECT_EQ(tmdbImageAddress(QLatin1StringView("/t/p/w500"), "/a.jpg"),
              "http://stack:1/tmdb/t/p/w500/a.jpg");
    EXPECT_EQ(ConnectivityService::defaultOptions().endpoints,
              (QList<QUrl>{QUrl("http://stack:1/"), QUrl("http://stack:1/health")}));
    ServiceAddresses::setCurrent(saved);
}

// A provider's full image address is used as it is; only a bare path gets the image base.
TEST(ServiceAddresses, OnlyABarePathGetsTheImageBase)
{
    const ServiceAddresses saved = ServiceAddresses::current();
    ServiceAddresses::setCurrent(
        defaults().withOverrides(environment({{"ZUVELO_BACKEND_URL", "http://stack:1"}})));
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/a.jpg", "http://stack:1/tmdb/t/p/original/a.jpg"},
        {"http://img.provider/t/p/w1280/b.jpg", "http://img.provider/t/p/w1280/b.jpg"},
        {"https://img.provider/c.jpg", "https://img.provider/c.jpg"},
        {"HTTPS://IMG.PROVIDER/D.JPG", "HTTPS://IMG.PROVIDER/D.JPG"},
        {"httpdocs/e.jpg", "http://stack:1/tmdb/t/p/originalhttpdocs/e.jpg"},
    };
    // The test for a full address ignores case but needs more than a leading "http". So
    // httpdocs/e.jpg counts as a path and is appended to the base without a slash being added.
    for (const auto& c : cases)
        EXPECT_EQ(tmdbImageAddress(QLatin1StringView("/t/p/original"), c.path), c.expected) << c.path;
    // A hosted row's path takes the same rule; none stays none.
    EXPECT_EQ(tmdbRowImageUrl(QStringLiteral("https://img.provider/c.jpg")), "https://img.provider/c.jpg");
    // Rows get the w500 size, where the calls above name their own size.
    EXPECT_EQ(tmdbRowImageUrl(QStringLiteral("/f.jpg")), "http://stack:1/tmdb/t/p/w500/f.jpg");
    EXPECT_EQ(tmdbRowImageUrl(QString()), std::nullopt);
    ServiceAddresses::setCurrent(saved);
}

}  // namespace

// A link from the service is opened only over https on the Telegram host.
TEST(ServiceAddresses, OnlyHttpsLinksOnTheTelegramHostAreOpened)
{
    // The check reads the host from this object, so the current addresses need no change here.
    zuvelo::ServiceAddresses addresses;
    addresses.telegramHost = QStringLiteral("t.me");
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://t.me/zuvelo_bot?start=abc", true},
        {"https://T.ME/zuvelo_bot", true},
        {"http://t.me/zuvelo_bot", false},
        {"https://t.me.evil.example/x", false},
        {"https://evil.example/t.me", false},
        {"https://user@t.me/x", false},
        {"file:///etc/passwd", false},
        {"tg://resolve?domain=x", false},
        {"", false},
    };
    // The host must match as a whole, in any case: T.ME passes, while t.me as the start of a
    // longer host or as part of a path does not. Text before an @ also refuses the link, even when
    // the host itself is right.
    for (const auto& c : cases)
        EXPECT_EQ(addresses.isTelegramLink(QString::fromLatin1(c.url)), c.opened) << c.url;
}
