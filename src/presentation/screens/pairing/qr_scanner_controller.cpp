/*
 * Finds a pairing link in a picture's QR codes, takes the code out of it and, on a separate call,
 * has the deep-link service confirm it. scanImage chains the steps: read the picture, decode it,
 * pick a text with _onDetect, extract with pairingCodeOf. The processing flag it sets holds off
 * further pictures until resumeScanning is called.
 */
#include "presentation/screens/pairing/qr_scanner_controller.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "core/services/deep_link_service.h"
#include "platform/qr/qr_code.h"

#include <QImageReader>
#include <QPointer>

namespace zuvelo {

QRScannerController::QRScannerController(DeepLinkService& links, QObject* parent)
    : QObject(parent),
      m_links(links)
{}

QRScannerController* QRScannerController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<QRScannerController>::forQml();
}

QString QRScannerController::_onDetect(const QStringList& texts) const
{
    const QString webLink = m_links.apiHost() + QStringLiteral("/tv-pair");
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        // With an empty host the web link would be just "/tv-pair" and match foreign addresses, so
        // the host is tested first.
        if (text.contains(QLatin1StringView("zuvelo://tv-pair")) ||
            (!m_links.apiHost().isEmpty() && text.contains(webLink)))
            return text;
    }
    return {};
}

// Both failures are thrown with a translated message, which scanImage catches and returns as its
// error text.
QString QRScannerController::pairingCodeOf(const QString& text) const
{
    const std::optional<QString> code = DeepLinkService::pairingCodeOf(text.trimmed(), m_links.apiHost());
    if (!code)
        throw PairingConfirmationException(tr("No pairing code found in QR code"));
    if (!DeepLinkService::isPairingCode(*code))
        throw PairingConfirmationException(tr("This is not a valid TV pairing code."));
    return *code;
}

QVariantMap QRScannerController::scanImage(const QString& file)
{
    if (m_processing)
        return {{QStringLiteral("state"), QStringLiteral("busy")}};
    const QUrl url(file);
    // A plain path is no local-file URL and is used as given.
    const QString path = url.isLocalFile() ? url.toLocalFile() : file;
    QImageReader reader(path);
    // Must be set before read, so that a rotation stored in the picture is applied to the image.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcUi).noquote() << "⚠️ QR picture could not be read:" << reader.errorString();
        return {{QStringLiteral("state"), QStringLiteral("unreadable")}};
    }
    const QString text = _onDetect(decodeQrCodes(image));
    if (text.isEmpty())
        return {{QStringLiteral("state"), QStringLiteral("none")}};
    // Set only once a link was found, so an unreadable picture or one without a link leaves
    // scanning free. It stays set after both a code and an error; only resumeScanning clears it.
    m_processing = true;
    emit processingChanged();
    try {
        return {{QStringLiteral("state"), QStringLiteral("code")},
                {QStringLiteral("code"), pairingCodeOf(text)}};
    } catch (const std::exception& e) {
        return {{QStringLiteral("state"), QStringLiteral("error")}, {QStringLiteral("error"), errorText(e)}};
    }
}

void QRScannerController::resumeScanning()
{
    if (!m_processing)
        return;
    m_processing = false;
    emit processingChanged();
}

void QRScannerController::confirmTVPairing(const QString& code)
{
    confirm(code);
}

// Takes the code by value, since it is needed again after the wait. An empty failure text means
// success, and the one signal at the end reports either outcome.
QCoro::Task<> QRScannerController::confirm(QString code)
{
    QPointer<QRScannerController> self(this);
    QString failure;
    try {
        co_await m_links.confirmTVPairing(code);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    qCDebug(lcUi) << (failure.isEmpty() ? "✅ TV pairing confirmed" : "❌ TV pairing confirmation failed");
    emit confirmFinished(code, failure.isEmpty(), failure);
}

}  // namespace zuvelo
