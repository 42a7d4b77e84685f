#pragma once

#include "core/utils/clock.h"
#include "domain/entities/user_account.h"
#include "presentation/screens/auth/screen_visit.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The sign-in form's logic: validation on submit, the sign-in call, and where the account's
// state leads. The page binds to its properties and calls submit(); the root owns the one
// instance the page shows.
class LoginController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString emailError READ emailError NOTIFY validationChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY validationChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    // Signs in and answers the account row; throws with a text the page shows.
    using SignIn = std::function<QCoro::Task<UserAccount>(QString email, QString password)>;

    LoginController(SignIn signIn, Navigator& navigator, const Clock& clock = Clock::system(),
                    QObject* parent = nullptr);
    static LoginController* create(QQmlEngine*, QJSEngine*);

    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    bool loading() const { return m_loading; }

    // The page came up (answers its visit) or went away: an answer that arrives after the page
    // went changes nothing.
    Q_INVOKABLE int open();
    Q_INVOKABLE void close(int visit);
    // Validates both fields together; true when both pass.
    Q_INVOKABLE bool validate(const QString& email, const QString& password);
    Q_INVOKABLE void submit(const QString& email, const QString& password);
    QCoro::Task<> handleLogin(QString email, QString password);

    // Where a signed-in account goes; none leaves the page where it is (with a message).
    struct Destination {
        QString location;
        QVariant extra;
        QString message;  // shown when location is empty
    };
    static Destination destinationFor(const UserAccount& account, const Clock& clock);
    static QString failureText(const QString& error);

signals:
    void validationChanged();
    void loadingChanged();
    void failed(const QString& message);

private:
    void setLoading(bool loading);

    SignIn m_signIn;
    Navigator& m_navigator;
    const Clock* m_clock;
    QString m_emailError;
    QString m_passwordError;
    bool m_loading = false;
    ScreenVisit m_visit;
};

}  // namespace zuvelo
