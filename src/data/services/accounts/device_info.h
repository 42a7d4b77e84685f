#pragma once

#include "core/utils/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zuvelo {

// One active device of the user as the REST API lists it: an open activity session.
struct DeviceInfo {
    QString id;  // the activity session's id; what removeDevice takes
    QString deviceName = QStringLiteral("Unknown Device");
    QString deviceType = QStringLiteral("Unknown");
    std::optional<QString> os;
    std::optional<QString> manufacturer;
    std::optional<QString> model;
    std::optional<QDateTime> lastActivity;

    // Throws ParseException for a missing id or a time stamp that is not text.
    static DeviceInfo fromJson(const QJsonObject& json);

    // "Manufacturer Model", else the model, else the device name.
    QString displayName() const;
    // "Just now", "N minutes ago", "N hours ago", "N days ago" or "Unknown".
    QString lastActiveString(const Clock& clock = Clock::system()) const;
};

}  // namespace zuvelo
