#include "core/services/cast_service.h"
#include "core/services/deep_link_service.h"

#include "support/log_capture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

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
    };
    for (const char* link : links)
        service.handleDeepLink(QString::fromLatin1(link));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("ABC123"), QStringLiteral("XYZ789")}));

    service.dispose();
    service.handleDeepLink(QStringLiteral("zuvelo://tv-pair?code=LATE"));  // no callback: ignored
    EXPECT_EQ(codes.size(), 2);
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
