#pragma once

#include "presentation/screens/settings/settings_services.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The feedback form: its checks, the sender's name and address, and the submission.
class FeedbackController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userChanged)

public:
    explicit FeedbackController(SettingsServices* services, QObject* parent = nullptr);
    static FeedbackController* create(QQmlEngine*, QJSEngine*);

    bool submitting() const { return m_submitting; }
    QString userName() const { return m_name.value_or(QString()); }
    QString userEmail() const { return m_email.value_or(QString()); }

    // Reads the signed-in account's name and address for the form.
    Q_INVOKABLE void loadUser();
    // The error keys of both fields ("subject", "message"; empty when the field is fine).
    Q_INVOKABLE static QVariantMap validate(const QString& subject, const QString& message);
    // Validates, then sends the trimmed texts; type is "bug", "feature", "improvement" or "other".
    // Answers whether the form was valid (the result arrives by submitted or failed).
    Q_INVOKABLE bool submit(const QString& type, const QString& subject, const QString& message);

signals:
    void submittingChanged();
    void userChanged();
    void submitted();
    void failed();

private:
    QCoro::Task<> loadUserSteps();
    QCoro::Task<> submitSteps(FeedbackType type, QString subject, QString message);

    SettingsServices* m_services;
    bool m_submitting = false;
    std::optional<QString> m_name;
    std::optional<QString> m_email;
};

}  // namespace zuvelo
