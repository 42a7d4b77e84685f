import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// Shares what plays: the text with the link, a Copy button that puts it on the clipboard, and
// Close. Modal: it takes focus, Escape closes it and focus goes back.
AppDialog {
    id: root
    objectName: "shareDialog"
    property string shareText
    property bool copied: false

    function tr(key) { return Localization.tr(key, Localization.language) }

    title: tr("player.share_title")
    buttons: [closeButton, copyButton]
    defaultButton: 1
    escapeButton: closeButton
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 32 : 460)
    padding: 20
    onAboutToShow: copied = false

    contentItem: Column {
        spacing: 12
        TextEdit {
            id: shareField
            objectName: "shareText"
            width: parent.width
            text: root.shareText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: AppTheme.onSurface
            activeFocusOnPress: false
        }
        Text {
            objectName: "copiedNote"
            visible: root.copied
            text: "\u2714 " + Localization.tr("player.share_copied", Localization.language)
            textFormat: Text.PlainText
            color: "#4CAF50"
        }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 12
        spacing: 8
        AppButton {
            id: copyButton
            variant: "dialog"
            objectName: "copyButton"
            text: Localization.tr("player.share_copy", Localization.language)
            onClicked: {
                shareField.selectAll()
                shareField.copy()
                shareField.deselect()
                root.copied = true
                console.debug("✅ Share text copied")
            }
        }
        AppButton {
            id: closeButton
            variant: "dialog"
            objectName: "shareCloseButton"
            text: Localization.tr("player.share_close", Localization.language)
            onClicked: root.close()
        }
    }
}
