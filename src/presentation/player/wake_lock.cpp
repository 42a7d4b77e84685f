/*
 * Turns a count of holders into one inhibition at the session bus's screen saver service.
 * acquire() and release() change only the count; apply() compares it with the held cookie and
 * sends the call that brings the two in line. The Inhibit reply arrives later through the event
 * loop and runs apply() again.
 */
#include "presentation/player/wake_lock.h"

#include "core/logging/log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>

namespace zuvelo {
namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

bool serviceAvailable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService);
}

}  // namespace

ScreenSaverWakeLock::~ScreenSaverWakeLock()
{
    // With no holders left, apply() can only give back a held cookie, not ask for a new one.
    m_holders = 0;
    m_pending = false;
    apply();
}

void ScreenSaverWakeLock::acquire()
{
    ++m_holders;
    apply();
}

void ScreenSaverWakeLock::release()
{
    // Stops at zero, so a surplus release does not swallow the next acquire.
    m_holders = std::max(0, m_holders - 1);
    apply();
}

void ScreenSaverWakeLock::apply()
{
    const bool enabled = m_holders > 0;
    if (m_pending)
        return;  // the reply to the running request settles the state
    if (!enabled && m_cookie) {
        QDBusMessage message = call(QStringLiteral("UnInhibit"));
        message << *m_cookie;
        QDBusConnection::sessionBus().asyncCall(message);
        // Forgotten without waiting for a reply, so the next holder asks for a fresh cookie.
        m_cookie.reset();
        qCDebug(lcPlayer) << "💡 Screen saver allowed again";
        return;
    }
    if (!enabled || m_cookie || !serviceAvailable())
        return;
    QDBusMessage message = call(QStringLiteral("Inhibit"));
    message << QCoreApplication::applicationName() << QStringLiteral("Playing video");
    m_pending = true;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_pending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCDebug(lcPlayer) << "⚠️ Screen saver not inhibited:" << reply.error().message();
            return;
        }
        m_cookie = reply.value();
        qCDebug(lcPlayer) << "💡 Screen saver inhibited";
        // The count may have changed meanwhile: after acquire() and release() before the reply,
        // this finds zero holders and returns the new cookie at once.
        apply();
    });
}

}  // namespace zuvelo
