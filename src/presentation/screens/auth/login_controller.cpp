/*
 * Checks the sign-in fields, runs the injected sign-in call and sends the account to a page chosen
 * by its status and age. submit drops a press while an attempt runs and otherwise starts
 * handleLogin, which validates, waits for the account, then navigates or emits a message. The page
 * keeps the number open returns and hands it back to close. An answer is used only while the visit
 * it began in still stands.
 */
#include "presentation/screens/auth/login_controller.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/qml/root_instance.h"
#include "services/navigation/routes.h"

#include <QPointer>

namespace zuvelo {
LoginController::LoginController(SignIn signIn, Navigator& navigator, const Clock& clock, QObject* parent)
    : QObject(parent),
      m_signIn(std::move(signIn)),
      m_navigator(navigator),
      m_clock(&clock)
{}

LoginController* LoginController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<LoginController>::forQml();
}

// Both messages are set before the result is formed, so two errors can show at once. Spaces alone
// count as no email, while a password of spaces passes.
bool LoginController::validate(const QString& email, const QString& password)
{
    m_emailError = email.trimmed().isEmpty() ? tr("Please enter your email")
                   : !email.contains(u'@')   ? tr("Please enter a valid email")
                                             : QString();
    m_passwordError = password.isEmpty() ? tr("Please enter your password") : QString();
    emit validationChanged();
    return m_emailError.isEmpty() && m_passwordError.isEmpty();
}

int LoginController::open()
{
    const quint64 visit = m_visit.begin();
    m_emailError.clear();
    m_passwordError.clear();
    emit validationChanged();
    setLoading(false);
    return int(visit);
}

void LoginController::close(int visit)
{
    // A page that closes after a newer one has opened holds an old number, and must not end the
    // newer visit or clear its busy flag.
    if (!m_visit.still(quint64(visit)))
        return;
    m_visit.end(quint64(visit));
    setLoading(false);
}

void LoginController::submit(const QString& email, const QString& password)
{
    if (m_loading)
        return;  // one attempt at a time
    handleLogin(email, password);
}

void LoginController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

LoginController::Destination LoginController::destinationFor(const UserAccount& account, const Clock& clock)
{
    if (account.status() == QLatin1StringView("active")) {
        const qint64 nowMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
        // Whole minutes only: an account 5 min 59 s old gives 5 and still gets the welcome, one of
        // 6 min gives 6 and goes home.
        const qint64 ageMinutes = (nowMs - account.createdAt().toMSecsSinceEpoch()) / 60'000;  // toward zero
        if (ageMinutes > 5) {
            qCDebug(lcAuth) << "✅ Login successful! Navigating to home...";
            return {QString::fromLatin1(Routes::home), {}, {}};
        }
        qCDebug(lcAuth) << "✅ First time login detected! Showing welcome screen...";
        return {QString::fromLatin1(Routes::welcomeSuccess),
                QVariantMap{{QStringLiteral("email"), account.email()}},
                {}};
    }
    if (account.status() == QLatin1StringView("pending"))
        return {QString::fromLatin1(Routes::waitingActivation), {}, {}};
    return {{}, {}, tr("Account status: %1. Please contact support.").arg(account.status())};
}

QString LoginController::failureText(const QString& error)
{
    // The match is case-sensitive; an error without that word is shown redacted after the same
    // prefix.
    return tr("Login failed: ") +
           (error.contains(QLatin1StringView("Invalid")) ? tr("Invalid email or password") : redact(error));
}

// Takes copies, because the caller's references may be gone when the coroutine resumes.
QCoro::Task<> LoginController::handleLogin(QString email, QString password)
{
    if (!validate(email, password))
        co_return;
    QPointer<LoginController> self(this);
    const quint64 visit = m_visit.current();
    setLoading(true);
    std::optional<QString> failure;
    try {
        const UserAccount account = co_await m_signIn(email.trimmed(), password);
        if (!self || !m_visit.still(visit))
            co_return;
        const Destination destination = destinationFor(account, *m_clock);
        if (destination.location.isEmpty())
            emit failed(destination.message);
        else
            m_navigator.go(destination.location, destination.extra);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // Tested again because a thrown error skips the first test, and the navigation or a slot of
    // failed may have closed the page.
    if (!self || !m_visit.still(visit))
        co_return;
    if (failure)
        emit failed(failureText(*failure));
    setLoading(false);
}

}  // namespace zuvelo
