import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A button of the guest home: the hero's "Play" (filled) and "More Info" (glass), and the
// header's "Sign In" (outline). Focus grows it, with a white border and an accent glow.
FocusScope {
    id: button
    property string text
    property string glyph
    // "primary", "glass" or "outline"
    property string kind: "primary"
    signal activated()

    implicitWidth: row.implicitWidth + 40
    implicitHeight: kind === "outline" ? 40 : 48
    activeFocusOnTab: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                || event.key === Qt.Key_Space) {
            event.accepted = true
            button.activated()
        }
    }

    readonly property color foreground: kind === "primary" ? (activeFocus ? AppTheme.primary : "white")
                                      : kind === "outline" ? (activeFocus ? "white" : AppTheme.primary) : "white"

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 8
        scale: button.kind !== "outline" && button.activeFocus ? 1.05 : 1
        Behavior on scale { NumberAnimation { duration: 200 } }
        color: button.kind === "primary" ? (button.activeFocus ? "white" : AppTheme.primary)
             : button.kind === "glass" ? Qt.rgba(1, 1, 1, button.activeFocus ? 0.30 : 0.15)
             : (button.activeFocus ? AppTheme.primary : "transparent")
        border.width: button.kind === "outline" ? (button.activeFocus ? 0 : 1.5) : (button.activeFocus ? 2 : 0)
        border.color: button.kind === "outline" ? AppTheme.primary : "white"
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Label { textFormat: Text.PlainText; text: button.glyph; color: button.foreground; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
            Label { textFormat: Text.PlainText; text: button.text; color: button.foreground; font.pixelSize: 16; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
        }
    }
    Rectangle {
        anchors.fill: face
        anchors.margins: -5
        scale: face.scale
        z: -1
        radius: 12
        color: "transparent"
        border.width: 5
        border.color: Qt.rgba(0, 0.51, 0.61, 0.4)
        visible: button.activeFocus
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: { button.forceActiveFocus(Qt.MouseFocusReason); button.activated() }
    }
}
