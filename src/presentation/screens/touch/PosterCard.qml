import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A card of the home's rows: the poster (else a grey icon), a title of at most two lines, and
// optionally a badge on the image and a caption under the title.
Item {
    id: card
    required property var modelData
    property string title: modelData.name || ""
    property string image: modelData.image || ""
    property string badge
    property string caption
    property string placeholder: "🎬"
    signal activated()

    objectName: "card_" + title
    width: 110
    height: 160
    activeFocusOnTab: true

    Rectangle {
        id: art
        width: parent.width
        height: parent.height - (card.caption ? 52 : 36)
        radius: 8
        color: "#252B35"
        clip: true
        FocusRing { radius: 8; shown: card.activeFocus }
        Image {
            id: poster
            anchors.fill: parent
            source: card.image
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        Label {
            anchors.centerIn: parent
            visible: poster.status !== Image.Ready
            text: card.placeholder
            textFormat: Text.PlainText
            font.pixelSize: 30
            opacity: 0.4
        }
        // Hover feedback: the art lightens under the mouse.
        Rectangle {
            objectName: "hoverVeil"
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: pointer.containsMouse ? 0.12 : 0
        }
        Rectangle {
            visible: card.badge.length > 0
            anchors { right: parent.right; bottom: parent.bottom; margins: 6 }
            width: badgeText.implicitWidth + 10
            height: 20
            radius: 4
            color: "#CC000000"
            Label { textFormat: Text.PlainText; id: badgeText; objectName: "cardBadge"; anchors.centerIn: parent; text: card.badge; color: "white"; font.pixelSize: 11 }
        }
    }
    Column {
        anchors { left: parent.left; right: parent.right; top: art.bottom; topMargin: 4 }
        Label {
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            visible: card.caption.length > 0
            text: card.caption
            textFormat: Text.PlainText
            color: "#B0B8C1"
            font.pixelSize: 11
        }
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.activated()
    }
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
}
