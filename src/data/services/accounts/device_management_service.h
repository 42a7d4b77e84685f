#pragma once

#include "data/services/accounts/device_info.h"

#include <QList>

#include <QCoro/QCoroTask>

namespace zuvelo {

class RestApiClient;

// The user's active devices (the account's open activity sessions) through the REST API, and
// their removal. Never raises: an empty list or false on any failure.
class DeviceManagementService {
public:
    explicit DeviceManagementService(RestApiClient& api) : m_api(api) {}

    QCoro::Task<QList<DeviceInfo>> getActiveDevices(QString userId);
    QCoro::Task<bool> removeDevice(QString userId, QString sessionId);

private:
    RestApiClient& m_api;
};

}  // namespace zuvelo
