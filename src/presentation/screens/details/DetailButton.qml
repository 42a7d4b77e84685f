import QtQuick
import Zuvelo.Theme

// A button of the detail pages: filled or outlined, an icon glyph before its text, one white
// ring while it has the keys. Return, Enter or Space act, as a click does.
Rectangle {
    id: button
    property string text
    property string icon
    property bool filled: false
    property color accent: AppTheme.primary
    property color contentColor: filled ? "black" : "white"
    property color outline: Qt.rgba(1, 1, 1, 0.35)
    property bool busy: false
    property bool round: false
    signal clicked()

    activeFocusOnTab: true
    implicitHeight: 52
    implicitWidth: round ? 52 : row.implicitWidth + 40
    radius: round ? height / 2 : 12
    opacity: enabled ? 1 : 0.45
    color: filled ? (mouse.pressed ? Qt.darker(accent, 1.2) : accent)
                  : (mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.04))
    border.width: filled ? 0 : 2
    border.color: outline

    function activate() { if (enabled && !busy) clicked() }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Text {
            visible: button.icon !== ""
            text: button.icon
            textFormat: Text.PlainText
            color: button.contentColor
            font.pixelSize: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "buttonText"
            visible: button.text !== ""
            text: button.text
            textFormat: Text.PlainText
            color: button.contentColor
            font.pixelSize: 16
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    // The focus ring, outside the button so a filled face keeps its colour.
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -4
        radius: button.radius + 4
        color: "transparent"
        border.width: 3
        border.color: "white"
        visible: button.activeFocus
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: { button.forceActiveFocus(); button.activate() }
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                || event.key === Qt.Key_Select) {
            if (!event.isAutoRepeat)
                button.activate()
            event.accepted = true
        }
    }
}
