#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

// What the account screens ask of the account side; the root implements it over the account
// repository and the catalogue state, tests with fakes. Failures are raised with the text the
// screens search for keywords.
class AccountActions {
public:
    virtual ~AccountActions() = default;
    virtual QCoro::Task<> sendEmailOTP(QString email) = 0;
    virtual QCoro::Task<> sendPasswordResetOTP(QString email) = 0;
    virtual QCoro::Task<> verifyOTP(QString email, QString code) = 0;
    // Answers the new account's id; none when the password is set but the service did not create
    // the account row (the activation page then offers to ask again).
    virtual QCoro::Task<std::optional<QString>> setPasswordAndCreateAccount(QString email,
                                                                            QString password) = 0;
    // Asks the service again for the signed-in user's account row; answers its e-mail address.
    // Raises when there is still none.
    virtual QCoro::Task<QString> createAccountRow() = 0;
    // Raises TelegramLinkRequiredException when the account must be linked first.
    virtual QCoro::Task<> registerViaBackend(QString email, QString password, QString telegramHandle) = 0;
    virtual QCoro::Task<> requestPasswordResetViaBackend(QString email) = 0;
    virtual QCoro::Task<> updatePassword(QString newPassword) = 0;
    virtual QCoro::Task<> signOut() = 0;
    // The signed-in user's catalogue; never raises.
    virtual QCoro::Task<> loadUserContent() = 0;
    // Opens a link handed out by the service; false when it may not or cannot be opened.
    virtual bool openLink(QString url) = 0;
};

}  // namespace zuvelo
