// The touch shell's start and its home's load against the IPTV provider stand-in: the two run
// on the catalogue model together and make one download.
#include "iptv_fixture.h"

#include "app/channel_provider_catalogue_source.h"
#include "core/qml/root_instance.h"
#include "presentation/screens/touch/touch_home_controller.h"
#include "presentation/screens/touch/touch_services.h"

#include "support/log_capture.h"

using namespace state_test;

namespace {

// The catalogue part of the app's touch session; the account parts are not reached here.
class CatalogueOnlySession final : public TouchSession {
public:
    explicit CatalogueOnlySession(ChannelProvider& provider) : m_provider(provider) {}
    QCoro::Task<> smartLoadUserContent(bool forceRefresh) override
    {
        ++loads;
        co_await m_provider.smartLoadUserContent(forceRefresh);
    }
    QString catalogueError() const override { return m_provider.errorText(); }
    bool isFavorite(const QString&) const override { return false; }
    QCoro::Task<bool> toggleFavorite(QString) override { co_return false; }
    bool isSignedIn() const override { return true; }
    QCoro::Task<bool> hasPlaylistCredentials() override { co_return true; }
    std::optional<int> lastTabIndex() override { return std::nullopt; }
    void saveNavigationState(const QString&, int) override {}

    int loads = 0;

private:
    ChannelProvider& m_provider;
};

class TouchSharedLoadTest : public IptvProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        startIptv({{"demo", "demo123", devstack::IptvScenario::Small}}, 300);
        accounts->account = accountWith(
            "u1", base() + QStringLiteral("/get.php?username=demo&password=demo123&type=m3u_plus&output=ts"));
    }
};

TEST_F(TouchSharedLoadTest, ShellStartAndHomeLoadMakeOneDownload)
{
    LogCapture log;
    makeProvider();
    ChannelProviderCatalogueSource source(*provider);
    CatalogueOnlySession session(*provider);
    TouchServices services(nullptr, &session);
    services.setSource(&source);
    RootInstance<TouchServices>::set(&services);
    {
        TouchHomeController home;
        home.setProperty("waitStepMs", 10);
        // After the first frame, in this order: the shell's start, then the home's.
        services.loadIfEmpty();
        home.start();
        ASSERT_TRUE(waitUntil([&] { return !home.isLoading(); }));
        EXPECT_FALSE(home.liveChannels().isEmpty());
        EXPECT_FALSE(home.hasError());
        EXPECT_EQ(session.loads, 1);
    }
    EXPECT_EQ(log.lines().filter(QStringLiteral("Starting progressive playlist download")).size(), 1);
    RootInstance<TouchServices>::set(nullptr);
}

}  // namespace
