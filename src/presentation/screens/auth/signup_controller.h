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

// The two sign-up screens: the e-mail form that has a code sent, and the full form that
// registers with a Telegram handle. Fields are checked together, and only on submit; the errors
// are keyed "email", "handle", "handleConfirm", "password" and "passwordConfirm".
class SignupController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    SignupController(AccountActions& actions, Navigator& navigator, QObject* parent = nullptr);
    static SignupController* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void sendCode(const QString& email);
    Q_INVOKABLE void signUp(const QString& email, const QString& handle, const QString& handleConfirm,
                            const QString& password, const QString& passwordConfirm);
    Q_INVOKABLE bool openTelegramLink(const QString& url);

    QCoro::Task<> handleSendOTP(QString email);
    QCoro::Task<> handleSignup(QString email, QString handle, QString handleConfirm, QString password,
                               QString passwordConfirm);

signals:
    void failed(const QString& message, int durationMs, bool signInAction);
    void succeeded(const QString& message);
    void accountExists();
    void telegramLinkRequired(const QString& url);

private:
    AccountActions& m_actions;
    Navigator& m_navigator;
};

}  // namespace zuvelo
