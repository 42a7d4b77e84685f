#pragma once

#include "presentation/screens/settings/settings_services.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// Settings services a test steers: an account row, a device list and failures by name. Every
// answer is immediate unless `holdAccount` keeps the account read pending until
// releaseAccount(). Calls are recorded by name.
class FakeSettingsServices : public QObject, public SettingsServices {
    Q_OBJECT
    QML_NAMED_ELEMENT(FakeSettings)
    QML_SINGLETON
    Q_PROPERTY(QVariantMap account MEMBER account)   // a "users" row; empty: signed out
    Q_PROPERTY(QVariantMap counts MEMBER counts)     // the content check's answer
    Q_PROPERTY(QVariantMap loaded MEMBER loaded)     // the device's catalogue: live, movies, series
    Q_PROPERTY(QVariantList devices MEMBER devices)  // DeviceInfo rows
    Q_PROPERTY(QString thisDevice MEMBER thisDevice)
    Q_PROPERTY(QStringList failing MEMBER failing)  // names of the calls that fail
    Q_PROPERTY(QVariant storedAutoplay MEMBER storedAutoplay)
    Q_PROPERTY(QStringList calls MEMBER calls)
    Q_PROPERTY(QVariantList feedback MEMBER feedback)  // what was sent
    Q_PROPERTY(int healthOutcome MEMBER healthOutcome)
    Q_PROPERTY(bool holdAccount MEMBER holdAccount)  // account reads wait for releaseAccount()

public:
    // Not default-constructible, so QML asks create() for the instance the controllers use.
    explicit FakeSettingsServices(QObject* parent) : QObject(parent) {}

    // The process's one instance, which the controllers of the QML tests use.
    static FakeSettingsServices& instance();
    static FakeSettingsServices* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void reset();
    // Answers the account reads that `holdAccount` keeps waiting, as a slow network would.
    Q_INVOKABLE void releaseAccount() { emit accountReleased(); }

    QString currentUserId() override;
    QCoro::Task<std::optional<UserAccount>> currentAccount() override;
    QCoro::Task<> updateProfile(QString name, QString phone, QString country) override;
    std::optional<bool> autoplay() override;
    QCoro::Task<> saveAutoplay(bool value) override;
    QCoro::Task<QJsonObject> checkContent(QString userId) override;
    LoadedCatalogue loadedCatalogue() override;
    QCoro::Task<HealthRun> runHealthCheck() override;
    bool openLink(const QUrl& url) override;
    QCoro::Task<> signOut() override;
    QString thisDeviceId() override { return thisDevice; }
    QCoro::Task<std::optional<QList<DeviceInfo>>> activeDevices(QString userId) override;
    QCoro::Task<bool> removeDevice(QString userId, QString deviceId) override;
    QCoro::Task<bool> submitFeedback(std::optional<QString> email, FeedbackType type, QString message,
                                     std::optional<QString> name, QString subject) override;

    QVariantMap account;
    QVariantMap counts;
    QVariantMap loaded;
    QVariantList devices;
    QString thisDevice;
    QStringList failing;
    QVariant storedAutoplay;
    QStringList calls;
    QVariantList feedback;
    int healthOutcome = int(HealthRun::Outcome::Healthy);
    bool holdAccount = false;
    QList<QUrl> openedLinks;

signals:
    void accountReleased();

private:
    bool fails(const char* name);
};

}  // namespace zuvelo
