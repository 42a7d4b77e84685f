// A user's favourites and watch positions are rows of the account: what one device saves another
// device of the same account reads, two devices never leave a pair of rows, and the save that
// reaches the service last wins, whatever the devices' clocks say.
#include "api_support.h"
#include "stack_sql.h"

#include "core/utils/clock.h"
#include "core/utils/iso_date_time.h"
#include "data/datasources/local/local_storage.h"
#include "data/repositories/channel_repository_impl.h"
#include "data/repositories/supabase_content_repository.h"
#include "platform/storage/secret_store.h"
#include "presentation/state/user_library.h"
#include "support/tcp_relay.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;

namespace {

const QString kPassword = QStringLiteral("secret-pass-1");

Channel movie(const QString& id, const QString& name)
{
    ChannelFields fields;
    fields.id = id;
    fields.name = name;
    fields.url = "http://streams.local/" + id;
    fields.group = QStringLiteral("Films");
    fields.contentType = ContentType::vod;
    return Channel(fields);
}

// One installation of the app signed in to an account: its own local store, hosted client and
// user lists, wired as the app wires them.
struct Device {
    MemorySecretStore secrets;
    std::unique_ptr<HostedBackendClient> client = makeClient(secrets);
    QTemporaryDir dir;
    MemorySecretStore storageSecrets;
    LocalStorage storage{storageSecrets};
    std::shared_ptr<SupabaseContentRepository> rows = std::make_shared<SupabaseContentRepository>(*client);
    std::unique_ptr<UserLibrary> library;

    // clock: the device's own, which may run ahead of the service's. backend: where its hosted
    // client reaches the stack, when not straight.
    explicit Device(const Clock* clock = &Clock::system(), std::optional<QUrl> backend = std::nullopt)
    {
        if (backend) {
            HostedClientOptions options;
            options.url = *backend;
            options.anonKey = Devstack::get().anonKey;
            options.timeout = std::chrono::seconds(10);
            auto relayed = std::make_unique<HostedBackendClient>(options, secrets);
            rows = std::make_shared<SupabaseContentRepository>(*relayed);
            client = std::move(relayed);
        }
        await(storage.init(dir.path()));
        ChannelProviderServices services;
        services.clock = clock;
        services.repository =
            std::make_shared<ChannelRepositoryImpl>(M3UParserService{}, storage, nullptr, rows.get());
        services.hostedHistory = rows;
        services.accounts = std::make_shared<CallbackAccountSource>(
            [this]() -> std::optional<QString> { return rows->signedInUserId(); },
            []() -> QCoro::Task<std::optional<UserAccount>> { co_return std::nullopt; });
        library = std::make_unique<UserLibrary>(storage, services);
        const QList<Channel> catalogue{movie("m1", "Movie One"), movie("m2", "Movie Two")};
        library->setCatalogue(std::make_shared<CatalogueIndex>(catalogue, CatalogueIndex::SeriesFilter{}));
    }
};

// A device whose server can go away for real (connections refused), signed in to a new account
// that holds one position, of "m1".
struct DeviceBehindRelay {
    TcpRelay relay{Devstack::get().backendUrl};
    Device device{&Clock::system(), relay.url()};
    HostedSession session;

    explicit DeviceBehindRelay(const char* name) : session(createUser(*device.client, name))
    {
        await(device.library->updateWatchPosition("m1", 100, 5'400, std::nullopt, std::nullopt, "Movie One"));
    }
};

int rowsOf(const QString& table, const QString& userId, const QString& channelId)
{
    return stackScalar(
               QStringLiteral("select count(*) from public.%1 where user_id = ?::uuid and channel_id = ?")
                   .arg(table),
               {userId, channelId})
        .toInt();
}

}  // namespace

TEST(UserRows, FavouriteAndPositionSavedOnOneDeviceAreReadOnAnother)
{
    Device tv;
    const HostedSession session = createUser(*tv.client, "rows");
    Device desktop;
    await(desktop.client->auth().signInWithPassword(session.user.email, kPassword));

    ASSERT_TRUE(await(tv.library->toggleFavorite("m1")).has_value());
    await(tv.library->updateWatchPosition("m1", 4'800, 5'400, std::nullopt, std::nullopt, "Movie One"));

    await(desktop.library->loadFavorites());
    await(desktop.library->loadWatchHistory());
    ASSERT_EQ(desktop.library->favorites().size(), 1);
    EXPECT_EQ(desktop.library->favorites().first().id(), "m1");
    EXPECT_TRUE(desktop.library->isFavorite("m1"));
    ASSERT_EQ(desktop.library->watchHistory().size(), 1);
    EXPECT_EQ(desktop.library->watchHistory().first().channelId(), "m1");
    EXPECT_EQ(desktop.library->watchHistory().first().watchDuration(), 4'800);
    EXPECT_EQ(desktop.library->watchHistory().first().channelGroup(), "Films");

    // Removing it on the second device removes it for the account.
    ASSERT_TRUE(await(desktop.library->toggleFavorite("m1")).has_value());
    await(tv.library->loadFavorites());
    EXPECT_FALSE(tv.library->isFavorite("m1"));
}

// The service stamps each save with its own time: a device whose clock runs a day ahead neither
// blocks later saves of the other devices nor wins over them on its own screen.
TEST(UserRows, TheSaveThatArrivesLastWinsWhateverTheDevicesClocksSay)
{
    const QDateTime dayAhead = QDateTime::currentDateTimeUtc().addDays(1);
    ManualClock aheadClock(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(dayAhead.toMSecsSinceEpoch())));
    Device ahead(&aheadClock);
    const HostedSession session = createUser(*ahead.client, "ahead-clock");
    const QString userId = session.user.id;
    ahead.rows->setClock([dayAhead] { return dayAhead; });
    Device tv;
    await(tv.client->auth().signInWithPassword(session.user.email, kPassword));

    await(ahead.library->updateWatchPosition("m1", 100, 5'400, std::nullopt, std::nullopt, "Movie One"));
    await(tv.library->updateWatchPosition("m1", 2'000, 5'400, std::nullopt, std::nullopt, "Movie One"));
    const QList<QJsonObject> history = await(tv.rows->getWatchHistory(userId));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().value("watch_duration").toInt(), 2'000);
    const auto stamp = parseIsoDateTime(history.first().value("last_watched").toString());
    ASSERT_TRUE(stamp);
    EXPECT_LT(*stamp, QDateTime::currentDateTimeUtc().addSecs(60));

    await(ahead.library->loadWatchHistory());
    ASSERT_EQ(ahead.library->watchHistory().size(), 1);
    EXPECT_EQ(ahead.library->watchHistory().first().watchDuration(), 2'000);
}

TEST(UserRows, LocalPositionNewerThanTheHostedRowIsKept)
{
    Device device;
    const HostedSession session = createUser(*device.client, "ahead");
    const QString userId = session.user.id;
    device.rows->setClock([] { return QDateTime::currentDateTimeUtc().addSecs(-3'600); });
    await(device.rows->updateWatchPosition(
        {userId, "m1", "Movie One", std::nullopt, std::nullopt, 100, 5'400}));
    // This save reaches the device only: the hosted table refuses it.
    injectRestFault(QStringLiteral("watch_history"), QStringLiteral("POST"), 0, userId);
    await(device.library->updateWatchPosition("m1", 2'000, 5'400, std::nullopt, std::nullopt, "Movie One"));

    await(device.library->loadWatchHistory());
    ASSERT_EQ(device.library->watchHistory().size(), 1);
    EXPECT_EQ(device.library->watchHistory().first().watchDuration(), 2'000);
    const auto stored = await(device.storage.getWatchHistoryForChannel("m1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->watchDuration(), 2'000);
}

// An item read again under a new key (an episode once its series' own list came) takes its
// position along, on the device and in the hosted rows. The hosted row under the former key goes
// only once the position stands under the new one.
TEST(UserRows, APositionCarriedToANewKeyLeavesTheAccountNeverWithoutIt)
{
    Device device;
    const HostedSession session = createUser(*device.client, "moved");
    const QString userId = session.user.id;
    await(device.library->updateWatchPosition("m1", 1'200, 5'400, std::nullopt, std::nullopt, "Movie One"));
    ASSERT_EQ(rowsOf("watch_history", userId, "m1"), 1);

    // The save under the new key is refused: the former row stays, and another device resumes.
    injectRestFault(QStringLiteral("watch_history"), QStringLiteral("POST"), 0, userId);
    const auto refused = await(device.library->watchEntry("m3", FormerWatchKey{"m1", "Movie One"}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->watchDuration(), 1'200);
    EXPECT_EQ(rowsOf("watch_history", userId, "m1"), 1);
    Device other;
    await(other.client->auth().signInWithPassword(session.user.email, kPassword));
    await(other.library->loadWatchHistory());
    ASSERT_EQ(other.library->watchHistory().size(), 1);
    EXPECT_EQ(other.library->watchHistory().first().watchDuration(), 1'200);

    // Carried again without a fault, the row moves, and the local copy takes the service's stamp.
    const auto moved = await(other.library->watchEntry("m4", FormerWatchKey{"m1", "Movie One"}));
    ASSERT_TRUE(moved);
    EXPECT_EQ(rowsOf("watch_history", userId, "m1"), 0);
    EXPECT_EQ(rowsOf("watch_history", userId, "m4"), 1);
    const auto stored = await(other.storage.getWatchHistoryForChannel("m4"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->watchDuration(), 1'200);
    const QList<QJsonObject> hosted = await(other.rows->getWatchHistory(userId));
    ASSERT_EQ(hosted.size(), 1);
    EXPECT_EQ(stored->lastWatched().toUTC(), parseIsoDateTime(hosted.first().value("last_watched").toString()));
}

TEST(UserRows, TwoDevicesSavingAtOnceLeaveOneRowEach)
{
    Device tv;
    const HostedSession session = createUser(*tv.client, "race");
    const QString userId = session.user.id;
    Device desktop;
    await(desktop.client->auth().signInWithPassword(session.user.email, kPassword));

    for (int round = 0; round < 3; ++round) {
        QCoro::Task<std::optional<QDateTime>> first = tv.rows->updateWatchPosition(
            {userId, "m2", "Movie Two", std::nullopt, std::nullopt, 10 * round, 60});
        QCoro::Task<std::optional<QDateTime>> second = desktop.rows->updateWatchPosition(
            {userId, "m2", "Movie Two", std::nullopt, std::nullopt, 10 * round + 1, 60});
        QCoro::Task<void> third = tv.rows->addToFavorites("m2", "Movie Two", userId);
        QCoro::Task<void> fourth = desktop.rows->addToFavorites("m2", "Movie Two", userId);
        await(std::move(first));
        await(std::move(second));
        await(std::move(third));
        await(std::move(fourth));
    }
    EXPECT_EQ(rowsOf("watch_history", userId, "m2"), 1);
    EXPECT_EQ(rowsOf("favorites", userId, "m2"), 1);
    // A duplicate can no longer be written at all.
    EXPECT_THROW(
        stackScalar(QStringLiteral("insert into public.favorites (user_id, channel_id, channel_name) "
                                   "values (?::uuid, 'm2', 'again')"),
                    {userId}),
        std::runtime_error);
}

TEST(UserRows, UpgradeKeepsTheNewestOfRowsDuplicatedByEarlierClients)
{
    Device device;
    const HostedSession session = createUser(*device.client, "dupes");
    const QString userId = session.user.id;
    QFile migration(QStringLiteral(ZUVELO_USER_ROWS_MIGRATION));
    ASSERT_TRUE(migration.open(QIODevice::ReadOnly));
    const QString upgrade = QString::fromUtf8(migration.readAll());

    // The tables as earlier clients left them, inside a transaction that is rolled back.
    QSqlDatabase db = stackDatabase();
    ASSERT_TRUE(db.transaction());
    QSqlQuery sql(db);
    const auto run = [&](const QString& statement) {
        if (!sql.exec(statement))
            throw std::runtime_error(sql.lastError().text().toStdString());
    };
    const auto count = [&](const QString& statement) {
        run(statement);
        return sql.next() ? sql.value(0).toString() : QString();
    };
    try {
        run("alter table public.watch_history drop constraint watch_history_user_channel_key");
        run("alter table public.favorites drop constraint favorites_user_channel_key");
        run(QStringLiteral(
                "insert into public.watch_history (user_id, channel_id, channel_name, watch_duration, "
                "last_watched) values ('%1', 'm1', 'Movie One', 60, now() - interval '2 hours'), "
                "('%1', 'm1', 'Movie One', 4800, now() - interval '1 hour'), "
                "('%1', 'm1', 'Movie One', 300, now() - interval '3 hours')")
                .arg(userId));
        run(QStringLiteral("insert into public.favorites (user_id, channel_id, channel_name) values "
                           "('%1', 'm1', 'Movie One'), ('%1', 'm1', 'Movie One')")
                .arg(userId));
        run(upgrade);
        EXPECT_EQ(
            count(QStringLiteral("select string_agg(watch_duration::text, ',') from public.watch_history "
                                 "where user_id = '%1'")
                      .arg(userId)),
            "4800");
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from public.favorites where user_id = '%1'").arg(userId)),
            "1");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    db.rollback();
}

TEST(UserRows, FavouriteAddTheServerRefusesIsReportedAndSentAgain)
{
    Device device;
    const HostedSession session = createUser(*device.client, "pending");
    const QString userId = session.user.id;
    injectRestFault(QStringLiteral("favorites"), QStringLiteral("POST"), 0, userId);

    const Result<Unit> added = await(device.library->toggleFavorite("m2"));
    ASSERT_FALSE(added.has_value());
    EXPECT_TRUE(added.error().message().startsWith("Failed to add to favorites: "));
    EXPECT_EQ(rowsOf("favorites", userId, "m2"), 0);

    // The next read sends it again, and it is a favourite everywhere.
    await(device.library->loadFavorites());
    EXPECT_TRUE(device.library->isFavorite("m2"));
    EXPECT_EQ(rowsOf("favorites", userId, "m2"), 1);
}

TEST(UserRows, FavouriteRemovalTheServerRefusesIsSentAgainAndNeverMergedBack)
{
    Device device;
    const HostedSession session = createUser(*device.client, "unfav");
    const QString userId = session.user.id;
    ASSERT_TRUE(await(device.library->toggleFavorite("m1")).has_value());
    ASSERT_EQ(rowsOf("favorites", userId, "m1"), 1);

    injectRestFault(QStringLiteral("favorites"), QStringLiteral("DELETE"), 0, userId);
    ASSERT_TRUE(await(device.library->toggleFavorite("m1")).has_value());
    EXPECT_FALSE(device.library->isFavorite("m1"));
    EXPECT_EQ(rowsOf("favorites", userId, "m1"), 1);

    // Its resend fails too: the hosted row is still there, yet the read leaves it removed.
    injectRestFault(QStringLiteral("favorites"), QStringLiteral("DELETE"), 0, userId);
    await(device.library->loadFavorites());
    EXPECT_FALSE(device.library->isFavorite("m1"));
    EXPECT_EQ(rowsOf("favorites", userId, "m1"), 1);

    // The next read gets it through.
    await(device.library->loadFavorites());
    EXPECT_FALSE(device.library->isFavorite("m1"));
    EXPECT_EQ(rowsOf("favorites", userId, "m1"), 0);
}

// The server goes away for real (connections refused) while the user changes a favourite and
// watches; when it is back, the catch-up sends both and another device of the account reads them.
TEST(UserRows, WhatWaitedWhileTheServerWasAwayIsSentWhenItIsBack)
{
    DeviceBehindRelay away("away");
    auto& [relay, device, session] = away;
    const QString userId = session.user.id;
    ASSERT_EQ(rowsOf("watch_history", userId, "m1"), 1);

    relay.close();
    EXPECT_FALSE(await(device.library->toggleFavorite("m2")).has_value());
    await(device.library->updateWatchPosition("m1", 2'000, 5'400, std::nullopt, std::nullopt, "Movie One"));
    EXPECT_EQ(rowsOf("favorites", userId, "m2"), 0);
    EXPECT_EQ(stackScalar("select watch_duration from public.watch_history where user_id = ?::uuid "
                          "and channel_id = 'm1'",
                          {userId})
                  .toInt(),
              100);

    ASSERT_TRUE(relay.open());
    await(device.library->catchUp());
    EXPECT_TRUE(device.library->isFavorite("m2"));
    ASSERT_EQ(device.library->watchHistory().size(), 1);
    EXPECT_EQ(device.library->watchHistory().first().watchDuration(), 2'000);

    Device other;
    await(other.client->auth().signInWithPassword(session.user.email, kPassword));
    await(other.library->loadFavorites());
    await(other.library->loadWatchHistory());
    EXPECT_TRUE(other.library->isFavorite("m2"));
    ASSERT_EQ(other.library->watchHistory().size(), 1);
    EXPECT_EQ(other.library->watchHistory().first().watchDuration(), 2'000);
}

// An item first watched while the server was away has no hosted row to compare with: once the
// server is back it is listed and sent all the same. One removed on another device since it was
// sent is not brought back.
TEST(UserRows, AnItemFirstWatchedWhileTheServerWasAwayReachesTheAccount)
{
    DeviceBehindRelay away("first-away");
    auto& [relay, device, session] = away;
    const QString userId = session.user.id;

    relay.close();
    await(device.library->updateWatchPosition("m2", 700, 5'400, std::nullopt, std::nullopt, "Movie Two"));
    EXPECT_EQ(rowsOf("watch_history", userId, "m2"), 0);

    ASSERT_TRUE(relay.open());
    await(device.library->catchUp());
    ASSERT_EQ(device.library->watchHistory().size(), 2);
    EXPECT_EQ(device.library->watchHistory().first().channelId(), "m2");  // the newest first
    EXPECT_EQ(device.library->watchHistory().first().watchDuration(), 700);
    EXPECT_EQ(rowsOf("watch_history", userId, "m2"), 1);

    Device other;
    await(other.client->auth().signInWithPassword(session.user.email, kPassword));
    await(other.library->loadWatchHistory());
    ASSERT_EQ(other.library->watchHistory().size(), 2);
    EXPECT_EQ(other.library->watchHistory().first().channelId(), "m2");
    EXPECT_EQ(other.library->watchHistory().first().watchDuration(), 700);

    await(other.library->deleteWatchHistory("m1"));
    await(device.library->loadWatchHistory());
    ASSERT_EQ(device.library->watchHistory().size(), 1);
    EXPECT_EQ(device.library->watchHistory().first().channelId(), "m2");
    EXPECT_EQ(rowsOf("watch_history", userId, "m1"), 0);
}

TEST(UserRows, GuestCatalogueSplitsLiveAndMovies)
{
    MemorySecretStore secrets;
    const std::unique_ptr<HostedBackendClient> client = makeClient(secrets);
    SupabaseContentRepository rows(*client);
    const QMap<QString, QList<Channel>> content = await(rows.getPublicContent());
    ASSERT_FALSE(content.value("channels").isEmpty());
    for (const Channel& item : content.value("channels"))
        EXPECT_EQ(item.contentType(), ContentType::live);
    for (const Channel& item : content.value("movies"))
        EXPECT_EQ(item.contentType(), ContentType::vod);
}
