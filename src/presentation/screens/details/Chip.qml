import QtQuick
import Zuvelo.Theme

// A small rounded chip with an icon glyph and a text.
Rectangle {
    id: chip
    property string icon
    property string text
    property color textColor: "white"
    height: 32
    width: chipRow.implicitWidth + 24
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.08)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.15)
    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 6
        Text { textFormat: Text.PlainText; visible: chip.icon !== ""; text: chip.icon; color: AppTheme.primary; font.pixelSize: 13; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
        Text { textFormat: Text.PlainText; objectName: "chipText"; text: chip.text; color: chip.textColor; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
    }
}
