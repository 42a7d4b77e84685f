#pragma once

#include "presentation/screens/auth/account_actions.h"
#include "presentation/screens/auth/form_controller.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The password screens: the first password of a new account, the request for a new password
// sent over Telegram, and a new password after a verified reset code. The errors are keyed
// "email", "password" and "passwordConfirm".
class PasswordController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    PasswordController(AccountActions& actions, Navigator& navigator, QObject* parent = nullptr);
    static PasswordController* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void createAccount(const QString& email, const QString& password,
                                   const QString& confirmation);
    Q_INVOKABLE void requestReset(const QString& email);
    Q_INVOKABLE void resetPassword(const QString& password, const QString& confirmation);

    QCoro::Task<> handleCreateAccount(QString email, QString password, QString confirmation);
    QCoro::Task<> handleSendResetCode(QString email);
    QCoro::Task<> handleResetPassword(QString password, QString confirmation);

signals:
    void failed(const QString& message, int durationMs, bool startOverAction);
    void succeeded(const QString& message);

private:
    bool checkPasswords(const QString& password, const QString& confirmation);

    AccountActions& m_actions;
    Navigator& m_navigator;
};

}  // namespace zuvelo
