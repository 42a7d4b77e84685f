// ChannelRepositoryImpl: playlist loading over HTTP with its failure kinds and progress, and the
// favourites kept locally and, for a signed-in user, in the hosted table.
#include "data/datasources/local/local_storage.h"
#include "data/repositories/channel_repository_impl.h"
#include "platform/storage/secret_store.h"

#include "local_http.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>

using namespace zuvelo;
using namespace zuvelo::m3utest;

namespace {

// The hosted favourites table as the repository sees it; calls can be made to fail.
class FakeHostedFavorites : public HostedFavorites {
public:
    // Empty means signed out. Tests set it to switch the repository between local-only and hosted
    // favourites, and reading it leaves no trace in calls.
    std::optional<QString> user;
    QList<Channel> stored;
    // Checked after the call is noted, so a call that fails still appears in calls.
    bool failing = false;
    QStringList calls;

    std::optional<QString> signedInUserId() const override { return user; }
    QCoro::Task<QList<Channel>> getFavorites(QString userId) override
    {
        calls << "get " + userId;
        // Thrown inside a coroutine, so the exception is held in the task and surfaces where the
        // repository awaits it, not at the call itself.
        if (failing)
            throw std::runtime_error("hosted read failed");
        QList<Channel> copy = stored;
        co_return copy;
    }
    QCoro::Task<void> addToFavorites(QString channelId, QString channelName, QString userId) override
    {
        calls << "add " + channelId + " " + channelName + " " + userId;
        if (failing)
            throw std::runtime_error("hosted write failed");
        // An id already present keeps its row and its old name: adding b as "Beta" over a stored
        // "Name b" changes nothing.
        if (std::none_of(stored.cbegin(), stored.cend(),
                         [&](const Channel& c) { return c.id() == channelId; })) {
            ChannelFields fields;
            fields.id = channelId;
            fields.name = channelName;
            stored.append(Channel(fields));
        }
        // With no other co_ keyword in the body, this line is what makes the function a coroutine,
        // and so what puts the throw above into the task.
        co_return;
    }
    QCoro::Task<void> removeFromFavorites(QString channelId, QString userId) override
    {
        calls << "remove " + channelId + " " + userId;
        if (failing)
            throw std::runtime_error("hosted write failed");
        // An id that is not stored removes nothing and is no error.
        stored.removeIf([&](const Channel& c) { return c.id() == channelId; });
        co_return;
    }
};

// The "Name " prefix marks a record as coming from the hosted table: withId("x") is called "Name
// x", which no test passes to addToFavorites.
Channel withId(const char* id)
{
    ChannelFields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = QStringLiteral("Name ") + fields.id;
    return Channel(fields);
}

class ChannelRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Storage has to be open before the repository touches favourites. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(outcomeOf(storage.init(dir.path())).ok());
        // The handler looks into bodies at each request, so a test can add a playlist after SetUp.
        // The key is the path without its slash, "list.m3u" for /list.m3u, and an unknown key
        // answers 404. An empty body under a known key is still a 200.
        http.server.route(QStringLiteral("/<arg>"), [this](const QString& name) {
            if (!bodies.contains(name))
                return QHttpServerResponse("text/plain", "gone", QHttpServerResponse::StatusCode::NotFound);
            return QHttpServerResponse("audio/x-mpegurl", bodies.value(name));
        });
    }

    struct Loaded {
        Result<QList<Channel>> result;
        QList<double> progress;
    };
    Loaded load(const QString& url)
    {
        QList<double> progress;
        // waitFor spins an event loop until the load has ended, so the callback's reference to the
        // local progress list stays valid for every report.
        auto result = QCoro::waitFor(repository.loadPlaylistFromUrl(url, [&](double p) { progress << p; }));
        return {std::move(result), progress};
    }
    QStringList localFavorites() { return *outcomeOf(storage.getFavorites()).value; }

    // Members are built in this order and destroyed in reverse. The directory and secrets come
    // before the storage, and the storage and hosted table before the repository that is given
    // them, so nothing is used before it exists or after it is gone.
    QTemporaryDir dir;
    MemorySecretStore secrets;
    LocalStorage storage{secrets};
    LocalHttpServer http;
    QHash<QString, QByteArray> bodies;
    FakeHostedFavorites hosted;
    // The 300 ms timeouts keep the stalled download short, and the same figure reappears in the
    // error text that FailureKindsAndMessages expects.
    ChannelRepositoryImpl repository{
        M3UParserService(), storage, nullptr, &hosted,
        StreamTimeouts{std::chrono::milliseconds(300), std::chrono::milliseconds(300)}};
};

void expectProgress(const QList<double>& actual, const QList<double>& expected)
{
    // Stops this helper before the loop could index past the shorter list. It returns only from
    // here, so the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "report " << i;
}

TEST_F(ChannelRepositoryTest, LoadsAPlaylistWithProgress)
{
    QByteArray text;
    for (int i = 0; i < 125; ++i)
        text += "#EXTINF:-1 group-title=\"News\",E" + QByteArray::number(i) + "\nhttp://h/" +
                QByteArray::number(i) + "\n";
    // Dropping the last newline keeps the count at 125 entries of two lines each, with no empty
    // line after them.
    text.chop(1);  // 250 lines
    bodies.insert(QStringLiteral("list.m3u"), text);
    const Loaded loaded = load(http.url("/list.m3u"));
    ASSERT_TRUE(loaded.result.has_value()) << loaded.result.error().message().toStdString();
    ASSERT_EQ(loaded.result->size(), 125);
    EXPECT_EQ(loaded.result->first().kind(), Channel::Kind::entity);
    EXPECT_EQ(loaded.result->first().group(), QStringLiteral("News"));
    // The middle reports advance with the lines parsed: 0.3 + 0.6 × 100/250 = 0.54 and 0.3 + 0.6 ×
    // 200/250 = 0.78. The comparison is exact in count and order, so an extra report fails the
    // test too.
    expectProgress(loaded.progress, {0.1, 0.3, 0.54, 0.78, 0.9, 1.0});
}

TEST_F(ChannelRepositoryTest, FailureKindsAndMessages)
{
    // The download itself succeeds here, so the failure is one of content. Progress therefore gets
    // as far as 0.9, and 1.0 is kept for a playlist that has channels.
    bodies.insert(QStringLiteral("empty.m3u"), QByteArray());
    const Loaded empty = load(http.url("/empty.m3u"));
    ASSERT_FALSE(empty.result.has_value());
    EXPECT_EQ(empty.result.error().kind(), Failure::Kind::Parse);
    EXPECT_EQ(empty.result.error().message(),
              QStringLiteral("No channels found in playlist. The M3U file may be empty or invalid."));
    expectProgress(empty.progress, {0.1, 0.3, 0.9});

    // No body was registered under this name, so the route answers 404. A server that answers with
    // an error status is a Server failure, while one that cannot be reached is a Network failure.
    const Loaded missing = load(http.url("/missing.m3u"));
    ASSERT_FALSE(missing.result.has_value());
    EXPECT_EQ(missing.result.error().kind(), Failure::Kind::Server);
    EXPECT_EQ(missing.result.error().message(), QStringLiteral("Failed to download playlist: HTTP 404"));

    const Loaded refused = load(refusedUrl());
    ASSERT_FALSE(refused.result.has_value());
    EXPECT_EQ(refused.result.error().kind(), Failure::Kind::Network);
    // Only the start is compared, because the rest of the text comes from the network layer.
    EXPECT_TRUE(refused.result.error().message().startsWith(u"Network error while downloading playlist: "));
    EXPECT_FALSE(refused.result.error().message().contains(u"127.0.0.1"));  // no address in the text

    // The head promises 1000 bytes and far fewer follow, so the load cannot take the body as
    // finished and waits until the stream timeout ends it.
    SilentServer silent("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n#EXTINF:-1,A\n");
    const Loaded stalled = load(silent.url());
    ASSERT_FALSE(stalled.result.has_value());
    EXPECT_EQ(stalled.result.error().kind(), Failure::Kind::Network);
    EXPECT_EQ(stalled.result.error().message(),
              QStringLiteral("Network error while downloading playlist: Stream timeout after 300ms"));
}

TEST_F(ChannelRepositoryTest, FavouritesWhileSignedOutStayLocal)
{
    EXPECT_TRUE(
        QCoro::waitFor(repository.addToFavorites(QStringLiteral("a"), QStringLiteral("Alpha"))).has_value());
    EXPECT_TRUE(
        QCoro::waitFor(repository.addToFavorites(QStringLiteral("b"), QStringLiteral("Beta"))).has_value());
    EXPECT_TRUE(QCoro::waitFor(repository.removeFromFavorites(QStringLiteral("a"))).has_value());
    EXPECT_EQ(localFavorites(), QStringList{"b"});
    // No hosted call at all, not even a failed one, since the fake notes calls before it fails
    // them.
    EXPECT_TRUE(hosted.calls.isEmpty());
    const auto favorites = QCoro::waitFor(repository.getFavorites());
    ASSERT_TRUE(favorites.has_value());
    ASSERT_EQ(favorites->size(), 1);
    EXPECT_EQ(favorites->first().id(), QStringLiteral("b"));
    EXPECT_TRUE(favorites->first().isFavorite());
    // No playlist was loaded, so the favourite returned above was built from the locally kept data
    // and not picked from a channel list.
    EXPECT_TRUE(QCoro::waitFor(repository.getChannels())->isEmpty());
}

TEST_F(ChannelRepositoryTest, FavouritesWhileSignedInFollowTheHostedTable)
{
    hosted.user = QStringLiteral("user-1");
    // b is already in the hosted table, so adding it below must leave two rows, not three.
    hosted.stored = {withId("x"), withId("b")};
    EXPECT_TRUE(
        QCoro::waitFor(repository.addToFavorites(QStringLiteral("b"), QStringLiteral("Beta"))).has_value());
    const auto favorites = QCoro::waitFor(repository.getFavorites());
    ASSERT_TRUE(favorites.has_value());
    ASSERT_EQ(favorites->size(), 2);
    EXPECT_EQ(favorites->first().name(), QStringLiteral("Name x"));  // the hosted records as they are
    // x was never added on this device. It is here because reading the hosted list also brought
    // its ids into local storage.
    EXPECT_EQ(localFavorites(), (QStringList{"b", "x"}));
    EXPECT_TRUE(QCoro::waitFor(repository.removeFromFavorites(QStringLiteral("x"))).has_value());
    // A caller without a name still leaves a row named by its id.
    EXPECT_TRUE(QCoro::waitFor(repository.addToFavorites(QStringLiteral("c"), QString())).has_value());
    // The exact list also shows that neither adding nor removing reads the table first: the single
    // get belongs to getFavorites.
    EXPECT_EQ(hosted.calls,
              (QStringList{"add b Beta user-1", "get user-1", "remove x user-1", "add c c user-1"}));
}

TEST_F(ChannelRepositoryTest, FailedHostedAddIsReportedKeptAndSentAgain)
{
    hosted.user = QStringLiteral("user-1");
    hosted.failing = true;
    // Must exist before the calls whose log lines are checked.
    LogCapture log;
    const auto added =
        QCoro::waitFor(repository.addToFavorites(QStringLiteral("a"), QStringLiteral("Alpha")));
    // The caller is told of the failure although the favourite is kept, so an error here does not
    // mean the id was dropped.
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error().message(), QStringLiteral("Failed to add to favorites: hosted write failed"));
    // While the table cannot be reached the favourite stays on this device.
    const auto offline = QCoro::waitFor(repository.getFavorites());
    ASSERT_TRUE(offline.has_value());
    ASSERT_EQ(offline->size(), 1);
    EXPECT_EQ(offline->first().id(), QStringLiteral("a"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("⚠️ Failed to sync favorites from Supabase: hosted read failed")));

    // The next read sends it again, and the hosted list then holds it.
    hosted.failing = false;
    // Leaves only the next read's calls to compare.
    hosted.calls.clear();
    const auto online = QCoro::waitFor(repository.getFavorites());
    ASSERT_TRUE(online.has_value());
    ASSERT_EQ(online->size(), 1);
    // The hosted table was empty, so this row was made by the repeated add. The name was therefore
    // kept along with the id while the add was waiting.
    EXPECT_EQ(online->first().name(), QStringLiteral("Alpha"));
    // The waiting add goes out before the get. In the other order this read would return a hosted
    // list that still lacks a.
    EXPECT_EQ(hosted.calls, (QStringList{"add a Alpha user-1", "get user-1"}));
    hosted.calls.clear();
    QCoro::waitFor(repository.getFavorites());
    EXPECT_EQ(hosted.calls, QStringList{"get user-1"});  // sent once only

    // A failed removal is only logged: the device's list follows the user.
    hosted.failing = true;
    // Unlike a failed add, this still counts as success for the caller.
    EXPECT_TRUE(QCoro::waitFor(repository.removeFromFavorites(QStringLiteral("a"))).has_value());
    EXPECT_TRUE(localFavorites().isEmpty());
}

TEST_F(ChannelRepositoryTest, RemovingAPendingAddNeverSendsIt)
{
    hosted.user = QStringLiteral("user-1");
    hosted.failing = true;
    // Leaves a kept locally with its add still waiting to be sent.
    EXPECT_FALSE(
        QCoro::waitFor(repository.addToFavorites(QStringLiteral("a"), QStringLiteral("Alpha"))).has_value());
    hosted.failing = false;
    EXPECT_TRUE(QCoro::waitFor(repository.removeFromFavorites(QStringLiteral("a"))).has_value());
    // Discards whatever the removal itself sent, so that the check below sees the read alone.
    hosted.calls.clear();
    const auto favorites = QCoro::waitFor(repository.getFavorites());
    ASSERT_TRUE(favorites.has_value());
    EXPECT_TRUE(favorites->isEmpty());
    // An "add a" before the get would mean the removal left the waiting add in place, and the
    // removed favourite would come back.
    EXPECT_EQ(hosted.calls, QStringList{"get user-1"});
}

}  // namespace
