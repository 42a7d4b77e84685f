#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

class DeepLinkService;

// The signed-in side of pairing: reads pairing links out of QR pictures (this desktop has no
// camera, so its scanner takes a picture file) and confirms a code through the deep-link
// service. A code is only confirmed after the user said yes in the confirmation dialog.
class QRScannerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool processing READ processing NOTIFY processingChanged)

public:
    explicit QRScannerController(DeepLinkService& links, QObject* parent = nullptr);
    static QRScannerController* create(QQmlEngine*, QJSEngine*);

    bool processing() const { return m_processing; }

    // One detection: the first text that names a pairing link (a plain substring test, as a
    // camera's detections are tested), or empty when none does.
    QString _onDetect(const QStringList& texts) const;
    // The code of a recognised text, or raises "No pairing code found in QR code" (or, for a
    // code that cannot be a pairing code, "This is not a valid TV pairing code.").
    QString pairingCodeOf(const QString& text) const;

    // Reads the picture at `file` (a path or a file: URL). Answers {"state": "none"} when no
    // pairing link is in it; {"state": "code", "code": ...} for a pairing link with a code;
    // {"state": "error", "error": ...} for a link without one or a picture that cannot be read.
    // While a code is being handled (processing), further pictures are ignored ("busy").
    Q_INVOKABLE QVariantMap scanImage(const QString& file);
    // Ends the handling of the last picture: scanning may go on ("Try Again").
    Q_INVOKABLE void resumeScanning();
    // Confirms the code; emits confirmFinished with the outcome.
    Q_INVOKABLE void confirmTVPairing(const QString& code);

signals:
    void processingChanged();
    void confirmFinished(const QString& code, bool ok, const QString& error);

private:
    QCoro::Task<> confirm(QString code);

    DeepLinkService& m_links;
    bool m_processing = false;
};

}  // namespace zuvelo
