// The Xtream Codes download of a 200k-item account as the signed-in app runs it: the live
// channels, then the films, then the series, each shown as it arrives. Measures how long the UI
// thread is held at a time on that road (a 1 ms timer's longest gap, and the most CPU the thread
// itself used within one gap) until the whole catalogue is shown.
#include "core/cache/memory_cache.h"
#include "data/datasources/local/local_storage.h"
#include "platform/storage/file_secret_store.h"
#include "presentation/state/channel_provider.h"

#include "iptv/iptv_routes.h"
#include "ui_stall_meter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <any>

using namespace zuvelo;

namespace {

constexpr qint64 kItems = 200'000;
const QString kUser = QStringLiteral("bench-user");

// The provider stand-in on a thread of its own, so serving it is not counted as UI work.
class ProviderThread : public QThread {
public:
    ProviderThread()
    {
        start();
        m_ready.acquire();
    }
    ~ProviderThread() override
    {
        quit();
        wait();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

protected:
    void run() override
    {
        QHttpServer server;
        QTemporaryDir media;
        devstack::IptvProviderOptions options;
        options.mediaDir = media.path();
        m_port = server.listen(QHostAddress::LocalHost, 0);
        options.publicBaseUrl = base();
        options.imageBaseUrl = base() + QStringLiteral("/tmdb");
        options.accounts = {
            {QStringLiteral("large"), QStringLiteral("large123"), devstack::IptvScenario::Large}};
        options.largeItems = kItems;
        devstack::registerIptvProvider(server, options);
        m_ready.release();
        exec();
    }

private:
    QSemaphore m_ready;
    quint16 m_port = 0;
};

void BM_XtreamRoadUiStall(benchmark::State& state)
{
    ProviderThread provider;
    QTemporaryDir dir;
    FileSecretStore secrets(dir.filePath(QStringLiteral("secrets")));
    LocalStorage storage(secrets);
    QCoro::waitFor(storage.init(dir.filePath(QStringLiteral("data"))));

    UserAccount::Fields account;
    account.id = account.authId = kUser;
    account.status = QStringLiteral("active");
    UserCredentials::Fields credentials;
    credentials.m3uUrl =
        provider.base() + QStringLiteral("/get.php?username=large&password=large123&type=m3u_plus");
    credentials.xtreamCodes =
        XtreamCodes(provider.base(), QStringLiteral("large"), QStringLiteral("large123"));
    account.credentials = UserCredentials(credentials);
    const UserAccount signedIn(account);

    bench::StallMeter::Window stalls;
    double shownSeconds = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        MemoryCache<QString, std::any> memory;
        ChannelProviderServices services;
        services.memoryCache = &memory;
        services.accounts = std::make_shared<CallbackAccountSource>(
            [] { return std::optional<QString>(kUser); },
            [signedIn]() -> QCoro::Task<std::optional<UserAccount>> { co_return signedIn; });
        auto channels = std::make_unique<ChannelProvider>(storage, services);
        bench::StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        QCoro::Task<> road = channels->smartLoadUserContent();  // the signed-in start with no cache
        // Every kind shown: the series arrive last, as the catalogue's last batch.
        const bool whole =
            bench::spinUntil([&] { return !channels->hierarchicalSeries().isEmpty() && !channels->isLoading(); },
                      std::chrono::minutes(5));
        if (!whole) {
            state.SkipWithError("the catalogue was not shown whole");
            return;
        }
        shownSeconds = double(clock.nsecsElapsed()) / 1e9;
        stalls = meter.take();
        shown = channels->channelCount();
        bench::spinUntil([] { return false; }, std::chrono::seconds(2));  // the cache save settles
    }
    state.counters["shownItems"] = double(shown);
    state.counters["allShownS"] = shownSeconds;
    state.counters["stallMs"] = stalls.longestMs;
    state.counters["stallCpuMs"] = stalls.busiestCpuMs;
    state.counters["stepsOverFrame"] = double(stalls.stepsOverFrame);
}
BENCHMARK(BM_XtreamRoadUiStall)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
