import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// The app bar of the library pages: a leading button (back, or the drawer's menu), the title
// with an optional second line, and room for actions at the right.
Rectangle {
    id: header
    property string title
    property string subtitle
    property string leadingGlyph: "\u2190"
    property string leadingTip
    default property alias actions: actionRow.data
    readonly property alias leadingButton: leading
    signal leadingClicked()

    width: parent ? parent.width : 0
    height: 64
    color: AppTheme.pageBackground

    IconButton {
        id: leading
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: header.leadingGlyph
        tip: header.leadingTip
        onClicked: header.leadingClicked()
    }
    Column {
        anchors.left: leading.right
        anchors.leftMargin: 12
        anchors.right: actionRow.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        Label {
            objectName: "pageTitle"
            width: parent.width
            text: header.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            objectName: "pageSubtitle"
            visible: text !== ""
            text: header.subtitle
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
            font.pixelSize: 13
        }
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
}
