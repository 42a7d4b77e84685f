#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QJSEngine;
class QNetworkAccessManager;
class QNetworkReply;
class QQmlEngine;
class QTimer;

namespace zuvelo {

// The platform's report of which network types are up ("wifi", "ethernet", "none", ...).
class NetworkTypesSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws when the platform cannot report.
    virtual QStringList currentTypes() = 0;

signals:
    void typesChanged(const QStringList& types);
};

// Tells whether the internet is reachable: the platform's network types plus an active probe of
// a few endpoints (which alone decides when the platform cannot report). Both flags start true,
// so the app counts as online until a check says not.
// QML sees the process-wide instance as the singleton Connectivity.
class ConnectivityService : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Connectivity)
    QML_SINGLETON
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY connectionResult)
    Q_PROPERTY(bool hasInternetAccess READ hasInternetAccess NOTIFY connectionResult)

public:
    struct Options {
        QList<QUrl> endpoints;                           // tried in order
        std::chrono::milliseconds requestTimeout{3000};  // per HEAD request
        std::chrono::milliseconds probeTimeout{5000};    // the whole probe
        // While offline, checked again this often: a way back that no network change announces
        // (the server, or the link beyond the router, returning) still ends the offline state.
        std::chrono::milliseconds offlineRecheck{15000};
        // A followed request that contradicts the last reading starts a check, at most this often.
        std::chrono::milliseconds contradictionSpacing{5000};
    };

    // The process-wide instance, created on first use with the platform source and the
    // configured endpoints.
    static ConnectivityService& instance();
    static ConnectivityService* create(QQmlEngine*, QJSEngine*);
    static Options defaultOptions();

    ConnectivityService(std::unique_ptr<NetworkTypesSource> source, Options options,
                        QObject* parent = nullptr);
    ~ConnectivityService() override;

    bool isConnected() const { return m_isConnected; }
    bool hasInternetAccess() const { return m_hasInternetAccess; }

    // One check, then follow the platform's network changes.
    QCoro::Task<> initialize();
    // Never fails; publishes its probe result on connectionResult when it ends.
    QCoro::Task<> checkConnectivity();

    // For QML, which cannot wait for a task: start one and let its result arrive as a signal.
    Q_INVOKABLE void initializeInBackground() { initialize(); }
    Q_INVOKABLE void checkInBackground() { checkConnectivity(); }

    // Watches the app's own requests on this manager: one that cannot reach its server while the
    // app counts as online, or one answered while it counts as offline, starts a check. Without
    // it a server lost mid-session (no network change to announce it) would never show offline.
    void followRequests(QNetworkAccessManager& network);
    // One of the app's requests has waited a while for its answer: while the app counts as online,
    // start a check as a failed followed request would. A silent server fails no request until
    // its time-out, so a caller that cannot wait that long tells the service itself.
    void requestUnanswered();

signals:
    // One event per finished check: the probe's result (the result stream).
    void connectionResult(bool reachable);
    // A check found the internet reachable after one that did not.
    void reachableAgain();

private:
    QCoro::Task<bool> _checkInternetAccess();
    void requestFinished(QNetworkReply* reply);
    void checkContradiction(const char* reason);

    std::unique_ptr<NetworkTypesSource> m_source;
    Options m_options;
    QNetworkAccessManager* m_network;
    QTimer* m_offlineRecheck;
    bool m_isConnected = true;
    bool m_hasInternetAccess = true;
    bool m_contradictionCheck = false;  // a check started by a followed request is running
    QElapsedTimer m_sinceContradictionCheck;
};

}  // namespace zuvelo
