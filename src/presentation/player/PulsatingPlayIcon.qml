import QtQuick
import Zuvelo.Theme

// The play mark shown while the player prepares: rings that grow and fade, a third of a period
// apart, around a round play button.
Item {
    id: root
    property real size: 100
    property int rippleCount: 3
    property int period: 2000
    property string icon: "\u25B6"
    readonly property color accent: AppTheme.primary
    property real phase: 0

    width: size
    height: size

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: root.period
        loops: Animation.Infinite
        running: root.visible
    }

    Repeater {
        model: root.rippleCount
        Rectangle {
            required property int index
            readonly property real p: ((root.phase - index / root.rippleCount) % 1 + 1) % 1
            anchors.centerIn: parent
            width: root.size
            height: root.size
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: root.accent
            opacity: (1 - p) * 0.5
            scale: 0.4 + 0.6 * p
        }
    }

    Rectangle {  // soft glow
        anchors.centerIn: parent
        width: 45
        height: 45
        radius: width / 2
        color: AppTheme.primaryGlow
    }
    Rectangle {
        anchors.centerIn: parent
        width: 35
        height: 35
        radius: width / 2
        color: root.accent
        Text {
            anchors.centerIn: parent
            text: root.icon
            textFormat: Text.PlainText
            color: AppTheme.onPrimary
            font.pixelSize: 20
        }
    }
}
