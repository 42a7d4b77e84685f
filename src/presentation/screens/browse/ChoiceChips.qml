import QtQuick
import Zuvelo.Theme
import Zuvelo.L10n

// A strip of choice chips scrolling sideways. `chips` holds their values, `labels` (optional) the
// texts shown for them; a first chip "All" is shown translated and stands for `selected` "".
// Left/Right walk the chips, Return or a click chooses one; the focus ring sits on the current
// chip while the strip has the keys.
ListView {
    id: strip

    property var chips: []
    property var labels: []
    property string selected
    signal chosen(string chip)

    function isSelected(index) {
        const chip = chips[index]
        return chip === "All" ? selected === "" : chip === selected
    }

    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    model: chips
    implicitHeight: 50
    highlightMoveDuration: 0

    Keys.onReturnPressed: chosen(chips[currentIndex])
    Keys.onEnterPressed: chosen(chips[currentIndex])

    delegate: Rectangle {
        id: chip
        required property int index
        required property string modelData
        readonly property bool picked: strip.isSelected(index)

        objectName: "chip_" + modelData
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        height: 36
        width: label.implicitWidth + 32
        radius: 18
        color: picked ? AppTheme.primary : (hover.hovered ? "#3A3A3A" : "#2A2A2A")
        FocusRing { radius: parent.radius; shown: strip.activeFocus && strip.currentIndex === index }

        Text {
            id: label
            anchors.centerIn: parent
            text: strip.labels.length > chip.index ? strip.labels[chip.index]
                  : chip.index === 0 && chip.modelData === "All" ? Localization.tr("browse.all", Localization.language)
                  : chip.modelData
            textFormat: Text.PlainText
            color: chip.picked ? "black" : "white"
            font.bold: chip.picked
            font.pixelSize: 14
        }
        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
        TapHandler {
            onTapped: {
                strip.currentIndex = chip.index
                strip.chosen(chip.modelData)
            }
        }
    }
}
