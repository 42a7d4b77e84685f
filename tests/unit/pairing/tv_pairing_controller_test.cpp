/*
 * Runs TVPairingController against a scripted environment and a recording navigator, with its
 * timers cut to milliseconds. The path under test goes from a generated code through status polls
 * to a handed-over session, a wait for content and the move to "/home", with an error view for the
 * failures on the way. A test scripts the fake, calls start() and spins the event loop with
 * qWaitFor until the expected view or navigation shows up. The fake's counters then tell how often
 * the controller called it.
 */
#include "presentation/screens/pairing/tv_pairing_controller.h"

#include "support/recording_navigator.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

using namespace std::chrono_literals;
using zuvelo::PairingCode;
using zuvelo::PairingStatus;
using zuvelo::RecordingNavigator;
using zuvelo::TVPairingController;

namespace {

// Suspends the caller without blocking the event loop, so the controller's own timers keep firing
// meanwhile. The timer lives in the coroutine frame and therefore survives the suspension.
QCoro::Task<> sleepFor(std::chrono::milliseconds time)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(time);
    co_await timer;
}

// The service and the app around the screen, with replies the test scripts.
class FakePairing final : public zuvelo::TVPairingEnvironment {
public:
    QCoro::Task<PairingCode> generate() override
    {
        // Counted before the possible throw, so failed attempts use up a number too. The first
        // call gives CODE-1 and the second CODE-2, which lets a test tell a new code from the old
        // one.
        ++generated;
        if (generateFails)
            throw std::runtime_error("no code");
        PairingCode code{QStringLiteral("CODE-%1").arg(generated), expiresIn};
        co_return code;
    }
    QCoro::Task<PairingStatus> status(QString code) override
    {
        ++inFlight;
        // Raised before the suspension and lowered after it: a second poll started during the
        // delay would push the maximum to 2.
        maxInFlight = std::max(maxInFlight, inFlight);
        polledCodes << code;
        co_await sleepFor(statusDelay);
        --inFlight;
        PairingStatus answer;
        // The front reply is used up only while others follow, so the last one repeats for as long
        // as polling goes on. With no replies scripted, the answer is a default PairingStatus,
        // which the tests use as "still waiting". The choice is made after the delay, not when the
        // poll begins.
        if (!replies.empty()) {
            answer = replies.front();
            if (replies.size() > 1)
                replies.pop_front();
        }
        co_return answer;
    }
    QCoro::Task<QString> signInWithHandedOverSession(QString refreshToken) override
    {
        // Noted before the refusal, so a rejected token still counts as handed over.
        handedOver << refreshToken;
        if (refuseToken)
            throw std::runtime_error("Invalid Refresh Token: Already Used");
        co_return QStringLiteral("tv@zuvelo.example");
    }
    void loadUserContent() override { ++loads; }
    int loadedItemCount() override { return items; }
    bool contentLoading() override { return loading; }
    QString apiHost() override { return QStringLiteral("api.zuvelo.example"); }
    QObject* catalogue() override { return nullptr; }

    int generated = 0;
    bool generateFails = false;
    int expiresIn = 600;
    std::chrono::milliseconds statusDelay{1ms};
    std::deque<PairingStatus> replies;
    int inFlight = 0;
    int maxInFlight = 0;
    QStringList polledCodes;
    QStringList handedOver;
    bool refuseToken = false;
    int loads = 0;
    int items = 0;
    // Starts as true, so a test that sets neither this nor items sees content that never arrives.
    bool loading = true;
};

PairingStatus confirmed(const char* token)
{
    return {true, QString::fromLatin1(token)};
}

class TVPairingControllerTest : public ::testing::Test {
protected:
    // The content wait can last about 16 × 5 = 80 ms with these values; the waiting times in the
    // tests below are chosen against that.
    TVPairingController::Timings timings{
        .poll = 10ms, .countdown = 10ms, .contentCheck = 5ms, .contentChecks = 16};
    FakePairing fake;
    RecordingNavigator navigator;

    // Looks at the latest navigation only, and is false while there has been none.
    bool wentHome() const
    {
        return !navigator.calls.isEmpty() && navigator.calls.back().location == QLatin1StringView("/home");
    }
};

TEST_F(TVPairingControllerTest, ShowsTheCodeAndItsLinkThenHandsOverOnceWhateverTheRepliesOverlap)
{
    // With a poll every 10 ms, about three ticks fall into one 35 ms request. maxInFlight staying
    // at 1 shows that they are skipped rather than sent.
    fake.statusDelay = 35ms;  // slower than the poll: ticks would overlap
    // The confirmation is queued twice and the last reply repeats, so a controller that went on
    // polling would hand the token over again.
    fake.replies = {PairingStatus{}, confirmed("tv-refresh"), confirmed("tv-refresh")};
    TVPairingController controller(fake, navigator, timings);
    QSignalSpy success(&controller, &TVPairingController::pairingSucceeded);
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.view() == TVPairingController::View::Code; }, 1000));
    EXPECT_EQ(controller.pairingCode(), "CODE-1");
    EXPECT_EQ(controller.pairingLink(), "https://api.zuvelo.example/tv-pair?code=CODE-1");

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller.view() == TVPairingController::View::Completing; }, 2000));
    // Set only after Completing is reached; until then the fake reports no items and loading in
    // progress, which keeps the controller from going home early.
    fake.items = 3;
    ASSERT_TRUE(QTest::qWaitFor([&] { return wentHome(); }, 2000));
    EXPECT_EQ(fake.maxInFlight, 1);
    EXPECT_EQ(fake.handedOver, QStringList{"tv-refresh"});
    EXPECT_EQ(fake.loads, 1);
    ASSERT_EQ(success.size(), 1);
    EXPECT_EQ(success[0][1].toString(), "Welcome tv@zuvelo.example!\nLoading your content...");
    EXPECT_EQ(success[0][2].toInt(), 2000);
    // Taken after the move home; 60 ms would leave room for six more polls.
    const qsizetype polls = fake.polledCodes.size();
    QTest::qWait(60);
    EXPECT_EQ(fake.polledCodes.size(), polls);  // the poll stopped with the confirmation
}

TEST_F(TVPairingControllerTest, TheCodeExpiresOnTheTVAndRetryAsksForANewOne)
{
    // Three countdown steps of 10 ms, so the code runs out after roughly 30 ms. No replies are
    // scripted, so nothing confirms it before that.
    fake.expiresIn = 3;
    TVPairingController controller(fake, navigator, timings);
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.view() == TVPairingController::View::Error; }, 1000));
    EXPECT_EQ(controller.errorText(), "Pairing code expired. Please try again.");
    const qsizetype polls = fake.polledCodes.size();
    QTest::qWait(50);
    EXPECT_EQ(fake.polledCodes.size(), polls);

    // Must be set before the retry, because the fake puts the lifetime into the code when it
    // generates it.
    fake.expiresIn = 600;
    controller.generatePairingCode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.view() == TVPairingController::View::Code; }, 1000));
    EXPECT_EQ(controller.pairingCode(), "CODE-2");
    // Seeing the new code polled proves that the retry restarted the poll and dropped the old
    // code.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.polledCodes.contains("CODE-2"); }, 1000));
}

TEST_F(TVPairingControllerTest, FailuresShowTheErrorViewWithTheirText)
{
    struct Case {
        const char* name;
        bool generateFails;
        std::optional<PairingStatus> reply;
        bool refuse;
        QString error;
    };
    // A failed generation shows a fixed text and hides the exception's "no code". Failures after
    // the confirmation keep the cause, appended to "Failed to complete pairing: ".
    const std::vector<Case> cases{
        {"generate", true, std::nullopt, false, "Failed to generate pairing code. Please try again."},
        {"no token", false, PairingStatus{true, std::nullopt}, false,
         "Failed to complete pairing: Exception: No session was handed over"},
        {"refused", false, confirmed("used"), true,
         "Failed to complete pairing: Invalid Refresh Token: Already Used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake per case keeps counters and replies apart. The navigator is shared, so its
        // empty list also speaks for the earlier cases.
        FakePairing local;
        local.generateFails = c.generateFails;
        local.refuseToken = c.refuse;
        if (c.reply)
            local.replies = {*c.reply};
        TVPairingController controller(local, navigator, timings);
        controller.start();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return controller.view() == TVPairingController::View::Error; }, 1000));
        EXPECT_EQ(controller.errorText(), c.error);
        EXPECT_TRUE(navigator.calls.isEmpty());
    }
}

TEST_F(TVPairingControllerTest, WaitsForContentAtMostSixteenChecks)
{
    struct Case {
        const char* name;
        int items;
        bool loading;
        int earliestMs;  // the home opens no sooner
    };
    // Loading that ends without items waits five checks more; loading that never ends, sixteen.
    for (const Case& c :
         std::vector<Case>{{"items", 2, true, 0}, {"empty", 0, false, 5 * 5}, {"slow", 0, true, 15 * 5}}) {
        SCOPED_TRACE(c.name);
        FakePairing local;
        local.replies = {confirmed("r")};
        local.items = c.items;
        local.loading = c.loading;
        // One navigator per case, or the "/home" of the previous case would end the wait below at
        // once.
        RecordingNavigator nav;
        TVPairingController controller(local, nav, timings);
        controller.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return controller.view() == TVPairingController::View::Completing; }, 1000));
        // Starts when the test notices Completing, which may be a little after the controller
        // entered it, so the measured time can be shorter than the real wait.
        QElapsedTimer elapsed;
        elapsed.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !nav.calls.isEmpty(); }, 2000));
        EXPECT_GE(elapsed.elapsed(), c.earliestMs);
        EXPECT_EQ(nav.calls.back().location, "/home");
    }
}

TEST_F(TVPairingControllerTest, ClosingTheScreenStopsEverythingWithoutNavigating)
{
    fake.replies = {confirmed("r")};
    fake.items = 0;
    fake.loading = true;
    TVPairingController controller(fake, navigator, timings);
    controller.start();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller.view() == TVPairingController::View::Completing; }, 1000));
    controller.stop();
    // Longer than the 80 ms after which the content wait would give up and go home, so an empty
    // call list is due to stop().
    QTest::qWait(150);
    EXPECT_TRUE(navigator.calls.isEmpty());
}

}  // namespace
