#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// Where each screen's QML lives; the root fills it. Screens not built yet fall back to a
// placeholder page that shows their name.
class ScreenRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Takes the screens' addresses; the error page is always there.
    explicit ScreenRegistry(QHash<QString, QUrl> urls);
    static ScreenRegistry* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE bool isRegistered(const QString& screen) const { return m_urls.contains(screen); }
    Q_INVOKABLE QUrl urlFor(const QString& screen) const;

private:
    QHash<QString, QUrl> m_urls;
};

}  // namespace zuvelo
