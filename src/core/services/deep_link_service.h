#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include "core/error/exceptions.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLocalServer;

namespace zuvelo {

// A failed pairing confirmation; its text form is "Exception: " and the message.
class PairingConfirmationException : public AppException {
public:
    explicit PairingConfirmationException(QString message) : AppException("Exception: ", std::move(message))
    {}
};

// How a confirmation reaches the service: the root implements it over the hosted session and the
// pairing requests.
class TVPairingConfirmer {
public:
    struct Tokens {
        QString accessToken;
        QString refreshToken;
    };
    virtual ~TVPairingConfirmer() = default;
    // The current session's tokens, the access token refreshed first when it runs out soon; none
    // when nobody is signed in.
    virtual QCoro::Task<std::optional<Tokens>> currentSessionTokens() = 0;
    // True when the service confirmed the code; raises with the failure's message otherwise.
    virtual QCoro::Task<bool> confirm(QString code, Tokens tokens) = 0;
};

// Receives the links that open the app ("zuvelo://tv-pair?code=..." and the REST API host's
// "/tv-pair?code=..." web link) and hands a pairing code to the root. On the desktop a link
// arrives as the first argument of a start; a second start hands its link to the running
// instance over a local socket and exits.
class DeepLinkService : public QObject {
    Q_OBJECT

public:
    static DeepLinkService& instance();
    // apiHost: the REST API's host, whose https "/tv-pair" links are ours too.
    DeepLinkService(QString serverName, QString apiHost, QObject* parent = nullptr);
    ~DeepLinkService() override;

    // The link this process was started with (first argument that looks like a link), if any.
    static QString initialLinkFrom(const QStringList& arguments);
    // A second start: hands the link to a running instance. True when one took it.
    static bool forwardToRunningInstance(const QString& serverName, const QString& link);
    static QString defaultServerName();

    // The code of a pairing link, read strictly: "zuvelo://tv-pair?code=..." or
    // "https://<apiHost>/tv-pair?code=...", no user, port or fragment, and exactly one non-empty
    // "code" parameter. None for anything else.
    static std::optional<QString> pairingCodeOf(const QString& link, const QString& apiHost);
    // Whether the text can be a pairing code at all: 4 to 64 letters, digits, "-" or "_". The
    // service chooses the code's form; none it issues is shorter, longer or has other characters,
    // and a code goes unescaped into a request path.
    static bool isPairingCode(const QString& code);
    const QString& apiHost() const { return m_apiHost; }
    void setApiHost(QString apiHost) { m_apiHost = std::move(apiHost); }

    std::function<void(const QString& code)> onTVPairRequest;
    // Set by the root before the first confirmation.
    void setConfirmer(TVPairingConfirmer* confirmer) { m_confirmer = confirmer; }

    // Handles the start link, then listens for links from later starts (unless the caller
    // receives those itself, as the app does through SingleInstance).
    QCoro::Task<> initialize(QString initialLink = {}, bool listen = true);
    void handleDeepLink(const QString& link);
    void dispose();

    // Confirms a code with this device's session. A code is confirmed once at a time on this
    // device: a second confirmation while the first runs fails at once. Raises
    // PairingConfirmationException (or the confirmer's failure) on failure.
    QCoro::Task<bool> confirmTVPairing(QString code);

private:
    QString m_serverName;
    QString m_apiHost;
    QLocalServer* m_server = nullptr;
    TVPairingConfirmer* m_confirmer = nullptr;
    QSet<QString> m_codesInProgress;
};

}  // namespace zuvelo
