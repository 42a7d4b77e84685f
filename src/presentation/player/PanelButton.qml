import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A round icon button of the player's panels, with a focus ring; Return presses it.
Rectangle {
    id: button
    property string glyph
    property color glyphColor: AppTheme.onVideo
    property string tip
    signal activated()
    width: 40; height: 40; radius: 20
    color: area.containsMouse ? AppTheme.cardColor : "transparent"
    border.color: AppTheme.primary
    border.width: activeFocus ? 2 : 0
    activeFocusOnTab: true
    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: button.glyph; color: button.glyphColor; font.pixelSize: 20 }
    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; onClicked: button.activated() }
    ToolTip.visible: tip !== "" && (area.containsMouse || activeFocus)
    ToolTip.text: tip
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSelectPressed: activated()
}
