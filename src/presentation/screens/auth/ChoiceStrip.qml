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
    // The view keeps the current choice this far inside its edges, so the ring around it is
    // never cut.
    highlightRangeMode: ListView.ApplyRange
    preferredHighlightBegin: 8
    preferredHighlightEnd: width - 8
    // The choice made before the strip had its width was scrolled to the view's very edge, the
    // choices before it out of sight: once the width is known it opens on the first choice,
    // scrolled only as far as the current one needs.
    onWidthChanged: {
        contentX = effectiveLayoutDirection === Qt.RightToLeft ? originX + contentWidth + rightMargin - width
                                                               : originX - leftMargin
        positionViewAtIndex(currentIndex, ListView.Contain)
    }
    currentIndex: Math.max(0, model ? Array.from(model).indexOf(selected) : 0)
    highlight: Item {
        z: 2
        Item {
            anchors.centerIn: parent
            width: strip.itemSize + 10; height: width
            FocusRing { radius: 14; shown: strip.activeFocus }
        }
    }
    Keys.onReturnPressed: chosen(model[currentIndex])
    Keys.onSpacePressed: chosen(model[currentIndex])
}
