// The activity tracker's decisions against a scripted REST API: identifiers, retries, the order
// of requests, overlapping starts and failing preferences.
#include "data/services/accounts/activity_tracker_service.h"

#include "platform/storage/box_store.h"
#include "support/log_capture.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

using namespace zuvelo;
using namespace std::chrono_literals;

namespace {

// Runs the activity tracker over real HTTP against a server in the test's own process. Each
// request under /api is appended to seen and then answered from the Script of its path, so tests
// prepare scripts before a call and read seen, paths() or last() afterwards. run() waits for a
// task while the event loop turns, which lets server and tracker work in the same thread. A manual
// clock fixes the times inside the generated ids, and a store in a temporary directory holds what
// the tracker saves.
struct Seen {
    QString path;
    QJsonObject body;
};

// What the scripted API answers to one path: queued answers first, then the default.
struct Script {
    // Each request takes one entry off the front; once they are used up, status and body apply
    // again.
    std::deque<std::pair<int, QJsonObject>> queued;
    int status = 200;
    QJsonObject body{{"success", true}};
    // The request is still recorded, but gets no answer and uses up no queued entry.
    bool hang = false;
};

class ActivityTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A QUrl placeholder matches the rest of the path with its slashes, so one route serves
        // all API paths.
        server.route(QStringLiteral("/api/<arg>"), [this](const QUrl&, const QHttpServerRequest& request,
                                                          QHttpServerResponder&& responder) {
            // Drops the leading "/api": "/api/activity/viewing" becomes "/activity/viewing", the
            // key used in scripts and seen.
            const QString path = request.url().path().mid(4);
            seen.push_back({path, QJsonDocument::fromJson(request.body()).object()});
            // A path nobody scripted gets a default Script here, that is, 200 with success true.
            Script& script = scripts[path];
            if (script.hang) {
                // The responder is moved out so that it outlives the handler and the request stays
                // open until the client gives up.
                parked.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                return;
            }
            std::pair<int, QJsonObject> answer{script.status, script.body};
            if (!script.queued.empty()) {
                answer = script.queued.front();
                script.queued.pop_front();
            }
            responder.write(QJsonDocument(answer.second), QHttpServerResponder::StatusCode(answer.first));
        });
        // Address look-ups have their own route and are not recorded, so they do not show up in
        // paths().
        server.route(QStringLiteral("/ip"), [this] {
            return QHttpServerResponse(QJsonObject{{"ip", "198.51.100.4"}}, ipStatus);
        });
        // Port 0 lets the system choose a free one. The addresses below depend on it, which is why
        // api is made here and not where it is declared.
        port = server.listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
        api = std::make_unique<RestApiClient>(
            network, [] { return QStringLiteral("token-1"); },
            QStringLiteral("http://127.0.0.1:%1/api").arg(port));
        // These two replies must carry an id that the tracker keeps for later requests; the
        // default body has none.
        scripts["/activity/session/start"].body = QJsonObject{{"success", true}, {"sessionId", "s-1"}};
        scripts["/activity/viewing"].body =
            QJsonObject{{"success", true}, {"activity", QJsonObject{{"id", "v-1"}}}};
    }

    std::unique_ptr<ActivityTrackerService> makeTracker(ActivityTrackerService::Preferences preferences = {})
    {
        ActivityTrackerSettings settings;
        // Short times keep the tests quick. The two retry delays are the pauses between three
        // attempts.
        settings.heartbeatInterval = 50ms;
        settings.endTimeout = 100ms;
        settings.endRetryDelays = {100ms, 200ms};
        settings.ipEchoUrl = QStringLiteral("http://127.0.0.1:%1/ip").arg(port);
        // Without a source of its own, a tracker uses the fixture's store, where tests can look up
        // what it saved.
        if (!preferences)
            preferences = [this] { return boxes.preferences(); };
        return std::make_unique<ActivityTrackerService>(*api, network, std::move(preferences), clock,
                                                        settings);
    }

    QStringList paths() const
    {
        QStringList out;
        for (const Seen& s : seen)
            out << s.path;
        return out;
    }

    // Searches from the newest request backwards. The reference points into seen and may dangle
    // after the next request, so callers copy the body at once. Throwing makes a missing request
    // fail the test instead of passing as an empty body.
    const Seen& last(const QString& path) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->path == path)
                return *it;
        throw std::runtime_error("no such request");
    }

    template <typename T> static T run(QCoro::Task<T>&& task) { return QCoro::waitFor(std::move(task)); }
    static void run(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

    QHttpServer server;
    quint16 port = 0;
    std::map<QString, Script> scripts;
    std::vector<Seen> seen;
    std::vector<std::shared_ptr<QHttpServerResponder>> parked;
    QHttpServerResponse::StatusCode ipStatus = QHttpServerResponse::StatusCode::Ok;

    QNetworkAccessManager network;
    std::unique_ptr<RestApiClient> api;
    // This instant appears as 1765000000123 in the generated ids and as 2025-12-06T05:46:40.123Z
    // in the install date.
    ManualClock clock{std::chrono::system_clock::time_point(1'765'000'000'123ms)};
    // Declared before boxes, which needs its path, and so removed only after the store is gone.
    QTemporaryDir dir;
    BoxStore boxes{dir.path()};
};

TEST_F(ActivityTrackerTest, FirstStartCreatesTheDeviceIdentityBeforeTheRequest)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(run(tracker->startSession("user-1", QStringLiteral("a@b.c"), QStringLiteral("A"))));

    const QJsonObject body = last("/activity/session/start").body;
    const QString fingerprint = body.value("deviceFingerprint").toString();
    // The middle part is the clock's time in milliseconds; the 16 characters after it tell apart
    // devices set up at the same instant.
    EXPECT_TRUE(QRegularExpression("^device_1765000000123_[a-z0-9]{16}$").match(fingerprint).hasMatch())
        << fingerprint.toStdString();
    EXPECT_EQ(body.value("firstInstallDate").toString(), "2025-12-06T05:46:40.123Z");
    EXPECT_EQ(body.value("ipAddress").toString(), "198.51.100.4");
    EXPECT_EQ(body.value("userEmail").toString(), "a@b.c");
    const QJsonObject device = body.value("deviceInfo").toObject();
    EXPECT_EQ(device.value("device_type").toString(), "desktop");
    // The device list names it by its model: the computer's name, not the system's.
    EXPECT_EQ(device.value("model").toString(), QSysInfo::machineHostName());
    EXPECT_FALSE(device.contains("manufacturer"));
    // The stored value must equal the one sent, or the next start would report another device.
    EXPECT_EQ(boxes.preferences().get<QString>("device_fingerprint"), fingerprint);
    EXPECT_EQ(boxes.preferences().get<QString>("last_session_id"), "s-1");

    // Another installation set up in the same millisecond still gets its own fingerprint.
    QTemporaryDir otherDir;
    BoxStore other(otherDir.path());
    auto second = makeTracker([&other] { return other.preferences(); });
    // A failing address look-up must not stop the session; the address is sent as null, as checked
    // below.
    ipStatus = QHttpServerResponse::StatusCode::InternalServerError;
    ASSERT_TRUE(run(second->startGuestSession()));
    const QJsonObject guest = last("/activity/session/start").body;
    EXPECT_NE(guest.value("deviceFingerprint").toString(), fingerprint);
    EXPECT_TRUE(guest.value("isGuest").toBool());
    EXPECT_TRUE(guest.value("ipAddress").isNull());
    EXPECT_TRUE(QRegularExpression("^guest_1765000000123_[a-z0-9]{8}$")
                    .match(guest.value("userId").toString())
                    .hasMatch());
}

TEST_F(ActivityTrackerTest, EndGivesUpAfterThreeAttempts)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(run(tracker->startSession("user-1")));
    // From here every end request is answered with 500, so all attempts are used up.
    scripts["/activity/session/end"].status = 500;
    run(tracker->endSession());
    EXPECT_EQ(paths().count("/activity/session/end"), 3);
    // Giving up still clears the ids in memory and in storage, although the server never confirmed
    // the end.
    EXPECT_FALSE(tracker->sessionId());
    EXPECT_FALSE(tracker->userId());
    EXPECT_FALSE(boxes.preferences().get<QString>("last_session_id"));

    // Unanswered attempts wait between tries, and still clear the session.
    ASSERT_TRUE(run(tracker->startSession("user-1")));
    scripts["/activity/session/end"].hang = true;
    // Capturing starts only now, so the message must come from the second round.
    LogCapture log;
    QElapsedTimer elapsed;
    elapsed.start();
    run(tracker->endSession());
    // The count includes the first round: 3 earlier and 3 now. The expected duration is 3 × 100 ms
    // plus 100 and 200 ms, 600 ms in all, so the bound of 520 leaves 80 ms of slack.
    EXPECT_EQ(paths().count("/activity/session/end"), 6);
    // Three 100 ms time-outs and pauses of 100 and 200 ms; timers may fire a little early.
    EXPECT_GE(elapsed.elapsed(), 520);
    EXPECT_TRUE(log.contains("Session end error (attempt 3)"));
    EXPECT_FALSE(tracker->sessionId());
}

TEST_F(ActivityTrackerTest, EndClosesTheViewingRecordFirst)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(run(tracker->startSession("user-1")));
    ASSERT_TRUE(run(tracker->startWatching(QStringLiteral("News"), "c-1", "Channel One", "live")));
    // A missing key would read as Undefined, which differs from Null, so the key has to be sent.
    EXPECT_EQ(last("/activity/viewing").body.value("channelName"), QJsonValue(QJsonValue::Null));
    run(tracker->endSession());
    const QStringList order = paths();
    // Only the last two requests are compared, as the start and viewing requests come before them.
    EXPECT_EQ(order.mid(order.size() - 2), (QStringList{"/activity/viewing/stop", "/activity/session/end"}));
    EXPECT_EQ(last("/activity/viewing/stop").body.value("activityId").toString(), "v-1");
    EXPECT_FALSE(tracker->viewingActivityId());
}

TEST_F(ActivityTrackerTest, ReplyWithoutSessionIdStopsTheHeartbeatAtItsFirstBeat)
{
    // The reply reports success but gives no id, so there is nothing a heartbeat could name.
    scripts["/activity/session/start"].body = QJsonObject{{"success", true}};
    auto tracker = makeTracker();
    ASSERT_TRUE(run(tracker->startSession("user-1")));
    EXPECT_TRUE(tracker->heartbeatRunning());
    EXPECT_FALSE(boxes.preferences().get<QString>("last_session_id"));
    // The start counts as successful and the timer runs; its first beat, due after 50 ms, finds no
    // session and stops it without sending a request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tracker->heartbeatRunning(); }, 1000));
    EXPECT_EQ(paths().count("/activity/session/heartbeat"), 0);
}

TEST_F(ActivityTrackerTest, HeartbeatBeatsWhileTheSessionIsOpen)
{
    auto tracker = makeTracker();
    ASSERT_TRUE(run(tracker->startSession("user-1")));
    EXPECT_EQ(paths().count("/activity/session/heartbeat"), 0);  // not at once
    // Two beats take about 100 ms; the second one shows that the timer repeats.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paths().count("/activity/session/heartbeat") >= 2; }, 2000));
    EXPECT_EQ(last("/activity/session/heartbeat").body.value("sessionId").toString(), "s-1");
}

TEST_F(ActivityTrackerTest, OverlappingStartsLeaveOneOpenSession)
{
    // Different ids for the two starts show which session gets closed and which one stays.
    scripts["/activity/session/start"].queued = {{200, QJsonObject{{"success", true}, {"sessionId", "s-a"}}},
                                                 {200, QJsonObject{{"success", true}, {"sessionId", "s-b"}}}};
    auto tracker = makeTracker();
    // QCoro tasks begin running when called, so the second start is made while the first still
    // awaits its reply.
    auto first = tracker->startSession("user-1");
    auto second = tracker->startSession("user-1");
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_TRUE(run(std::move(second)));
    // The second start waits for the first, closes its session s-a and only then opens s-b;
    // without that order s-a would stay open on the server.
    EXPECT_EQ(paths(),
              (QStringList{"/activity/session/start", "/activity/session/end", "/activity/session/start"}));
    EXPECT_EQ(seen[1].body.value("sessionId").toString(), "s-a");
    EXPECT_EQ(tracker->sessionId(), "s-b");
}

TEST_F(ActivityTrackerTest, WatchingDuringAStartUsesTheSessionBeingStarted)
{
    auto tracker = makeTracker();
    auto starting = tracker->startSession("user-1");
    // Called while no session id is known yet. It has to wait for the pending start; otherwise a
    // guest session would be opened beside it.
    EXPECT_TRUE(run(tracker->startWatching(std::nullopt, "c-1", "Channel One", "live")));
    EXPECT_TRUE(run(std::move(starting)));
    EXPECT_EQ(paths(), (QStringList{"/activity/session/start", "/activity/viewing"}));
    EXPECT_EQ(last("/activity/viewing").body.value("userId").toString(), "user-1");
}

TEST_F(ActivityTrackerTest, FailedStartKeepsTheUserAndWatchingFallsBackToAGuestSession)
{
    // Only the first start fails; the next one gets the default reply with s-1.
    scripts["/activity/session/start"].queued = {{500, QJsonObject{{"success", false}}}};
    auto tracker = makeTracker();
    EXPECT_FALSE(run(tracker->startSession("user-1")));
    EXPECT_FALSE(tracker->sessionId());
    EXPECT_EQ(tracker->userId(), "user-1");

    // No session is open, so this first starts one as a guest, and the record goes to the
    // anonymous id although user-1 is still remembered from the failed start.
    ASSERT_TRUE(run(tracker->startWatching(std::nullopt, "c-1", "Channel One", "live")));
    const QString anonymous = *boxes.preferences().get<QString>("anonymous_user_id");
    EXPECT_TRUE(last("/activity/session/start").body.value("isGuest").toBool());
    EXPECT_EQ(last("/activity/viewing").body.value("userId").toString(), anonymous);
    EXPECT_TRUE(last("/activity/viewing").body.value("category").isNull());
}

TEST_F(ActivityTrackerTest, FailingPreferencesGiveUnstoredFallbacks)
{
    // Throws at each access, so reading and writing both fail.
    auto tracker = makeTracker([]() -> PreferencesStore { throw std::runtime_error("storage closed"); });
    LogCapture log;
    ASSERT_TRUE(run(tracker->startGuestSession()));
    const QJsonObject body = last("/activity/session/start").body;
    // When storage fails, the ids consist of prefix and time only, without the random ending.
    EXPECT_EQ(body.value("deviceFingerprint").toString(), "device_1765000000123");
    EXPECT_EQ(body.value("userId").toString(), "guest_1765000000123");
    EXPECT_TRUE(body.value("firstInstallDate").isNull());
    // The session itself has started by then; failing to store its id is only logged.
    EXPECT_TRUE(log.contains("Failed to store session ID"));

    // The clean-up has nothing to read and stays quiet towards the API.
    const auto before = seen.size();
    run(tracker->cleanupOrphanedSession());
    EXPECT_EQ(seen.size(), before);
}

}  // namespace
