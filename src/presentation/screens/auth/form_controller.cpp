/*
 * Holds the error map and busy flag for the forms built on it, signals the page about them, and
 * begins or ends the visit that pending calls check.
 */
#include "presentation/screens/auth/form_controller.h"

#include "presentation/screens/auth/account_forms.h"

namespace zuvelo {

void FormController::open()
{
    m_visit.begin();
    setErrors({});
    setLoading(false);
}

void FormController::close()
{
    m_visit.end();
    setLoading(false);
}

void FormController::clearErrors(const QStringList& fields)
{
    qsizetype removed = 0;
    for (const QString& field : fields)
        removed += m_errors.remove(field);
    if (removed > 0)
        emit errorsChanged();
}

QVariantMap FormController::strength(const QString& password) const
{
    const PasswordStrength s = AccountForms::passwordStrength(password);
    return {{QStringLiteral("value"), s.value},
            {QStringLiteral("label"), s.label},
            {QStringLiteral("color"), s.color}};
}

// Empty messages are erased in place, so a form can pass each rule's answer unfiltered: an empty
// email entry beside a filled password entry leaves one error and returns false.
bool FormController::setErrors(QVariantMap errors)
{
    for (auto it = errors.begin(); it != errors.end();)
        it = it.value().toString().isEmpty() ? errors.erase(it) : std::next(it);
    m_errors = std::move(errors);
    emit errorsChanged();
    return m_errors.isEmpty();
}

void FormController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

}  // namespace zuvelo
