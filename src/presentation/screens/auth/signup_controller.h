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

// The two sign-up screens: the e-mail form that has a code sent, and the full form that
// registers with a Telegram handle. Fields are checked together, and only on submit.
class SignupController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)

public:
    SignupController(AccountActions& actions, Navigator& navigator, QObject* parent = nullptr);
    static SignupController* create(QQmlEngine*, QJSEngine*);

    bool loading() const { return m_loading; }
    // Field name ("email", "handle", "handleConfirm", "password", "passwordConfirm") -> message.
    QVariantMap errors() const { return m_errors; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // {value, label, color} of the password-strength rule.
    Q_INVOKABLE QVariantMap strength(const QString& password) const;
    Q_INVOKABLE void sendCode(const QString& email);
    Q_INVOKABLE void signUp(const QString& email, const QString& handle, const QString& handleConfirm,
                            const QString& password, const QString& passwordConfirm);
    Q_INVOKABLE bool openTelegramLink(const QString& url);

    QCoro::Task<> handleSendOTP(QString email);
    QCoro::Task<> handleSignup(QString email, QString handle, QString handleConfirm, QString password,
                               QString passwordConfirm);

signals:
    void loadingChanged();
    void errorsChanged();
    void failed(const QString& message, int durationMs, bool signInAction);
    void succeeded(const QString& message);
    void accountExists();
    void telegramLinkRequired(const QString& url);

private:
    bool setErrors(QVariantMap errors);
    void setLoading(bool loading);

    AccountActions& m_actions;
    Navigator& m_navigator;
    ScreenVisit m_visit;
    QVariantMap m_errors;
    bool m_loading = false;
};

}  // namespace zuvelo
