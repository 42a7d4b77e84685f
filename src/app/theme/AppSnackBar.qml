import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// The one snack bar: a short message at the bottom of the window, green for a success, red for
// an error, orange for a warning and the primary colour for information,
// with an optional action (Undo) that a click or Ctrl+Z takes.
//
// The window keeps one bar (`SnackHost.bar`); a page's bar hands its plain messages to it, so a
// confirmation outlives the page that raised it (a page that closes as it reports, a sign-out
// that ends on another page). A message with an action stays on the page's own bar: its offer
// belongs to the page. Without a window bar (a page shown on its own) the page's bar shows the
// message itself. Either way it sits in the window's overlay, above an open dialog's veil.
Rectangle {
    id: bar
    objectName: "snackBar"

    property int duration: 4000
    // "success", "error", "warning" or "info".
    property string tone: "error"
    readonly property bool success: tone === "success"
    property string actionText
    readonly property alias text: label.text
    // The window's own bar, and any bar that must show its messages itself, sets this.
    property bool showsItself: false
    signal action()
    // Closed without its action being taken.
    signal ended()

    // `kind` is a tone name, or true (success) / false (error).
    function show(message, kind, durationMs, actionLabel) {
        const t = kind === true ? "success" : (kind === false || kind === undefined || kind === "") ? "error" : kind
        const ms = durationMs > 0 ? durationMs : duration
        const offer = actionLabel || ""
        if (visible && actionText !== "") {
            // A message with an open offer gives way: the offer ends.
            hideTimer.stop()
            visible = false
            actionText = ""
            ended()
        }
        const host = SnackHost.bar
        if (!showsItself && offer === "" && host && host !== bar) {
            label.text = message
            tone = t
            host.show(message, t, ms, "")
            return
        }
        label.text = message
        tone = t
        actionText = offer
        hideTimer.interval = ms
        visible = true
        hideTimer.restart()
    }
    function hide() { hideTimer.stop(); visible = false }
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
    // A translated text with `detail` put in its "%1", or after it when it has none.
    function fill(text, detail) {
        return text.indexOf("%1") >= 0 ? text.replace("%1", detail || "") : text + (detail || "")
    }

    visible: false
    color: tone === "success" ? "#2E7D32" : tone === "warning" ? "#EF6C00" : tone === "info" ? AppTheme.primary
                                                                          : AppTheme.error
    // Moved into the window's overlay, above the popups: a message about a dialog's action
    // shows over the dialog's veil instead of dimmed beneath it.
    readonly property Item overlay: Overlay.overlay
    onOverlayChanged: if (overlay && parent !== overlay) parent = overlay
    z: 1000
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottomMargin: 24
    width: Math.min((parent ? parent.width : 600) - 48, row.implicitWidth + 48)
    height: row.implicitHeight + 28
    radius: 8

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 16
        Label {
            id: label
            objectName: "snackBarText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, (bar.parent ? bar.parent.width : 600) - (bar.actionText !== "" ? 200 : 96))
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.onError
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
    // What a walk of the running app waits for before it photographs what lies beneath.
    onVisibleChanged: console.debug("💬 Snack bar", visible ? "shown" : "hidden")
    Timer { id: hideTimer; objectName: "snackTimer"; interval: bar.duration; onTriggered: bar.finish() }
}
