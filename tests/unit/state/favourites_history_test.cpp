// Favourites and watch history of the catalogue model, over a real local store and fakes of the
// repository, the account and the hosted history.
#include "state_fixture.h"

#include "presentation/state/user_library.h"
#include "support/log_capture.h"

#include <QJsonObject>
#include <QSignalSpy>

using namespace state_test;

namespace {

class FavouritesHistoryTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        makeProvider();
        testModels();
        show({channel({"a", ContentType::live, "News", {}, "Alpha", {}, "http://img/a.png"}),
              channel({"b", ContentType::vod, "Drama", {}, "Beta", {}, "http://img/b.png"})});
    }

    void signIn() { accounts->userId = QStringLiteral("u1"); }

    void saveLocal(const QString& id, int minutesAgo, const std::optional<QString>& logo = std::nullopt)
    {
        const auto saved = outcomeOf(storage->saveWatchHistory(
            WatchHistoryModel(id, QStringLiteral("Name ") + id, logo, QStringLiteral("Group"),
                              QDateTime::currentDateTime().addSecs(-60 * minutesAgo), minutesAgo, 1000)));
        ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    }

    std::optional<WatchHistoryModel> local(const QString& id)
    {
        return *outcomeOf(storage->getWatchHistoryForChannel(id)).value;
    }

    bool toggle(const QString& id) { return *outcomeOf(provider->toggleFavorite(id)).value; }
};

TEST_F(FavouritesHistoryTest, ToggleAddsTheLoadedItemAndRemovesEveryCopy)
{
    EXPECT_FALSE(provider->isFavorite("a"));
    QSignalSpy changed(provider.get(), &ChannelProvider::changed);
    EXPECT_TRUE(toggle("a"));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(provider->isFavorite("a"));
    EXPECT_EQ(provider->favorites().first().name(), QStringLiteral("Alpha"));  // the loaded item itself
    // The repository is told the item's name, not its id again.
    ASSERT_EQ(repository->stored.size(), 1);
    EXPECT_EQ(repository->stored.first().id(), QStringLiteral("a"));
    EXPECT_EQ(repository->stored.first().name(), QStringLiteral("Alpha"));

    // Added but not loaded: still a favourite, so the star and the store agree.
    EXPECT_TRUE(toggle("unloaded"));
    EXPECT_TRUE(provider->isFavorite("unloaded"));
    EXPECT_TRUE(repository->stored.last().name().isEmpty());  // no name known

    EXPECT_TRUE(toggle("a"));
    EXPECT_FALSE(provider->isFavorite("a"));
    EXPECT_EQ(provider->favoritesModel()->count(), 1);
    EXPECT_FALSE(provider->error());
}

TEST_F(FavouritesHistoryTest, AFailedToggleChangesNothingAndReportsTheFailure)
{
    ASSERT_TRUE(toggle("a"));
    repository->failRemove = true;
    EXPECT_FALSE(toggle("a"));  // a removal that did not happen is not a success
    EXPECT_TRUE(provider->isFavorite("a"));
    EXPECT_EQ(provider->errorText(), QStringLiteral("Failed to remove from favorites: disk"));

    repository->failAdd = true;
    EXPECT_FALSE(toggle("b"));
    EXPECT_FALSE(provider->isFavorite("b"));
    EXPECT_EQ(provider->errorText(), QStringLiteral("Failed to add to favorites: disk"));

    repository->failRemove = false;
    EXPECT_TRUE(toggle("a"));
    EXPECT_FALSE(provider->error());  // a successful toggle clears it
}

TEST_F(FavouritesHistoryTest, LoadedFavouritesAreTheCatalogueItemsOrHostedRecords)
{
    ChannelFields hostedRecord;
    hostedRecord.id = QStringLiteral("gone");
    hostedRecord.name = QStringLiteral("Old Channel");
    ChannelFields bareId;
    bareId.id = QStringLiteral("unknown");
    ChannelFields loadedId;
    loadedId.id = QStringLiteral("b");
    repository->stored = {Channel(loadedId), Channel(hostedRecord), Channel(bareId), Channel(loadedId)};
    provider->clearChannels();
    show({channel({"a", ContentType::live, "News"}), channel({"b", ContentType::vod, "Drama", {}, "Beta"})});
    ASSERT_EQ(provider->favorites().size(), 2);
    EXPECT_EQ(provider->favorites()[0].name(), QStringLiteral("Beta"));
    EXPECT_EQ(provider->favorites()[1].name(), QStringLiteral("Old Channel"));

    // A failed read keeps what was there.
    repository->failGet = true;
    show({channel({"a", ContentType::live, "News"})});
    EXPECT_EQ(provider->favorites().size(), 2);
}

TEST_F(FavouritesHistoryTest, AFavouriteLoadedBeforeItsItemArrivedBecomesThatItemWhenItDoes)
{
    // A first download lists the live channels first: the favourites are read then, and a saved
    // film is only the hosted record of it, with no stream to play.
    UserLibrary library(*storage, services());
    const auto index = [](const QList<Channel>& items) {
        return std::make_shared<const CatalogueIndex>(items, [](const Channel&) { return false; });
    };
    const Channel live = channel({"a", ContentType::live, "News", {}, "Alpha"});
    const Channel film = channel({"f", ContentType::vod, "Drama", "http://panel.test/movie/u/p/f.mp4", "Film"});
    library.setCatalogue(index({live}));
    ChannelFields hostedRecord;
    hostedRecord.id = QStringLiteral("f");
    hostedRecord.name = QStringLiteral("Film");
    hostedRecord.isFavorite = true;
    repository->stored = {Channel(hostedRecord), live};
    ASSERT_TRUE(outcomeOf(library.loadFavorites()).ok());
    ASSERT_EQ(library.favorites().size(), 2);
    ASSERT_TRUE(library.favorites().first().url().isEmpty());

    // The films arrive: the favourite is the playable item, in its place.
    QAbstractItemModelTester tester(library.favoritesModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(library.favoritesModel(), &QAbstractItemModel::modelReset);
    library.setCatalogue(index({live, film}));
    ASSERT_EQ(library.favorites().size(), 2);
    EXPECT_EQ(library.favorites().first().url(), film.url());
    EXPECT_EQ(library.favorites().last().id(), QStringLiteral("a"));
    EXPECT_EQ(reset.count(), 0);  // the list in view keeps its place
}

TEST_F(FavouritesHistoryTest, APositionKeepsTheLogoAndGroupItAlreadyHad)
{
    struct Case {
        const char* name;
        QString id;
        std::optional<QString> givenLogo;
        std::optional<QString> savedLogo;
        std::optional<QString> expectedLogo;
        std::optional<QString> expectedGroup;
    };
    const Case cases[] = {
        {"given wins", "a", QStringLiteral("given.png"), QStringLiteral("saved.png"),
         QStringLiteral("given.png"), QStringLiteral("Group")},
        {"saved before the item", "a", std::nullopt, QStringLiteral("saved.png"), QStringLiteral("saved.png"),
         QStringLiteral("Group")},
        {"the item's own", "b", std::nullopt, std::nullopt, QStringLiteral("http://img/b.png"),
         QStringLiteral("Group")},
        {"nothing known", "zz", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(outcomeOf(storage->clearWatchHistory()).ok());
        if (c.id != QLatin1StringView("zz"))
            saveLocal(c.id, 1, c.savedLogo);
        ASSERT_TRUE(
            outcomeOf(provider->updateWatchPosition(c.id, 42, 600, std::nullopt, c.givenLogo, "Title")).ok());
        const auto entry = local(c.id);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->channelLogo(), c.expectedLogo);
        EXPECT_EQ(entry->channelGroup(), c.expectedGroup);
        EXPECT_EQ(entry->watchDuration(), 42);
        EXPECT_EQ(entry->totalDuration(), 600);
        EXPECT_EQ(entry->channelName(), QStringLiteral("Title"));
    }
}

TEST_F(FavouritesHistoryTest, SavesOfOneItemRunOneAfterAnotherSoTheLastStays)
{
    signIn();
    hosted->gate.closed = true;
    QCoro::Task<void> first = provider->updateWatchPosition("b", 10, 600, std::nullopt, std::nullopt, "Beta");
    QCoro::Task<void> second =
        provider->updateWatchPosition("b", 20, 600, std::nullopt, std::nullopt, "Beta");
    QCoro::Task<void> other = provider->updateWatchPosition("a", 5, 0, std::nullopt, std::nullopt, "Alpha");
    QCoreApplication::processEvents();
    // The first save waits at the hosted step; the second has not started (it would have written
    // 20 locally); another item is not held up by them.
    ASSERT_TRUE(local("b"));
    EXPECT_EQ(local("b")->watchDuration(), 10);
    ASSERT_TRUE(local("a"));
    hosted->gate.open();
    ASSERT_TRUE(outcomeOf(std::move(first)).ok());
    ASSERT_TRUE(outcomeOf(std::move(second)).ok());
    ASSERT_TRUE(outcomeOf(std::move(other)).ok());
    EXPECT_EQ(local("b")->watchDuration(), 20);
    QList<int> hostedOrder;
    for (const WatchPositionRow& row : hosted->saved)
        if (row.channelId == QLatin1StringView("b"))
            hostedOrder << row.watchDuration;
    EXPECT_EQ(hostedOrder, (QList<int>{10, 20}));
    EXPECT_EQ(hosted->saved.first().userId, QStringLiteral("u1"));
}

TEST_F(FavouritesHistoryTest, HostedHistoryWinsAndIsCopiedLocallyElseTheLocalNewestTwenty)
{
    for (int i = 0; i < 25; ++i)
        saveLocal(QStringLiteral("l%1").arg(i), i + 10, QStringLiteral("logo.png"));

    // Signed out: the local box, newest first, at most 20.
    ASSERT_TRUE(outcomeOf(provider->loadWatchHistory()).ok());
    ASSERT_EQ(provider->watchHistory().size(), 20);
    EXPECT_EQ(provider->watchHistory().first().channelId(), QStringLiteral("l0"));

    // Signed in with hosted rows: those, copied into the box without logo and group.
    signIn();
    hosted->rows = {
        QJsonObject{{"channel_id", "h1"},
                    {"channel_name", "One"},
                    {"last_watched", "2026-12-01T10:00:00Z"},
                    {"watch_duration", 61.9},
                    {"total_duration", 120},
                    {"channel_logo", "one.png"}},
        QJsonObject{{"channel_id", "h2"}, {"created_at", "2026-11-30T10:00:00Z"}},
        QJsonObject{{"channel_id", "l3"}, {"channel_name", "Three"}},
    };
    ASSERT_TRUE(outcomeOf(provider->loadWatchHistory()).ok());
    ASSERT_EQ(provider->watchHistory().size(), 3);
    const WatchHistory& first = provider->watchHistory().first();
    EXPECT_EQ(first.watchDuration(), 61);
    EXPECT_EQ(first.channelLogo(), QStringLiteral("one.png"));
    EXPECT_EQ(provider->watchHistory()[1].watchDuration(), 0);
    EXPECT_EQ(provider->watchHistory()[1].lastWatched(),
              QDateTime::fromString("2026-11-30T10:00:00Z", Qt::ISODate));
    ASSERT_TRUE(local("h1"));
    EXPECT_EQ(local("h1")->channelLogo(), std::nullopt);
    EXPECT_EQ(local("l3")->channelGroup(), std::nullopt);

    // A hosted read that fails (or a row it cannot read) falls back to the box.
    hosted->rows.append(QJsonObject{{"channel_name", "no id"}});
    LogCapture log;
    ASSERT_TRUE(outcomeOf(provider->loadWatchHistory()).ok());
    EXPECT_EQ(provider->watchHistory().size(), 20);
    EXPECT_TRUE(log.contains("Falling back to local storage"));
    hosted->rows.clear();
    ASSERT_TRUE(outcomeOf(provider->loadWatchHistory()).ok());
    EXPECT_EQ(provider->watchHistory().size(), 20);
}

TEST_F(FavouritesHistoryTest, AnotherAccountNeverSeesOrResumesTheDevicesListsOfTheFirst)
{
    // What the device kept before it knew whose it was stays with the first account signed in.
    saveLocal("a", 1);
    signIn();
    ASSERT_TRUE(outcomeOf(provider->loadWatchHistory()).ok());
    ASSERT_EQ(provider->watchHistory().size(), 1);
    ASSERT_TRUE(outcomeOf(provider->updateWatchPosition("b", 300, 600, std::nullopt, std::nullopt, "Beta")).ok());
    ASSERT_TRUE(outcomeOf(storage->addFavorite("b")).ok());

    // Another account on this device, which has watched nothing: no history, no resume point
    // and no favourite of the first one's.
    accounts->userId = QStringLiteral("u2");
    ASSERT_TRUE(outcomeOf(provider->loadWatchHistory()).ok());
    EXPECT_TRUE(provider->watchHistory().isEmpty());
    EXPECT_FALSE(*outcomeOf(provider->watchEntry("b", std::nullopt)).value);
    EXPECT_TRUE(outcomeOf(storage->getFavorites()).value->isEmpty());

    // The first account again: its hosted history brings the list and the resume point back.
    signIn();
    hosted->rows = {QJsonObject{{"channel_id", "b"},
                                {"channel_name", "Beta"},
                                {"last_watched", "2026-12-01T10:00:00Z"},
                                {"watch_duration", 300},
                                {"total_duration", 600}}};
    ASSERT_TRUE(outcomeOf(provider->loadWatchHistory()).ok());
    ASSERT_EQ(provider->watchHistory().size(), 1);
    const auto resumed = *outcomeOf(provider->watchEntry("b", std::nullopt)).value;
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->watchDuration(), 300);
}

TEST_F(FavouritesHistoryTest, DeleteAndClearReachTheHostedRowsOnlyWhenSignedIn)
{
    saveLocal("a", 1);
    saveLocal("b", 2);
    ASSERT_TRUE(outcomeOf(provider->deleteWatchHistory("a")).ok());
    EXPECT_TRUE(hosted->deleted.isEmpty());
    ASSERT_EQ(provider->watchHistory().size(), 1);
    EXPECT_EQ(provider->watchHistory().first().channelId(), QStringLiteral("b"));

    signIn();
    ASSERT_TRUE(outcomeOf(provider->deleteWatchHistory("b")).ok());
    EXPECT_EQ(hosted->deleted, QStringList{"b"});

    saveLocal("c", 1);
    ASSERT_TRUE(outcomeOf(provider->loadWatchHistory()).ok());
    hosted->failClear = true;
    const auto failed = outcomeOf(provider->clearWatchHistory());
    EXPECT_FALSE(failed.ok());                      // passed on to the caller
    EXPECT_EQ(provider->watchHistory().size(), 1);  // left as it was

    hosted->failClear = false;
    ASSERT_TRUE(outcomeOf(provider->clearWatchHistory()).ok());
    EXPECT_EQ(hosted->clears, 1);
    EXPECT_TRUE(provider->watchHistory().isEmpty());
    EXPECT_FALSE(local("c"));
}

}  // namespace
