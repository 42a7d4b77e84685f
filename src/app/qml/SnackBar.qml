import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A short message at the bottom of the window: red for errors, green for successes.
Rectangle {
    id: bar
    property int duration: 4000

    function show(message, success) {
        label.text = message
        color = success ? "#2E7D32" : AppTheme.error
        visible = true
        hideTimer.restart()
    }

    visible: false
    // Moved into the window's overlay, above the popups: a message about a dialog's action
    // shows over the dialog's veil instead of dimmed beneath it.
    readonly property Item overlay: Overlay.overlay
    onOverlayChanged: if (overlay && parent !== overlay) parent = overlay
    z: 1000
    anchors.bottom: parent.bottom
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 48, label.implicitWidth + 48)
    height: label.implicitHeight + 28
    radius: 8

    Label {
        textFormat: Text.PlainText
        id: label
        objectName: "snackBarText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.parent.width - 96)
        wrapMode: Text.Wrap
        color: AppTheme.onError
        font: AppTheme.bodyMedium
    }
    Timer { id: hideTimer; interval: bar.duration; onTriggered: bar.visible = false }
}
