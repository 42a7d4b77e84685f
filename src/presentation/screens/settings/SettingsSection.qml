import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A card of the settings list: a bar in the primary colour and the title, then the rows with a
// thin divider between each two.
Rectangle {
    id: section
    property string title
    default property alias rows: body.data

    width: parent ? parent.width : 0
    implicitHeight: header.height + body.implicitHeight + 28
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Row {
        id: header
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 14
        spacing: 10
        height: titleLabel.implicitHeight
        Rectangle { width: 4; height: parent.height; radius: 2; color: AppTheme.primary }
        Label {
            id: titleLabel
            objectName: "sectionTitle"
            text: section.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 17
            font.bold: true
        }
    }
    Column {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        spacing: 0
    }
}
