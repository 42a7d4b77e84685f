import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n

// "Password Strength: <label>" over a bar filled to the strength; hidden for an empty password.
ColumnLayout {
    id: block
    // {value, label, color} as the controllers answer it.
    property var strength: ({ value: 0, label: "", color: "grey" })
    property bool showHint: false
    visible: strength.value > 0
    spacing: 6
    Layout.fillWidth: true

    Row {
        Label {
            text: Localization.tr("password.strength", Localization.language)
            color: AppTheme.secondaryText; font.pixelSize: 13
        }
        Label {
            objectName: "strengthLabel"
            text: block.strength.label
            textFormat: Text.PlainText
            color: block.strength.color; font.pixelSize: 13; font.bold: true
        }
    }
    Rectangle {
        Layout.fillWidth: true
        height: 6; radius: 3
        color: AppTheme.inputFill
        Rectangle {
            width: parent.width * block.strength.value
            height: parent.height; radius: 3
            color: block.strength.color
        }
    }
    Label {
        visible: block.showHint
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: Localization.tr("password.hint", Localization.language)
        color: AppTheme.secondaryText; font.pixelSize: 12
    }
}
