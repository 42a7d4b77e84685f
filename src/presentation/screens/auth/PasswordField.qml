import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n

// A password input with its eye button; the text is hidden until the eye is pressed.
AppTextField {
    id: field
    property string label
    icon: "🔒"
    placeholderText: label
    echoMode: reveal.checked ? TextInput.Normal : TextInput.Password
    trailingSpace: 32
    Layout.fillWidth: true
    ToolButton {
        id: reveal
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checkable: true
        focusPolicy: Qt.NoFocus
        text: checked ? "🙈" : "👁"
        Accessible.name: Localization.tr(checked ? "password.hide" : "password.show", Localization.language)
    }
}
