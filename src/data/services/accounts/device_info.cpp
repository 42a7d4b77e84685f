/*
 * Turns a JSON object into a device record and derives two display texts from it. Parsing checks
 * the id and both time stamps before it fills anything, while a descriptive field of the wrong
 * type just counts as missing. The two text methods read only the parsed fields and fall back when
 * these are absent.
 */
#include "data/services/accounts/device_info.h"

#include "core/error/exceptions.h"
#include "core/utils/iso_date_time.h"

namespace zuvelo {
namespace {

std::optional<QString> optionalText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1StringView(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

void requireTextOrAbsent(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1StringView(key));
    if (!value.isUndefined() && !value.isNull() && !value.isString())
        throw ParseException(QStringLiteral("DeviceInfo: %1 is not text").arg(QLatin1StringView(key)));
}

}  // namespace

DeviceInfo DeviceInfo::fromJson(const QJsonObject& json)
{
    if (!json.value(QLatin1StringView("id")).isString())
        throw ParseException(QStringLiteral("DeviceInfo: missing id"));
    // started_at is only checked, not kept. For last_activity the check matters because
    // optionalText() below would turn a number into a missing time without an error.
    requireTextOrAbsent(json, "started_at");
    requireTextOrAbsent(json, "last_activity");
    DeviceInfo device;
    device.id = json.value(QLatin1StringView("id")).toString();
    if (const auto name = optionalText(json, "device_name"))
        device.deviceName = *name;
    if (const auto type = optionalText(json, "device_type"))
        device.deviceType = *type;
    device.os = optionalText(json, "os");
    device.manufacturer = optionalText(json, "manufacturer");
    device.model = optionalText(json, "model");
    if (const auto last = optionalText(json, "last_activity"))
        device.lastActivity = parseIsoDateTime(*last);
    return device;
}

QString DeviceInfo::displayName() const
{
    // A manufacturer without a model is passed over, and the device name is used.
    if (manufacturer && model)
        return *manufacturer + u' ' + *model;
    if (model)
        return *model;
    return deviceName;
}

QString DeviceInfo::lastActiveString(const Clock& clock) const
{
    if (!lastActivity)
        return QStringLiteral("Unknown");
    const qint64 nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
    // Division drops the remainder: 59,999 ms give 0 minutes and read "Just now", 150 minutes give
    // 2 hours, and 3,000 minutes give 50 hours, which read "2 days ago".
    const qint64 minutes = (nowMs - lastActivity->toMSecsSinceEpoch()) / 60'000;
    if (minutes < 1)
        return QStringLiteral("Just now");  // a time in the future reads the same
    if (minutes < 60)
        return QStringLiteral("%1 minutes ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours > 23)
        return QStringLiteral("%1 days ago").arg(hours / 24);
    return QStringLiteral("%1 hours ago").arg(hours);
}

}  // namespace zuvelo
