/*
 * Answers the settings controllers from plain values that a test sets from QML, and writes their
 * changes back to those same values. While the application object is being constructed, a startup
 * function builds the three controllers over one shared instance; create() hands that instance to
 * QML, so both sides see the same state. Calls that can be made to fail go through fails(), which
 * logs the name and looks it up in `failing`. The coroutines finish without suspending, except an
 * account read while `holdAccount` is set. Tests share the instance, so reset() is what separates
 * them.
 */
#include "fake_settings_services.h"

#include "core/qml/root_instance.h"
#include "presentation/screens/settings/feedback_controller.h"
#include "presentation/screens/settings/my_devices_controller.h"
#include "presentation/screens/settings/settings_controller.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QJsonArray>

#include <stdexcept>

namespace zuvelo {

FakeSettingsServices& FakeSettingsServices::instance()
{
    // Parented to the application, so the application object must exist before the first call. The
    // startup function at the end meets this.
    static auto* services = new FakeSettingsServices(QCoreApplication::instance());
    return *services;
}

FakeSettingsServices* FakeSettingsServices::create(QQmlEngine*, QJSEngine*)
{
    // Without this the QML engine would own the singleton it got from create() and delete it on
    // shutdown, while the controllers still point to it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

// Writes the members directly and emits nothing. An account read already waiting stays suspended:
// clearing `holdAccount` affects later reads only, and releaseAccount() is still needed to resume
// it.
void FakeSettingsServices::reset()
{
    account.clear();
    counts.clear();
    loaded.clear();
    devices.clear();
    thisDevice.clear();
    failing.clear();
    // An invalid variant means nothing is stored, so autoplay() answers nullopt rather than false.
    storedAutoplay.clear();
    calls.clear();
    feedback.clear();
    healthOutcome = int(HealthRun::Outcome::Healthy);
    holdAccount = false;
    openedLinks.clear();
}

// Logs the call before deciding, so failed calls appear in `calls` too. The match is exact:
// `failing` must hold the method's name as passed here, such as "openLink".
bool FakeSettingsServices::fails(const char* name)
{
    calls.append(QString::fromLatin1(name));
    return failing.contains(QString::fromLatin1(name));
}

QString FakeSettingsServices::currentUserId()
{
    return account.value("id").toString();
}

QCoro::Task<std::optional<UserAccount>> FakeSettingsServices::currentAccount()
{
    // Failure is settled before the wait but `account` is read after it. A test may therefore
    // change the account while the read is held, but adding to `failing` by then is too late for
    // this read.
    const bool failed = fails("currentAccount");
    if (holdAccount)
        co_await qCoro(this, &FakeSettingsServices::accountReleased);
    // A failed read and a signed-out user give the same answer, nullopt.
    if (failed || account.isEmpty())
        co_return std::nullopt;
    co_return UserAccount::fromJson(QJsonObject::fromVariantMap(account));
}

QCoro::Task<> FakeSettingsServices::updateProfile(QString name, QString phone, QString country)
{
    // Throws before any insert, so a failed update leaves the account as it was. Inside a
    // coroutine the exception reaches the caller when it awaits the task.
    if (fails("updateProfile"))
        throw std::runtime_error("Exception: network down");
    account.insert("name", name);
    account.insert("phone", phone);
    account.insert("country", country);
    co_return;
}

std::optional<bool> FakeSettingsServices::autoplay()
{
    // Not a coroutine, so this throws straight out of the call, unlike saveAutoplay().
    if (fails("autoplay"))
        throw std::runtime_error("store closed");
    return storedAutoplay.isValid() ? std::optional<bool>(storedAutoplay.toBool()) : std::nullopt;
}

QCoro::Task<> FakeSettingsServices::saveAutoplay(bool value)
{
    if (fails("saveAutoplay"))
        throw std::runtime_error("store closed");
    storedAutoplay = value;
    co_return;
}

QCoro::Task<QJsonObject> FakeSettingsServices::checkContent(QString)
{
    if (fails("checkContent"))
        throw std::runtime_error("Failed to check content: 500");
    co_return QJsonObject::fromVariantMap(counts);
}

LoadedCatalogue FakeSettingsServices::loadedCatalogue()
{
    calls.append(QStringLiteral("loadedCatalogue"));
    // A missing key counts as 0, so after reset() the catalogue is empty.
    return {loaded.value("live").toInt(), loaded.value("movies").toInt(), loaded.value("series").toInt()};
}

QCoro::Task<HealthRun> FakeSettingsServices::runHealthCheck()
{
    // Logged directly, without fails(): `failing` has no effect here, and the result is steered
    // through `healthOutcome`.
    calls.append(QStringLiteral("runHealthCheck"));
    co_return HealthRun{HealthRun::Outcome(healthOutcome), QStringLiteral("from the check")};
}

bool FakeSettingsServices::openLink(const QUrl& url)
{
    if (fails("openLink"))
        return false;
    openedLinks.append(url);
    return true;
}

QCoro::Task<> FakeSettingsServices::signOut()
{
    calls.append(QStringLiteral("signOut"));
    // From here currentUserId() is empty and currentAccount() gives nullopt.
    account.clear();
    co_return;
}

QCoro::Task<std::optional<QList<DeviceInfo>>> FakeSettingsServices::activeDevices(QString)
{
    // nullopt stands for a failed request; no devices gives an empty list instead.
    if (fails("activeDevices"))
        co_return std::nullopt;
    QList<DeviceInfo> list;
    for (const QVariant& row : devices)
        list.append(DeviceInfo::fromJson(QJsonObject::fromVariantMap(row.toMap())));
    co_return list;
}

QCoro::Task<bool> FakeSettingsServices::removeDevice(QString, QString deviceId)
{
    if (fails("removeDevice"))
        co_return false;
    // Removes the first row with this id and stops, as removal shifts the later indexes. An
    // unknown id still reports success.
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (devices[i].toMap().value("id").toString() == deviceId) {
            devices.removeAt(i);
            break;
        }
    }
    co_return true;
}

QCoro::Task<bool> FakeSettingsServices::submitFeedback(std::optional<QString> email, FeedbackType type,
                                                       QString message, std::optional<QString> name,
                                                       QString subject)
{
    if (fails("submitFeedback"))
        co_return false;
    // A missing email or name is recorded as an empty string, so a test cannot tell it from one
    // sent empty.
    feedback.append(QVariantMap{{"email", email.value_or(QString())},
                                {"type", feedbackTypeName(type)},
                                {"message", message},
                                {"name", name.value_or(QString())},
                                {"subject", subject}});
    co_return true;
}

}  // namespace zuvelo

namespace {

// The QML tests' controllers, over the fake, before the first screen asks for them.
void provideSettingsControllers()
{
    using namespace zuvelo;
    auto& services = FakeSettingsServices::instance();
    auto* app = QCoreApplication::instance();
    RootInstance<SettingsController>::set(new SettingsController(&services, nullptr, Clock::system(), app));
    RootInstance<MyDevicesController>::set(new MyDevicesController(&services, Clock::system(), app));
    RootInstance<FeedbackController>::set(new FeedbackController(&services, app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(provideSettingsControllers)
