// The account screens' logic: the field rules and strength as tables, the failure texts by
// keyword, the one-time-code countdown with a test clock, and where each screen leads.
#include "data/repositories/supabase_auth_repository.h"
#include "presentation/screens/auth/account_forms.h"
#include "presentation/screens/auth/activation_controller.h"
#include "presentation/screens/auth/otp_verification_controller.h"
#include "presentation/screens/auth/password_controller.h"
#include "presentation/screens/auth/signup_controller.h"
#include "support/recording_navigator.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zuvelo;

namespace {

TEST(AccountForms, EmailRule)
{
    // The blank row expects the same text as the empty one, so trimming has to come before the
    // test for emptiness.
    const struct {
        const char* email;
        const char* error;
    } cases[] = {
        {"", "Please enter your email"},
        {"   ", "Please enter your email"},
        {"a@b", "Please enter a valid email address"},  // no point after the at sign
        {"a@@b.c", "Please enter a valid email address"},
        {"a@b.c@d.e", "Please enter a valid email address"},
        {"@b.c", "Please enter a valid email address"},
        {"a@b.", "Please enter a valid email address"},
        {"  new.user@mail.example  ", ""},  // trimmed before the test
        {"a@b.c", ""},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed input tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(AccountForms::emailError(QString::fromLatin1(c.email)), QString::fromLatin1(c.error))
            << c.email;
}

TEST(AccountForms, HandleRules)
{
    // The length is counted without one leading "@": "@abcd" has five characters but counts as 4
    // and fails, while "@abcde" counts as 5 and passes. In "@@abcde" a second "@" is left over,
    // which breaks the character rule. The two long rows sit on either side of the upper limit,
    // with 32 and 33 characters.
    const struct {
        const char* handle;
        const char* error;
    } cases[] = {
        {" ", "Please enter your Telegram handle"},
        {"@abcd", "Handle must be 5-32 characters"},
        {"@abcde", ""},
        {"abcde", ""},
        {"a_b_c_1", ""},
        {"abcdefghijabcdefghijabcdefghijab", ""},  // 32
        {"abcdefghijabcdefghijabcdefghijabc", "Handle must be 5-32 characters"},
        {"ab-cde", "Handle can only contain letters, numbers, and underscores"},
        {"ab.cde", "Handle can only contain letters, numbers, and underscores"},
        // "@" is allowed only as the first character.
        {"abc@def", "Handle can only contain letters, numbers, and underscores"},
        {"@@abcde", "Handle can only contain letters, numbers, and underscores"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountForms::handleError(QString::fromLatin1(c.handle)), QString::fromLatin1(c.error))
            << c.handle;

    // A blank confirmation is reported as missing, not as a mismatch.
    EXPECT_EQ(AccountForms::handleConfirmationError("@abcde", " "), "Please confirm your Telegram handle");
    EXPECT_EQ(AccountForms::handleConfirmationError("@abcde", "abcde"), "");
    // Both sides are trimmed and lose their leading "@" before they are compared, so both become
    // "abcde" here. Letter case is kept, which is why the next check fails.
    EXPECT_EQ(AccountForms::handleConfirmationError(" abcde ", "@abcde"), "");
    EXPECT_EQ(AccountForms::handleConfirmationError("abcde", "ABCDE"), "Telegram handles do not match");
}

TEST(AccountForms, PasswordRulesAndStrength)
{
    EXPECT_EQ(AccountForms::passwordError(""), "Please enter a password");
    // Seven characters of four kinds still fail: this rule looks at the length, and the mix of
    // characters counts only towards the strength.
    EXPECT_EQ(AccountForms::passwordError("Ab1!xyz"), "Password must be at least 8 characters");
    EXPECT_EQ(AccountForms::passwordError("        "), "");  // spaces count
    EXPECT_EQ(AccountForms::passwordConfirmationError("Passw0rd", ""), "Please confirm your password");
    // Unlike handles, passwords are compared as typed; the trailing space makes these two differ.
    EXPECT_EQ(AccountForms::passwordConfirmationError("Passw0rd", "Passw0rd "), "Passwords do not match");

    // A password can earn six points: one for length, another from twelve characters on, and one
    // each for a lower-case letter, an upper-case letter, a digit and a symbol. The rows mark the
    // bands: 1 or 2 points give Weak, 3 or 4 Medium, 5 or 6 Strong. "abcdefghijA" has length,
    // lower and upper, so 3; one more letter brings the second length point, so 4, and both stay
    // Medium. An empty password has no label at all.
    const struct {
        const char* password;
        const char* label;
        double value;
    } cases[] = {
        {"", "", 0.0},
        {"abcdefgh", "Weak", 0.33},         // length + lower
        {"abcdEFG1", "Medium", 0.66},       // length + lower + upper + digit
        {"abcdefghijA", "Medium", 0.66},    // eleven characters: 3 points
        {"abcdefghijkA", "Medium", 0.66},   // twelve: 4, each kind counts once
        {"abcdEFGH1234!", "Strong", 1.0},   // all six
        {"abcdEFGH1234\"", "Strong", 1.0},  // the double quote is a symbol
        {"abcdEFGH1234~", "Strong", 1.0},   // 5 points: "~" is not in the class
        {"ÄÖÜßäöüé", "Weak", 0.33},         // letters outside a-z earn nothing
    };
    for (const auto& c : cases) {
        // The row with umlauts needs fromUtf8: read as Latin-1, each of its two-byte letters would
        // become two characters, and eight would count as sixteen.
        const PasswordStrength s = AccountForms::passwordStrength(QString::fromUtf8(c.password));
        EXPECT_EQ(s.label, QString::fromLatin1(c.label)) << c.password;
        EXPECT_DOUBLE_EQ(s.value, c.value) << c.password;
    }
    // The gate lies between Weak and Medium: 2 points are refused, 4 are accepted. The signup and
    // password setup tests below rely on the same two passwords.
    EXPECT_FALSE(AccountForms::passwordStrength("abcdefgh").strongEnough());
    EXPECT_TRUE(AccountForms::passwordStrength("abcdEFG1").strongEnough());
}

// The mappers share one signature, so a function pointer in each row lets a single loop cover them
// all. The rows also fix which keyword wins when a text contains several.
TEST(AccountForms, FailureTextsByKeyword)
{
    using F = FailureNotice (*)(const QString&);
    // "over_email_send_rate_limit (429)" must meet the rate limit rule before the plain 429 rule,
    // or it would get the shorter text and 5000 ms instead of 6000. One error can also read
    // differently per mapper: "Exception: Invalid OTP code" gives "Invalid verification code" when
    // verifying but "Failed to reset password" when resetting. Some mappers pass the service's own
    // message on without "Exception: ", while the last setup row keeps that prefix inside a longer
    // sentence.
    const struct {
        F map;
        const char* error;
        const char* message;
        int duration;
    } cases[] = {
        {&AccountForms::emailSignupFailure, "HostedError: User already registered",
         "This email is already registered. Please sign in instead.", 4000},
        {&AccountForms::emailSignupFailure, "over_email_send_rate_limit (429)",
         "Too many attempts. Please wait 60 minutes or try a different email.", 6000},
        {&AccountForms::emailSignupFailure, "rate limit exceeded 429",
         "Too many attempts. Please wait 60 minutes or try a different email.", 6000},
        {&AccountForms::emailSignupFailure, "HTTP 429", "Rate limit reached. Please try again later.", 5000},
        {&AccountForms::emailSignupFailure, "already registered", "Failed to send verification code", 4000},
        {&AccountForms::unifiedSignupFailure, "Exception: Registration failed", "Registration failed", 5000},
        {&AccountForms::unifiedSignupFailure, "ServiceUnreachableException: timeout: 30 s",
         "Request timed out. Please check your connection and try again.", 5000},
        {&AccountForms::codeVerificationFailure, "Token has expired or is invalid",
         "Verification code has expired. Please request a new one.", 4000},
        {&AccountForms::codeVerificationFailure, "code invalid_token",
         "Verification code has expired. Please request a new one.", 4000},
        {&AccountForms::codeVerificationFailure, "otp rejected",
         "Invalid verification code. Please check and try again.", 4000},
        {&AccountForms::codeVerificationFailure, "Exception: Invalid OTP code", "Invalid verification code",
         4000},
        {&AccountForms::passwordSetupFailure,
         "Exception: No authenticated user found. Please verify OTP first.",
         "Session expired. Please verify your email again.", 5000},
        {&AccountForms::passwordSetupFailure, "Session expired",
         "Verification code expired. Please start over.", 5000},
        {&AccountForms::passwordSetupFailure, "Exception: Failed to set password. Please try again.",
         "Failed to set password. Please try again.", 5000},
        {&AccountForms::passwordSetupFailure, "connection refused",
         "Network error. Please check your connection and try again.", 5000},
        {&AccountForms::passwordSetupFailure, "Exception: Could not create the account. Please try again.",
         "Failed to create account. Exception: Could not create the account. Please try again.", 5000},
        {&AccountForms::resetRequestFailure, "Exception: No Telegram account is linked to this email",
         "No Telegram account is linked to this email", 5000},
        {&AccountForms::resetRequestFailure, "Exception: Invalid email address",
         "Please enter a valid email address", 5000},
        {&AccountForms::passwordResetFailure, "Exception: Invalid OTP code", "Failed to reset password",
         4000},
        {&AccountForms::passwordResetFailure, "token expired",
         "Reset code expired. Please request a new one.", 4000},
        {&AccountForms::passwordResetFailure, "invalid code", "Invalid reset code. Please try again.", 4000},
    };
    for (const auto& c : cases) {
        const FailureNotice notice = c.map(QString::fromLatin1(c.error));
        EXPECT_EQ(notice.message, QString::fromLatin1(c.message)) << c.error;
        EXPECT_EQ(notice.durationMs, c.duration) << c.error;
    }
    // The sign-in offer is decided apart from the wording: this short text gets the general
    // message in the table above, yet still carries the action.
    EXPECT_TRUE(AccountForms::emailSignupFailure("already registered").signInAction);
    EXPECT_FALSE(AccountForms::emailSignupFailure("429").signInAction);
    EXPECT_TRUE(
        AccountForms::unifiedSignupFailure("An account with this email already exists").accountExists);
    // Both errors are worded for the user as something that expired, but only this one offers to
    // start over; the missing user is asked to verify the email again.
    EXPECT_TRUE(AccountForms::passwordSetupFailure("Session expired").startOverAction);
    EXPECT_FALSE(AccountForms::passwordSetupFailure("No authenticated user found. Please verify OTP first.")
                     .startOverAction);
}

// Answers every call at once, with the failure the test set for it.
class FakeActions final : public AccountActions {
public:
    // An entry is the method name followed by its arguments, separated by blanks. Passwords are
    // left out, so a test can't check from here which password was passed on.
    QStringList calls;
    // The key is the bare method name without arguments. An entry stays in force for every later
    // call of that method until the test removes it.
    QHash<QString, QString> failures;  // call -> error text
    // When set, registration throws the link exception with this text after the call has been
    // logged.
    std::optional<QString> telegramLink;
    bool rowMissing = false;  // the password is set, the service creates no account row

    QCoro::Task<> sendEmailOTP(QString email) override { co_await step("sendEmailOTP " + email); }
    QCoro::Task<> sendPasswordResetOTP(QString email) override
    {
        co_await step("sendPasswordResetOTP " + email);
    }
    QCoro::Task<> verifyOTP(QString email, QString code) override
    {
        co_await step("verifyOTP " + email + " " + code);
    }
    // A missing row is not an error: the task ends normally with an empty optional. Controllers
    // have to tell this apart from a thrown failure, which comes out of step() before the id is
    // built.
    QCoro::Task<std::optional<QString>> setPasswordAndCreateAccount(QString email, QString) override
    {
        co_await step("setPasswordAndCreateAccount " + email);
        std::optional<QString> id;
        if (!rowMissing)
            id = QStringLiteral("id-1");
        co_return id;
    }
    // The result is the account's address, which the activation test later expects in the data for
    // the welcome screen.
    QCoro::Task<QString> createAccountRow() override
    {
        co_await step("createAccountRow");
        co_return QStringLiteral("a@b.c");
    }
    // A failure set for this method is thrown first, so it hides a Telegram link that is set at
    // the same time.
    QCoro::Task<> registerViaBackend(QString email, QString password, QString handle) override
    {
        co_await step("registerViaBackend " + email + " " + handle);
        if (telegramLink)
            throw TelegramLinkRequiredException(*telegramLink, email, password);
    }
    QCoro::Task<> requestPasswordResetViaBackend(QString email) override
    {
        co_await step("requestPasswordResetViaBackend " + email);
    }
    QCoro::Task<> updatePassword(QString) override { co_await step("updatePassword"); }
    QCoro::Task<> signOut() override { co_await step("signOut"); }
    QCoro::Task<> loadUserContent() override { co_await step("loadUserContent"); }
    // This call is not logged, so checks on the calls say nothing about opened links.
    bool openLink(QString) override { return false; }

private:
    // The shared path of the fake methods: log, then fail if asked to. It has no point where it
    // waits, so a call is finished, or has failed, as soon as it is made.
    QCoro::Task<> step(QString call)
    {
        // Logging comes before the failure check, so a call that fails is still listed.
        calls << call;
        const QString name = call.section(u' ', 0, 0);
        // The exception is held in the task and thrown again where the caller awaits it, just as a
        // failure of a real service call would arrive.
        if (failures.contains(name))
            throw std::runtime_error(failures.value(name).toStdString());
        // This statement is what makes the function a coroutine; without it there would be no task
        // to return.
        co_return;
    }
};

TEST(OTPVerification, CountdownOffersResendOnThe91stTickAndRestarts)
{
    FakeActions actions;
    RecordingNavigator navigator;
    // With an hour between ticks the controller's own timer can't fire during the test, so the
    // exact counts below hold.
    OTPVerificationController otp(actions, navigator, std::chrono::hours(1));  // ticks come from the test
    // No flow is given, and the screen then behaves as for a signup.
    otp.open(QStringLiteral("a@b.c"), QString());
    EXPECT_TRUE(otp.signupFlow());
    EXPECT_EQ(otp.countdown(), 90);
    EXPECT_TRUE(otp.timerRunning());
    otp.resend();  // not yet
    EXPECT_TRUE(actions.calls.isEmpty());
    // Ninety ticks take the countdown from 90 to 0, but the resend is not offered yet. The next
    // tick finds it at 0, offers the resend and stops the timer.
    for (int i = 0; i < 90; ++i)
        otp.tick();
    EXPECT_EQ(otp.countdown(), 0);
    EXPECT_FALSE(otp.canResend());
    otp.tick();
    EXPECT_TRUE(otp.canResend());
    EXPECT_FALSE(otp.timerRunning());

    QSignalSpy sent(&otp, &OTPVerificationController::succeeded);
    QCoro::waitFor(otp.handleResendOTP());
    EXPECT_EQ(actions.calls, QStringList{"sendEmailOTP a@b.c"});
    EXPECT_EQ(sent.size(), 1);
    // A successful resend starts a full new wait, so a second one needs another 91 ticks.
    EXPECT_EQ(otp.countdown(), 90);
    EXPECT_FALSE(otp.canResend());
    EXPECT_TRUE(otp.timerRunning());

    // A failed resend keeps "Resend" offered.
    for (int i = 0; i < 91; ++i)
        otp.tick();
    actions.failures["sendEmailOTP"] = "over_email_send_rate_limit";
    QSignalSpy failed(&otp, &OTPVerificationController::failed);
    QCoro::waitFor(otp.handleResendOTP());
    ASSERT_EQ(failed.size(), 1);
    // Only the lead-in is compared, so the mapped reason after it can change without breaking this
    // test.
    EXPECT_TRUE(failed[0][0].toString().startsWith("Failed to resend code: "));
    EXPECT_TRUE(otp.canResend());

    otp.close();
    EXPECT_FALSE(otp.timerRunning());
}

TEST(OTPVerification, SixDigitsVerifyAndTheFlowDecidesTheNextScreen)
{
    FakeActions actions;
    RecordingNavigator navigator;
    OTPVerificationController otp(actions, navigator);
    otp.open(QStringLiteral("a@b.c"), QStringLiteral("signup"));
    // Five digits are turned away before the service is asked, so nothing is logged.
    QCoro::waitFor(otp.handleVerifyOTP(QStringLiteral("12345")));
    EXPECT_TRUE(actions.calls.isEmpty());
    QCoro::waitFor(otp.handleVerifyOTP(QStringLiteral("123456")));
    ASSERT_EQ(navigator.calls.size(), 1);
    EXPECT_EQ(navigator.calls[0].location, "/auth/setup-password");
    // The code travels on to the setup screen together with the navigation.
    EXPECT_EQ(navigator.calls[0].extra.toMap().value("otpCode"), "123456");

    // The flow is compared with its letter case, so "Signup" is not a signup. Opening the same
    // controller again replaces the earlier flow.
    otp.open(QStringLiteral("a@b.c"), QStringLiteral("Signup"));  // any other value resets
    EXPECT_FALSE(otp.signupFlow());
    QCoro::waitFor(otp.handleVerifyOTP(QStringLiteral("654321")));
    EXPECT_EQ(navigator.calls.last().location, "/auth/reset-password");
    // The resend is refused until the countdown has run out, so the wait has to be played through
    // first.
    for (int i = 0; i < 91; ++i)
        otp.tick();
    QCoro::waitFor(otp.handleResendOTP());
    // The flow also picks the resend call: a reset sends a reset code, not a signup code.
    EXPECT_EQ(actions.calls.last(), "sendPasswordResetOTP a@b.c");

    actions.failures["verifyOTP"] = "Token has expired or is invalid";
    QSignalSpy cleared(&otp, &OTPVerificationController::codeCleared);
    // A rejected code empties the input and leaves the user on this screen. The two navigations
    // counted below come from the two accepted codes before it.
    QCoro::waitFor(otp.handleVerifyOTP(QStringLiteral("000000")));
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_EQ(navigator.calls.size(), 2);
    EXPECT_FALSE(otp.loading());
}

TEST(Signup, ValidatesAllFieldsTogetherAndGatesWeakPasswords)
{
    FakeActions actions;
    RecordingNavigator navigator;
    SignupController signup(actions, navigator);
    signup.open();
    // The arguments are email, handle, repeated handle, password and repeated password. All five
    // are checked in one pass instead of stopping at the first error.
    QCoro::waitFor(signup.handleSignup("", "", "", "", ""));
    EXPECT_EQ(signup.errors().size(), 5);
    QSignalSpy failed(&signup, &SignupController::failed);
    // "abcdefgh" meets the length rule, so no field error remains; the strength gate then stops
    // the signup with a message and before any call.
    QCoro::waitFor(signup.handleSignup("a@b.c", "@abcde", "abcde", "abcdefgh", "abcdefgh"));
    EXPECT_TRUE(signup.errors().isEmpty());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), "Please use a stronger password (minimum: Medium strength)");
    EXPECT_TRUE(actions.calls.isEmpty());

    // Address and handle are sent trimmed, but the handle keeps its "@", although the rules ignore
    // it for length and comparison.
    QCoro::waitFor(signup.handleSignup(" a@b.c ", " @abcde ", "abcde", "abcdEFG1", "abcdEFG1"));
    EXPECT_EQ(actions.calls, QStringList{"registerViaBackend a@b.c @abcde"});
    EXPECT_EQ(navigator.calls.last().location, "/home");

    actions.telegramLink = QStringLiteral("https://t.me/bot?start=x");
    QSignalSpy link(&signup, &SignupController::telegramLinkRequired);
    // A required link is announced by its own signal. The navigator still holds just the "/home"
    // entry from the successful signup above.
    QCoro::waitFor(signup.handleSignup("a@b.c", "abcde", "abcde", "abcdEFG1", "abcdEFG1"));
    ASSERT_EQ(link.size(), 1);
    EXPECT_EQ(navigator.calls.size(), 1);

    actions.telegramLink.reset();
    actions.failures["registerViaBackend"] = "Exception: An account with this email already exists";
    QSignalSpy exists(&signup, &SignupController::accountExists);
    // An existing account also has its own signal, and the loading state must be cleared after the
    // failure so the form can be used again.
    QCoro::waitFor(signup.handleSignup("a@b.c", "abcde", "abcde", "abcdEFG1", "abcdEFG1"));
    EXPECT_EQ(exists.size(), 1);
    EXPECT_FALSE(signup.loading());
}

TEST(Signup, EmailStepSendsTheTrimmedAddressAndOpensTheCodeScreen)
{
    FakeActions actions;
    RecordingNavigator navigator;
    SignupController signup(actions, navigator);
    signup.open();
    // The bad address is stored as an error under the key "email" and stops the step before any
    // call.
    QCoro::waitFor(signup.handleSendOTP(QStringLiteral("a@b")));
    EXPECT_EQ(signup.errors().value("email"), "Please enter a valid email address");
    EXPECT_TRUE(actions.calls.isEmpty());
    QCoro::waitFor(signup.handleSendOTP(QStringLiteral("  a@b.c ")));
    EXPECT_EQ(actions.calls, QStringList{"sendEmailOTP a@b.c"});
    ASSERT_EQ(navigator.calls.size(), 1);
    EXPECT_EQ(navigator.calls[0].location, "/auth/verify-otp");
    // This value has to be exactly "signup", because the code screen treats any other non-empty
    // flow as a reset.
    EXPECT_EQ(navigator.calls[0].extra.toMap().value("flow"), "signup");
    EXPECT_EQ(navigator.calls[0].extra.toMap().value("email"), "a@b.c");
}

TEST(Passwords, SetupLoadsContentAndWelcomesOrExplainsTheFailure)
{
    FakeActions actions;
    RecordingNavigator navigator;
    PasswordController passwords(actions, navigator);
    passwords.open();
    // An empty password and an empty confirmation each give an error of their own.
    QCoro::waitFor(passwords.handleCreateAccount("a@b.c", "", ""));
    EXPECT_EQ(passwords.errors().size(), 2);
    QSignalSpy failed(&passwords, &PasswordController::failed);
    QCoro::waitFor(passwords.handleCreateAccount("a@b.c", "abcdefgh", "abcdefgh"));
    // Taking the entry out empties the spy, so the next takeFirst() reads the next failure and not
    // this one again.
    EXPECT_EQ(failed.takeFirst()[0].toString(), "Please use a stronger password");
    QCoro::waitFor(passwords.handleCreateAccount("a@b.c", "abcdEFG1", "abcdEFG1"));
    // The list fixes the order as well: the account must exist before its content is loaded, and
    // both come before the welcome screen.
    EXPECT_EQ(actions.calls, (QStringList{"setPasswordAndCreateAccount a@b.c", "loadUserContent"}));
    EXPECT_EQ(navigator.calls.last().location, "/auth/welcome");

    actions.failures["setPasswordAndCreateAccount"] = "Exception: Failed to set password. Please try again.";
    QCoro::waitFor(passwords.handleCreateAccount("a@b.c", "abcdEFG1", "abcdEFG1"));
    EXPECT_EQ(failed.takeFirst()[0].toString(), "Failed to set password. Please try again.");
    // The single entry is the welcome from the earlier success; a failed setup does not navigate.
    EXPECT_EQ(navigator.calls.size(), 1);

    // No account row: the activation page takes over, in its failed form; nothing is loaded.
    actions.failures.clear();
    actions.rowMissing = true;
    actions.calls.clear();
    QCoro::waitFor(passwords.handleCreateAccount("a@b.c", "abcdEFG1", "abcdEFG1"));
    EXPECT_EQ(actions.calls, QStringList{"setPasswordAndCreateAccount a@b.c"});
    EXPECT_EQ(navigator.calls.last().location, "/waiting-activation");
    // The flag tells the activation page to open in its failed form, which the activation test
    // below reaches with openSetup(true).
    EXPECT_EQ(navigator.calls.last().extra.toMap().value("setupFailed"), true);
    EXPECT_TRUE(failed.isEmpty());
}

TEST(Passwords, ResetRequestIsNeutralAboutUnknownAddresses)
{
    FakeActions actions;
    RecordingNavigator navigator;
    PasswordController passwords(actions, navigator);
    passwords.open();
    actions.failures["requestPasswordResetViaBackend"] = "Exception: User not found";
    // An unknown address leads to the same confirmation screen as a known one, so the answer does
    // not reveal whether an account exists.
    QCoro::waitFor(passwords.handleSendResetCode(QStringLiteral(" ghost@b.c ")));
    ASSERT_EQ(navigator.calls.size(), 1);
    EXPECT_EQ(navigator.calls[0].location, "/auth/password-reset-confirmation");
    EXPECT_EQ(navigator.calls[0].extra.toMap().value("email"), "ghost@b.c");

    actions.failures["requestPasswordResetViaBackend"] = "ServiceUnreachableException: timeout: 30 s";
    QSignalSpy failed(&passwords, &PasswordController::failed);
    // A timeout says nothing about the address, so it is shown as a failure and the user stays on
    // the request screen.
    QCoro::waitFor(passwords.handleSendResetCode(QStringLiteral("a@b.c")));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(navigator.calls.size(), 1);
}

TEST(Passwords, CodeResetSetsThePasswordOnceThenSignsOut)
{
    FakeActions actions;
    RecordingNavigator navigator;
    PasswordController passwords(actions, navigator);
    passwords.open();
    // Comparing the whole list shows that the password is set exactly once and the sign-out
    // follows it; the user then has to log in with the new password.
    QCoro::waitFor(passwords.handleResetPassword("abcdEFG1", "abcdEFG1"));
    EXPECT_EQ(actions.calls, (QStringList{"updatePassword", "signOut"}));  // no second verification
    EXPECT_EQ(navigator.calls.last().location, "/login");
}

TEST(Activation, CountdownTextsAndSignOutFailureIsShown)
{
    // The text counts down from 300 seconds. At 240 elapsed, 60 remain, shown as "1 min 0s"; at
    // 241 the 59 left lose the minutes part. From 300 on a fixed text replaces the number, so a
    // late activation never shows a negative time.
    const struct {
        int elapsed;
        const char* text;
    } cases[] = {{0, "5 min 0s remaining"}, {1, "4 min 59s remaining"}, {240, "1 min 0s remaining"},
                 {241, "59s remaining"},    {299, "1s remaining"},      {300, "Almost done..."},
                 {5000, "Almost done..."}};
    for (const auto& c : cases)
        EXPECT_EQ(ActivationController::formatTimeRemaining(c.elapsed), QString::fromLatin1(c.text))
            << c.elapsed;

    FakeActions actions;
    RecordingNavigator navigator;
    ActivationController activation(actions, navigator, {std::chrono::hours(1), std::chrono::hours(1)});
    activation.openSetup();
    // 400 ticks go past the 300 seconds of the countdown, which shows that the progress is capped
    // at 1.0.
    for (int i = 0; i < 400; ++i)
        activation.tick();
    EXPECT_DOUBLE_EQ(activation.progress(), 1.0);

    actions.failures["signOut"] = "network down";
    QSignalSpy failed(&activation, &ActivationController::failed);
    // If the sign-out fails, the page reports it and stays open, so the user is not shown the
    // start page while still signed in.
    QCoro::waitFor(activation.handleSignOut());
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(navigator.calls.isEmpty());
    actions.failures.clear();
    QCoro::waitFor(activation.handleSignOut());
    EXPECT_EQ(navigator.calls.last().location, "/auth");

    // Nothing is awaited here. The checks can follow at once because the fake's calls finish
    // without suspending; with one that really waited, they could run too early.
    activation.startBrowsing();
    EXPECT_EQ(actions.calls.last(), "loadUserContent");
    EXPECT_EQ(navigator.calls.last().location, "/home");
}

// A missing account row: no countdown, and Retry asks the service again until it answers.
TEST(Activation, AFailedSetupRetriesAndThenWelcomes)
{
    FakeActions actions;
    RecordingNavigator navigator;
    // The 1 ms interval is there to expose a countdown that runs by mistake: it would have ticked
    // several times during the 20 ms wait below, and the elapsed time would no longer be 0.
    ActivationController activation(actions, navigator,
                                    {std::chrono::milliseconds(1), std::chrono::hours(1)});
    activation.openSetup(true);
    EXPECT_TRUE(activation.setupFailed());
    QTest::qWait(20);
    EXPECT_EQ(activation.elapsedSeconds(), 0);

    actions.failures["createAccountRow"] = "Exception: Could not create the account. Please try again.";
    QSignalSpy failed(&activation, &ActivationController::failed);
    QCoro::waitFor(activation.handleRetrySetup());
    ASSERT_EQ(failed.size(), 1);
    // The service's own text is replaced by a fixed sentence, unlike the setup screen, which
    // includes it in its message.
    EXPECT_EQ(failed[0][0].toString(), "Your account could not be set up yet. Please try again in a moment.");
    EXPECT_TRUE(navigator.calls.isEmpty());
    // The retry state must be cleared after a failure, or the second attempt below could not go
    // through.
    EXPECT_FALSE(activation.retrying());

    actions.failures.clear();
    QCoro::waitFor(activation.handleRetrySetup());
    EXPECT_EQ(actions.calls.last(), "loadUserContent");
    ASSERT_EQ(navigator.calls.size(), 1);
    EXPECT_EQ(navigator.calls[0].location, "/auth/welcome");
    // The page was opened without an address, so this one comes from the result of
    // createAccountRow().
    EXPECT_EQ(navigator.calls[0].extra.toMap().value("email"), "a@b.c");
}

TEST(Activation, WelcomeLeavesOnceAndAFailedLoadStillReadsReady)
{
    FakeActions actions;
    // The failure has to be in place before openWelcome(), since opening the page already starts
    // the load.
    actions.failures["loadUserContent"] = "boom";
    RecordingNavigator navigator;
    ActivationController activation(actions, navigator, {std::chrono::hours(1), std::chrono::hours(1)});
    activation.openWelcome();
    // A failed load ends the loading state just as a successful one does, so the user can go on
    // without the content.
    EXPECT_FALSE(activation.contentLoading());
    activation.startWatching();
    // A second press must not navigate again; the count below stays at one.
    activation.startWatching();
    EXPECT_EQ(navigator.calls.size(), 1);
    EXPECT_EQ(navigator.calls[0].location, "/home");
}

}  // namespace
