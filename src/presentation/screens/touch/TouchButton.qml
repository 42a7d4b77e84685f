import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A button of the touch screens: click or tap, Return/Enter/Space with the keys, and the focus
// ring while it holds the keys.
Rectangle {
    id: button
    property string text
    property string icon  // a short glyph drawn before the text
    property bool flat: false
    property bool primary: false
    property color textColor: primary ? "white" : (flat ? AppTheme.primary : "white")
    signal clicked()

    activeFocusOnTab: true
    implicitWidth: Math.max(40, content.implicitWidth + 24)
    implicitHeight: 40
    radius: 8
    color: flat ? (mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
                : (primary ? AppTheme.primary : (mouse.containsMouse ? "#343B47" : "#252B35"))
    border.width: activeFocus ? 2 : 0
    border.color: "white"

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Label {
            visible: button.icon.length > 0
            text: button.icon
            textFormat: Text.PlainText
            color: button.textColor
            font.pixelSize: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            visible: button.text.length > 0
            text: button.text
            textFormat: Text.PlainText
            color: button.textColor
            font.pixelSize: 14
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                || event.key === Qt.Key_Select) {
            button.clicked()
            event.accepted = true
        }
    }
}
