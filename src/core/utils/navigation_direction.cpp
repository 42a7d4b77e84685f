/*
 * Turns remote keys into directions and works out where focus goes next. navigate2D() holds the
 * grid rules; moveInGrid() turns a flat index into row and column, calls it and turns the answer
 * back. An empty result means focus leaves the grid, while an unchanged position means the key was
 * handled but nothing moved. toDirection() takes keys as they are, so a mirrored layout needs
 * inReadingOrder() applied first.
 */
#include "core/utils/navigation_direction.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

namespace zuvelo {

QString toString(NavigationDirection direction)
{
    switch (direction) {
    case NavigationDirection::up:
        return QStringLiteral("NavigationDirection.up");
    case NavigationDirection::down:
        return QStringLiteral("NavigationDirection.down");
    case NavigationDirection::left:
        return QStringLiteral("NavigationDirection.left");
    case NavigationDirection::right:
        return QStringLiteral("NavigationDirection.right");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString toString(NavigationResult)
{
    return QStringLiteral("NavigationResult.handled");
}

std::optional<NavigationDirection> KeyToDirection::toDirection(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return NavigationDirection::up;
    case Qt::Key_Down:
        return NavigationDirection::down;
    case Qt::Key_Left:
        return NavigationDirection::left;
    case Qt::Key_Right:
        return NavigationDirection::right;
    default:
        return std::nullopt;
    }
}

bool KeyToDirection::isSelect(int key)
{
    // Qt has no game-pad key codes; a pad's A button arrives as Key_Select on the platforms that
    // map it at all, like the remote's centre key.
    return key == Qt::Key_Select || key == Qt::Key_Enter || key == Qt::Key_Return;
}

namespace {
// Never below 0, because std::clamp needs an upper bound no smaller than the lower: width 3 gives
// 2, width 0 gives 0.
int lastColumnOf(int width)
{
    return std::max(width, 1) - 1;
}
}  // namespace

std::optional<TVFocusManager::GridMove> TVFocusManager::navigate2D(const std::function<int(int)>& rowWidth,
                                                                   int column, int row,
                                                                   NavigationDirection direction, bool exitUp,
                                                                   int rowCount)
{
    const int width = rowWidth(row);  // asked first, whatever the direction
    switch (direction) {
    case NavigationDirection::up:
        if (row <= 0) {
            if (exitUp)
                return std::nullopt;
            return GridMove{row, column};
        }
        // The row above may be shorter, so the column is pulled back to its last item: column 4
        // entering a row of 3 lands on 2. The checks on the first and last row ensure that only
        // existing neighbours are asked for their width.
        return GridMove{row - 1, std::clamp(column, 0, lastColumnOf(rowWidth(row - 1)))};
    case NavigationDirection::down:
        if (row >= rowCount - 1)
            return GridMove{row, column};
        return GridMove{row + 1, std::clamp(column, 0, lastColumnOf(rowWidth(row + 1)))};
    case NavigationDirection::left:
        // The edges differ: left from the first column leaves the grid, while right on the last
        // column stays put.
        if (column <= 0)
            return std::nullopt;
        return GridMove{row, column - 1};
    case NavigationDirection::right:
        if (column < width - 1)
            return GridMove{row, column + 1};
        return GridMove{row, column};
    }
    return std::nullopt;
}

// An index at either end comes back unchanged, as does any index in an empty list; it is not
// clamped.
TVFocusManager::ListMove TVFocusManager::navigate1D(int index, NavigationDirection direction, int itemCount)
{
    if (direction == NavigationDirection::down && index < itemCount - 1)
        return {index + 1};
    if (direction == NavigationDirection::up && index > 0)
        return {index - 1};
    return {index};
}

std::optional<int> TVFocusManager::moveInGrid(int index, int itemCount, int columns,
                                              NavigationDirection direction, bool exitUp)
{
    if (itemCount <= 0)
        return std::nullopt;
    const int c = std::max(columns, 1);
    // Pulls an index left over from a longer list back onto an existing item, so the row and
    // column below are valid.
    index = std::clamp(index, 0, itemCount - 1);
    // Rounds up to count a partly filled last row: 7 items in 3 columns make 3 rows, the last
    // holding 7 - 6 = 1. Down from index 5 (row 1, column 2) then clamps to column 0 of row 2,
    // index 6.
    const int rows = (itemCount + c - 1) / c;
    const auto width = [&](int row) { return row < rows - 1 ? c : itemCount - (rows - 1) * c; };
    const auto move = navigate2D(width, index % c, index / c, direction, exitUp, rows);
    if (!move)
        return std::nullopt;
    return move->row * c + move->column;
}

}  // namespace zuvelo
