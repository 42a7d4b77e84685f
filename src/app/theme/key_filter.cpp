/*
 * Moves one event filter between items and turns their key presses into script calls. setItem()
 * leaves the old item before joining the new one, so one item is filtered at a time.
 */
#include "app/theme/key_filter.h"

#include <QKeyEvent>

namespace zuvelo {

KeyFilter::KeyFilter(QObject* parent) : QObject(parent) {}

void KeyFilter::setItem(QQuickItem* item)
{
    if (m_item == item)
        return;
    if (m_item)
        m_item->removeEventFilter(this);
    m_item = item;
    if (m_item)
        m_item->installEventFilter(this);
    emit itemChanged();
}

void KeyFilter::setHandler(const QJSValue& handler)
{
    m_handler = handler;
    emit handlerChanged();
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Without a callable handler the key goes on to the item untouched.
    if (watched != m_item || event->type() != QEvent::KeyPress || !m_handler.isCallable())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QJSValue used = m_handler.call(
        {QJSValue(key->key()), QJSValue(int(key->modifiers())), QJSValue(key->isAutoRepeat())});
    if (!used.toBool())
        return false;
    key->accept();
    return true;
}

}  // namespace zuvelo
