#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// A key held down, as the window system reports it: after the first press, every repeat is a
// release and a press both marked auto-repeated. The test sends the first press and the last
// release itself (keyPress, keyRelease) and the repeats in between through repeat().
class HeldKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // One repeat of the held key, delivered to the window of item.
    Q_INVOKABLE void repeat(QQuickItem* item, int key) const;
};

}  // namespace zuvelo
