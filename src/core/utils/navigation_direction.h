#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

#include <functional>
#include <optional>

namespace zuvelo {

// The four moves of a remote's arrow keys, in this order.
enum class NavigationDirection { up, down, left, right };

// The outcome of a focus move inside a grid or list; a move that leaves it has no result.
enum class NavigationResult { handled };

QString toString(NavigationDirection direction);  // "NavigationDirection.up" ...
QString toString(NavigationResult result);        // "NavigationResult.handled"

// Maps a logical key (a Qt::Key value) to a move or a select.
class KeyToDirection {
public:
    // Arrow keys only; every other key has no direction.
    static std::optional<NavigationDirection> toDirection(int key);
    // The remote's Select key, Enter/Return and game-pad button A.
    static bool isSelect(int key);
    // The arrow key as a left-to-right reader means it: in a mirrored layout rows run from the
    // right, so Left steps forward along them and Right back towards their start.
    static constexpr int inReadingOrder(int key, Qt::LayoutDirection direction)
    {
        if (direction != Qt::RightToLeft)
            return key;
        if (key == Qt::Key_Left)
            return Qt::Key_Right;
        if (key == Qt::Key_Right)
            return Qt::Key_Left;
        return key;
    }
};

// Focus moves over a grid or a list of items, as pure functions.
class TVFocusManager {
public:
    struct GridMove {
        int row = 0;
        int column = 0;
        NavigationResult result = NavigationResult::handled;
        bool operator==(const GridMove&) const = default;
    };
    struct ListMove {
        int index = 0;
        NavigationResult result = NavigationResult::handled;
        bool operator==(const ListMove&) const = default;
    };

    // A move inside rows of varying width; none when it leaves the grid to the left, or upwards
    // from the first row when exitUp is set. A row whose width function answers 0 or less counts
    // as one item wide, so the arithmetic never yields a negative column.
    static std::optional<GridMove> navigate2D(const std::function<int(int row)>& rowWidth, int column,
                                              int row, NavigationDirection direction, bool exitUp,
                                              int rowCount);
    // A move in a vertical list that stops at both ends; left and right do not move.
    static ListMove navigate1D(int index, NavigationDirection direction, int itemCount);

    // The same 2D move over a grid of itemCount items laid out columns wide (the last row may be
    // shorter), in item indexes; none when the move leaves the grid. columns below 1 count as 1.
    static std::optional<int> moveInGrid(int index, int itemCount, int columns, NavigationDirection direction,
                                         bool exitUp);
};

}  // namespace zuvelo
