import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A choice of the onboarding questionnaire, as a chip or (with `card`) as a content-type card.
// Return or Space toggles it; the arrows move along the page's focus chain.
FocusScope {
    id: chip
    property string text
    property string glyph
    property bool selected: false
    property bool card: false
    signal toggled()

    implicitWidth: card ? 200 : label.implicitWidth + (selected ? 52 : 32)
    implicitHeight: card ? 120 : 40
    activeFocusOnTab: true

    Keys.onPressed: event => {
        const key = AppTheme.readingKey(event.key)
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                || event.key === Qt.Key_Space) {
            event.accepted = true
            chip.toggled()
        } else if (key === Qt.Key_Right || key === Qt.Key_Down) {
            event.accepted = true
            chip.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        } else if (key === Qt.Key_Left || key === Qt.Key_Up) {
            event.accepted = true
            chip.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: chip.card ? 12 : 20
        color: chip.selected ? AppTheme.primary : "#252B35"
        border.width: chip.card ? 1 : 0
        border.color: chip.selected ? AppTheme.primary : "#30363D"
        FocusRing { radius: parent.radius; shown: chip.activeFocus }
        Column {
            anchors.centerIn: parent
            visible: chip.card
            spacing: 8
            Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: chip.glyph; font.pixelSize: 32; color: chip.selected ? "black" : AppTheme.primary }
            Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: chip.text; font.pixelSize: 16; font.bold: chip.selected; color: chip.selected ? "black" : "white" }
        }
        Row {
            anchors.centerIn: parent
            visible: !chip.card
            spacing: 6
            Label { visible: chip.selected; text: "✓"; color: "black"; font.bold: true; font.pixelSize: 15 }
            Label { textFormat: Text.PlainText; id: label; text: chip.text; color: chip.selected ? "black" : "white"; font.bold: chip.selected; font.pixelSize: 15 }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: { chip.forceActiveFocus(Qt.MouseFocusReason); chip.toggled() }
    }
}
