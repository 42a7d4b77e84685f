import QtQuick
import QtQuick.Controls
import Zuvelo.Theme

// A yes-or-no question: Cancel and a red confirming button; focus starts on Cancel, Escape cancels.
AppDialog {
    id: dialog
    property string text
    property string cancelText
    property string confirmText
    signal answered(bool confirmed)

    buttons: [cancelButton, confirmButton]
    defaultButton: 0
    escapeButton: cancelButton
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 32 : 440)

    Label {
        objectName: "dialogText"
        width: parent.width
        text: dialog.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.onSurface
        font: AppTheme.bodyMedium
    }
    footer: DialogButtons {
        AppButton {
            id: cancelButton
            variant: "dialog"
            objectName: "cancelButton"
            text: dialog.cancelText
            onClicked: { dialog.close(); dialog.answered(false) }
        }
        AppButton {
            id: confirmButton
            variant: "dialog"
            objectName: "confirmButton"
            text: dialog.confirmText
            destructive: true
            onClicked: { dialog.close(); dialog.answered(true) }
        }
    }
}
