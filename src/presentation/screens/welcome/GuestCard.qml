import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A card of the guest home's rows: the image over a rounded tile with the name at the bottom; a
// channel card carries a "LIVE" badge, a movie card its rating. The focused card grows and wears
// the theme's ring.
FocusScope {
    id: card
    property var item: ({})
    property bool live: false
    property string liveText: "LIVE"
    signal activated()

    activeFocusOnTab: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                || event.key === Qt.Key_Space) {
            event.accepted = true
            card.activated()
        }
    }

    Rectangle {
        id: tile
        anchors.fill: parent
        radius: 12
        color: "#252B35"
        clip: true
        scale: card.activeFocus ? 1.08 : (mouse.containsMouse ? 1.03 : 1)
        FocusRing { radius: parent.radius; shown: card.activeFocus }
        Behavior on scale { NumberAnimation { duration: 200 } }

        Label {
            anchors.centerIn: parent
            visible: image.status !== Image.Ready
            text: card.live ? "📺" : "🎬"
            textFormat: Text.PlainText
            font.pixelSize: 36
            color: "#6B7280"
        }
        Image {
            id: image
            anchors.fill: parent
            anchors.margins: tile.border.width
            source: card.item.image || ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        Rectangle {
            anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
            height: parent.height / 2
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "#E6000000" }
            }
        }
        // The name and the "LIVE" badge start at the card's leading edge (the right in Arabic),
        // the rating stands at its other end.
        Label {
            objectName: "cardName"
            anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
            anchors.margins: 10
            horizontalAlignment: Text.AlignLeft
            text: card.item.name || ""
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14; font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Rectangle {
            objectName: "liveBadge"
            visible: card.live
            anchors.left: parent.left; anchors.top: parent.top; anchors.margins: 8
            width: liveRow.implicitWidth + 12; height: 20; radius: 4
            color: "#E53935"
            Row {
                id: liveRow
                anchors.centerIn: parent
                spacing: 4
                Rectangle { width: 6; height: 6; radius: 3; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Label { textFormat: Text.PlainText; text: card.liveText; color: "white"; font.pixelSize: 11; font.bold: true }
            }
        }
        Rectangle {
            visible: !card.live && !!card.item.rating
            anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 8
            width: ratingLabel.implicitWidth + 10; height: 20; radius: 4
            color: "#CC000000"
            Label { textFormat: Text.PlainText; id: ratingLabel; anchors.centerIn: parent; text: "★ " + (card.item.rating || ""); color: "#FFC107"; font.pixelSize: 11; font.bold: true }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: { card.forceActiveFocus(Qt.MouseFocusReason); card.activated() }
    }
}
