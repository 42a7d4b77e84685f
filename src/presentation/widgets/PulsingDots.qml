import QtQuick

// A row of dots that pulse one after another: each dot's opacity and scale run between 0.5 and 1,
// offset by a fifth of the cycle from its neighbour.
Row {
    id: dots
    property int count: 3
    property real diameter: 8
    property color color: "#00829B"
    property real phase: 0

    NumberAnimation on phase {
        from: 0; to: 1
        duration: 1200
        loops: Animation.Infinite
    }

    Repeater {
        model: dots.count
        Item {
            required property int index
            width: dots.diameter + 8
            height: dots.diameter
            readonly property real p: ((dots.phase + 0.2 * index) % 1) - 0.5
            readonly property real s: (1 - 2 * Math.abs(p)) * 0.5 + 0.5
            Rectangle {
                anchors.centerIn: parent
                width: dots.diameter
                height: dots.diameter
                radius: dots.diameter / 2
                color: dots.color
                opacity: parent.s
                scale: parent.s
            }
        }
    }
}
