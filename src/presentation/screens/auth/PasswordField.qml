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
    AppButton {
        id: reveal
        objectName: "revealButton"
        variant: "icon"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 32
        implicitHeight: 32
        checkable: true
        focusPolicy: Qt.NoFocus
        glyph: checked ? "🙈" : "👁"
        glyphSize: 16
        tip: Localization.tr(checked ? "password.hide" : "password.show", Localization.language)
    }
}
