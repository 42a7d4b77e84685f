import QtQuick
import Zuvelo.Theme

// A tile of the rows beneath a live channel: the logo (a TV placeholder without one) and the name.
Item {
    id: tile
    required property var modelData
    readonly property var item: modelData
    signal activated()
    width: 100
    height: 140
    Rectangle {
        id: box
        width: parent.width; height: 90; radius: 8
        color: AppTheme.cardColor
        clip: true
        Image {
            id: logo
            anchors.fill: parent
            source: tile.item.logo || ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Text {
            anchors.centerIn: parent
            visible: logo.status !== Image.Ready
            text: "\uD83D\uDCFA"
            color: AppTheme.hintText
            font.pixelSize: 28
        }
        // Over the logo, which would hide the box's own border.
        FocusRing { radius: box.radius; shown: tile.ListView.isCurrentItem && tile.ListView.view.activeFocus }
    }
    Text {
        anchors { top: box.bottom; topMargin: 4 }
        width: parent.width
        text: tile.item.name
        textFormat: Text.PlainText
        color: AppTheme.onVideo
        font.pixelSize: 12
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
    MouseArea { anchors.fill: parent; onClicked: tile.activated() }
}
