#pragma once

#include "domain/entities/app_notification.h"

#include <QList>
#include <QObject>

#include <deque>

namespace zuvelo {

// The in-app notifications of this run: the active ones in arrival order and the history.
// Nothing is stored; every view is a copy, so callers cannot change the lists.
class NotificationProvider : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    QList<AppNotification> activeNotifications() const;
    QList<AppNotification> history() const { return m_history; }
    QList<AppNotification> unreadNotifications() const;
    int unreadCount() const;
    bool hasUnread() const { return unreadCount() > 0; }

    // Each notifies only when it changed something.
    void clearAll();
    void clearHistory();
    void markAllAsRead();

    // Arrival of a notification; moving one into the history is the owner's choice.
    void add(const AppNotification& notification);
    void addToHistory(const AppNotification& notification);

signals:
    void changed();

private:
    std::deque<AppNotification> m_active;
    QList<AppNotification> m_history;
};

}  // namespace zuvelo
