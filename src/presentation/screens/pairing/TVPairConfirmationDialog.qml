import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Pairing

// Asks before this device's session is handed to a TV: the code (to compare with the TV's
// screen), "Cancel" and "Pair TV". The code comes from a link anyone can send, so it is shown as
// plain text, and the keys start on "Cancel": a stray Return or Escape never hands the session
// over. While the confirmation runs both are disabled; a failure stays in the dialog so the user
// can try again or cancel.
AppDialog {
    id: dialog
    objectName: "tvPairConfirmationDialog"
    property string code
    property bool confirming: false
    property string errorText
    // The dialog's answer reached the service; the opener shows the success.
    signal paired()

    function show(pairingCode) {
        code = pairingCode
        confirming = false
        errorText = ""
        open()
    }
    function tr(key) { return Localization.tr(key, Localization.language) }

    buttons: [cancelButton, pairButton]
    defaultButton: 0
    escapeButton: cancelButton
    dismissible: !confirming
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 480)
    background: Rectangle { radius: 16; color: "#1A1F26" }

    Connections {
        target: QRScannerController
        function onConfirmFinished(code, ok, error) {
            if (!dialog.opened || !dialog.confirming || code !== dialog.code)
                return
            dialog.confirming = false
            if (ok) {
                dialog.paired()
                dialog.close()
            } else {
                dialog.errorText = dialog.tr("pairing.error_prefix") + error
                Qt.callLater(() => dialog.focusButton(1))
            }
        }
    }

    header: RowLayout {
        spacing: 10
        Label { Layout.leftMargin: 24; Layout.topMargin: 20; text: "📺"; font.pixelSize: 24 }
        Label {
            Layout.topMargin: 20
            text: dialog.tr("pairing.dialog_title")
            font.pixelSize: 20; font.bold: true
            color: AppTheme.onSurface
        }
    }

    contentItem: ColumnLayout {
        spacing: 14
        Label {
            Layout.fillWidth: true
            text: dialog.tr("pairing.dialog_question")
            wrapMode: Text.Wrap
            color: AppTheme.onSurface
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: codeColumn.implicitHeight + 24
            radius: 10
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
            border.color: AppTheme.primary
            ColumnLayout {
                id: codeColumn
                anchors.centerIn: parent
                width: parent.width - 24
                Label { text: dialog.tr("pairing.code_label"); color: "#BDBDBD" }
                Label {
                    objectName: "dialogCode"
                    Layout.fillWidth: true
                    text: dialog.code
                    textFormat: Text.PlainText
                    font.family: "monospace"; font.pixelSize: 20; font.bold: true; font.letterSpacing: 3
                    color: "white"
                    wrapMode: Text.WrapAnywhere
                    // A link may carry a code of any length: its first lines, so the question,
                    // the note and the buttons stay in the window.
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
        Label {
            objectName: "dialogNote"
            Layout.fillWidth: true
            text: dialog.tr("pairing.dialog_note")
            wrapMode: Text.Wrap
            color: "#BDBDBD"
        }
        Rectangle {
            Layout.fillWidth: true
            visible: dialog.errorText !== ""
            implicitHeight: errorLabel.implicitHeight + 20
            radius: 8
            color: Qt.rgba(1, 0.32, 0.32, 0.12)
            border.color: AppTheme.error
            Label {
                id: errorLabel
                objectName: "dialogError"
                anchors.fill: parent; anchors.margins: 10
                text: "⚠ " + dialog.errorText
                textFormat: Text.PlainText
                color: AppTheme.error
                wrapMode: Text.Wrap
            }
        }
    }

    footer: DialogButtons {
        AppButton {
            id: cancelButton
            variant: "dialog"
            objectName: "cancelPairButton"
            text: dialog.tr("common.cancel")
            enabled: !dialog.confirming
            opacity: enabled ? 1 : 0.5
            onClicked: dialog.close()
        }
        AppButton {
            id: pairButton
            variant: "dialog"
            objectName: "pairTvButton"
            text: dialog.confirming ? "…" : dialog.tr("pairing.pair_tv")
            enabled: !dialog.confirming
            onClicked: {
                dialog.confirming = true
                dialog.errorText = ""
                QRScannerController.confirmTVPairing(dialog.code)
            }
        }
    }
}
