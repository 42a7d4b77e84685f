#pragma once

#include "services/navigation/navigator.h"
#include "services/navigation/routes.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// Where a navigation must go instead of the requested location.
struct Redirect {
    QString location;
    QString message;  // shown to the user when not empty
};

// The router's global redirect, consulted on every navigation with the matched location.
class NavigationGuard {
public:
    virtual ~NavigationGuard() = default;
    virtual QCoro::Task<std::optional<Redirect>> redirectFor(QString location) = 0;
};

// One route: a path (":name" segments match any one segment), its name, the screen it shows and
// how the navigation's extra argument becomes the screen's properties (throws RouteError).
struct Route {
    QString path;
    QString name;
    QString screen;
    std::function<QVariantMap(const QVariant& extra)> build;
};

// The application's one router: a flat table of named paths, a global redirect with a limit,
// and an error page. Screens navigate by path (go replaces the stack, push adds a page); the
// QML host listens to pageReady and shows the screen.
class AppRouter : public QObject, public Navigator {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    // A navigation is waiting for its guard (a slow or silent server behind it): the page it
    // asked for is not shown yet.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

public:
    static constexpr int kRedirectLimit = 5;
    static constexpr auto kErrorScreen = "ErrorPage";

    explicit AppRouter(NavigationGuard* guard, QObject* parent = nullptr);

    // QML reaches the router the root created.
    static AppRouter* create(QQmlEngine*, QJSEngine*);

    // The application's route table, in order.
    static QList<Route> routeTable();

    QString location() const { return m_location; }
    bool waiting() const { return m_waiting; }

    // How a page enters the stack.
    enum class Mode { Push, ReplaceStack, ReplaceTop };
    Q_ENUM(Mode)

    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {}) override;
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {}) override;
    Q_INVOKABLE void replace(const QString& location, const QVariant& extra = {}) override;
    void cancelPending() override;

    struct Page {
        QString location;  // after redirects
        QString screen;
        QVariantMap properties;
    };
    // Runs the guard and the route table for one navigation. Never throws: an unknown path,
    // a broken extra argument or a redirect loop give the error page.
    QCoro::Task<Page> resolve(QString location, QVariant extra);

    static QString matchedLocation(const QString& address);  // the path, without the query

signals:
    void pageReady(const QString& screen, const QVariantMap& properties, zuvelo::AppRouter::Mode mode);
    void notice(const QString& message);
    void locationChanged();
    void waitingChanged();

private:
    QCoro::Task<> navigate(QString location, QVariant extra, Mode mode);
    const Route* match(const QString& path) const;
    void setWaiting(bool waiting);

    NavigationGuard* m_guard;
    QList<Route> m_routes;
    QString m_location;
    quint64 m_generation = 0;  // a later navigation wins over one still being guarded
    bool m_waiting = false;    // the latest navigation is being guarded
};

}  // namespace zuvelo
