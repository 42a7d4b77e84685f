import QtQuick
import QtQuick.Controls

// One column of items of a fixed height over any number of items, building only those in and
// near the viewport; the content height stands in for the rest.
//
// The delegate is a Component whose root declares `property int itemIndex`; the list sets it.
Flickable {
    id: list

    property int itemCount: 0
    property Component delegate
    property real itemExtent: 140
    property int bufferItems: 20
    // With loadMoreEnabled false the owner has nothing more to give and is not asked.
    property bool loadMoreEnabled: false
    property int loadMoreThreshold: 10
    property real leftPadding: 16
    property real rightPadding: 16
    property real topPadding: 16
    property real bottomPadding: 16

    signal loadMore()

    // The built window: [firstIndex, endIndex).
    property int firstIndex: 0
    property int endIndex: Math.min(bufferItems + 8, itemCount)
    property int windowSize: endIndex
    readonly property real topSpacerHeight: firstIndex * itemExtent
    readonly property real bottomSpacerHeight: Math.max(0, (itemCount - endIndex) * itemExtent)

    function itemAtIndex(index) {
        if (index < firstIndex || index >= firstIndex + windowSize)
            return null
        const slot = slots.itemAt(index % Math.max(1, windowSize))
        return slot && slot.loaded ? slot.loaded : null
    }

    function positionViewAtIndex(index) {
        if (index < 0 || index >= itemCount)
            return
        const top = topPadding + index * itemExtent
        const maxY = Math.max(0, contentHeight - height)
        if (top < contentY)
            contentY = Math.max(0, top - topPadding)
        else if (top + itemExtent > contentY + height)
            contentY = Math.min(maxY, top + itemExtent - height)
    }

    function lastVisible() { return itemExtent > 0 ? Math.ceil((contentY + height) / itemExtent) : 0 }

    function updateWindow() {
        if (!(itemExtent > 0))
            return
        const first = Math.max(0, Math.min(Math.floor(contentY / itemExtent) - bufferItems, itemCount))
        const end = Math.max(0, Math.min(lastVisible() + bufferItems, itemCount))
        if (first !== firstIndex || end !== endIndex) {
            firstIndex = first
            endIndex = end
            windowSize = end - first
        }
    }

    clip: true
    contentWidth: width
    contentHeight: topPadding + itemCount * itemExtent + bottomPadding
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { }

    Component.onCompleted: updateWindow()
    onContentYChanged: {
        updateWindow()
        if (loadMoreEnabled && itemCount - lastVisible() <= loadMoreThreshold)
            loadMore()
    }
    // A new count or viewport moves the window at once, so no area is left blank.
    onHeightChanged: updateWindow()
    onItemCountChanged: updateWindow()
    onItemExtentChanged: updateWindow()

    Repeater {
        id: slots
        model: Math.max(0, list.windowSize)

        // Slot k shows the window's item congruent to k modulo the pool size (see the grid).
        Item {
            id: slot
            required property int index
            readonly property int itemIndex: {
                const pool = Math.max(1, list.windowSize)
                return list.firstIndex + (((index - list.firstIndex) % pool) + pool) % pool
            }
            readonly property alias loaded: loader.item
            x: list.leftPadding
            y: list.topPadding + itemIndex * list.itemExtent
            width: list.width - list.leftPadding - list.rightPadding
            height: list.itemExtent

            Loader {
                id: loader
                anchors.fill: parent
                active: slot.itemIndex < list.itemCount
                sourceComponent: list.delegate
            }
            Binding {
                target: loader.item
                property: "itemIndex"
                value: slot.itemIndex
                when: loader.status === Loader.Ready
            }
        }
    }
}
