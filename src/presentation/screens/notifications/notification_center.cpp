/*
 * Turns the provider's notifications into maps and lists that QML can show, built anew on each
 * read. The provider's changed signal is passed on as the notify signal of all the properties, so
 * the lists and the badge are read again together.
 */
#include "notification_center.h"

#include "core/qml/root_instance.h"

#include <QLocale>

namespace zuvelo {
namespace {

QVariantMap toMap(const AppNotification& n)
{
    return {
        {QStringLiteral("title"), n.title},
        {QStringLiteral("body"), n.body},
        {QStringLiteral("time"), QLocale().toString(n.receivedAt.toLocalTime().time(), QLocale::ShortFormat)},
        {QStringLiteral("isRead"), n.isRead}};
}

}  // namespace

NotificationCenter::NotificationCenter(NotificationProvider& provider, QObject* parent)
    : QObject(parent),
      m_provider(provider)
{
    connect(&m_provider, &NotificationProvider::changed, this, &NotificationCenter::changed);
}

NotificationCenter* NotificationCenter::create(QQmlEngine*, QJSEngine*)
{
    // QML gets the instance held by RootInstance; none is constructed here, as the constructor
    // needs a provider.
    return RootInstance<NotificationCenter>::forQml();
}

QVariantList NotificationCenter::active() const
{
    QVariantList list;
    for (const AppNotification& n : m_provider.activeNotifications())
        list.append(toMap(n));
    return list;
}

QVariantList NotificationCenter::historyGroups() const
{
    QStringList order;
    QHash<QString, QVariantList> byDate;
    for (const AppNotification& n : m_provider.history()) {
        // The day is taken after the change to local time, so a notification falls under the
        // user's own date. The formatted date is both key and heading.
        const QString date = QLocale().toString(n.receivedAt.toLocalTime().date(), QLocale::LongFormat);
        if (!byDate.contains(date))
            order.append(date);
        byDate[date].append(toMap(n));
    }
    QVariantList groups;
    for (const QString& date : order)
        groups.append(
            QVariantMap{{QStringLiteral("date"), date}, {QStringLiteral("notifications"), byDate[date]}});
    return groups;
}

QString NotificationCenter::badgeTextFor(int unread)
{
    // Zero and negative counts give no text; 99 is shown as it is, 100 becomes "99+".
    if (unread <= 0)
        return {};
    return unread >= 100 ? QStringLiteral("99+") : QString::number(unread);
}

}  // namespace zuvelo
