#pragma once

#include "presentation/screens/touch/touch_services.h"

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The account and catalogue operations of the touch screens, scripted by the tests. Loads
// finish at once unless held; favourites live in a set.
class FakeTouchSession : public QObject, public TouchSession {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int loadCalls MEMBER m_loadCalls NOTIFY changed)
    Q_PROPERTY(bool lastForce MEMBER m_lastForce NOTIFY changed)
    Q_PROPERTY(QString error MEMBER m_error NOTIFY changed)
    Q_PROPERTY(bool signedIn MEMBER m_signedIn NOTIFY changed)
    // The read at which the account row gets its playlist address (0: never).
    Q_PROPERTY(int credentialsOnRead MEMBER m_credentialsOnRead NOTIFY changed)
    Q_PROPERTY(bool failReads MEMBER m_failReads NOTIFY changed)
    Q_PROPERTY(int reads MEMBER m_reads NOTIFY changed)
    Q_PROPERTY(int lastTab MEMBER m_lastTab NOTIFY changed)

public:
    static FakeTouchSession& instance();
    static FakeTouchSession* create(QQmlEngine*, QJSEngine*);

    QCoro::Task<> smartLoadUserContent(bool forceRefresh) override;
    QString catalogueError() const override { return m_error; }
    bool isFavorite(const QString& channelId) const override { return m_favorites.contains(channelId); }
    QCoro::Task<bool> toggleFavorite(QString channelId) override;
    bool isSignedIn() const override { return m_signedIn; }
    QCoro::Task<bool> hasPlaylistCredentials() override;
    std::optional<int> lastTabIndex() override;
    void saveNavigationState(const QString&, int) override {}

    Q_INVOKABLE void reset();
    // The development switch of the layout test, as the app's command line sets it.
    Q_INVOKABLE void forceTouchLayout(bool forced);

signals:
    void changed();
    // A load began; a test may fill the catalogue in answer.
    void loadRequested(bool forceRefresh);
    void favoriteToggled(const QString& channelId);

private:
    // Not default-constructible: QML must ask create() for the one instance.
    struct Token {};
    explicit FakeTouchSession(Token) {}

    int m_loadCalls = 0;
    bool m_lastForce = false;
    QString m_error;
    bool m_signedIn = false;
    int m_credentialsOnRead = 0;
    bool m_failReads = false;
    int m_reads = 0;
    int m_lastTab = -1;
    QSet<QString> m_favorites;
};

}  // namespace zuvelo
