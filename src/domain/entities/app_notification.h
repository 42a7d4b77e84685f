#pragma once

#include <QDateTime>
#include <QString>

namespace zuvelo {

// One in-app notification.
struct AppNotification {
    QString id;
    QString title;
    QString body;
    QDateTime receivedAt;
    bool isRead = false;
};

}  // namespace zuvelo
