import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A success card over everything on screen: a tick draws itself in a white disc, a title and a
// message, on a panel in the primary colour that springs in, stays until `duration` and shrinks
// and fades out again, then removes itself and calls `onDismiss`. It takes no input and does
// not dim the page. Create it on the window's overlay (Overlay.overlay), so it stays when the
// page beneath is replaced.
Item {
    id: root
    objectName: "animatedSuccessNotification"
    property string title
    property string message
    property int duration: 2000
    property var onDismiss: null
    // The clock's position, 0..1 over 800 ms.
    property real clock

    readonly property real scaleValue: 0.8 + 0.2 * easedElastic(Math.min(1, clock / 0.5))
    readonly property real fadeValue: easeIn(Math.min(1, clock / 0.3))
    readonly property real checkValue: clock <= 0.3 ? 0 : easeOut(Math.min(1, (clock - 0.3) / 0.5))

    function easeIn(t) { return t * t * t }
    function easeOut(t) { return 1 - Math.pow(1 - t, 3) }
    function easedElastic(t) {
        if (t <= 0 || t >= 1)
            return t
        const p = 0.4
        return Math.pow(2, -10 * t) * Math.sin((t - p / 4) * (2 * Math.PI) / p) + 1
    }

    anchors.fill: parent
    z: 1000
    Component.onCompleted: console.info("🎉 Success notification shown")
    enabled: false  // the page keeps its keys and clicks

    NumberAnimation on clock {
        id: entrance
        from: 0; to: 1; duration: 800
        running: true
    }
    NumberAnimation {
        id: exit
        target: root; property: "clock"
        to: 0
        duration: Math.round(800 * root.clock)
        onFinished: {
            const callback = root.onDismiss
            root.destroy()
            if (callback)
                callback()
        }
    }
    Timer {
        interval: root.duration
        running: true
        onTriggered: { entrance.stop(); exit.start() }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(root.width * 0.8, 460)
        height: content.implicitHeight + 64
        radius: 24
        scale: root.scaleValue
        opacity: root.fadeValue
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.95) }
            GradientStop { position: 1; color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.85) }
        }
        // The glow around the card.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -10
            z: -1
            radius: card.radius + 10
            color: "transparent"
            border.width: 10
            border.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.35)
        }

        Column {
            id: content
            anchors.centerIn: parent
            width: card.width - 64
            spacing: 16
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 100; height: 100
                Rectangle {
                    anchors.fill: parent
                    radius: 50
                    color: "transparent"
                    border.width: 2
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 80; height: 80; radius: 40
                    color: "white"
                    CheckMarkPainter {
                        objectName: "checkMark"
                        anchors.fill: parent
                        progress: root.checkValue
                        color: AppTheme.primary
                    }
                }
            }
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 28
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: root.message
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.9)
                font.pixelSize: 16
                lineHeight: 1.4
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
