import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A message at the bottom of the page, blue, green or red, with an optional action (Undo) that
// the mouse or Ctrl+Z takes. `ended` tells when it closes without its action.
Rectangle {
    id: bar
    objectName: "snackBar"
    property string actionText
    property int duration: 4000
    readonly property alias text: label.text
    signal action()
    signal ended()

    function show(message, kind, action) {
        if (visible && actionText !== "")
            ended()  // a message with an open offer gives way: the offer ends
        label.text = message
        color = kind === "error" ? AppTheme.error : kind === "success" ? "#2E7D32" : "#1565C0"
        actionText = action || ""
        visible = true
        hideTimer.restart()
    }
    function takeAction() {
        hideTimer.stop()
        visible = false
        actionText = ""
        action()
    }
    function finish() {
        if (!visible)
            return
        visible = false
        ended()
    }

    visible: false
    z: 100
    anchors.bottom: parent.bottom
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 48, row.implicitWidth + 40)
    height: row.implicitHeight + 24
    radius: 8

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 16
        Label {
            textFormat: Text.PlainText
            id: label
            objectName: "snackBarText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, bar.parent.width - 200)
            wrapMode: Text.Wrap
            color: "white"
            font: AppTheme.bodyMedium
        }
        Label {
            objectName: "snackBarAction"
            visible: bar.actionText !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: bar.actionText
            textFormat: Text.PlainText
            color: "#FFD54F"
            font.bold: true
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: bar.takeAction() }
        }
    }
    Shortcut {
        sequence: "Ctrl+Z"
        enabled: bar.visible && bar.actionText !== ""
        onActivated: bar.takeAction()
    }
    Timer { id: hideTimer; interval: bar.duration; onTriggered: bar.finish() }
}
