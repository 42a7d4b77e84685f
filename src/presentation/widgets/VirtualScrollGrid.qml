import QtQuick
import QtQuick.Controls

// Rows of equal cells of a fixed height over any number of items, building only the rows in
// and near the viewport. Every row has the same pitch, so the window follows from the scroll
// offset alone and the content height stands in for the rows that are not built.
//
// The delegate is a Component whose root declares `property int itemIndex`; the grid sets it.
// Cells keep their delegates while the window slides: only their itemIndex changes.
Flickable {
    id: grid

    property int itemCount: 0
    property Component delegate
    property int crossAxisCount: 2
    property real itemHeight: 200
    property real crossAxisSpacing: 12
    property real mainAxisSpacing: 12
    property int bufferRows: 6
    property int loadMoreThreshold: 20
    property real leftPadding: 16
    property real rightPadding: 16
    property real topPadding: 16
    property real bottomPadding: 16

    signal loadMore()

    readonly property int columns: Math.max(1, crossAxisCount)
    readonly property real pitch: itemHeight + mainAxisSpacing
    readonly property int totalRows: Math.ceil(itemCount / columns)
    // The built window in rows: [firstRow, endRow), and its number of cells (set once per
    // change, so moving the window never shrinks and regrows the pool of cells).
    property int firstRow: 0
    property int endRow: Math.min(11, totalRows)
    property int windowCells: endRow * columns
    readonly property real topSpacerHeight: firstRow * pitch
    readonly property real bottomSpacerHeight: Math.max(0, (totalRows - endRow) * pitch)
    readonly property real slotWidth: (width - leftPadding - rightPadding) / columns

    // The delegate showing the item, when it is built.
    function itemAtIndex(index) {
        const first = firstRow * columns
        if (index < first || index >= first + windowCells)
            return null
        const cell = cells.itemAt(index % Math.max(1, windowCells))
        return cell && cell.loaded ? cell.loaded : null
    }

    // Scrolls just enough for the item's row to be wholly in view.
    function positionViewAtIndex(index) {
        if (index < 0 || index >= itemCount)
            return
        const top = topPadding + Math.floor(index / columns) * pitch
        const maxY = Math.max(0, contentHeight - height)
        if (top < contentY)
            contentY = Math.max(0, top - topPadding)
        else if (top + itemHeight > contentY + height)
            contentY = Math.min(maxY, top + itemHeight + mainAxisSpacing - height)
    }

    function lastVisibleRow() { return Math.ceil((contentY + height) / pitch) }

    function updateWindow() {
        const first = Math.max(0, Math.min(Math.floor(contentY / pitch) - bufferRows, totalRows))
        const end = Math.max(0, Math.min(lastVisibleRow() + bufferRows, totalRows))
        if (first !== firstRow || end !== endRow) {
            firstRow = first
            endRow = end
            windowCells = (end - first) * columns
        }
    }

    clip: true
    contentWidth: width
    contentHeight: topPadding + totalRows * pitch + bottomPadding
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { }

    Component.onCompleted: updateWindow()
    onContentYChanged: {
        updateWindow()
        // The unbuffered last row counts here; owners guard against repeated requests.
        if (itemCount - lastVisibleRow() * columns <= loadMoreThreshold)
            loadMore()
    }
    // A new count or viewport moves the window at once, so no area is left blank.
    onHeightChanged: updateWindow()
    onTotalRowsChanged: updateWindow()
    onColumnsChanged: updateWindow()
    onPitchChanged: updateWindow()

    Repeater {
        id: cells
        model: Math.max(0, grid.windowCells)

        // Cell k always shows the window's item congruent to k modulo the pool size, so a
        // window moved by one row hands new items to one row of cells only.
        Item {
            id: cell
            required property int index
            readonly property int itemIndex: {
                const pool = Math.max(1, grid.windowCells)
                const first = grid.firstRow * grid.columns
                return first + (((index - first) % pool) + pool) % pool
            }
            readonly property int column: itemIndex % grid.columns
            readonly property alias loaded: loader.item
            // Right to left the rows run from the right edge, as the arrow keys of the owners
            // already read them: the whole run of cells is mirrored.
            readonly property real startX: grid.leftPadding + column * grid.slotWidth
            x: cell.LayoutMirroring.enabled ? grid.width - startX - width : startX
            y: grid.topPadding + Math.floor(itemIndex / grid.columns) * grid.pitch
            // Every cell but the last of its row keeps the spacing on its right.
            width: grid.slotWidth - (column < grid.columns - 1 ? grid.crossAxisSpacing : 0)
            height: grid.itemHeight

            Loader {
                id: loader
                anchors.fill: parent
                active: cell.itemIndex < grid.itemCount
                sourceComponent: grid.delegate
            }
            Binding {
                target: loader.item
                property: "itemIndex"
                value: cell.itemIndex
                when: loader.status === Loader.Ready
            }
        }
    }
}
