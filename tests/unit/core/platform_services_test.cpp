#include "core/services/cast_service.h"
#include "core/services/deep_link_service.h"
#include "core/services/pending_work.h"
#include "core/services/quit_on_signals.h"
#include "core/services/single_instance.h"

#include "support/log_capture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace zuvelo;

namespace {

TEST(DeepLinkService, RecognisesOnlyPairingLinksWithACode)
{
    DeepLinkService service(QStringLiteral("zuvelo-test-links-a"), QStringLiteral("api.zuvelo.example"));
    QStringList codes;
    service.onTVPairRequest = [&](const QString& code) { codes << code; };
    const char* links[] = {
        "zuvelo://tv-pair?code=ABC123",                    // yes
        "https://api.zuvelo.example/tv-pair?code=XYZ789",  // yes
        "zuvelo://settings?code=NOPE",                     // another host
        "https://evil.example/tv-pair?code=NOPE",          // another host
        "https://api.zuvelo.example/tv-pair/?code=NOPE",   // trailing slash
        "http://api.zuvelo.example/tv-pair?code=NOPE",     // not https
        "zuvelo://tv-pair",                                // no code
        "%%%not a link",
        "zuvelo://tv-pair?code=A%20B%26C",                         // yes, decoded
        "zuvelo://tv-pair?code=",                                  // empty code
        "zuvelo://tv-pair?code=ONE&code=TWO",                      // two codes
        "zuvelo://tv-pair?code=X&next=https://evil.example",       // another parameter
        "zuvelo://tv-pair/more?code=X",                            // a path
        "zuvelo://user@tv-pair?code=X",                            // a user
        "https://api.zuvelo.example:8443/tv-pair?code=X",          // a port
        "https://api.zuvelo.example.evil.example/tv-pair?code=X",  // a longer host
        "https://evil.example/api.zuvelo.example/tv-pair?code=X",  // the host in the path
        "https://api.zuvelo.example/tv-pair?code=X#fragment",      // a fragment
    };
    for (const char* link : links)
        service.handleDeepLink(QString::fromLatin1(link));
    EXPECT_EQ(codes,
              (QStringList{QStringLiteral("ABC123"), QStringLiteral("XYZ789"), QStringLiteral("A B&C")}));

    service.dispose();
    service.handleDeepLink(QStringLiteral("zuvelo://tv-pair?code=LATE"));  // no callback: ignored
    EXPECT_EQ(codes.size(), 3);
}

TEST(DeepLinkService, StartLinkAndLinksFromALaterStartReachTheCallback)
{
    const QString name = QStringLiteral("zuvelo-test-links-%1").arg(QCoreApplication::applicationPid());
    DeepLinkService service(name, {});
    QStringList codes;
    service.onTVPairRequest = [&](const QString& code) { codes << code; };
    const QString startLink =
        DeepLinkService::initialLinkFrom({QStringLiteral("zuvelo"), QStringLiteral("--verbose"),
                                          QStringLiteral("zuvelo://tv-pair?code=FIRST")});
    QCoro::waitFor(service.initialize(startLink));
    EXPECT_EQ(codes, QStringList{QStringLiteral("FIRST")});

    ASSERT_TRUE(
        DeepLinkService::forwardToRunningInstance(name, QStringLiteral("zuvelo://tv-pair?code=SECOND")));
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (codes.size() == 2)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("FIRST"), QStringLiteral("SECOND")}));
    service.dispose();
    EXPECT_FALSE(DeepLinkService::forwardToRunningInstance(name, QStringLiteral("zuvelo://tv-pair?code=X")));
}

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheRunningOneUntilItEnds)
{
    QTemporaryDir folder;
    const QString name = QStringLiteral("zuvelo-test-instance-%1").arg(QCoreApplication::applicationPid());
    auto running = std::make_unique<SingleInstance>(name, folder.path());
    ASSERT_TRUE(running->claim());
    QSignalSpy received(running.get(), &SingleInstance::received);

    SingleInstance later(name, folder.path());
    EXPECT_FALSE(later.claim());
    EXPECT_FALSE(later.lockUnwritable());  // held, not unwritable: the later start hands over
    ASSERT_TRUE(
        later.forward({QStringLiteral("zuvelo://tv-pair?code=ABC"), QString(), QStringLiteral("--x")}));
    ASSERT_TRUE(received.wait(2000));
    EXPECT_EQ(running->takeReceived(),
              (QStringList{QStringLiteral("zuvelo://tv-pair?code=ABC"), QStringLiteral("--x")}));
    // A long link arrives whole, never cut into a second one; one past the frame limit is not sent.
    const QString longLink = QStringLiteral("zuvelo://tv-pair?code=") + QString(5000, u'x');
    ASSERT_TRUE(later.forward({longLink, QString(70'000, u'y'), QStringLiteral("two\nlines")}));
    ASSERT_TRUE(received.wait(2000));
    EXPECT_EQ(running->takeReceived(), (QStringList{longLink, QStringLiteral("two\nlines")}));
    // A start without arguments is heard too (the window comes forward).
    ASSERT_TRUE(later.forward({}));
    ASSERT_TRUE(received.wait(2000));
    EXPECT_FALSE(running->hasReceived());

    // Another data folder is another instance.
    QTemporaryDir other;
    EXPECT_TRUE(SingleInstance(name + QStringLiteral("-other"), other.path()).claim());

    running.reset();  // the running instance ends: the next start runs, and nobody answers its forward
    SingleInstance next(name, folder.path());
    EXPECT_FALSE(
        next.forward({QStringLiteral("zuvelo://tv-pair?code=LOST")}, std::chrono::milliseconds(200)));
    EXPECT_TRUE(next.claim());
}

// A data folder where the lock cannot be written (here a file stands where the folder should be,
// as unwritable as a full disk): the start is refused as unwritable, not handed to an instance
// that cannot be there, and a lock left by an instance that is gone is no exception.
TEST(SingleInstance, AFolderWhereTheLockCannotBeWrittenIsNotTakenForARunningInstance)
{
    QTemporaryDir home;
    const QString name = QStringLiteral("zuvelo-test-unwritable-%1").arg(QCoreApplication::applicationPid());
    QFile blocker(home.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SingleInstance start(name, home.filePath(QStringLiteral("data/Zuvelo")));
    EXPECT_FALSE(start.claim());
    EXPECT_TRUE(start.lockUnwritable());
    EXPECT_EQ(start.lockDirectory(), home.filePath(QStringLiteral("data/Zuvelo")));
}

// A stop request ends the event loop (so the clean-up after it runs) instead of the process.
TEST(QuitOnSignals, AStopRequestEndsTheEventLoop)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        QuitOnSignals stopRequests;
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::quit();
        });
        guard.start(5000);
        QTimer::singleShot(0, [number] { ::raise(number); });
        QCoreApplication::exec();
        EXPECT_FALSE(timedOut) << number;
    }
}

// The exit waits for the work under way only as long as it takes, and never past its limit.
TEST(PendingWork, FinishWaitsForTheHoldsButNotPastItsLimit)
{
    using namespace std::chrono_literals;
    PendingWork work;
    EXPECT_TRUE(work.finish(5s));  // nothing held: no wait

    auto held = std::make_unique<PendingWork::Hold>(work.hold());
    PendingWork::Hold second = work.hold();
    QTimer::singleShot(20, [&] { held.reset(); });
    QTimer::singleShot(40, [&] { second = PendingWork::Hold(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(work.finish(5s));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(work.count(), 0);

    // A hold that is never released (a server that does not answer) ends the wait at the limit.
    auto stuck = std::make_unique<PendingWork::Hold>(work.hold());
    clock.restart();
    EXPECT_FALSE(work.finish(100ms));
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(work.count(), 1);

    // Released after the exit's clean-up has removed the work: nothing is left to count.
    auto gone = std::make_unique<PendingWork>();
    PendingWork::Hold late = gone->hold();
    gone.reset();
    late = PendingWork::Hold();
}

TEST(CastService, DesktopInitialisesToNothingAndMediaActionsFindNoSession)
{
    CastService service;
    LogCapture log;
    QCoro::waitFor(service.initialize());
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Chromecast not supported on this platform")));
    EXPECT_FALSE(service.isInitialized());

    QCoro::waitFor(service.play());
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Cannot play: Not casting")));

    service.setCastingForTest(true);  // as if a session had been open, then lost
    QCoro::waitFor(service.seek(42.7));
    EXPECT_FALSE(service.isCasting());
    EXPECT_EQ(service.errorMessage(), QStringLiteral("Cast session disconnected"));
    EXPECT_EQ(service.currentPosition(), 0.0);
}

}  // namespace
