#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// Where each screen's QML lives. Screens not built yet fall back to a placeholder page that
// shows their name.
class ScreenRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ScreenRegistry& instance();
    static ScreenRegistry* create(QQmlEngine*, QJSEngine*);

    void add(const QString& screen, const QUrl& url) { m_urls.insert(screen, url); }
    Q_INVOKABLE bool isRegistered(const QString& screen) const { return m_urls.contains(screen); }
    Q_INVOKABLE QUrl urlFor(const QString& screen) const;

private:
    ScreenRegistry();
    QHash<QString, QUrl> m_urls;
};

}  // namespace zuvelo
