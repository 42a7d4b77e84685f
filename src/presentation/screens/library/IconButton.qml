import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme

// A round glyph button with a tooltip: a ring where the keys are, Return/Space/click act.
Basic.AbstractButton {
    id: button
    property string glyph
    property string tip
    property color glyphColor: "white"
    property int glyphSize: 20

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    hoverEnabled: true
    Accessible.name: tip

    contentItem: Text {
        text: button.glyph
        color: button.glyphColor
        font.pixelSize: button.glyphSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: width / 2
        color: button.down || button.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
        border.width: button.activeFocus ? 2 : 0
        border.color: AppTheme.primary
    }
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
