/*
 * Builds the device list as plain maps for the page and removes a device on request. Each load
 * takes a new generation number and drops its reply if a later load has begun, so the latest call
 * decides what is shown. A successful removal starts a new load instead of editing the list in
 * place. Load failures appear as the "error" state, while the progress and outcome of a removal go
 * out as messages.
 */
#include "presentation/screens/settings/my_devices_controller.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"

#include <QPointer>

namespace zuvelo {

MyDevicesController::MyDevicesController(SettingsServices* services, const Clock& clock, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_clock(clock)
{}

MyDevicesController* MyDevicesController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<MyDevicesController>::forQml();
}

QString MyDevicesController::deviceIcon(const QString& deviceType)
{
    // Lowercasing makes the comparisons case-insensitive, and each matches the whole name:
    // "Android TV" gives "tv", plain "Android" gives "phone".
    const QString type = deviceType.toLower();
    if (type == u"tv" || type == u"android tv")
        return QStringLiteral("tv");
    if (type == u"phone" || type == u"mobile" || type == u"android" || type == u"ios")
        return QStringLiteral("phone");
    if (type == u"tablet")
        return QStringLiteral("tablet");
    if (type == u"web" || type == u"browser")
        return QStringLiteral("web");
    if (type == u"desktop" || type == u"windows" || type == u"macos" || type == u"linux")
        return QStringLiteral("computer");
    return QStringLiteral("devices");
}

QVariantMap MyDevicesController::lastActive(const DeviceInfo& device, const Clock& clock)
{
    // The same steps as DeviceInfo::lastActiveString, as keys the screen translates.
    if (!device.lastActivity)
        return {{"key", QStringLiteral("devices.last_unknown")}, {"count", -1}};
    const qint64 nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
    // Division drops the remainder, so 59,999 ms is 0 minutes and reads as just now. A timestamp
    // ahead of this clock gives zero or less and ends there too.
    const qint64 minutes = (nowMs - device.lastActivity->toMSecsSinceEpoch()) / 60000;
    if (minutes < 1)
        return {{"key", QStringLiteral("devices.just_now")}, {"count", -1}};
    if (minutes < 60)
        return {{"key", QStringLiteral("devices.minutes_ago")}, {"count", int(minutes)}};
    // 1,439 minutes are 23 hours and still shown as hours; 1,440 are 24 hours and become 1 day.
    // 3,000 minutes are 50 hours, shown as 2 days.
    const qint64 hours = minutes / 60;
    if (hours > 23)
        return {{"key", QStringLiteral("devices.days_ago")}, {"count", int(hours / 24)}};
    return {{"key", QStringLiteral("devices.hours_ago")}, {"count", int(hours)}};
}

void MyDevicesController::load()
{
    loadSteps();
}

QCoro::Task<> MyDevicesController::loadSteps()
{
    // Taking a new number also invalidates a load still waiting for its reply, even when this one
    // stops below for lack of a user.
    const quint64 generation = ++m_generation;
    m_state = QStringLiteral("loading");
    emit changed();
    QPointer<MyDevicesController> self(this);
    const QString userId = m_services ? m_services->currentUserId() : QString();
    if (userId.isEmpty()) {
        m_devices.clear();
        m_state = QStringLiteral("error");
        emit changed();
        co_return;
    }
    const std::optional<QList<DeviceInfo>> devices = co_await m_services->activeDevices(userId);
    // Checked before members are touched: the object may be destroyed, or a newer load may own the
    // list by now.
    if (!self || generation != m_generation)
        co_return;
    // The old rows are kept until the reply is here, so they remain readable while the state is
    // "loading".
    m_devices.clear();
    if (!devices) {
        qCWarning(lcUi) << "❌ Error loading devices";
        m_state = QStringLiteral("error");
        emit changed();
        co_return;
    }
    // An empty id for this device marks no row as current, not even one whose own id is empty.
    const QString thisDevice = m_services->thisDeviceId();
    for (const DeviceInfo& device : *devices) {
        const QVariantMap last = lastActive(device, m_clock);
        m_devices.append(QVariantMap{{"id", device.id},
                                     {"name", device.displayName()},
                                     {"type", device.deviceType},
                                     {"os", device.os.value_or(QString())},
                                     {"icon", deviceIcon(device.deviceType)},
                                     {"lastActiveKey", last.value("key")},
                                     {"lastActiveCount", last.value("count")},
                                     {"current", !thisDevice.isEmpty() && device.id == thisDevice}});
    }
    m_state = QStringLiteral("ready");
    qCDebug(lcUi) << "📱 Devices:" << m_devices.size() << "listed";
    emit changed();
}

void MyDevicesController::remove(const QString& deviceId, const QString& name)
{
    // One removal runs at a time; a request made meanwhile is dropped without a message.
    if (!m_removing)
        removeSteps(deviceId, name);
}

// The texts are taken by value because the coroutine outlives the call that passed them by
// reference.
QCoro::Task<> MyDevicesController::removeSteps(QString deviceId, QString name)
{
    const QString userId = m_services ? m_services->currentUserId() : QString();
    if (userId.isEmpty())
        co_return;
    QPointer<MyDevicesController> self(this);
    // Set before the await, so that a second remove() finds the flag while the request is running.
    m_removing = true;
    emit changed();
    emit message(QStringLiteral("devices.removing"), QStringLiteral("info"), 2000, QString());
    const bool removed = co_await m_services->removeDevice(userId, deviceId);
    if (!self)
        co_return;
    m_removing = false;
    emit changed();
    if (!removed) {
        emit message(QStringLiteral("devices.remove_failed"), QStringLiteral("error"), 4000, QString());
        co_return;
    }
    emit message(QStringLiteral("devices.removed"), QStringLiteral("success"), 4000, name);
    // Reached after a successful removal; the removed row stays in the list until this load
    // replaces it.
    load();
}

}  // namespace zuvelo
