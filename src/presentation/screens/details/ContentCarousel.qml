import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A titled horizontal row of item cards (a square image and the name in two lines). Nothing is
// shown without items. Left and Right move between the cards, Return opens one, Up leaves.
Column {
    id: carousel
    property string title
    property var items: []
    property Item upTarget: null
    readonly property alias list: list
    signal itemTapped(var channel)

    visible: items.length > 0
    spacing: 12

    Text { textFormat: Text.PlainText; text: carousel.title; color: "white"; font.pixelSize: 20; font.bold: true }

    ListView {
        id: list
        objectName: "carouselList"
        width: parent.width
        height: 180
        orientation: ListView.Horizontal
        model: carousel.items
        spacing: 8
        clip: true
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        activeFocusOnTab: true
        KeyNavigation.up: carousel.upTarget
        Keys.onReturnPressed: carousel.itemTapped(carousel.items[currentIndex].channel)
        Keys.onEnterPressed: carousel.itemTapped(carousel.items[currentIndex].channel)
        delegate: Item {
            id: card
            required property int index
            required property var modelData
            width: 120
            height: 180
            Rectangle {
                id: art
                width: 120; height: 120
                radius: 10
                color: "#2A2A2A"
                clip: true
                Image {
                    id: image
                    anchors.fill: parent
                    source: card.modelData.logo || ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
                BusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: image.status === Image.Loading; visible: running }
                Text {
                    anchors.centerIn: parent
                    visible: image.status !== Image.Ready && image.status !== Image.Loading
                    text: "\uD83D\uDCFA"
                    color: "grey"
                    font.pixelSize: 36
                }
            }
            FocusRing {
                objectName: "carouselFocusRing"
                anchors.fill: art
                anchors.margins: -3
                radius: 13
                shown: list.activeFocus && list.currentIndex === card.index
            }
            Text {
                y: 128
                width: parent.width
                text: card.modelData.name
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: { list.currentIndex = card.index; carousel.itemTapped(card.modelData.channel) }
            }
        }
    }
}
