#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

namespace zuvelo {

// The focus vocabulary of the TV screens for QML: key to direction, select keys, grid and list
// moves, the grid's column count and a directional focus move (Qt Quick has none of its own).
class TVFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // NavigationDirection for QML; None when a key is not an arrow.
    enum Direction { None = -1, Up = 0, Down = 1, Left = 2, Right = 3 };
    Q_ENUM(Direction)

    using QObject::QObject;

    // In reading order: Left is towards the start of a row (where the sidebar is), Right towards
    // its end, whichever way the application's layout runs. Spatial moves (moveFocus,
    // handleDPadKey) stay on screen directions.
    Q_INVOKABLE int toDirection(int key) const;
    Q_INVOKABLE bool isSelect(int key) const;
    // The item index after a move in a grid of count items, columns wide; -1 when the move
    // leaves the grid (left from the first column, up from the first row with exitUp).
    Q_INVOKABLE int moveInGrid(int index, int count, int columns, int direction, bool exitUp) const;
    Q_INVOKABLE int moveInList(int index, int direction, int count) const;
    // floor((width + spacing) / cell), between 1 and maxColumns; a zero or invalid width gives 1.
    Q_INVOKABLE int columnsFor(qreal width, qreal cell, qreal spacing, int maxColumns) const;

    // The shared remote-key handling: arrows move focus spatially, Select/Enter run onSelect
    // (a JS function), Escape/back are swallowed. Returns whether the key was used.
    Q_INVOKABLE bool handleDPadKey(QQuickItem* item, int key, bool autoRepeat,
                                   const QJSValue& onSelect) const;
    // Moves focus from item to the nearest focusable item (activeFocusOnTab) in the direction,
    // within item's nearest enclosing focus scope. Returns whether focus moved.
    Q_INVOKABLE bool moveFocus(QQuickItem* item, int direction) const;
};

}  // namespace zuvelo
