#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

class Navigator;

// What the side drawer's sign-out needs of the application.
class AppDrawerServices {
public:
    virtual ~AppDrawerServices() = default;
    // Empties the catalogue on screen at once.
    virtual void clearChannels() = 0;
    // The one sign-out of this device: it always completes here, also without a network, and
    // never throws. True when the server heard of it.
    virtual QCoro::Task<bool> signOut() = 0;
};

// The side drawer of the touch layout: its entries' pages and its sign-out, which leaves the
// user on the guest home (that page loads the guest catalogue as it opens).
class AppDrawerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
    // The build's version (the project version CMake sets), as the header shows it.
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    AppDrawerController(AppDrawerServices& services, Navigator& navigator, QObject* parent = nullptr);
    static AppDrawerController* create(QQmlEngine*, QJSEngine*);

    bool signingOut() const { return m_signingOut; }
    static QString version();

    // An entry's page: the home replaces the page stack, every other page goes on top, so Back
    // returns to the page that had the drawer.
    Q_INVOKABLE void open(const QString& route);
    // The confirmed sign-out; a second request while one runs is ignored.
    Q_INVOKABLE void logout();

signals:
    void signingOutChanged();
    // The outcome for the window to show: a translation key, whether it is a success, and how
    // long it stays.
    void message(const QString& key, bool success, int durationMs);
    // The sign-out has ended and the guest home is on its way: the drawer closes.
    void loggedOut();

private:
    QCoro::Task<> logoutSteps();

    AppDrawerServices& m_services;
    Navigator& m_navigator;
    bool m_signingOut = false;
};

}  // namespace zuvelo
