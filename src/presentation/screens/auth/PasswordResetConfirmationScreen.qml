import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// After a reset request: the new password is on its way over Telegram. Every way out leads to
// the sign-in screen.
AuthPage {
    id: page
    objectName: "passwordResetConfirmationScreen"
    property string email
    onBack: AppRouter.go("/login")
    firstFocus: backToSignIn

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        width: 80; height: 80; radius: 40
        color: "#2E7D32"
        Label { anchors.centerIn: parent; text: "✔"; font.pixelSize: 40; color: "white" }
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr("reset_sent.title", Localization.language)
        font.pixelSize: 26; font.bold: true; color: "white"
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr("reset_sent.sent_for", Localization.language)
        color: AppTheme.secondaryText
    }
    Label {
        objectName: "resetEmail"
        Layout.alignment: Qt.AlignHCenter
        text: page.email
        textFormat: Text.PlainText
        color: AppTheme.primary; font.bold: true
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 24
        radius: 12
        color: AppTheme.inputFill
        ColumnLayout {
            id: card
            anchors.fill: parent; anchors.margins: 12
            spacing: 8
            Label { textFormat: Text.PlainText; text: "✈  " + Localization.tr("reset_sent.check", Localization.language); font.bold: true; color: "white" }
            Label {
                Layout.fillWidth: true; wrapMode: Text.Wrap
                text: Localization.tr("reset_sent.check_text", Localization.language)
                color: AppTheme.secondaryText
            }
            Repeater {
                model: [["🔑", "reset_sent.generated"], ["➤", "reset_sent.via_telegram"], ["⟳", "reset_sent.updated"]]
                Label {
                    required property var modelData
                    text: modelData[0] + "  " + Localization.tr(modelData[1], Localization.language)
                    textFormat: Text.PlainText
                    color: AppTheme.secondaryText
                }
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: warning.implicitHeight + 24
        radius: 8
        color: Qt.rgba(1, 0.32, 0.32, 0.12)
        Label {
            id: warning
            anchors.fill: parent; anchors.margins: 12
            wrapMode: Text.Wrap
            text: "ℹ  " + Localization.tr("reset_sent.change_after", Localization.language)
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
        }
    }
    AppButton {
        id: backToSignIn
        objectName: "backToSignInButton"
        Layout.fillWidth: true
        text: Localization.tr("reset_sent.back", Localization.language)
        onClicked: AppRouter.go("/login")
    }
    AppButton {
        variant: "text"
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr("reset_sent.support", Localization.language)
        onClicked: page.notice.show(Localization.tr("reset_sent.support_text", Localization.language), "info", 4000)
    }
}
