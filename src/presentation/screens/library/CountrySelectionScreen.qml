import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Library
import Zuvelo.Widgets

// Every country of the catalogue with its item count, "All Countries" first, sortable three
// ways. Keys: Up/Down through the countries, Return opens one, Up from the top reaches the app
// bar (menu, sort, favourites, settings; Left/Right between them), Escape leaves.
FocusScope {
    id: screen
    objectName: "countrySelectionScreen"

    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    readonly property alias controller: countries
    readonly property alias drawer: appDrawer
    readonly property var sortKeys: ({ alphabet: "library.sort_alphabet", region: "library.sort_region",
                                       channels: "library.sort_channels" })

    signal closed()
    function close() {
        if (appDrawer.opened) {
            appDrawer.close()
            return
        }
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
        else
            closed()
    }
    function focusStart() {
        if (countries.view === "list")
            list.forceActiveFocus()
        else
            sortButton.forceActiveFocus()
    }

    CountriesController { id: countries }

    focus: true
    Component.onCompleted: Qt.callLater(() => { countries.start(); focusStart() })
    StackView.onActivated: console.info("📄 Screen ready:", objectName)
    property string lastView: countries.view
    onLastViewChanged: Qt.callLater(focusStart)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            screen.close()
            event.accepted = true
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    AppPageHeader {
        id: header
        title: screen.t("library.countries_title")
        backGlyph: "\u2630"
        backTip: screen.t("library.menu")
        onBack: appDrawer.open()
        backButton.KeyNavigation.right: sortButton
        backButton.KeyNavigation.down: list
        AppButton {
            id: sortButton
            objectName: "sortButton"
            variant: "icon"
            glyph: "\u21C5"
            tip: screen.t("library.sort_by")
            KeyNavigation.left: header.backButton
            KeyNavigation.right: favoritesButton
            KeyNavigation.down: list
            onClicked: sortMenu.open()
            Menu {
                id: sortMenu
                objectName: "sortMenu"
                y: sortButton.height
                Repeater {
                    model: ["alphabet", "region", "channels"]
                    MenuItem {
                        required property string modelData
                        objectName: "sort_" + modelData
                        text: (countries.sortBy === modelData ? "\u2713 " : "   ") + screen.t(screen.sortKeys[modelData])
                        font.bold: countries.sortBy === modelData
                        palette.windowText: countries.sortBy === modelData ? "#00829B" : "white"
                        onTriggered: countries.sortBy = modelData
                    }
                }
            }
        }
        AppButton {
            id: favoritesButton
            objectName: "favoritesButton"
            variant: "icon"
            glyph: "\u2665"
            tip: screen.t("library.favorites_title")
            KeyNavigation.left: sortButton
            KeyNavigation.right: settingsButton
            KeyNavigation.down: list
            onClicked: LibraryServices.push("/favorites")
        }
        AppButton {
            id: settingsButton
            objectName: "settingsButton"
            variant: "icon"
            glyph: "\u2699"
            tip: screen.t("library.settings")
            KeyNavigation.left: favoritesButton
            KeyNavigation.down: list
            onClicked: LibraryServices.push("/settings")
        }
    }

    Column {
        objectName: "loadingView"
        visible: countries.view === "loading"
        anchors.centerIn: parent
        spacing: 16
        BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: countries.loadingMessage !== "" ? countries.loadingMessage : screen.t("library.loading")
            textFormat: Text.PlainText
            color: "white"
        }
        Column {
            visible: countries.loadingProgress > 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            ProgressBar { width: 250; value: countries.loadingProgress }
            Label {
                objectName: "loadingPercent"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Math.floor(countries.loadingProgress * 100 + 0.5) + "%"
                textFormat: Text.PlainText
                color: AppTheme.secondaryText
            }
        }
    }
    Column {
        objectName: "emptyView"
        visible: countries.view === "empty"
        anchors.centerIn: parent
        spacing: 12
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "\uD83C\uDF10\u20E0"; font.pixelSize: 72; color: "#6B7280" }
        EmptyViewText {
            pageWidth: screen.width
            text: screen.t("library.no_content"); color: "white"; font.pixelSize: 22; font.bold: true
        }
        EmptyViewText {
            pageWidth: screen.width
            text: screen.t("library.no_content_hint"); color: AppTheme.secondaryText
        }
    }

    ListView {
        id: list
        objectName: "countryList"
        visible: countries.view === "list"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 8
        x: 16
        width: parent.width - 32
        clip: true
        spacing: 8
        model: countries.entries
        activeFocusOnTab: true
        highlightMoveDuration: 0
        boundsBehavior: Flickable.DragAndOvershootBounds
        keyNavigationEnabled: true
        Keys.onUpPressed: {
            if (currentIndex > 0) currentIndex -= 1
            else sortButton.forceActiveFocus()
        }
        Keys.onReturnPressed: countries.open(currentIndex)
        Keys.onEnterPressed: countries.open(currentIndex)
        ScrollBar.vertical: ScrollBar { }

        delegate: Rectangle {
            id: card
            required property var modelData
            required property int index
            objectName: "country_" + modelData.code
            width: list.width
            height: 72
            radius: 12
            color: area.pressed ? "#323A46" : area.containsMouse ? "#2C3440" : "#252B35"
            FocusRing { radius: parent.radius; shown: list.activeFocus && card.ListView.isCurrentItem }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: { list.currentIndex = card.index; countries.open(card.index) }
            }
            Rectangle {
                id: flagBox
                objectName: "flagBox"
                // Anchored, so that it goes to the start edge either way round.
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 48; height: 48; radius: 10
                color: "#1E252E"
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: card.modelData.flag; font.pixelSize: 28 }
            }
            Column {
                anchors.left: flagBox.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                Label {
                    text: card.modelData.code === "ALL" ? screen.t("library.all_countries") : Localization.countryName(card.modelData.code, card.modelData.name, screen.lang)
                    textFormat: Text.PlainText
                    color: "white"; font.pixelSize: 16; font.bold: true
                }
                Label {
                    objectName: "countText"
                    text: "\uD83D\uDCFA " + screen.t("library.channels_count").arg(card.modelData.count)
                    textFormat: Text.PlainText
                    color: AppTheme.secondaryText; font.pixelSize: 13
                }
            }
            Text { anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter
                   text: LayoutMirroring.enabled ? "\u2039" : "\u203A"; color: AppTheme.secondaryText; font.pixelSize: 28 }
        }
    }

    AppDrawer { id: appDrawer }
}
