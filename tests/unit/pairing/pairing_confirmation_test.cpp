/*
 * Follows a TV pairing code from the picture of a QR code to its confirmation. Links are built,
 * drawn, read back and searched for their code; the scanner controller picks the pairing link out
 * of a picture and stays busy after a find until it is resumed. DeepLinkService then confirms a
 * code through a confirmer, here a fake that takes a moment and can be signed out or made to fail.
 * Expected errors are compared as full texts, so a reworded message has to be changed here too.
 */
#include "core/services/deep_link_service.h"
#include "data/services/pairing/tv_pairing_api.h"
#include "platform/qr/qr_code.h"
#include "presentation/screens/pairing/qr_scanner_controller.h"

#include "support/task_outcome.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zuvelo;

namespace {

// Links are built with this host and read against it; the scanner test repeats it inside a literal
// link, which has to change along with it.
const QString kHost = QStringLiteral("api.zuvelo.example");

// The session and the service behind a confirmation: a confirm takes a moment, and fails when
// the test says so.
class FakeConfirmer final : public TVPairingConfirmer {
public:
    // An empty optional means signed out; the service must then stop before it calls confirm().
    QCoro::Task<std::optional<Tokens>> currentSessionTokens() override
    {
        std::optional<Tokens> tokens;
        if (signedIn)
            tokens = Tokens{QStringLiteral("access"), QStringLiteral("refresh")};
        co_return tokens;
    }
    QCoro::Task<bool> confirm(QString code, Tokens) override
    {
        // Noted before the wait and the possible throw, so the list holds each attempt that got
        // this far, failed ones included.
        confirmed << code;
        QTimer wait;
        wait.setSingleShot(true);
        // The wait keeps a confirmation open while a test starts the next one. A QCoro task runs
        // at once up to its first suspension, so without it the first call would be over before
        // the second began.
        wait.start(30ms);
        co_await wait;
        // Read after the wait: a change of the flag also affects a confirmation that is already
        // under way.
        if (fail)
            throw PairingException(QStringLiteral("Backend error: Pairing code already used"));
        co_return true;
    }
    bool signedIn = true;
    bool fail = false;
    QStringList confirmed;
};

struct PairingConfirmationTest : ::testing::Test {
    DeepLinkService links{QStringLiteral("zuvelo-test-pairing"), kHost};
    FakeConfirmer confirmer;
    // The service gets a plain pointer and the fixture keeps the fake, so a test can flip its
    // switches and read its list between calls.
    void SetUp() override { links.setConfirmer(&confirmer); }
};

TEST_F(PairingConfirmationTest, OneConfirmationOfACodeAtATimeAndAgainAfterItEnds)
{
    auto first = captureOutcome(links.confirmTVPairing(QStringLiteral("K1")));
    auto other = captureOutcome(links.confirmTVPairing(QStringLiteral("K2")));  // another code: fine
    // K1 is still in its wait here, so this call is refused before it reaches the confirmer; that
    // is why three calls leave only two codes in the list.
    const auto second = outcomeOf(links.confirmTVPairing(QStringLiteral("K1")));
    EXPECT_EQ(second.error, "Exception: Pairing already in progress for this code");
    EXPECT_TRUE(QCoro::waitFor(std::move(first)).ok());
    EXPECT_TRUE(QCoro::waitFor(std::move(other)).ok());
    EXPECT_EQ(confirmer.confirmed, (QStringList{"K1", "K2"}));

    confirmer.fail = true;
    EXPECT_EQ(outcomeOf(links.confirmTVPairing(QStringLiteral("K1"))).error,
              "Exception: Backend error: Pairing code already used");
    confirmer.fail = false;
    EXPECT_TRUE(outcomeOf(links.confirmTVPairing(QStringLiteral("K1"))).ok());  // the failure let it go
}

TEST_F(PairingConfirmationTest, SignedOutConfirmsNothingAndKeepsNoCode)
{
    confirmer.signedIn = false;
    // The second attempt is the real check: had the first left K1 marked as in progress, it would
    // get that error instead of the sign-in one.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(outcomeOf(links.confirmTVPairing(QStringLiteral("K1"))).error,
                  "Exception: You must be signed in to pair a TV. Please sign in first.");
    EXPECT_TRUE(confirmer.confirmed.isEmpty());
}

TEST(QrCode, ThePairingLinkDrawnAsAQrCodeReadsBackToItsCode)
{
    // The space, "&" and "/" test the escaping: a bare "&" would end the query value and leave
    // "K7Q2 Z". pairingCodeOf gives back even this code, whose form isPairingCode would refuse, so
    // the check of the form is a separate step.
    const QString code = QStringLiteral("K7Q2 Z&X/9");
    const QString link = TVPairingApi::pairingLink(kHost, code);
    const auto matrix = encodeQrCode(link);
    ASSERT_TRUE(matrix);
    const QStringList texts = decodeQrCodes(renderQrCode(*matrix, 280));
    ASSERT_EQ(texts, QStringList{link});
    EXPECT_EQ(DeepLinkService::pairingCodeOf(texts.front(), kHost), code);

    // A longer link needs a denser code; nothing fits beyond the largest version.
    const auto longer = encodeQrCode(link + QString(300, u'A'));
    ASSERT_TRUE(longer);
    EXPECT_GT(longer->version, matrix->version);
    // Lower-case letters need the byte mode of QR codes, which holds at most 2,953 bytes, far
    // below 8,000.
    EXPECT_FALSE(encodeQrCode(QString(8000, u'x')));
}

TEST(QRScanner, TakesTheFirstPairingLinkOfAPictureAndIgnoresOthersWhileBusy)
{
    DeepLinkService links(QStringLiteral("zuvelo-test-scanner"), kHost);
    QRScannerController scanner(links);
    // The result is the whole link, not its code, and is empty when no text is a pairing link. The
    // next call still answers after this find, so _onDetect does not make the scanner busy as
    // scanImage does.
    EXPECT_EQ(scanner._onDetect(
                  {"", "https://example.com/menu", "zuvelo://tv-pair?code=A", "zuvelo://tv-pair?code=B"}),
              "zuvelo://tv-pair?code=A");
    EXPECT_EQ(scanner._onDetect({"https://api.zuvelo.example/tv-pair?code=W"}),
              "https://api.zuvelo.example/tv-pair?code=W");
    EXPECT_EQ(scanner._onDetect({"hello"}), "");

    // A picture with an unrelated code beside the TV's, as a photo of a screen may have.
    QTemporaryDir dir;
    // The codes start at x = 20 and x = 460; a third would start at 900, just outside the picture,
    // so pass at most two texts.
    const auto draw = [&](const QString& name, const QStringList& texts) {
        QImage picture(900, 420, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        for (int i = 0; i < texts.size(); ++i)
            painter.drawImage(QPoint(20 + i * 440, 60), renderQrCode(*encodeQrCode(texts[i]), 300));
        painter.end();
        const QString path = dir.filePath(name);
        picture.save(path);
        return path;
    };
    const QString both = draw("both.png", {"https://example.com/menu", "zuvelo://tv-pair?code=TV1CODE"});
    const QString noCode = draw("nocode.png", {"zuvelo://tv-pair?x=1"});
    // The code unescapes to "<img src=x>", which is a link with a code but not one of an
    // acceptable form.
    const QString badCode = draw("badcode.png", {"zuvelo://tv-pair?code=%3Cimg%20src%3Dx%3E"});
    const QString unrelated = draw("other.png", {"https://example.com/menu"});

    EXPECT_EQ(scanner.scanImage(unrelated).value("state"), "none");
    EXPECT_EQ(scanner.scanImage(dir.filePath("missing.png")).value("state"), "unreadable");
    // A file URL is taken as well as the plain paths used in the other calls.
    const QVariantMap found = scanner.scanImage(QUrl::fromLocalFile(both).toString());
    EXPECT_EQ(found.value("state"), "code");
    EXPECT_EQ(found.value("code"), "TV1CODE");
    EXPECT_TRUE(scanner.processing());
    // This picture gives "error" once the scanner is free, so "busy" shows that it was turned away
    // without being judged.
    EXPECT_EQ(scanner.scanImage(noCode).value("state"), "busy");  // one code is handled at a time

    scanner.resumeScanning();
    const QVariantMap failed = scanner.scanImage(noCode);
    EXPECT_EQ(failed.value("state"), "error");
    EXPECT_EQ(failed.value("error"), "Exception: No pairing code found in QR code");
    scanner.resumeScanning();
    const QVariantMap refused = scanner.scanImage(badCode);
    EXPECT_EQ(refused.value("state"), "error");
    EXPECT_EQ(refused.value("error"), "Exception: This is not a valid TV pairing code.");
}

// The service chooses its codes' form; what none of them can be is refused before any dialog.
TEST(PairingCode, OnlyWhatCanBeAPairingCodeIsTaken)
{
    // Letters, digits, "-" and "_" are allowed, and 64 characters is the longest form: 64 times
    // "Z" passes here, 65 times fails below.
    for (const QString& code : {QStringLiteral("HJJGKARVINGB3AVMVGX5BSSDHA"), QStringLiteral("ABC123"),
                                QStringLiteral("ab-12_cd"), QString(64, u'Z')})
        EXPECT_TRUE(DeepLinkService::isPairingCode(code)) << code.toStdString();
    // "É" is a letter to Unicode but must fail, so a check by QChar::isLetter would be too wide. A
    // code that is still percent-escaped fails as well.
    for (const QString& code :
         {QString(), QStringLiteral("AB1"), QString(65, u'Z'), QString(6000, u'A'), QStringLiteral("ABC 123"),
          QStringLiteral("ABC/123"), QStringLiteral("<b>ABCD</b>"), QStringLiteral("ABC\u00c9123"),
          QStringLiteral("ABC%20123")})
        EXPECT_FALSE(DeepLinkService::isPairingCode(code)) << code.toStdString();
}

}  // namespace
