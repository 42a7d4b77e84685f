#pragma once

#include "presentation/screens/auth/account_actions.h"
#include "presentation/screens/auth/screen_visit.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The password screens: the first password of a new account, the request for a new password
// sent over Telegram, and a new password after a verified reset code.
class PasswordController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)

public:
    PasswordController(AccountActions& actions, Navigator& navigator, QObject* parent = nullptr);
    static PasswordController* create(QQmlEngine*, QJSEngine*);

    bool loading() const { return m_loading; }
    // "email", "password" or "passwordConfirm" -> message.
    QVariantMap errors() const { return m_errors; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE QVariantMap strength(const QString& password) const;
    Q_INVOKABLE void createAccount(const QString& email, const QString& password,
                                   const QString& confirmation);
    Q_INVOKABLE void requestReset(const QString& email);
    Q_INVOKABLE void resetPassword(const QString& password, const QString& confirmation);

    QCoro::Task<> handleCreateAccount(QString email, QString password, QString confirmation);
    QCoro::Task<> handleSendResetCode(QString email);
    QCoro::Task<> handleResetPassword(QString password, QString confirmation);

signals:
    void loadingChanged();
    void errorsChanged();
    void failed(const QString& message, int durationMs, bool startOverAction);
    void succeeded(const QString& message);

private:
    bool checkPasswords(const QString& password, const QString& confirmation);
    bool setErrors(QVariantMap errors);
    void setLoading(bool loading);

    AccountActions& m_actions;
    Navigator& m_navigator;
    ScreenVisit m_visit;
    QVariantMap m_errors;
    bool m_loading = false;
};

}  // namespace zuvelo
