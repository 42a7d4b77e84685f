/*
 * Builds a ChannelProvider over a real LocalStorage in a temporary folder, with the repository,
 * the accounts and the hosted history replaced by in-memory fakes. SetUp opens the store; a test
 * then prepares the fakes, calls makeProvider() and, where it needs a catalogue on screen, show().
 * The fixture and the provider share the fakes, so a test can change their answers or read their
 * records while the provider is in use. FakeSeriesCache stands apart: services() does not pass it
 * on.
 */
#pragma once

#include "data/datasources/local/local_storage.h"
#include "data/repositories/channel_repository.h"
#include "platform/storage/secret_store.h"
#include "presentation/state/catalogue_services.h"
#include "presentation/state/channel_provider.h"
#include "presentation/state/coroutine_queue.h"

#include "support/task_outcome.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace state_test {

using namespace zuvelo;

// Runs the event loop until the condition holds; false when it did not within the time.
inline bool waitUntil(const std::function<bool()>& condition, int ms = 20000)
{
    // The condition is tested before the deadline, so one that holds already succeeds even with a
    // time of 0, and one met during the last turn still counts.
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Handles pending events for up to 20 ms and returns at once when there are none, so the
        // loop polls instead of sleeping.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Strings left out stay null, and channel() tells null from empty for group, country and logo.
struct Item {
    QString id;
    std::optional<ContentType> type;
    QString group;
    QString url;  // empty: a live stream address
    QString name;
    QString country;
    QString logo;
};

inline Channel channel(const Item& spec)
{
    ChannelFields fields;
    fields.id = spec.id;
    fields.name = spec.name.isEmpty() ? QStringLiteral("Item ") + spec.id : spec.name;
    fields.url = spec.url.isEmpty()
                     ? QStringLiteral("http://panel.test/live/u/p/") + spec.id + QStringLiteral(".ts")
                     : spec.url;
    fields.contentType = spec.type;
    // isNull, not isEmpty: a null group leaves the field unset, while "" sets an empty group.
    // Country and logo follow the same rule.
    if (!spec.group.isNull())
        fields.group = spec.group;
    if (!spec.country.isNull())
        fields.country = spec.country;
    if (!spec.logo.isNull())
        fields.logo = spec.logo;
    return Channel(fields);
}

// count items of one kind, ids "<prefix><n>".
inline QList<Channel> items(int count, std::optional<ContentType> type, const QString& prefix,
                            const QString& group = QString())
{
    QList<Channel> out;
    // The braces fill id, type and group in the order Item declares them. With a count of 2 and
    // prefix "m" the ids are m0 and m1, the names "Item m0" and "Item m1"; a count of 0 gives an
    // empty list.
    for (int i = 0; i < count; ++i)
        out.append(channel({prefix + QString::number(i), type, group}));
    return out;
}

// Without a playlist address the account gets no credentials at all; an address that is set but
// empty still creates them. The one id serves as both id and authId.
inline UserAccount accountWith(const QString& id, std::optional<QString> playlistUrl,
                               const QString& status = QStringLiteral("active"))
{
    UserAccount::Fields fields;
    fields.id = id;
    fields.authId = id;
    fields.email = QStringLiteral("viewer@example.test");
    fields.name = QStringLiteral("Viewer");
    fields.status = status;
    if (playlistUrl)
        fields.credentials = UserCredentials(UserCredentials::Fields{.m3uUrl = playlistUrl});
    return UserAccount(std::move(fields));
}

// The signed-in id and the account row are set separately, so a test can have a user signed in
// whose row is missing.
class FakeAccounts : public AccountSource {
public:
    std::optional<QString> signedInUserId() const override { return userId; }
    QCoro::Task<std::optional<UserAccount>> getCurrentUserAccount() override
    {
        ++fetches;
        // Copied before the hook runs: if duringFetch changes account or signs the user out, the
        // caller still receives the row as it was when the fetch began.
        std::optional<UserAccount> copy = account;
        if (duringFetch)
            duringFetch();  // what happens while the row is on its way
        co_return copy;
    }

    std::optional<QString> userId;
    std::optional<UserAccount> account;
    int fetches = 0;
    std::function<void()> duringFetch;
};

// Favourites kept in memory; each operation can be made to fail.
class FakeRepository : public ChannelRepository {
public:
    QCoro::Task<Result<QList<Channel>>> loadPlaylistFromUrl(QString, ProgressCallback) override
    {
        // None of the fail flags touches this call or getChannels(); both succeed with an empty
        // list.
        Result<QList<Channel>> none = QList<Channel>();
        co_return none;
    }
    QCoro::Task<Result<QList<Channel>>> getChannels() override
    {
        Result<QList<Channel>> none = QList<Channel>();
        co_return none;
    }
    QCoro::Task<Result<QList<Channel>>> getFavorites() override
    {
        Result<QList<Channel>> answer = stored;
        // The failure replaces only the answer; stored keeps its favourites for a later call.
        if (failGet)
            answer = std::unexpected(CacheFailure(QStringLiteral("Failed to get favorites: disk")));
        co_return answer;
    }
    QCoro::Task<Result<Unit>> addToFavorites(QString id, QString name) override
    {
        Result<Unit> answer = Unit{};
        if (failAdd) {
            answer = std::unexpected(CacheFailure(QStringLiteral("Failed to add to favorites: disk")));
        } else {
            // Only id and name are kept. Nothing looks for an existing entry, so adding an id
            // twice stores it twice, and removing it drops both.
            ChannelFields fields;
            fields.id = id;
            fields.name = name;
            stored.append(Channel(fields));
        }
        co_return answer;
    }
    QCoro::Task<Result<Unit>> removeFromFavorites(QString id) override
    {
        Result<Unit> answer = Unit{};
        // A refused removal leaves the favourite in stored. Removing an id that is not there
        // counts as success.
        if (failRemove)
            answer = std::unexpected(CacheFailure(QStringLiteral("Failed to remove from favorites: disk")));
        else
            stored.removeIf([&](const Channel& c) { return c.id() == id; });
        co_return answer;
    }

    QList<Channel> stored;
    bool failGet = false;
    bool failAdd = false;
    bool failRemove = false;
};

// A gate a fake can wait at until the test opens it.
class Gate {
public:
    bool closed = false;
    QCoro::Task<void> pass()
    {
        // Tested once, not in a loop: a waiter that has been released goes on even if the gate is
        // closed again. An open gate lets the caller through without suspending.
        if (closed)
            co_await m_waiting.wait();
    }
    void open()
    {
        // Cleared before the waiters resume, so one that calls pass() again goes straight through
        // instead of queueing anew.
        closed = false;
        m_waiting.resumeAll();
    }

private:
    CoroutineQueue m_waiting;
};

// Calls are recorded rather than applied: saving, deleting and clearing leave rows as the test set
// them.
class FakeHostedHistory : public HostedWatchHistory {
public:
    QCoro::Task<QList<QJsonObject>> getWatchHistory(QString) override
    {
        // Thrown inside a coroutine, so the error reaches the caller when it awaits the task, not
        // at the call itself.
        if (failRead)
            throw std::runtime_error("hosted read failed");
        const QList<QJsonObject> copy = rows;  // co_return of a member may move it out (GCC 12)
        co_return copy;
    }
    QCoro::Task<std::optional<QDateTime>> updateWatchPosition(WatchPositionRow row) override
    {
        // A held save is not yet in saved, which lets a test see it in flight. The stamp is read
        // after the gate, so the answer can still be changed while the save waits.
        co_await gate.pass();
        saved.append(row);
        const std::optional<QDateTime> copy = stamp;  // co_return of a member may move it out (GCC 12)
        co_return copy;
    }
    QCoro::Task<void> deleteWatchHistoryEntry(QString channelId, QString) override
    {
        deleted.append(channelId);
        co_return;
    }
    QCoro::Task<void> clearWatchHistory(QString) override
    {
        if (failClear)
            throw std::runtime_error("hosted clear failed");
        // Counts successful clears only; a failing one throws before this.
        ++clears;
        co_return;
    }

    QList<QJsonObject> rows;
    QList<WatchPositionRow> saved;
    std::optional<QDateTime> stamp;  // what the service answers a save with; none: it did not arrive
    QStringList deleted;
    int clears = 0;
    bool failRead = false;
    bool failClear = false;
    Gate gate;
};

// The hosted series cache in memory; counts its reads.
class FakeSeriesCache : public HostedSeries {
public:
    QCoro::Task<QJsonArray> fetchSeriesHierarchical(QString) override
    {
        // Counted apart from reads, which covers the counts and the single series.
        ++hierarchyReads;
        co_return QJsonArray();
    }
    QCoro::Task<void> importSeriesFromChannels(QList<Channel> items, QString,
                                               ImportProgress onProgress) override
    {
        // The channels are recorded and all progress is reported before a failure is thrown, so a
        // refused import still leaves both behind. With progress empty, onProgress is not called.
        imported = items;
        for (const auto& [done, total] : progress)
            onProgress(done, total);
        if (failImport)
            throw std::runtime_error("import refused");
        co_return;
    }
    QCoro::Task<QJsonArray> cachedSeriesCounts(QString) override
    {
        ++reads;
        const QJsonArray copy = counts;  // co_return of a member may move it out (GCC 12)
        co_return copy;
    }
    QCoro::Task<std::optional<QJsonObject>> loadCachedSeries(QString, QString xtreamSeriesId) override
    {
        // Counted and noted before the throw, so attempts on an unreachable host show up too.
        ++reads;
        asked.append(xtreamSeriesId);
        if (unreachable)
            throw std::runtime_error("host unreachable");
        // An unknown id answers nullopt, which keeps a miss distinct from the exception of an
        // unreachable host.
        co_return cached.contains(xtreamSeriesId) ? std::optional(cached.value(xtreamSeriesId))
                                                  : std::nullopt;
    }
    QCoro::Task<void> saveSeries(QString, QJsonObject series) override
    {
        // Goes to saved, not to cached: loading the series afterwards still misses unless the test
        // adds it there.
        saved.append(series);
        co_return;
    }

    QJsonArray counts;
    QHash<QString, QJsonObject> cached;
    QStringList asked;
    QList<QJsonObject> saved;
    int reads = 0;
    int hierarchyReads = 0;
    QList<std::pair<int, int>> progress;  // what an import reports
    QList<Channel> imported;
    bool failImport = false;
    bool unreachable = false;  // the series reads fail as offline
};

// An opened store in a fresh folder, the fakes, and a provider over them whose loaded lists are
// remembered in a memory cache of the test's own.
class ProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp, also one inside openStorage(), keeps the test body from
        // running.
        ASSERT_TRUE(dir.isValid());
        openStorage();
    }

    void openStorage()
    {
        // A second call acts as a restart over the same folder and secrets. The old store is
        // destroyed before the new one is initialised, so release a provider built on it first.
        storage = std::make_unique<LocalStorage>(secrets);
        const auto opened = outcomeOf(storage->init(dir.path()));
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    }

    ChannelProviderServices services()
    {
        ChannelProviderServices s;
        s.repository = repository;
        s.accounts = accounts;
        s.hostedHistory = hosted;
        // The cache and the clock go over as plain pointers and stay owned by the fixture.
        s.memoryCache = &memory;
        s.clock = &clock;
        return s;
    }

    ChannelProvider& makeProvider()
    {
        // Replaces the previous provider, so references from an earlier call are dead afterwards.
        // The memory cache and the fakes carry over to the new one.
        provider = std::make_unique<ChannelProvider>(*storage, services());
        return *provider;
    }

    // Puts a catalogue on screen through the memory-cache start.
    void show(const QList<Channel>& catalogue, const QString& userId = QStringLiteral("u1"))
    {
        // Needs makeProvider() first. The key for "u1" is "channels_u1", and the value must be
        // exactly a QList<Channel>, since std::any gives its content back only under its own type.
        memory.put(QStringLiteral("channels_") + userId, std::any(catalogue));
        const auto shown = outcomeOf(provider->loadFromCacheOnly(std::nullopt, userId));
        ASSERT_TRUE(shown.ok() && *shown.value) << shown.error.toStdString();
    }

    // Every list model of the provider under the model tester for the rest of the test.
    void testModels()
    {
        // Needs makeProvider() first. In Fatal mode the first broken model rule aborts the test
        // program.
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 provider->liveTVModel(), provider->moviesModel(), provider->seriesModel(),
                 provider->favoritesModel(), provider->watchHistoryModel()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    // Destruction runs from the bottom up: testers before the provider whose models they watch,
    // the provider before the cache, clock and store it was given, and the folder last.
    QTemporaryDir dir;
    MemorySecretStore secrets;
    std::unique_ptr<LocalStorage> storage;
    // Starts at the present time; the memory cache and the provider's services share it, so both
    // see the same time.
    ManualClock clock{std::chrono::system_clock::now()};
    MemoryCache<QString, std::any> memory{clock};
    std::shared_ptr<FakeRepository> repository = std::make_shared<FakeRepository>();
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    std::shared_ptr<FakeHostedHistory> hosted = std::make_shared<FakeHostedHistory>();
    std::unique_ptr<ChannelProvider> provider;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

}  // namespace state_test
