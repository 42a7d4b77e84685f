/*
 * Checks what the user types into the account forms and turns failure texts into notices. The
 * field checks return a message to show, or an empty string when the input passes, and they test
 * for emptiness first so that a blank field gets its own message. The failure methods search the
 * raw error text for keywords, and the first match decides the message. Nothing is kept between
 * calls.
 */
#include "presentation/screens/auth/account_forms.h"

#include "core/logging/redact.h"

#include <QRegularExpression>

namespace zuvelo {
namespace {

// Case matters: "Invalid email" is not found in "invalid email". Keep the keywords spelled as the
// errors spell them.
bool has(const QString& text, const char* keyword)
{
    return text.contains(QLatin1StringView(keyword));
}

}  // namespace

QString AccountForms::emailError(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@]+@[^@]+\.[^@]+$)"));
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty())
        return tr("Please enter your email");
    if (!pattern.match(trimmed).hasMatch())
        return tr("Please enter a valid email address");
    return {};
}

QString AccountForms::bareHandle(const QString& handle)
{
    QString bare = handle.trimmed();
    // Drops a single @. "@@name" becomes "@name", which handleError() then refuses for its
    // characters.
    if (bare.startsWith(u'@'))
        bare.remove(0, 1);
    return bare;
}

QString AccountForms::handleError(const QString& handle)
{
    static const QRegularExpression allowed(QStringLiteral(R"(^[a-zA-Z0-9_]+$)"));
    if (handle.trimmed().isEmpty())
        return tr("Please enter your Telegram handle");
    const QString bare = bareHandle(handle);
    // The length is taken without the @, so "@abcd" counts as 4 and is refused; a lone "@" counts
    // as 0 and also ends here.
    if (bare.size() < 5 || bare.size() > 32)
        return tr("Handle must be 5-32 characters");
    if (!allowed.match(bare).hasMatch())
        return tr("Handle can only contain letters, numbers, and underscores");
    return {};
}

QString AccountForms::handleConfirmationError(const QString& handle, const QString& confirmation)
{
    if (confirmation.trimmed().isEmpty())
        return tr("Please confirm your Telegram handle");
    // Both sides are reduced first, so "@name" confirms "name"; upper and lower case still differ.
    if (bareHandle(handle) != bareHandle(confirmation))
        return tr("Telegram handles do not match");
    return {};
}

QString AccountForms::passwordError(const QString& password)
{
    // Not trimmed, unlike the e-mail and the handle: spaces are part of a password and count
    // towards its length.
    if (password.isEmpty())
        return tr("Please enter a password");
    if (password.size() < 8)
        return tr("Password must be at least 8 characters");
    return {};
}

QString AccountForms::passwordConfirmationError(const QString& password, const QString& confirmation)
{
    if (confirmation.isEmpty())
        return tr("Please confirm your password");
    if (confirmation != password)
        return tr("Passwords do not match");
    return {};
}

PasswordStrength AccountForms::passwordStrength(const QString& password)
{
    if (password.isEmpty())
        return {0.0, QString(), QStringLiteral("#9E9E9E")};
    static const QString symbols = QStringLiteral("!@#$%^&*(),.?\":{}|<>");
    bool lower = false, upper = false, digit = false, symbol = false;
    for (const QChar c : password) {
        // Only ASCII letters and digits score here; an accented letter adds to the length alone.
        lower |= c >= u'a' && c <= u'z';
        upper |= c >= u'A' && c <= u'Z';
        digit |= c >= u'0' && c <= u'9';
        symbol |= symbols.contains(c);
    }
    // One point per test met, 0 to 6. "password" gets 2 (length 8, lower case) and is weak,
    // "Passw0rd" gets 4 and is medium, "Passw0rd!" gets 5 and is strong. The score does not block
    // anything: passwordError() accepts all three.
    const int score = int(password.size() >= 8) + int(password.size() >= 12) + int(lower) + int(upper) +
                      int(digit) + int(symbol);
    if (score <= 2)
        return {0.33, tr("Weak"), QStringLiteral("#F44336")};
    if (score <= 4)
        return {0.66, tr("Medium"), QStringLiteral("#FF9800")};
    return {1.0, tr("Strong"), QStringLiteral("#4CAF50")};
}

QString AccountForms::withoutExceptionPrefix(const QString& error)
{
    // Removes the word wherever it occurs, not just at the start, so nested exceptions lose each
    // copy.
    return QString(error).remove(QStringLiteral("Exception:")).trimmed();
}

FailureNotice AccountForms::emailSignupFailure(const QString& error)
{
    FailureNotice notice;
    if (has(error, "User already registered"))
        notice.message = tr("This email is already registered. Please sign in instead.");
    else if (has(error, "Invalid email"))
        notice.message = tr("Please enter a valid email address");
    else if (has(error, "over_email_send_rate_limit") || has(error, "rate limit exceeded"))
        notice = {tr("Too many attempts. Please wait 60 minutes or try a different email."), 6000};
    else if (has(error, "429"))
        notice = {tr("Rate limit reached. Please try again later."), 5000};
    else
        notice.message = tr("Failed to send verification code");
    // Has to follow the chain, because the rate limit branches assign a whole new notice and would
    // reset the flag.
    notice.signInAction = has(error, "already registered");
    return notice;
}

FailureNotice AccountForms::unifiedSignupFailure(const QString& error)
{
    FailureNotice notice;
    notice.durationMs = 5000;
    // Sets only the flag and leaves the message untouched, so the caller must look at
    // accountExists before showing text.
    if (has(error, "already exists") || has(error, "already registered") || has(error, "existingAccount"))
        notice.accountExists = true;
    else if (has(error, "Invalid email"))
        notice.message = tr("Please enter a valid email address");
    else if (has(error, "timeout"))
        notice.message = tr("Request timed out. Please check your connection and try again.");
    else
        notice.message = redact(withoutExceptionPrefix(error));
    return notice;
}

FailureNotice AccountForms::codeVerificationFailure(const QString& error)
{
    // Must come before the "invalid" test: "invalid_token" contains that word too, and would
    // otherwise be reported as a mistyped code.
    if (has(error, "expired") || has(error, "invalid_token"))
        return {tr("Verification code has expired. Please request a new one.")};
    if (has(error, "invalid") || has(error, "otp"))
        return {tr("Invalid verification code. Please check and try again.")};
    return {tr("Invalid verification code")};
}

FailureNotice AccountForms::passwordSetupFailure(const QString& error)
{
    FailureNotice notice;
    notice.durationMs = 5000;
    // The order decides when several keywords occur. "OTP expired" stops here with the session
    // message, and a text with both "invalid" and "expired" is reported as expired.
    if (has(error, "No authenticated user found") || has(error, "OTP"))
        notice.message = tr("Session expired. Please verify your email again.");
    else if (has(error, "expired"))
        notice.message = tr("Verification code expired. Please start over.");
    else if (has(error, "invalid"))
        notice.message = tr("Invalid verification code. Please try again.");
    else if (has(error, "password"))
        notice.message = tr("Failed to set password. Please try again.");
    else if (has(error, "network") || has(error, "connection"))
        notice.message = tr("Network error. Please check your connection and try again.");
    else
        notice.message = tr("Failed to create account. ") + redact(error);
    // Read from the error rather than from the branch taken, so "OTP expired" shows the session
    // message and still offers to start over.
    notice.startOverAction = has(error, "expired");
    return notice;
}

FailureNotice AccountForms::resetRequestFailure(const QString& error)
{
    FailureNotice notice;
    notice.durationMs = 5000;
    if (has(error, "Invalid email"))
        notice.message = tr("Please enter a valid email address");
    else if (has(error, "timeout"))
        notice.message = tr("Request timed out. Please check your connection and try again.");
    else
        notice.message = redact(withoutExceptionPrefix(error));
    // An unrecognised error reaches the user in its own words, passed through redact() first.
    return notice;
}

FailureNotice AccountForms::passwordResetFailure(const QString& error)
{
    // Tested before "invalid", so a text naming both asks for a new code instead of another try
    // with the old one.
    if (has(error, "expired"))
        return {tr("Reset code expired. Please request a new one.")};
    if (has(error, "invalid"))
        return {tr("Invalid reset code. Please try again.")};
    return {tr("Failed to reset password")};
}

}  // namespace zuvelo
