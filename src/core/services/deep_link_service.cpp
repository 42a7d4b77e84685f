/*
 * Takes links from the command line or a local socket and turns TV pairing links into calls of
 * onTVPairRequest with their code; other links are dropped silently. A second process hands its
 * link over with forwardToRunningInstance(), and the listening one reads it in the socket handler
 * that initialize() sets up, one link per line. Set onTVPairRequest before initialize(), which
 * handles its own link at once. Confirming is a separate step, confirmTVPairing(), which keeps the
 * codes under way in a set.
 */
#include "core/services/deep_link_service.h"

#include "core/config/build_settings.h"
#include "core/logging/log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QUrlQuery>

#include <algorithm>

namespace zuvelo {

DeepLinkService& DeepLinkService::instance()
{
    static auto* service =
        new DeepLinkService(defaultServerName(), QUrl(QString::fromUtf8(settings::kApiBaseUrl)).host());
    return *service;
}

DeepLinkService::DeepLinkService(QString serverName, QString apiHost, QObject* parent)
    : QObject(parent),
      m_serverName(std::move(serverName)),
      m_apiHost(std::move(apiHost))
{}

DeepLinkService::~DeepLinkService()
{
    dispose();
}

QString DeepLinkService::defaultServerName()
{
    // One running instance per user and data folder: another user's instance, or one with a data
    // folder of its own (a development instance, a test's), is not ours to talk to.
    const QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toUtf8();
    // Sender and listener must arrive at the same name, and the folder depends on the
    // application's name, so that has to be set before this is called.
    return QStringLiteral("zuvelo-links-%1-%2")
        .arg(
            qEnvironmentVariable("USER", QStringLiteral("user")),
            QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12)));
}

QString DeepLinkService::initialLinkFrom(const QStringList& arguments)
{
    // Index 0 is the program itself. The first match wins; no match gives an empty string.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QLatin1StringView("zuvelo://")) ||
            argument.startsWith(QLatin1StringView("https://")))
            return argument;
    }
    return {};
}

bool DeepLinkService::forwardToRunningInstance(const QString& serverName, const QString& link)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    // The wait calls block and need no event loop, so this can run before one starts.
    if (!socket.waitForConnected(300))
        return false;
    // The newline ends the link: the receiver acts only on complete lines.
    socket.write(link.toUtf8() + '\n');
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

QCoro::Task<> DeepLinkService::initialize(QString initialLink, bool listen)
{
    if (!initialLink.isEmpty())
        handleDeepLink(initialLink);
    if (m_server || !listen)
        co_return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);  // only this user may send links
    // A live instance holding the name fails here too, and the cleanup would take its socket, so
    // try forwardToRunningInstance() first.
    if (!m_server->listen(m_serverName)) {
        // A socket left by a crashed instance blocks the name: clear it once and retry.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            qCWarning(lcApp).noquote() << "❌ Deep link error:" << m_server->errorString();
            co_return;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // An unfinished line stays buffered until more data arrives.
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine(4096).trimmed();
                    if (!line.isEmpty())
                        handleDeepLink(QString::fromUtf8(line));
                }
            });
        }
    });
}

std::optional<QString> DeepLinkService::pairingCodeOf(const QString& link, const QString& apiHost)
{
    const QUrl url(link, QUrl::StrictMode);
    // port() is -1 when the link names none, so even an explicit :443 is refused.
    if (!url.isValid() || !url.userInfo().isEmpty() || url.port() != -1 || url.hasFragment())
        return std::nullopt;
    // For the app scheme tv-pair is the host, so the path must be empty; a slash before the query
    // makes it "/" and the link is refused.
    const bool appLink = url.scheme() == QLatin1StringView("zuvelo") &&
                         url.host() == QLatin1StringView("tv-pair") && url.path().isEmpty();
    const bool webLink = url.scheme() == QLatin1StringView("https") && !apiHost.isEmpty() &&
                         url.host() == apiHost && url.path() == QLatin1StringView("/tv-pair");
    if (!appLink && !webLink)
        return std::nullopt;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // Just one parameter is accepted: code=A&code=B gives two items and is refused, as is an extra
    // parameter of another name.
    if (items.size() != 1 || items.front().first != QLatin1StringView("code") ||
        items.front().second.isEmpty())
        return std::nullopt;
    return items.front().second;
}

bool DeepLinkService::isPairingCode(const QString& code)
{
    constexpr qsizetype kShortest = 4;
    constexpr qsizetype kLongest = 64;
    if (code.size() < kShortest || code.size() > kLongest)
        return false;
    return std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        // isLetterOrNumber() accepts letters of other scripts too; the limit of 128 leaves the
        // ASCII ones.
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_');
    });
}

void DeepLinkService::handleDeepLink(const QString& link)
{
    const std::optional<QString> code = pairingCodeOf(link, m_apiHost);
    if (!code || !onTVPairRequest)
        return;
    onTVPairRequest(*code);
}

QCoro::Task<bool> DeepLinkService::confirmTVPairing(QString code)
{
    // Thrown before Release exists, so a refused second call does not remove the code of the one
    // still running.
    if (m_codesInProgress.contains(code))
        throw PairingConfirmationException(tr("Pairing already in progress for this code"));
    m_codesInProgress.insert(code);
    // The code leaves the set however the confirmation ends.
    struct Release {
        QPointer<DeepLinkService> service;
        QString code;
        ~Release()
        {
            if (service)
                service->m_codesInProgress.remove(code);
        }
    } release{this, code};
    TVPairingConfirmer* confirmer = m_confirmer;
    std::optional<TVPairingConfirmer::Tokens> tokens;
    if (confirmer)
        tokens = co_await confirmer->currentSessionTokens();
    // Having no confirmer counts as signed out. Release still frees the code, so the user can try
    // again.
    if (!tokens)
        throw PairingConfirmationException(tr("You must be signed in to pair a TV. Please sign in first."));
    qCDebug(lcApp) << "📺 Confirming a TV pairing";
    const bool confirmed = co_await confirmer->confirm(code, *tokens);
    co_return confirmed;
}

// Can run more than once, as the destructor calls it too: the server pointer is cleared after the
// first time. A confirmation under way is not stopped.
void DeepLinkService::dispose()
{
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    onTVPairRequest = nullptr;
}

}  // namespace zuvelo
