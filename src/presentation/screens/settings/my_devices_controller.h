#pragma once

#include "core/utils/clock.h"
#include "presentation/screens/settings/settings_services.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The device list: the account's open activity sessions, this device marked, and the removal
// of one, which signs that device out.
class MyDevicesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "loading", "ready" or "error"; an account without devices is "ready" with an empty list.
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // id, name, type, os, lastActiveKey/lastActiveCount, icon, current
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(bool removing READ removing NOTIFY changed)

public:
    MyDevicesController(SettingsServices* services, const Clock& clock = Clock::system(),
                        QObject* parent = nullptr);
    static MyDevicesController* create(QQmlEngine*, QJSEngine*);

    QString state() const { return m_state; }
    QVariantList devices() const { return m_devices; }
    bool removing() const { return m_removing; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void remove(const QString& deviceId, const QString& name);

    // The icon of a device type: "tv", "phone", "tablet", "web", "computer" or "devices".
    Q_INVOKABLE static QString deviceIcon(const QString& deviceType);
    // The last-activity text as a translation key and a count (-1 when it has none).
    static QVariantMap lastActive(const DeviceInfo& device, const Clock& clock);

signals:
    void changed();
    void message(const QString& key, const QString& tone, int durationMs, const QString& detail);

private:
    QCoro::Task<> loadSteps();
    QCoro::Task<> removeSteps(QString deviceId, QString name);

    SettingsServices* m_services;
    const Clock& m_clock;
    QString m_state = QStringLiteral("loading");
    QVariantList m_devices;
    bool m_removing = false;
    quint64 m_generation = 0;
};

}  // namespace zuvelo
