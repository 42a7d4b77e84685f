/*
 * Asks the REST API for a user's devices, or to remove one, and turns failures into plain return
 * values. A request counts as successful only with status 200 and a reply whose success() holds. A
 * missing reply is thrown as an exception inside the function, so it ends in the same catch block
 * as a malformed device. getActiveDevices() is fetchActiveDevices() with the failure folded into
 * an empty list.
 */
#include "data/services/accounts/device_management_service.h"

#include "core/logging/log.h"
#include "platform/rest/rest_api_client.h"

#include <QJsonArray>

namespace zuvelo {
namespace {
constexpr std::chrono::seconds kTimeout{10};
}

QCoro::Task<QList<DeviceInfo>> DeviceManagementService::getActiveDevices(QString userId)
{
    const std::optional<QList<DeviceInfo>> devices = co_await fetchActiveDevices(std::move(userId));
    co_return devices.value_or(QList<DeviceInfo>());
}

// The id is taken by value, so the coroutine owns it while it is suspended and the caller's string
// may go away.
QCoro::Task<std::optional<QList<DeviceInfo>>> DeviceManagementService::fetchActiveDevices(QString userId)
{
    try {
        QJsonObject body;
        body.insert(QStringLiteral("userId"), userId);
        const auto reply = co_await m_api.post(QStringLiteral("/devices/list"), body, kTimeout);
        if (!reply)
            throw std::runtime_error(reply.error().message().toStdString());
        if (reply->status != 200 || !reply->success()) {
            qCWarning(lcAuth) << "❌ Failed to fetch devices:" << reply->status;
            co_return std::nullopt;
        }
        // A reply without a "devices" array gives an empty list, not a failure. An element that is
        // not an object is read as an empty one, so fromJson() throws for its missing id and the
        // result is nullopt.
        QList<DeviceInfo> devices;
        // One malformed element empties the whole list: a partial list would hide a device.
        for (const QJsonValue& element : reply->json->value(QLatin1StringView("devices")).toArray())
            devices.append(DeviceInfo::fromJson(element.toObject()));
        qCDebug(lcAuth) << "✅ Loaded" << devices.size() << "active devices";
        co_return devices;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "❌ Error fetching devices:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<bool> DeviceManagementService::removeDevice(QString userId, QString sessionId)
{
    try {
        QJsonObject body;
        body.insert(QStringLiteral("userId"), userId);
        body.insert(QStringLiteral("sessionId"), sessionId);
        const auto reply = co_await m_api.post(QStringLiteral("/devices/remove"), body, kTimeout);
        if (!reply)
            throw std::runtime_error(reply.error().message().toStdString());
        if (reply->status != 200 || !reply->success()) {
            qCWarning(lcAuth) << "❌ Failed to remove device:" << reply->status;
            co_return false;
        }
        qCDebug(lcAuth) << "✅ Device removed successfully";
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "❌ Error removing device:" << e.what();
        co_return false;
    }
}

}  // namespace zuvelo
