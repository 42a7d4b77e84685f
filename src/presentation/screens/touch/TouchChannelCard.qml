import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.Screens.Touch

// A live channel's card in the live TV grid: logo, name with a favourite heart, group. A tap
// plays, a long press opens the detail page (both through the tab).
Rectangle {
    id: card
    property int itemIndex: -1
    property var channel: ({})
    property bool current: false
    // Bumped on every catalogue change so the heart follows the favourites.
    property int revision: 0
    readonly property bool favorite: revision >= 0 && channel.id !== undefined && TouchServices.isFavorite(channel.id)
    signal activated()
    signal detailsRequested()

    radius: 12
    color: pointer.containsMouse ? "#343B47" : "#252B35"
    clip: true

    // Drawn over the logo panel.
    FocusRing { radius: card.radius; shown: card.current }

    Rectangle {
        id: art
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: info.top }
        color: pointer.containsMouse ? "#262D37" : "#1A1F26"
        Image {
            id: logo
            anchors.fill: parent
            source: card.channel.logo || ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        BusyIndicator { anchors.centerIn: parent; running: logo.status === Image.Loading; width: 32; height: 32 }
        Label {
            anchors.centerIn: parent
            visible: logo.status !== Image.Ready && logo.status !== Image.Loading
            text: "📺"
            font.pixelSize: 36
            opacity: 0.5
        }
    }

    Column {
        id: info
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        spacing: 2
        Item {
            width: parent.width
            height: Math.max(name.height, heart.height)
            Label {
                id: name
                objectName: "channelName"
                anchors { left: parent.left; right: heart.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                // Set, so that it mirrors: in Arabic a Latin name starts at the right too, away
                // from the heart.
                horizontalAlignment: Text.AlignLeft
                text: card.channel.name || ""
                textFormat: Text.PlainText
                color: "white"
                font.bold: true
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                id: heart
                objectName: "heart"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: card.favorite ? "♥" : "♡"
                textFormat: Text.PlainText
                color: card.favorite ? "#E53935" : "white"
                font.pixelSize: 20
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    cursorShape: Qt.PointingHandCursor
                    onClicked: TouchServices.toggleFavorite(card.channel.id)
                }
            }
        }
        Label {
            visible: (card.channel.group || "").length > 0
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: card.channel.group || ""
            textFormat: Text.PlainText
            color: "#B0B8C1"
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }

    MouseArea {
        id: pointer
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: info.top }
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        pressAndHoldInterval: 500
        onClicked: card.activated()
        onPressAndHold: card.detailsRequested()
    }
}
