import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.L10n

// The older remote-control live TV screen: channel categories at the left, a six-column grid of
// the live channels at the right. The category column and the grid each keep one focused index;
// the keys an entry or a card does not use move focus to the neighbour in that direction.
FocusScope {
    id: tab
    objectName: "liveTVTabTV"

    property bool shouldHaveFocus: false
    signal returnToSidebar()

    readonly property int columns: 6
    property int focusedCategoryIndex: 0
    property int focusedChannelIndex: 0
    // The card that last had focus; -1 when none, or when the shown channels were renewed.
    property int lastChannelIndex: -1

    readonly property alias controller: ctl
    readonly property alias categoryList: categoryList
    readonly property alias grid: grid
    readonly property int cardCount: ctl.channels.count
    readonly property string title: ctl.selectedName === "" ? t("live.all_channels") : nameOf(ctl.selectedName)

    function t(key) { return Localization.tr(key, Localization.language) }
    // Items without a group are listed under this name; it reads in the user's language.
    function nameOf(name) { return name === "Uncategorized" ? t("tv_tabs.uncategorized") : name }

    LiveTVTabTVController { id: ctl }

    onCardCountChanged: {
        lastChannelIndex = -1
        if (focusedChannelIndex >= cardCount)
            focusedChannelIndex = Math.max(cardCount - 1, 0)
        if (cardCount === 0 && grid.activeFocus)
            focusCategory(focusedCategoryIndex)
    }
    Connections {
        target: ctl
        function onCategoriesChanged() {
            if (tab.focusedCategoryIndex >= ctl.categories.length)
                tab.focusedCategoryIndex = Math.max(ctl.categories.length - 1, 0)
        }
    }
    // Not asked by the one place that builds it, but when it is: the selected category's entry.
    onShouldHaveFocusChanged: if (shouldHaveFocus) Qt.callLater(() => focusCategory(Math.max(ctl.selectedIndex, 0)))

    function focusCategory(index) {
        if (index < 0 || index >= ctl.categories.length)
            return
        focusedCategoryIndex = index
        categoryList.forceActiveFocus()
        scrollToCategory(index)
    }

    function focusChannel(index) {
        if (index < 0 || index >= cardCount)
            return
        focusedChannelIndex = index
        lastChannelIndex = index
        grid.forceActiveFocus()
        scrollToChannel(index)
    }

    function chooseCategory(index) {
        focusedCategoryIndex = index
        ctl.selectCategory(index)
    }

    // Centres the 60 px entry in the column; the column stops at its ends.
    function scrollToCategory(index) {
        const maxY = Math.max(categoryList.contentHeight - categoryList.height, 0)
        categoryScroll.to = Math.min(Math.max(index * 60 - categoryList.height / 2 + 30, 0), maxY)
        categoryScroll.restart()
    }

    // A row wholly in view stays; otherwise its top comes 50 px below the grid's top edge.
    function scrollToChannel(index) {
        const top = Math.floor(index / columns) * grid.cellHeight
        const viewTop = grid.contentY + grid.topMargin
        if (top >= viewTop && top + grid.cellHeight <= viewTop + grid.height - grid.topMargin - grid.bottomMargin)
            return
        const maxY = Math.max(grid.contentHeight + grid.topMargin + grid.bottomMargin - grid.height, 0) - grid.topMargin
        gridScroll.to = Math.min(Math.max(top - 50, -grid.topMargin), maxY)
        gridScroll.restart()
    }

    function handleCategoryKey(event) {
        if (event.isAutoRepeat)
            return false
        const direction = TVFocus.toDirection(event.key)
        if (TVFocus.isSelect(event.key)) {
            chooseCategory(focusedCategoryIndex)
        } else if (direction === TVFocus.Right) {
            if (cardCount > 0)
                focusChannel(lastChannelIndex >= 0 && lastChannelIndex < cardCount ? lastChannelIndex : 0)
        } else if (direction === TVFocus.Left) {
            returnToSidebar()
        } else if (direction === TVFocus.Up || direction === TVFocus.Down) {
            // Not the entry's key: the focus goes on to the neighbouring entry, when there is one.
            const next = TVFocus.moveInList(focusedCategoryIndex, direction, ctl.categories.length)
            if (next === focusedCategoryIndex)
                return false
            focusCategory(next)
        } else {
            return false
        }
        return true
    }

    function handleChannelKey(event) {
        if (event.isAutoRepeat)
            return false
        const direction = TVFocus.toDirection(event.key)
        if (TVFocus.isSelect(event.key)) {
            ctl.openChannel(focusedChannelIndex)
            return true
        }
        if (event.key === Qt.Key_I) {  // the keys' way to the channel's page (a long press)
            ctl.openDetails(focusedChannelIndex)
            return true
        }
        if (direction === TVFocus.Left && focusedChannelIndex % columns === 0) {
            focusCategory(ctl.selectedIndex)
            return true
        }
        if (direction === TVFocus.None)
            return false
        // Not the card's key: the focus goes on to the neighbouring card, if there is one.
        const next = TVFocus.moveInGrid(focusedChannelIndex, cardCount, columns, direction, false)
        if (next < 0 || next === focusedChannelIndex)
            return false
        focusChannel(next)
        return true
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    Rectangle {
        id: categoryPane
        objectName: "liveCategories"
        anchors.left: parent.left
        width: 240
        height: parent.height
        color: Qt.rgba(0, 0, 0, 0.35)

        Row {
            id: categoryHeader
            height: 60
            anchors.left: parent.left
            anchors.leftMargin: 16
            spacing: 10
            Text { anchors.verticalCenter: parent.verticalCenter; text: "☰"; color: AppTheme.primary; font.pixelSize: 20 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tab.t("tv_tabs.categories")
                color: "white"
                font.pixelSize: 18
                font.bold: true
            }
        }

        ListView {
            id: categoryList
            objectName: "liveCategoryList"
            anchors.top: categoryHeader.bottom
            anchors.bottom: hint.top
            width: parent.width
            clip: true
            focus: true
            model: ctl.categories
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            Keys.onPressed: (event) => { event.accepted = tab.handleCategoryKey(event) }
            NumberAnimation { id: categoryScroll; target: categoryList; property: "contentY"; duration: 300; easing.type: Easing.InOutQuad }

            delegate: Rectangle {
                id: entry
                required property int index
                required property var modelData
                readonly property bool focused: categoryList.activeFocus && index === tab.focusedCategoryIndex
                readonly property bool selected: index === ctl.selectedIndex
                width: categoryList.width
                height: 60
                color: selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.15)
                                : focused ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                FocusRing { radius: parent.radius; shown: entry.focused }

                Text {
                    objectName: "categoryName"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: countPill.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.isAll ? tab.t("series.all") : tab.nameOf(entry.modelData.name)
                    textFormat: Text.PlainText
                    color: entry.selected ? AppTheme.primary : "white"
                    font.pixelSize: 15
                    font.bold: entry.selected
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: countPill
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: countText.implicitWidth + 16
                    height: 24
                    radius: 12
                    color: entry.selected ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.12)
                    Text {
                        id: countText
                        objectName: "categoryCount"
                        anchors.centerIn: parent
                        text: entry.modelData.count
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 12
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        tab.focusCategory(entry.index)
                        tab.chooseCategory(entry.index)
                    }
                }
            }
        }

        Text {
            id: hint
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            height: 40
            verticalAlignment: Text.AlignVCenter
            text: tab.t("tv_tabs.hint")
            color: AppTheme.secondaryText
            font.pixelSize: 12
        }
    }

    Item {
        id: content
        anchors.left: categoryPane.right
        anchors.right: parent.right
        height: parent.height

        Item {
            id: header
            width: parent.width
            height: 60
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Text { anchors.verticalCenter: parent.verticalCenter; text: "📺"; font.pixelSize: 22 }
                Text {
                    objectName: "liveTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, header.width - 240)
                    text: tab.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 22
                    font.bold: true
                    elide: Text.ElideRight
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: badge.implicitWidth + 20
                    height: 26
                    radius: 13
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.2)
                    Text {
                        id: badge
                        objectName: "liveBadge"
                        anchors.centerIn: parent
                        text: Localization.plural("tv_tabs.channels", tab.cardCount, Localization.language)
                        textFormat: Text.PlainText
                        color: AppTheme.primary
                        font.pixelSize: 13
                    }
                }
            }
        }

        Column {
            objectName: "liveEmpty"
            anchors.centerIn: grid
            spacing: 12
            visible: tab.cardCount === 0
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "📺"; font.pixelSize: 72; opacity: 0.4 }
            Text {
                objectName: "liveEmptyText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: ctl.selectedName === "" ? tab.t("tv_tabs.no_live")
                                              : tab.t("tv_tabs.no_channels_in").arg(tab.nameOf(ctl.selectedName))
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 20
            }
        }

        GridView {
            id: grid
            objectName: "liveChannelGrid"
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            leftMargin: 24
            rightMargin: 24
            topMargin: 24
            bottomMargin: 24
            model: ctl.channels
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: (width - leftMargin - rightMargin) / tab.columns
            cellHeight: (cellWidth - 16) / 0.85 + 16
            Keys.onPressed: (event) => { event.accepted = tab.handleChannelKey(event) }
            NumberAnimation { id: gridScroll; target: grid; property: "contentY"; duration: 300; easing.type: Easing.InOutQuad }
            // Near the end the catalogue pages its live list on.
            onContentYChanged: {
                if (contentHeight + topMargin + bottomMargin - height - (contentY + topMargin) <= 500)
                    Qt.callLater(ctl.loadMore)
            }

            delegate: Item {
                id: cell
                required property int index
                required property string name
                required property string logo
                required property string group
                required property string channelId
                readonly property bool focused: grid.activeFocus && index === tab.focusedChannelIndex
                readonly property bool favorite: ctl.revision >= 0 && ctl.isFavorite(channelId)
                width: grid.cellWidth
                height: grid.cellHeight

                Rectangle {
                    objectName: "channelCard"
                    property alias focused: cell.focused
                    anchors.fill: parent
                    anchors.rightMargin: 16
                    anchors.bottomMargin: 16
                    radius: 10
                    color: cell.focused ? "#2E3440" : "#22262E"
                    FocusRing { radius: parent.radius; shown: cell.focused }

                    // Raised when focused.
                    Rectangle {
                        z: -1
                        anchors.fill: parent
                        anchors.topMargin: cell.focused ? 8 : 2
                        anchors.leftMargin: cell.focused ? 4 : 1
                        anchors.rightMargin: cell.focused ? -4 : -1
                        anchors.bottomMargin: cell.focused ? -8 : -2
                        radius: 10
                        color: Qt.rgba(0, 0, 0, 0.45)
                    }

                    Item {
                        id: logoArea
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: nameArea.top
                        anchors.margins: 10
                        Image {
                            id: logoImage
                            anchors.fill: parent
                            source: cell.logo
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            visible: status === Image.Ready
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 28; height: 28
                            running: logoImage.status === Image.Loading
                            visible: running
                            Material.accent: AppTheme.primary
                        }
                        Text {
                            objectName: "channelPlaceholder"
                            anchors.centerIn: parent
                            visible: cell.logo === "" || logoImage.status === Image.Error
                            text: "📺"
                            font.pixelSize: 36
                            opacity: 0.5
                        }
                    }
                    Rectangle {
                        objectName: "favoriteMark"
                        visible: cell.favorite
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 8
                        width: 24; height: 24; radius: 12
                        color: "#E53935"
                        Text { anchors.centerIn: parent; text: "♥"; color: "white"; font.pixelSize: 13 }
                    }
                    Column {
                        id: nameArea
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 10
                        height: 70 - 20
                        spacing: 2
                        Text {
                            width: parent.width
                            text: cell.name
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 13
                            font.bold: true
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            visible: cell.group !== ""
                            text: cell.group
                            textFormat: Text.PlainText
                            color: AppTheme.secondaryText
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }
                }
                MouseArea {
                    property bool held: false
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onPressed: held = false
                    onClicked: {
                        tab.focusChannel(cell.index)
                        if (!held)
                            ctl.openChannel(cell.index)
                    }
                    onPressAndHold: {
                        held = true
                        tab.focusChannel(cell.index)
                        ctl.openDetails(cell.index)
                    }
                }
            }
        }
    }
}
