import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.Widgets
import Zuvelo.Screens.TV
import Zuvelo.Screens.Touch
import Zuvelo.Screens.Browse
import Zuvelo.App
import Zuvelo.L10n

// Tab 1 of the touch shell: the live channels by category in a two-column windowed grid. A tap
// or Return plays a channel; a long press, the menu key or "i" opens its detail page. Up from
// the grid's first row reaches the categories, Down from them the grid.
FocusScope {
    id: tab
    objectName: "liveTVTab"

    property var pageStack: null
    readonly property var source: TouchServices.source
    readonly property bool loading: source ? source.isLoading : false
    property string error: ""
    property int revision: 0
    property int currentIndex: 0
    readonly property alias controller: lists
    readonly property alias grid: grid
    readonly property alias chips: chipRow

    function tr(key) { return Localization.tr(key, Localization.language) }

    function play(index) {
        const channel = lists.channelAt(index)
        if (channel.record)
            TouchServices.openPlayer(channel.record)
    }

    function openDetails(index) {
        const channel = lists.channelAt(index)
        if (!channel.record || !pageStack)
            return
        pageStack.push(ScreenRegistry.urlFor("LiveTVChannelDetailScreen"), { channel: channel.record })
    }

    function selectCategory(name) {
        lists.selectedCategory = name
        currentIndex = 0
        grid.contentY = 0
    }

    // Down from the app bar's buttons: the categories, else the grid, else the retry button.
    function focusBelowAppBar() {
        if (chipStrip.visible && content.visible)
            chipScope.forceActiveFocus()
        else if (grid.visible && content.visible)
            grid.forceActiveFocus()
        else if (retry.visible)
            retry.forceActiveFocus(Qt.TabFocusReason)
    }

    function moveInGrid(direction) {
        const next = TVFocus.moveInGrid(currentIndex, lists.shownCount, grid.columns, direction, true)
        if (next < 0)
            return false
        currentIndex = next
        grid.positionViewAtIndex(currentIndex)
        return true
    }

    TouchLiveTVController {
        id: lists
        onListsChanged: {
            tab.revision++
            console.debug("📺 TouchLiveTV: " + liveCount + " channels, " + categories.length
                                      + " categories, " + shownCount + " shown")
        }
    }
    Connections {
        target: tab.source
        function onChanged() {
            tab.error = TouchServices.catalogueError()
            tab.revision++
        }
    }
    Component.onCompleted: error = TouchServices.catalogueError()

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    TabHeader {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        titleName: "liveTitle"
        title: tab.tr("touch.live_title") + (lists.liveCount > 0 ? " (" + lists.liveCount + ")" : "")
        AppButton {
            id: searchButton
            objectName: "searchButton"
            variant: "icon"
            contentItem: BrowseIcon { name: "search"; color: AppTheme.onSurface }
            onClicked: TouchServices.push("/search")
            KeyNavigation.right: refreshButton
            Keys.onDownPressed: tab.focusBelowAppBar()
        }
        AppButton {
            id: refreshButton
            objectName: "refreshButton"
            variant: "icon"
            contentItem: BrowseIcon { name: "refresh"; color: AppTheme.onSurface }
            onClicked: TouchServices.reloadCatalogue()
            KeyNavigation.left: searchButton
            Keys.onDownPressed: tab.focusBelowAppBar()
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; topMargin: 8; bottom: parent.bottom }

        Column {
            objectName: "liveLoading"
            visible: tab.loading
            anchors.centerIn: parent
            spacing: 12
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
            Label { text: tab.tr("touch.loading_channels"); color: "#B0B8C1" }
        }

        Column {
            objectName: "liveError"
            visible: !tab.loading && tab.error.length > 0
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 12
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: "⚠"; color: "#E53935"; font.pixelSize: 48 }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: tab.error
                textFormat: Text.PlainText
                color: "white"
            }
            AppButton {
                id: retry
                objectName: "retryButton"
                variant: "filled"
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: "⟳"
                text: tab.tr("common.retry")
                focus: parent.visible
                onClicked: TouchServices.reloadCatalogue()
            }
        }

        Item {
            id: content
            visible: !tab.loading && tab.error.length === 0
            anchors.fill: parent

            // The category strip: "All" and one chip per group.
            Flickable {
                id: chipStrip
                objectName: "categoryStrip"
                visible: lists.categories.length > 0
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: visible ? 60 : 0
                // Right to left the chips start at the right edge: a short strip hugs it and a
                // long one opens on "All" and the first groups.
                readonly property bool fromRight: LayoutMirroring.enabled
                contentWidth: Math.max(width, chipRow.width + 32)
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                function toStart() { contentX = fromRight ? contentWidth - width : 0 }
                // Left to right the start is where contentX counts from, so only right to left
                // does a new width move the strip back to it.
                onContentWidthChanged: if (fromRight) toStart()
                onWidthChanged: if (fromRight) toStart()
                onFromRightChanged: toStart()
                function show(chip) {
                    const left = chip.mapToItem(chipScope, 0, 0).x + chipScope.x
                    if (left < contentX)
                        contentX = Math.max(0, left - 16)
                    else if (left + chip.width > contentX + width)
                        contentX = Math.min(contentWidth - width, left + chip.width - width + 16)
                }

                // A mouse wheel turns vertically: it moves the strip sideways. Beneath the
                // chips, and blind to buttons, so clicks and hovering reach them.
                MouseArea {
                    objectName: "categoryStripWheel"
                    width: chipStrip.contentWidth
                    height: chipStrip.height
                    acceptedButtons: Qt.NoButton
                    onWheel: (wheel) => {
                        const delta = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x
                        const end = Math.max(0, chipStrip.contentWidth - chipStrip.width)
                        // Turned down, the wheel goes on to the later chips, on either side.
                        const step = chipStrip.fromRight ? delta : -delta
                        chipStrip.contentX = Math.max(0, Math.min(end, chipStrip.contentX + step))
                    }
                }

                FocusScope {
                    id: chipScope
                    x: chipStrip.fromRight ? chipStrip.contentWidth - width - 32 : 0
                    width: chipRow.width
                    height: parent.height
                    property int current: 0
                    Keys.onPressed: (event) => {
                        const key = AppTheme.readingKey(event.key)
                        if (key === Qt.Key_Left && current > 0) {
                            current--
                        } else if (key === Qt.Key_Right && current < chipRow.count - 1) {
                            current++
                        } else if (event.key === Qt.Key_Down && lists.shownCount > 0) {
                            grid.forceActiveFocus()
                        } else if (event.key === Qt.Key_Up) {
                            // On to the app bar, as in the movies and series tabs.
                            searchButton.forceActiveFocus(Qt.TabFocusReason)
                        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                            const chip = chipRow.chipAt(current)
                            tab.selectCategory(chip.name)
                        } else {
                            return
                        }
                        event.accepted = true
                        const chip = chipRow.chipAt(current)
                        if (chip)
                            chipStrip.show(chip)
                    }

                    Row {
                        id: chipRow
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        readonly property int count: lists.categories.length + 1
                        function chipAt(i) { return i === 0 ? allChip : chipRepeater.itemAt(i - 1) }

                        CategoryChip {
                            id: allChip
                            objectName: "chip_All"
                            name: ""
                            label: tab.tr("touch.all")
                            count: lists.liveCount
                            selected: lists.selectedCategory === ""
                            focused: chipScope.activeFocus && chipScope.current === 0
                            onTapped: tab.selectCategory("")
                        }
                        Repeater {
                            id: chipRepeater
                            model: lists.categories
                            CategoryChip {
                                required property int index
                                required property var modelData
                                objectName: "chip_" + modelData.name
                                name: modelData.name
                                label: modelData.name
                                count: modelData.count
                                selected: lists.selectedCategory === modelData.name
                                focused: chipScope.activeFocus && chipScope.current === index + 1
                                onTapped: tab.selectCategory(modelData.name)
                            }
                        }
                    }
                }
            }

            // As the movies and series tabs say it: a large line icon, room, then the words.
            Column {
                objectName: "liveEmpty"
                visible: lists.shownCount === 0
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 16
                BrowseIcon {
                    objectName: "liveEmptyIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "tv"
                    color: "#616161"
                    font.pixelSize: 80
                }
                Label {
                    objectName: "liveEmptyText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: "#9E9E9E"
                    font.pixelSize: 16
                    text: lists.selectedCategory === "" ? tab.tr("touch.no_live")
                                                        : tab.tr("touch.no_channels_in") + lists.selectedCategory
                    textFormat: Text.PlainText
                }
            }

            VirtualScrollGrid {
                id: grid
                objectName: "channelGrid"
                visible: lists.shownCount > 0
                anchors { left: parent.left; right: parent.right; top: chipStrip.bottom; bottom: footer.top }
                focus: true
                itemCount: lists.shownCount
                crossAxisCount: 2
                itemHeight: 200
                crossAxisSpacing: 12
                mainAxisSpacing: 12
                bufferRows: 6
                loadMoreThreshold: 20
                // Every matching channel is handed over at once: nothing more to load.
                onLoadMore: {}
                delegate: TouchChannelCard {
                    channel: tab.revision >= 0 && itemIndex >= 0 ? lists.channelAt(itemIndex) : ({})
                    revision: tab.revision
                    current: grid.activeFocus && itemIndex === tab.currentIndex
                    onActivated: { tab.currentIndex = itemIndex; tab.play(itemIndex) }
                    onDetailsRequested: { tab.currentIndex = itemIndex; tab.openDetails(itemIndex) }
                }

                Keys.onPressed: (event) => {
                    const direction = TVFocus.toDirection(event.key)
                    if (direction !== TVFocus.None) {
                        if (tab.moveInGrid(direction)) {
                            event.accepted = true
                        } else if (direction === TVFocus.Up && chipStrip.visible) {
                            chipScope.forceActiveFocus()
                            event.accepted = true
                        }
                        return
                    }
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                        tab.play(tab.currentIndex)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Menu || event.key === Qt.Key_I) {
                        tab.openDetails(tab.currentIndex)
                        event.accepted = true
                    } else if (event.key === Qt.Key_F) {
                        const channel = lists.channelAt(tab.currentIndex)
                        if (channel.id !== undefined)
                            TouchServices.toggleFavorite(channel.id)
                        event.accepted = true
                    }
                }
            }

            Label {
                id: footer
                objectName: "liveFooter"
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
                height: visible ? 32 : 0
                visible: lists.shownCount > 0
                text: tab.tr("touch.all_loaded").replace("%n", lists.shownCount)
                textFormat: Text.PlainText
                color: "#6B7280"
                font.pixelSize: 12
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    onCurrentIndexChanged: if (currentIndex >= lists.shownCount) currentIndex = Math.max(0, lists.shownCount - 1)
}
