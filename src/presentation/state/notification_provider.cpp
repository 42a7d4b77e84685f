/*
 * Keeps two independent in-memory lists and emits changed after altering either. Adding to one
 * does not touch the other, and unread state is worked out from the active list at each call, so
 * there is no counter to keep in step.
 */
#include "presentation/state/notification_provider.h"

#include "core/logging/log.h"

#include <algorithm>

namespace zuvelo {

QList<AppNotification> NotificationProvider::activeNotifications() const
{
    return QList<AppNotification>(m_active.begin(), m_active.end());
}

QList<AppNotification> NotificationProvider::unreadNotifications() const
{
    QList<AppNotification> unread;
    std::copy_if(m_active.begin(), m_active.end(), std::back_inserter(unread),
                 [](const AppNotification& n) { return !n.isRead; });
    return unread;
}

int NotificationProvider::unreadCount() const
{
    return int(
        std::count_if(m_active.begin(), m_active.end(), [](const AppNotification& n) { return !n.isRead; }));
}

void NotificationProvider::clearAll()
{
    // An empty list returns early, so listeners are not told of a change that did not happen.
    if (m_active.empty())
        return;
    m_active.clear();
    qCInfo(lcApp) << "🗑️ Cleared all notifications";
    emit changed();
}

void NotificationProvider::clearHistory()
{
    if (m_history.isEmpty())
        return;
    m_history.clear();
    qCInfo(lcApp) << "🗑️ Cleared notification history";
    emit changed();
}

void NotificationProvider::markAllAsRead()
{
    bool any = false;
    for (AppNotification& n : m_active) {
        // Has to read the flag before the next line sets it, otherwise the signal would never be
        // sent.
        any = any || !n.isRead;
        n.isRead = true;
    }
    if (any)
        emit changed();
}

void NotificationProvider::add(const AppNotification& notification)
{
    // Appends without comparing ids, so the same notification added twice is listed and counted
    // twice.
    m_active.push_back(notification);
    emit changed();
}

void NotificationProvider::addToHistory(const AppNotification& notification)
{
    m_history.append(notification);
    emit changed();
}

}  // namespace zuvelo
