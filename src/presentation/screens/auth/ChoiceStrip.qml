import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme

// A horizontal strip of choices: Left and Right move a ring over them, Return or Space picks
// the one under the ring, a click picks at once.
ListView {
    id: strip
    property string selected
    property int itemSize: 56
    signal chosen(string value)

    Layout.fillWidth: true
    implicitHeight: itemSize + 16
    orientation: ListView.Horizontal
    spacing: 12
    clip: true
    leftMargin: 8; rightMargin: 8; topMargin: 8
    activeFocusOnTab: true
    keyNavigationWraps: false
    highlightMoveDuration: 0
    currentIndex: Math.max(0, model ? Array.from(model).indexOf(selected) : 0)
    highlight: Item {
        z: 2
        Rectangle {
            anchors.centerIn: parent
            width: strip.itemSize + 10; height: width
            radius: 14
            color: "transparent"
            border.width: strip.activeFocus ? 2 : 0
            border.color: "white"
        }
    }
    Keys.onReturnPressed: chosen(model[currentIndex])
    Keys.onSpacePressed: chosen(model[currentIndex])
}
