import QtQuick
import Zuvelo.Screens.TV

// A titled, horizontally scrolling row that keeps its own focused item, moves it with left and
// right, keeps it centred, and tells its owner when focus leaves the row. The row itself holds
// keyboard focus; the focused item is an index, not a focus item per cell.
//
// itemDelegate is created per visible cell with `modelData` and `index` in its context; it should
// declare `property bool focused`, which the row keeps up to date.
FocusScope {
    id: row

    property string title
    property var items: []
    property Component itemDelegate
    property int rowIndex: 0
    property int initialFocusIndex: 0
    property real itemWidth: 140
    property real itemHeight: 207
    property real itemSpacing: 24
    property real inset: 40
    property bool hasFocus: false

    readonly property int count: Array.isArray(items) ? items.length : items && items.count !== undefined ? items.count : 0
    // The focused item; kept by the row itself, since the list view resets its own on new items.
    property int currentIndex: 0
    readonly property alias contentX: list.contentX

    signal itemSelected(var item, int index)
    signal navigateOut(int direction)
    signal itemFocused(int index)

    // Puts focus on item index (ignored outside the list) and scrolls it into the middle.
    function focusItem(index) {
        if (index < 0 || index >= row.count)
            return
        row.currentIndex = index
        list.forceActiveFocus()
        scrollToIndex(index)
        row.itemFocused(index)
    }

    function targetOffset(index) {
        const step = itemWidth + itemSpacing
        const wanted = index * step - (list.width - itemWidth) / 2
        const maxOffset = Math.max(0, list.contentWidth - list.width)
        return Math.max(0, Math.min(wanted, maxOffset))
    }

    function scrollToIndex(index) {
        scroll.stop()
        // Mirrored, the list starts at contentX -width and runs towards smaller values.
        const offset = targetOffset(index)
        scroll.to = list.effectiveLayoutDirection === Qt.RightToLeft ? -list.width - offset : offset
        scroll.start()
    }

    function itemAt(index) {
        return Array.isArray(items) ? items[index] : (items && items.get ? items.get(index) : undefined)
    }

    visible: row.count > 0
    implicitWidth: row.count > 0 ? parent ? parent.width : 0 : 0
    implicitHeight: row.count > 0 ? column.implicitHeight : 0

    onCountChanged: currentIndex = Math.max(0, Math.min(currentIndex, count - 1))
    onHasFocusChanged: {
        if (hasFocus && row.count > 0)
            Qt.callLater(() => { if (row.hasFocus) focusItem(row.currentIndex) })
    }
    Component.onCompleted: currentIndex = Math.max(0, Math.min(initialFocusIndex, count - 1))

    NumberAnimation {
        id: scroll
        target: list
        property: "contentX"
        duration: 250
        easing.type: Easing.OutCubic
    }

    Column {
        id: column
        width: parent.width
        spacing: 12

        Text {
            objectName: "rowTitle"
            anchors.left: parent.left
            anchors.leftMargin: row.inset
            text: row.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 22
            font.bold: true
        }

        ListView {
            id: list
            objectName: "rowList"
            x: row.inset
            width: parent.width - 2 * row.inset
            // The strip: the cards with 15 px free above and below them, where the focused card's
            // grown look goes (the list does not clip it) rather than over the titles around the
            // row. A horizontal list lays its cells out at its top whatever its margins: the cells
            // keep the room themselves.
            height: row.itemHeight + 30
            orientation: ListView.Horizontal
            spacing: row.itemSpacing
            clip: false
            focus: true
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            model: row.items

            delegate: Item {
                id: cell
                required property int index
                y: 15
                width: row.itemWidth
                height: row.itemHeight

                Loader {
                    anchors.fill: parent
                    sourceComponent: row.itemDelegate
                    property var modelData: row.itemAt(cell.index)
                    property int index: cell.index
                    onLoaded: item.focused = Qt.binding(
                        () => (list.activeFocus || row.hasFocus) && row.currentIndex === cell.index)
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: row.itemSelected(row.itemAt(cell.index), cell.index)
                }
            }

            Keys.onPressed: (event) => {
                if (event.isAutoRepeat || row.count === 0)
                    return
                if (TVFocus.isSelect(event.key)) {
                    row.itemSelected(row.itemAt(row.currentIndex), row.currentIndex)
                    event.accepted = true
                    return
                }
                const direction = TVFocus.toDirection(event.key)
                if (direction === TVFocus.None)
                    return
                event.accepted = true
                if (direction === TVFocus.Right) {
                    if (row.currentIndex < row.count - 1)
                        row.focusItem(row.currentIndex + 1)
                } else if (direction === TVFocus.Left) {
                    if (row.currentIndex === 0)
                        row.navigateOut(TVFocus.Left)
                    else
                        row.focusItem(row.currentIndex - 1)
                } else {
                    row.navigateOut(direction)
                }
            }
        }
    }
}
