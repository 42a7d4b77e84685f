#pragma once

#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_content_fetch.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

class ContentRotationService;

// What the TV shell asks of the signed-in account and its stores.
class TVSession {
public:
    virtual ~TVSession() = default;
    virtual QCoro::Task<> signOut() = 0;  // the hosted backend's sign-out; may throw
    virtual void saveNavigationState(const QString& route, int tabIndex) = 0;
    virtual QCoro::Task<std::optional<QString>> userCountryCode() = 0;  // two letters or none
};

// What the TV screens need of the rest of the app: the catalogue, the navigator and the session.
// The root owns the one instance QML sees. Every navigation is also announced by
// navigationRequested, so tests can watch it without a router; without a navigator or a session
// (test harnesses) the navigation is only announced and nothing is signed out or stored.
class TVServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(zuvelo::TVCatalogueSource* source READ source WRITE setSource NOTIFY sourceChanged)
    // The tabs' own fetches; none: they fetch nothing (harnesses).
    Q_PROPERTY(zuvelo::TVContentFetch* contentFetch READ contentFetch WRITE setContentFetch NOTIFY
                   contentFetchChanged)

public:
    TVServices(Navigator* navigator, TVSession* session, QObject* parent = nullptr);

    // The root's instance, for QML and for the objects QML creates.
    static TVServices& instance();
    static TVServices* create(QQmlEngine*, QJSEngine*);

    TVCatalogueSource* source() const { return m_source; }
    void setSource(TVCatalogueSource* source);
    // The home's content rotation over the app's preferences; none in harnesses.
    ContentRotationService* rotation() const { return m_rotation; }
    void setRotation(ContentRotationService* rotation) { m_rotation = rotation; }
    TVContentFetch* contentFetch() const { return m_contentFetch; }
    void setContentFetch(TVContentFetch* fetch);

    // Pushes the player route with the channel record as its extra.
    Q_INVOKABLE void openPlayer(const QVariant& channel);
    // Pushes the series detail route with the series record as its extra.
    Q_INVOKABLE void openSeries(const QVariant& series);
    // Pushes the screen registered under this name as a page above the current one, given these
    // properties (a detail page that has no route of its own).
    Q_INVOKABLE void openPage(const QString& screen, const QVariantMap& properties);
    Q_INVOKABLE void saveNavigationState(const QString& route, int tabIndex);
    // Clears the catalogue, signs out, then replaces the stack with "/login". A failing sign-out
    // leaves the shell where it is (signOutFailed).
    Q_INVOKABLE void signOut();
    // Asks the window to open the quick-access overlay (quickAccessRequested).
    Q_INVOKABLE void showQuickAccess();
    Q_INVOKABLE bool shouldUseTVLayout(qreal width, qreal height) const;

    QCoro::Task<std::optional<QString>> userCountryCode();

signals:
    void sourceChanged();
    void contentFetchChanged();
    void navigationRequested(const QString& location, const QVariant& extra, bool replaceStack);
    void quickAccessRequested();
    void pageRequested(const QString& screen, const QVariantMap& properties);
    void navigationStateSaved(const QString& route, int tabIndex);
    void signOutFailed(const QString& message);

private:
    QCoro::Task<> runSignOut();

    Navigator* m_navigator;
    TVSession* m_session;
    QPointer<TVCatalogueSource> m_source;
    ContentRotationService* m_rotation = nullptr;
    QPointer<TVContentFetch> m_contentFetch;
};

}  // namespace zuvelo
