import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Library

// One category as a three-column grid of posters that grows as it scrolls. Keys: the arrows move
// through the grid (Up from the first row reaches the app bar), Home/End jump to the first or last
// item, Return opens, Escape leaves.
FocusScope {
    id: screen
    objectName: "categoryScreen"

    property string categoryName
    property var countryCode
    property var contentType
    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    readonly property alias controller: category

    signal closed()
    function close() {
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
        else
            closed()
    }
    function focusStart() {
        if (grid.count > 0)
            grid.forceActiveFocus()
        else
            header.backButton.forceActiveFocus()
    }

    CategoryController {
        id: category
        categoryName: screen.categoryName
        countryCode: screen.countryCode
        contentType: screen.contentType
    }

    focus: true
    Component.onCompleted: Qt.callLater(focusStart)
    StackView.onActivated: console.info("📄 Screen ready:", objectName)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            screen.close()
            event.accepted = true
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    AppPageHeader {
        id: header
        title: screen.categoryName
        subtitle: grid.count > 0
                  ? screen.t(category.hasMore ? "library.items_count_more" : "library.items_count").arg(grid.count) : ""
        backTip: screen.t("common.go_back")
        onBack: screen.close()
        backButton.KeyNavigation.right: searchButton
        backButton.KeyNavigation.down: grid
        AppButton {
            id: searchButton
            objectName: "searchButton"
            variant: "icon"
            glyph: "\uD83D\uDD0D"
            tip: screen.t("library.search")
            KeyNavigation.left: header.backButton
            KeyNavigation.down: grid
            onClicked: LibraryServices.push("/search")
        }
    }

    Column {
        objectName: "emptyView"
        visible: grid.count === 0
        anchors.centerIn: parent
        spacing: 12
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "\uD83D\uDCFA"; font.pixelSize: 64; color: "#6B7280" }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: screen.t("library.no_channels"); color: AppTheme.secondaryText; font.pixelSize: 16 }
    }

    GridView {
        id: grid
        objectName: "categoryGrid"
        visible: count > 0
        anchors.top: header.bottom
        anchors.bottom: loadingRow.visible ? loadingRow.top : parent.bottom
        anchors.margins: 16
        x: 16
        width: parent.width - 32
        cellWidth: width / 3
        cellHeight: (cellWidth - 12) / 0.7 + 16
        clip: true
        cacheBuffer: 500
        model: category.items
        activeFocusOnTab: true
        highlightMoveDuration: 0
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        Keys.onUpPressed: {
            if (currentIndex >= 3) currentIndex -= 3
            else header.backButton.forceActiveFocus()
        }
        Keys.onReturnPressed: category.open(currentIndex)
        Keys.onEnterPressed: category.open(currentIndex)
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_End) {
                currentIndex = count - 1
                event.accepted = true
            } else if (event.key === Qt.Key_Home) {
                currentIndex = 0
                event.accepted = true
            }
        }
        ScrollBar.vertical: ScrollBar { }
        // Within 500 of the end: the next part of the list.
        onContentYChanged: if (contentHeight > 0 && contentY + height >= contentHeight - 500) category.loadMore()
        onCurrentIndexChanged: if (currentIndex >= count - 3) category.loadMore()

        delegate: Item {
            id: cell
            required property var model
            required property int index
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                id: poster
                objectName: "poster_" + cell.model.id
                x: 6
                width: parent.width - 12
                height: parent.height - 16 - 44
                radius: 12
                color: "#1E252E"
                clip: true
                FocusRing { radius: parent.radius; shown: grid.activeFocus && cell.GridView.isCurrentItem }
                Image {
                    id: image
                    anchors.fill: parent
                    source: cell.model.posterUrl || ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                BusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: image.status === Image.Loading; visible: running }
                Text {
                    visible: image.status === Image.Null || image.status === Image.Error
                    anchors.centerIn: parent
                    text: "\uD83D\uDCFA"; font.pixelSize: 36; color: "#6B7280"
                }
                // Hover feedback: the card lightens under the mouse.
                Rectangle {
                    objectName: "hoverVeil"
                    anchors.fill: parent
                    radius: parent.radius
                    color: "white"
                    opacity: pointer.containsMouse ? 0.1 : 0
                }
                MouseArea {
                    id: pointer
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: { grid.currentIndex = cell.index; category.open(cell.index) }
                }
            }
            Label {
                anchors.top: poster.bottom
                anchors.topMargin: 8
                x: 6
                width: parent.width - 12
                height: 36
                text: cell.model.name
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
    }
    Row {
        id: loadingRow
        objectName: "loadingMore"
        visible: category.isLoadingMore && category.countryMode
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        height: 32
        BusyIndicator { width: 24; height: 24; running: parent.visible }
        Label { anchors.verticalCenter: parent.verticalCenter; text: screen.t("library.loading_more"); color: AppTheme.secondaryText }
    }
}
