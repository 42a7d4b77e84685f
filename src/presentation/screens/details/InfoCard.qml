import QtQuick
import Zuvelo.Theme

// An icon tile beside a small grey label over a value.
Rectangle {
    id: card
    property string icon
    property string label
    property string value
    height: 64
    radius: 12
    color: AppTheme.cardColor
    Rectangle {
        id: tile
        // Anchored, so that it goes to the start edge either way round.
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 40; height: 40
        radius: 10
        color: AppTheme.primaryTint
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: card.icon; color: AppTheme.primary; font.pixelSize: 18 }
    }
    Column {
        anchors.left: tile.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text { textFormat: Text.PlainText; anchors.left: parent.left; text: card.label; color: AppTheme.secondaryText; font.pixelSize: 12 }
        Text {
            objectName: "infoValue"
            width: parent.width
            horizontalAlignment: Text.AlignLeft  // mirrors with the card
            text: card.value
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15
            font.bold: true
            elide: Text.ElideRight
        }
    }
}
