import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n

// Asks before a list is cleared: "Cancel" keeps it, "Clear" clears it and reports `doneText`.
AppDialog {
    id: dialog
    property string question
    property string doneText
    signal confirmed()
    signal done(string message)
    // The width is set from the window, never from the content: the wrapped question's height
    // would otherwise feed back into the dialog's size.
    readonly property real boxWidth: Math.min(parent ? parent.width - 48 : 440, 440)
    anchors.centerIn: parent
    width: boxWidth
    // In the order they are drawn; Cancel has the keys first.
    buttons: [clear, cancel]
    defaultButton: 1
    Label { textFormat: Text.PlainText; width: dialog.boxWidth - dialog.leftPadding - dialog.rightPadding; text: dialog.question; color: AppTheme.onSurface; wrapMode: Text.Wrap }
    footer: DialogButtons {
        AppButton {
            id: clear
            variant: "dialog"
            objectName: "clearButton"
            text: Localization.tr("notifications.clear", Localization.language)
            destructive: true
            onClicked: dialog.accept()
        }
        AppButton {
            id: cancel
            variant: "dialog"
            objectName: "cancelButton"
            text: Localization.tr("common.cancel", Localization.language)
            onClicked: dialog.reject()
        }
    }
    onAccepted: {
        confirmed()
        done(doneText)
    }
}
