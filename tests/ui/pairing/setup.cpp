// The pairing confirmation dialog over the real scanner controller and deep-link service, with a
// confirmer that records the codes it was asked to confirm and a local server that counts every
// connection made to it (an image the dialog must never fetch); the TV pairing screen over the
// real controller, with a service that issues a code at once and never confirms it.
#include "core/qml/root_instance.h"
#include "core/services/deep_link_service.h"
#include "presentation/screens/pairing/qr_scanner_controller.h"
#include "presentation/screens/pairing/tv_pairing_controller.h"
#include "support/recording_navigator.h"

#include <QColor>
#include <QDir>
#include <QHostAddress>
#include <QImage>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

class PairingTesting : public QObject, public zuvelo::TVPairingConfirmer {
    Q_OBJECT
    Q_PROPERTY(QStringList confirmed MEMBER confirmed NOTIFY changed)
    Q_PROPERTY(int fetches MEMBER fetches NOTIFY changed)
    // Whether this device has a session to hand over.
    Q_PROPERTY(bool signedIn MEMBER signedIn NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
    // A picture with no QR code in it, in a folder whose name a file URL must percent-encode,
    // as the file dialog answers it.
    Q_PROPERTY(QUrl plainPictureUrl READ plainPictureUrl CONSTANT)

public:
    PairingTesting()
    {
        m_images.listen(QHostAddress::LocalHost);
        connect(&m_images, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_images.nextPendingConnection()) {
                socket->close();
                socket->deleteLater();
                ++fetches;
                emit changed();
            }
        });
    }

    Q_INVOKABLE void reset()
    {
        confirmed.clear();
        fetches = 0;
        signedIn = true;
        emit changed();
    }
    QString imageUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/x.png").arg(m_images.serverPort());
    }

    QUrl plainPictureUrl()
    {
        if (m_pictures.isValid() && m_picture.isEmpty()) {
            const QString folder = m_pictures.filePath(QStringLiteral("My Pictures \u00e9t\u00e9"));
            QDir().mkpath(folder);
            QImage blank(64, 64, QImage::Format_RGB32);
            blank.fill(Qt::white);
            m_picture = folder + QStringLiteral("/blank 100%.png");
            blank.save(m_picture);
        }
        return QUrl::fromLocalFile(m_picture);
    }

    // The path of a new plain picture of that file name.
    Q_INVOKABLE QString plainPicturePath(const QString& name)
    {
        QImage blank(64, 64, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QString path = m_pictures.filePath(name);
        blank.save(path, "PNG");
        return path;
    }

    QCoro::Task<std::optional<Tokens>> currentSessionTokens() override
    {
        std::optional<Tokens> tokens;
        if (signedIn)
            tokens = Tokens{QStringLiteral("access"), QStringLiteral("refresh")};
        co_return tokens;
    }
    QCoro::Task<bool> confirm(QString code, Tokens) override
    {
        confirmed << code;
        emit changed();
        co_return true;
    }

    QStringList confirmed;
    int fetches = 0;
    bool signedIn = true;

signals:
    void changed();

private:
    QTcpServer m_images;
    QTemporaryDir m_pictures;
    QString m_picture;
};

// The TV's side of the service: a code at once, a status that stays pending.
class WaitingPairing final : public zuvelo::TVPairingEnvironment {
public:
    QCoro::Task<zuvelo::PairingCode> generate() override
    {
        zuvelo::PairingCode code{QStringLiteral("HJJGKARVINGB3AVMVGX5BSSDHA"), 600};
        co_return code;
    }
    QCoro::Task<zuvelo::PairingStatus> status(QString) override { co_return zuvelo::PairingStatus{}; }
    QCoro::Task<QString> signInWithHandedOverSession(QString) override { co_return QString(); }
    void loadUserContent() override {}
    int loadedItemCount() override { return 0; }
    bool contentLoading() override { return false; }
    QString apiHost() override { return QStringLiteral("api.test"); }
    QObject* catalogue() override { return nullptr; }
};

}  // namespace

void setUpUiTest()
{
    using namespace zuvelo;
    static PairingTesting testing;
    static DeepLinkService links(QStringLiteral("zuvelo-pairing-ui-test"), QStringLiteral("api.test"));
    links.setConfirmer(&testing);
    static QRScannerController scanner(links);
    RootInstance<QRScannerController>::set(&scanner);
    static WaitingPairing tvSide;
    static RecordingNavigator navigator;
    static TVPairingController tvPairing(tvSide, navigator);
    RootInstance<TVPairingController>::set(&tvPairing);
    qmlRegisterSingletonInstance("Zuvelo.Testing.Pairing", 1, 0, "PairingTesting", &testing);
}

#include "setup.moc"
