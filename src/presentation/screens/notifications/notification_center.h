#pragma once

#include "presentation/state/notification_provider.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The notification centre's view of the provider: the lists as QML reads them, the badge text
// and the three actions. It holds no copy; every read goes to the provider.
class NotificationCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList active READ active NOTIFY changed)
    Q_PROPERTY(QVariantList historyGroups READ historyGroups NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)

public:
    explicit NotificationCenter(NotificationProvider& provider, QObject* parent = nullptr);
    static NotificationCenter* create(QQmlEngine*, QJSEngine*);

    // {title, body, time, isRead} per active notification, in arrival order.
    QVariantList active() const;
    // {date, notifications} per day, in the order the days first appear in the history.
    QVariantList historyGroups() const;
    int unreadCount() const { return m_provider.unreadCount(); }
    bool hasUnread() const { return m_provider.hasUnread(); }
    // The count on the "Active" tab; "99+" from 100 on, empty without unread ones.
    QString badgeText() const { return badgeTextFor(unreadCount()); }
    static QString badgeTextFor(int unread);

    Q_INVOKABLE void markAllAsRead() { m_provider.markAllAsRead(); }
    Q_INVOKABLE void clearAll() { m_provider.clearAll(); }
    Q_INVOKABLE void clearHistory() { m_provider.clearHistory(); }

signals:
    void changed();

private:
    NotificationProvider& m_provider;
};

}  // namespace zuvelo
