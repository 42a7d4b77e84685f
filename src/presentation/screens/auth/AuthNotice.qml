import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme

// A message at the bottom of an account screen: red for failures, green for successes, the
// brand colour for information; it may offer one action.
Rectangle {
    id: bar
    property string actionText: ""
    signal action()

    function show(message, kind, duration, actionText) {
        label.text = message
        color = kind === "success" ? "#2E7D32" : kind === "info" ? "#00829B" : AppTheme.error
        bar.actionText = actionText || ""
        hideTimer.interval = duration || 4000
        visible = true
        hideTimer.restart()
    }

    objectName: "authNotice"
    visible: false
    z: 1000
    anchors.bottom: parent.bottom
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 48, row.implicitWidth + 40)
    height: row.implicitHeight + 24
    radius: 8

    RowLayout {
        id: row
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.parent.width - 88)
        spacing: 16
        Label {
            textFormat: Text.PlainText
            id: label
            objectName: "authNoticeText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "white"
            font: AppTheme.bodyMedium
        }
        Button {
            visible: bar.actionText !== ""
            flat: true
            text: bar.actionText
            palette.buttonText: "white"
            onClicked: { bar.visible = false; bar.action() }
        }
    }
    Timer { id: hideTimer; onTriggered: bar.visible = false }
}
