import QtQuick
import Zuvelo.Theme

// The page's message line at the bottom: green when the change was stored, red when it failed.
Rectangle {
    id: bar
    property int duration: 2000
    property bool success: true
    readonly property alias text: label.text

    function show(message, ok, ms) {
        label.text = message
        success = ok
        duration = ms || 2000
        visible = true
        timer.restart()
    }

    objectName: "detailSnackBar"
    visible: false
    z: 100
    anchors.bottom: parent.bottom
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 48, label.implicitWidth + 48)
    height: label.implicitHeight + 28
    radius: 8
    color: success ? "#2E7D32" : AppTheme.error

    Text {
        textFormat: Text.PlainText
        id: label
        objectName: "snackText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.parent ? bar.parent.width - 96 : implicitWidth)
        wrapMode: Text.Wrap
        color: "white"
        font.pixelSize: 15
    }
    Timer { id: timer; interval: bar.duration; onTriggered: bar.visible = false }
}
