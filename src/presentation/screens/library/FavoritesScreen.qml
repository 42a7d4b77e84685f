import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Library

// The favourites in a list of fixed-height rows. Keys: Up/Down through the rows, Return opens
// (a series opens its detail screen, anything else plays), Delete or F removes the favourite,
// Escape leaves. The mouse clicks a row or its heart.
FocusScope {
    id: screen
    objectName: "favoritesScreen"

    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    readonly property bool isEmpty: LibraryServices.favoriteCount === 0
    readonly property alias snackBar: snack

    signal closed()
    function close() {
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
        else
            closed()
    }
    function focusStart() {
        if (isEmpty)
            header.backButton.forceActiveFocus()
        else
            list.forceActiveFocus()
    }
    function removeAt(row) {
        const item = LibraryServices.favorites.get(row)
        if (item && item.id !== undefined)
            LibraryServices.toggleFavorite(item.id, item.name)
    }

    focus: true
    Component.onCompleted: Qt.callLater(focusStart)
    StackView.onActivated: console.info("📄 Screen ready:", objectName)
    onIsEmptyChanged: Qt.callLater(focusStart)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            screen.close()
            event.accepted = true
        }
    }
    Connections {
        target: LibraryServices
        function onFavoriteFailed(name) { snack.show(screen.t("library.favorite_failed").arg(name), "error") }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    AppPageHeader {
        id: header
        title: screen.t("library.favorites_title")
        backTip: screen.t("common.go_back")
        onBack: screen.close()
        backButton.KeyNavigation.down: list
    }

    Column {
        objectName: "emptyView"
        visible: screen.isEmpty
        anchors.centerIn: parent
        spacing: 12
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "\u2661"; color: "#6B7280"; font.pixelSize: 96 }
        EmptyViewText {
            pageWidth: screen.width
            text: screen.t("library.no_favorites")
            color: "white"; font.pixelSize: 22; font.bold: true
        }
        EmptyViewText {
            pageWidth: screen.width
            text: screen.t("library.no_favorites_hint")
            color: AppTheme.secondaryText; font.pixelSize: 15
        }
    }

    ListView {
        id: list
        objectName: "favoritesList"
        visible: !screen.isEmpty
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 16
        x: 16
        width: parent.width - 32
        clip: true
        model: LibraryServices.favorites
        // Rows of one fixed extent; ten rows beyond the view on each side stay built.
        cacheBuffer: 10 * 84
        activeFocusOnTab: true
        highlightMoveDuration: 0
        KeyNavigation.up: header.backButton
        Keys.onReturnPressed: LibraryServices.openFavorite(currentIndex)
        Keys.onEnterPressed: LibraryServices.openFavorite(currentIndex)
        Keys.onDeletePressed: screen.removeAt(currentIndex)
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_F) {
                screen.removeAt(currentIndex)
                event.accepted = true
            }
        }
        ScrollBar.vertical: ScrollBar { }

        // A reload (the server is back, the catalogue came) rebuilds the rows: the ring stays on
        // the favourite it was on, or in its place when that one is gone. A list that was empty
        // starts at its first row.
        property string ringedId
        property int ringedRow: 0
        Connections {
            target: LibraryServices.favorites
            function onModelAboutToBeReset() {
                const filled = LibraryServices.favorites.rowCount() > 0 && list.currentIndex >= 0
                const item = filled ? LibraryServices.favorites.get(list.currentIndex) : null
                list.ringedId = item && item.id !== undefined ? item.id : ""
                list.ringedRow = filled ? list.currentIndex : 0
            }
            function onModelReset() {
                const rows = LibraryServices.favorites.rowCount()
                if (rows === 0)
                    return
                let row = Math.min(list.ringedRow, rows - 1)
                for (let i = 0; list.ringedId !== "" && i < rows; ++i) {
                    if (LibraryServices.favorites.get(i).id === list.ringedId) {
                        row = i
                        break
                    }
                }
                list.currentIndex = row
            }
        }

        delegate: Item {
            id: rowItem
            required property int index
            required property var model
            readonly property string itemId: model.id
            readonly property string name: model.name
            readonly property var logo: model.logo
            readonly property var group: model.group
            width: list.width
            height: 84
            Rectangle {
                objectName: "favoriteRow_" + rowItem.itemId
                width: parent.width
                height: 72
                radius: 12
                color: rowArea.containsMouse ? "#2C3440" : "#252B35"
                FocusRing { radius: parent.radius; shown: list.activeFocus && rowItem.ListView.isCurrentItem }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: { list.currentIndex = rowItem.index; list.forceActiveFocus(); LibraryServices.openFavorite(rowItem.index) }
                }
                Rectangle {
                    id: thumb
                    objectName: "favoriteThumb"
                    // Anchored, so that it goes to the start edge either way round.
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 60; height: 60; radius: 8
                    color: "#1E252E"
                    clip: true
                    Image {
                        id: logoImage
                        anchors.fill: parent
                        source: rowItem.logo || ""
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: logoImage.status === Image.Loading; visible: running }
                    Text {
                        visible: logoImage.status === Image.Null || logoImage.status === Image.Error
                        anchors.centerIn: parent
                        text: "\uD83D\uDCFA"; font.pixelSize: 28; color: "#6B7280"
                    }
                }
                Column {
                    anchors.left: thumb.right
                    anchors.leftMargin: 12
                    anchors.right: heart.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    // Both lines as wide as the column and set to the start edge, so that in
                    // Arabic they start beside the picture (a column places at its left).
                    Label { objectName: "favoriteName"; textFormat: Text.PlainText; width: parent.width; horizontalAlignment: Text.AlignLeft; text: rowItem.name; color: "white"; font.bold: true; font.pixelSize: 16; elide: Text.ElideRight }
                    Label { objectName: "favoriteGroup"; textFormat: Text.PlainText; width: parent.width; horizontalAlignment: Text.AlignLeft; elide: Text.ElideRight; visible: text !== ""; text: rowItem.group || ""; color: "#9E9E9E"; font.pixelSize: 13 }
                }
                AppButton {
                    id: heart
                    objectName: "heartButton"
                    variant: "icon"
                    anchors.right: playIcon.left
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.NoFocus
                    activeFocusOnTab: false
                    glyph: "\u2665"
                    contentColor: "#E53935"
                    tip: screen.t("library.remove_favorite")
                    onClicked: { list.currentIndex = rowItem.index; list.forceActiveFocus(); screen.removeAt(rowItem.index) }
                }
                Text {
                    id: playIcon
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u25B6"; color: AppTheme.primary; font.pixelSize: 22
                }
            }
        }
    }

    AppSnackBar { id: snack }
}
