#pragma once

#include "data/services/accounts/device_info.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class RestApiClient;

// The user's active devices (the account's open activity sessions) through the REST API, and
// their removal. Never raises: an empty list or false on any failure.
class DeviceManagementService {
public:
    explicit DeviceManagementService(RestApiClient& api) : m_api(api) {}

    QCoro::Task<QList<DeviceInfo>> getActiveDevices(QString userId);
    // The same list, with none for a failed or refused read, so a screen can tell a failure
    // from an account without other devices.
    QCoro::Task<std::optional<QList<DeviceInfo>>> fetchActiveDevices(QString userId);
    QCoro::Task<bool> removeDevice(QString userId, QString sessionId);

private:
    RestApiClient& m_api;
};

}  // namespace zuvelo
