#pragma once

#include "data/services/accounts/device_info.h"
#include "domain/entities/shared_enums.h"
#include "domain/entities/user_account.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

// One run of the catalogue health check, as the settings screen reports it.
struct HealthRun {
    enum class Outcome {
        Healthy,  // the check ran and found nothing critical
        Issues,   // the check ran and found something
        Skipped,  // the check did not run (another run, nobody signed in, no account row)
        Failed,   // the check itself failed
    };
    Outcome outcome = Outcome::Failed;
    QString message;
};

// The items of the catalogue loaded on this device, by kind.
struct LoadedCatalogue {
    int live = 0;
    int movies = 0;
    int series = 0;
};

// What the settings screens ask of the account, its devices and the local settings. The root
// implements it over its services; tests give their own.
class SettingsServices {
public:
    virtual ~SettingsServices() = default;

    virtual QString currentUserId() = 0;  // empty when nobody is signed in
    // The signed-in user's row, or none (signed out, no row, failed read). Never throws.
    virtual QCoro::Task<std::optional<UserAccount>> currentAccount() = 0;
    // Writes name, phone and country of the signed-in user's row; throws with the reason.
    virtual QCoro::Task<> updateProfile(QString name, QString phone, QString country) = 0;

    // The stored "autoplay" preference (none when absent); throws when the store fails.
    virtual std::optional<bool> autoplay() = 0;
    virtual QCoro::Task<> saveAutoplay(bool value) = 0;  // throws when the store fails

    // The hosted catalogue's counts for the user; throws when the check fails.
    virtual QCoro::Task<QJsonObject> checkContent(QString userId) = 0;
    // What the catalogue on this device holds, for an account whose catalogue is kept there only.
    virtual LoadedCatalogue loadedCatalogue() = 0;
    // The health check and the series import after it. Never throws.
    virtual QCoro::Task<HealthRun> runHealthCheck() = 0;

    // Opens a Telegram link of the service; false when it cannot be opened.
    virtual bool openLink(const QUrl& url) = 0;
    // The app's one sign-out of this device; never throws and reports its own failure.
    virtual QCoro::Task<> signOut() = 0;

    // The activity session of this device, as the device list names it.
    virtual QString thisDeviceId() = 0;
    // None when the list could not be read.
    virtual QCoro::Task<std::optional<QList<DeviceInfo>>> activeDevices(QString userId) = 0;
    virtual QCoro::Task<bool> removeDevice(QString userId, QString deviceId) = 0;

    virtual QCoro::Task<bool> submitFeedback(std::optional<QString> email, FeedbackType type, QString message,
                                             std::optional<QString> name, QString subject) = 0;
};

}  // namespace zuvelo
