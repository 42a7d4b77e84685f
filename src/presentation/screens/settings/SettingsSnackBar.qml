import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n

// The settings screens' short messages: green for success, orange for a warning, red for an
// error, the primary colour for a notice.
Rectangle {
    id: bar

    // key: a translation key; detail: a text put in its "%1", or after it when it has none.
    function show(key, tone, durationMs, detail) {
        const text = Localization.tr(key, Localization.language)
        label.text = text.indexOf("%1") >= 0 ? text.replace("%1", detail || "") : text + (detail || "")
        color = tone === "success" ? "#2E7D32" : tone === "warning" ? "#EF6C00"
              : tone === "error" ? AppTheme.error : AppTheme.primary
        visible = true
        hideTimer.interval = durationMs > 0 ? durationMs : 4000
        hideTimer.restart()
    }
    function hide() { visible = false; hideTimer.stop() }

    readonly property alias text: label.text
    objectName: "settingsSnackBar"
    visible: false
    readonly property Item overlay: Overlay.overlay
    onOverlayChanged: if (overlay && parent !== overlay) parent = overlay
    z: 1000
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottomMargin: 24
    width: Math.min((parent ? parent.width : 600) - 48, label.implicitWidth + 48)
    height: label.implicitHeight + 28
    radius: 8

    Label {
        textFormat: Text.PlainText
        id: label
        objectName: "snackText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, (bar.parent ? bar.parent.width : 600) - 96)
        wrapMode: Text.Wrap
        color: "white"
        font: AppTheme.bodyMedium
    }
    Timer { id: hideTimer; objectName: "snackTimer"; onTriggered: bar.visible = false }
}
