import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Library

// One country: its flag, name and counts, and a card per kind of content it has. Keys: the
// arrows move through the cards (Up from the first row reaches the app bar), Return opens the
// category of a card, Escape leaves.
FocusScope {
    id: screen
    objectName: "countryDetailScreen"

    property var country
    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    readonly property alias controller: detail
    readonly property var cardTitles: ({ live: "library.filter_live", radio: "library.card_radio",
                                         movies: "library.filter_movies", series: "library.filter_series" })
    readonly property var cardIcons: ({ live: "\uD83D\uDCFA", radio: "\uD83D\uDCFB", movies: "\uD83C\uDFAC",
                                        series: "\uD83C\uDF9E" })
    readonly property string countryName: detail.code === "ALL" ? t("library.all_countries") : Localization.countryName(detail.code, detail.name, lang)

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

    CountryDetailController { id: detail; country: screen.country }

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
        title: detail.flag + " " + screen.countryName
        backTip: screen.t("common.go_back")
        onBack: screen.close()
        backButton.KeyNavigation.right: favoritesButton
        backButton.KeyNavigation.down: grid
        AppButton {
            id: favoritesButton
            objectName: "favoritesButton"
            variant: "icon"
            glyph: "\u2665"
            tip: screen.t("library.favorites_title")
            KeyNavigation.left: header.backButton
            KeyNavigation.right: settingsButton
            KeyNavigation.down: grid
            onClicked: LibraryServices.push("/favorites")
        }
        AppButton {
            id: settingsButton
            objectName: "settingsButton"
            variant: "icon"
            glyph: "\u2699"
            tip: screen.t("library.settings")
            KeyNavigation.left: favoritesButton
            KeyNavigation.down: grid
            onClicked: LibraryServices.push("/settings")
        }
    }

    Column {
        id: heading
        anchors.top: header.bottom
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: detail.flag; font.pixelSize: 64 }
        Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: screen.countryName; color: "white"; font.pixelSize: 26; font.bold: true }
        Label {
            objectName: "totalChannels"
            anchors.horizontalCenter: parent.horizontalCenter
            text: screen.t("library.total_channels").arg(detail.channelCount)
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
        }
        Label {
            objectName: "itemsAvailable"
            anchors.horizontalCenter: parent.horizontalCenter
            text: screen.t("library.items_available").arg(detail.itemsAvailable)
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
        }
    }

    GridView {
        id: grid
        objectName: "cardGrid"
        visible: count > 0
        anchors.top: heading.bottom
        anchors.topMargin: 24
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 2 * 236)
        cellWidth: width / 2
        cellHeight: cellWidth
        clip: true
        model: detail.cards
        activeFocusOnTab: true
        highlightMoveDuration: 0
        keyNavigationEnabled: true
        Keys.onUpPressed: {
            if (currentIndex >= 2) currentIndex -= 2
            else header.backButton.forceActiveFocus()
        }
        Keys.onReturnPressed: screen.openCard(currentIndex)
        Keys.onEnterPressed: screen.openCard(currentIndex)

        delegate: Item {
            id: cell
            required property var modelData
            required property int index
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                objectName: "card_" + cell.modelData.key
                anchors.fill: parent
                anchors.margins: 8
                radius: 16
                color: Qt.rgba(0, 0, 0, 0)
                gradient: Gradient {
                    GradientStop { position: 0; color: screen.alpha(cell.modelData.color, 0.35) }
                    GradientStop { position: 1; color: screen.alpha(cell.modelData.color, 0.12) }
                }
                border.width: 1
                border.color: screen.alpha(cell.modelData.color, 0.5)
                FocusRing { radius: parent.radius; shown: grid.activeFocus && cell.GridView.isCurrentItem }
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
                    onClicked: { grid.currentIndex = cell.index; screen.openCard(cell.index) }
                }
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 24
                    spacing: 8
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64; height: 64; radius: 32
                        color: screen.alpha(cell.modelData.color, 0.3)
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: screen.cardIcons[cell.modelData.key]; font.pixelSize: 30 }
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: screen.t(screen.cardTitles[cell.modelData.key])
                        textFormat: Text.PlainText
                        color: "white"; font.pixelSize: 18; font.bold: true
                    }
                    Label {
                        objectName: "cardCount"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: screen.t(cell.modelData.count === 1 ? "library.item_one" : "library.items_many").arg(cell.modelData.count)
                        textFormat: Text.PlainText
                        color: AppTheme.secondaryText
                    }
                }
            }
        }
    }
    function alpha(hex, a) {
        return Qt.rgba(parseInt(hex.substr(1, 2), 16) / 255, parseInt(hex.substr(3, 2), 16) / 255,
                       parseInt(hex.substr(5, 2), 16) / 255, a)
    }
    function openCard(index) {
        const card = detail.cards[index]
        if (card)
            detail.openCard(card.key, t(cardTitles[card.key]))
    }
}
