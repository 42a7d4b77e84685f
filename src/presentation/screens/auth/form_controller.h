#pragma once

#include "presentation/screens/auth/screen_visit.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// What every account form shares: a busy flag that blocks a second submit, the field errors
// shown under the fields, the password-strength rule, and the visit that drops answers
// arriving after the page has gone.
class FormController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)

public:
    using QObject::QObject;

    bool loading() const { return m_loading; }
    // Field name -> message; fields without a message are absent.
    QVariantMap errors() const { return m_errors; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Drops the messages of fields the user has changed since: a message says what was wrong
    // with the text sent, not with the text being typed (which is checked at the next submit).
    Q_INVOKABLE void clearErrors(const QStringList& fields);
    // {value, label, color} of the password-strength rule.
    Q_INVOKABLE QVariantMap strength(const QString& password) const;

signals:
    void loadingChanged();
    void errorsChanged();

protected:
    // Keeps the non-empty messages; true when none is left.
    bool setErrors(QVariantMap errors);
    void setLoading(bool loading);

    ScreenVisit m_visit;

private:
    QVariantMap m_errors;
    bool m_loading = false;
};

}  // namespace zuvelo
