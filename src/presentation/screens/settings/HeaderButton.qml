import QtQuick
import QtQuick.Controls

// A round icon button with a ring where the keys are; Return, Enter or Select press it.
ToolButton {
    id: button
    property string iconName
    property string tip
    property color iconColor: "white"

    activeFocusOnTab: true
    implicitWidth: 44
    implicitHeight: 44
    contentItem: SettingsIcon { name: button.iconName; color: button.iconColor }
    background: Rectangle {
        radius: width / 2
        color: button.hovered ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        border.width: button.activeFocus ? 2 : 0
        border.color: "white"
    }
    ToolTip.visible: tip.length > 0 && (hovered || activeFocus)
    ToolTip.text: tip
    Keys.onPressed: (event) => {
        if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                    || event.key === Qt.Key_Select)) {
            clicked()
            event.accepted = true
        }
    }
}
