import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A category chip: "label (count)"; the chosen one is filled with the accent and checked.
// A tap on the chosen chip keeps it chosen.
Rectangle {
    id: chip
    property string name
    property string label
    property int count: 0
    property bool selected: false
    property bool focused: false
    signal tapped()

    implicitWidth: text.implicitWidth + 28
    height: 36
    radius: 18
    color: selected ? AppTheme.primary : (pointer.containsMouse ? "#343B47" : "#252B35")
    FocusRing { radius: parent.radius; shown: chip.focused }

    Label {
        id: text
        anchors.centerIn: parent
        text: (chip.selected ? "✓ " : "") + chip.label + " (" + chip.count + ")"
        textFormat: Text.PlainText
        color: chip.selected ? "white" : "#B0B8C1"
        font.bold: chip.selected
        font.pixelSize: 13
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tapped()
    }
}
