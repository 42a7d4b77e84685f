#pragma once

#include <QCoreApplication>
#include <QString>

namespace zuvelo {

// How strong a password looks: a value of 0, 0.33, 0.66 or 1, its label and its colour.
struct PasswordStrength {
    double value = 0.0;
    QString label;  // "", "Weak", "Medium" or "Strong"
    QString color;  // grey, red, orange or green
    // Medium and Strong may be submitted.
    bool strongEnough() const { return value >= 0.66; }
};

// A failure's text chosen for the user, with how long it stays and which action it offers.
struct FailureNotice {
    QString message;
    int durationMs = 4000;
    bool signInAction = false;     // "Sign In" leads to the sign-in screen
    bool startOverAction = false;  // "Start Over" leads back to the account entry
    bool accountExists = false;    // the account-exists dialog instead of a snack bar
};

// The field rules and failure texts that the account screens share. Rules answer the message
// of the first failing test, or empty. Failure texts are chosen by case-sensitive keywords in
// the error's text, in a fixed order.
class AccountForms {
    Q_DECLARE_TR_FUNCTIONS(AccountForms)

public:
    static QString emailError(const QString& email);
    // The handle may begin with "@"; it may not hold one anywhere else.
    static QString handleError(const QString& handle);
    static QString handleConfirmationError(const QString& handle, const QString& confirmation);
    static QString passwordError(const QString& password);
    static QString passwordConfirmationError(const QString& password, const QString& confirmation);
    // The handle without its leading "@", trimmed; what the two handle fields compare.
    static QString bareHandle(const QString& handle);

    static PasswordStrength passwordStrength(const QString& password);

    static FailureNotice emailSignupFailure(const QString& error);
    static FailureNotice unifiedSignupFailure(const QString& error);
    static FailureNotice codeVerificationFailure(const QString& error);
    static FailureNotice passwordSetupFailure(const QString& error);
    static FailureNotice resetRequestFailure(const QString& error);
    static FailureNotice passwordResetFailure(const QString& error);

    // The error without every "Exception:" and trimmed.
    static QString withoutExceptionPrefix(const QString& error);
};

}  // namespace zuvelo
