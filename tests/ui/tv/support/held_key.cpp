#include "held_key.h"

#include <QQuickWindow>
#include <QtTest/qtestkeyboard.h>

namespace zuvelo {

void HeldKey::repeat(QQuickItem* item, int key) const
{
    QQuickWindow* window = item ? item->window() : nullptr;
    if (!window)
        return;
    // The way keyPress and keyRelease deliver theirs, marked as repeats.
    QTest::simulateEvent(window, false, key, Qt::NoModifier, {}, true);
    QTest::simulateEvent(window, true, key, Qt::NoModifier, {}, true);
}

}  // namespace zuvelo
