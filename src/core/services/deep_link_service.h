#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

class QLocalServer;

namespace zuvelo {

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

    std::function<void(const QString& code)> onTVPairRequest;

    // Handles the start link, then listens for links from later starts (unless the caller
    // receives those itself, as the app does through SingleInstance).
    QCoro::Task<> initialize(QString initialLink = {}, bool listen = true);
    void handleDeepLink(const QString& link);
    void dispose();

private:
    QString m_serverName;
    QString m_apiHost;
    QLocalServer* m_server = nullptr;
};

}  // namespace zuvelo
