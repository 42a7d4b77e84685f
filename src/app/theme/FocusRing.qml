import QtQuick
import Zuvelo.Theme

// The one focus ring of every focusable control, cards, rows and buttons alike: the theme's white
// ring with a dark hairline inside it (so it shows on a white face or a bright poster), drawn
// inside the control so a view's edge never clips it. The control sets `shown` and its radius.
Rectangle {
    id: ring
    property bool shown: false

    objectName: "focusRing"
    anchors.fill: parent
    z: 2
    color: "transparent"
    border.width: AppTheme.focusRingWidth
    border.color: AppTheme.focusRing
    visible: shown

    Rectangle {
        anchors.fill: parent
        anchors.margins: ring.border.width
        radius: Math.max(0, ring.radius - ring.border.width)
        color: "transparent"
        border.width: 1
        border.color: AppTheme.focusRingEdge
    }
}
