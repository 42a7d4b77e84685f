import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// The header of a page above the settings: a back button, the title and room for actions.
Rectangle {
    id: header
    property string title
    property string backLabel
    default property alias actions: actionRow.data
    readonly property alias backButton: backButton
    signal back()

    width: parent ? parent.width : 0
    height: 64
    color: AppTheme.pageBackground

    HeaderButton {
        id: backButton
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        iconName: "back"
        tip: header.backLabel
        onClicked: header.back()
    }
    Label {
        objectName: "pageTitle"
        anchors.left: backButton.right
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 22
        font.bold: true
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
}
