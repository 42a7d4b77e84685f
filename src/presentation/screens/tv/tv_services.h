#pragma once

#include "presentation/screens/tv/tv_catalogue_source.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// What the TV screens need of the rest of the app, wired once at start-up: the catalogue, the
// router, the sign-out, the navigation-state store and the user's country. Every navigation is
// also announced by navigationRequested, so tests can watch it without a router.
class TVServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(zuvelo::TVCatalogueSource* source READ source WRITE setSource NOTIFY sourceChanged)

public:
    struct Hooks {
        std::function<void(const QString& location, const QVariant& extra)> push;
        std::function<void(const QString& location, const QVariant& extra)> go;
        std::function<QCoro::Task<>()> signOut;  // the hosted backend's sign-out; may throw
        std::function<void(const QString& route, int tabIndex)> saveNavigationState;
        std::function<QCoro::Task<std::optional<QString>>()> userCountryCode;  // two letters or none
    };

    static TVServices& instance();
    static TVServices* create(QQmlEngine*, QJSEngine*);
    // Called once by the app before the first TV screen shows.
    static void configure(TVCatalogueSource* source, Hooks hooks);

    TVCatalogueSource* source() const { return m_source; }
    void setSource(TVCatalogueSource* source);
    const Hooks& hooks() const { return m_hooks; }

    // Pushes the player route with the channel record as its extra.
    Q_INVOKABLE void openPlayer(const QVariant& channel);
    Q_INVOKABLE void saveNavigationState(const QString& route, int tabIndex);
    // Clears the catalogue, signs out, then replaces the stack with "/login". A failing sign-out
    // leaves the shell where it is (signOutFailed).
    Q_INVOKABLE void signOut();
    // The overlay of quick actions is not built yet: the request is announced only.
    Q_INVOKABLE void showQuickAccess();
    Q_INVOKABLE bool shouldUseTVLayout(qreal width, qreal height) const;

    QCoro::Task<std::optional<QString>> userCountryCode();

signals:
    void sourceChanged();
    void navigationRequested(const QString& location, const QVariant& extra, bool replaceStack);
    void quickAccessRequested();
    void navigationStateSaved(const QString& route, int tabIndex);
    void signOutFailed(const QString& message);

private:
    TVServices() = default;
    QCoro::Task<> runSignOut();

    QPointer<TVCatalogueSource> m_source;
    Hooks m_hooks;
};

}  // namespace zuvelo
