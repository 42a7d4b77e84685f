import QtQuick
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme

// A round icon button of a header: a ring where the keys are, Return or a click presses it.
Basic.ToolButton {
    id: button
    property string iconName
    property color iconColor: "white"

    activeFocusOnTab: true
    implicitWidth: 44
    implicitHeight: 44
    contentItem: BrowseIcon { name: button.iconName; color: button.iconColor }
    background: Rectangle {
        radius: width / 2
        color: button.down || button.hovered ? AppTheme.inputFill : "transparent"
        border.width: button.activeFocus ? 2 : 0
        border.color: AppTheme.primary
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
