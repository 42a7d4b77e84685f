#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// Offers the key presses that reach `item` to `handler` (key, modifiers, auto-repeat) before the
// item's own handling; a true answer uses the key up. Key presses go to the item that has the
// keys and on to its parents while unused, so this sees every key unused below `item`. It serves
// where no Keys attached property can be written: a popup's own item.
class KeyFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QJSValue handler READ handler WRITE setHandler NOTIFY handlerChanged)

public:
    explicit KeyFilter(QObject* parent = nullptr);

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);
    QJSValue handler() const { return m_handler; }
    void setHandler(const QJSValue& handler);

signals:
    void itemChanged();
    void handlerChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickItem> m_item;
    QJSValue m_handler;
};

}  // namespace zuvelo
