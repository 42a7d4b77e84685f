import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// The full sign-up form: e-mail, the Telegram handle twice and the password twice.
AuthPage {
    id: page
    objectName: "unifiedSignupScreen"
    property string telegramLink: ""
    function submit() {
        SignupController.signUp(email.text, handle.text, handleConfirm.text, password.text, passwordConfirm.text)
    }
    Component.onCompleted: SignupController.open()
    Component.onDestruction: SignupController.close()
    firstFocus: email

    Connections {
        target: SignupController
        function onFailed(message, duration) { page.notice.show(message, "error", duration) }
        function onSucceeded(message) { page.notice.show(message, "success", 4000) }
        function onAccountExists() { existsDialog.open() }
        function onTelegramLinkRequired(url) { page.telegramLink = url; linkDialog.open() }
    }

    Image {
        Layout.alignment: Qt.AlignHCenter
        source: "qrc:/logo/app_icon.png"
        sourceSize: Qt.size(100, 100)
    }
    // The lines of text wrap within the column: in a narrow window an unwrapped line sets the
    // column's least width, and the whole form is then laid out wider than the window.
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Localization.tr("unified.title", Localization.language)
        font.pixelSize: 32; font.bold: true; color: "white"
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Localization.tr("unified.subtitle", Localization.language)
        font.pixelSize: 16; color: AppTheme.secondaryText
    }
    AppTextField {
        id: email
        objectName: "emailField"
        Layout.fillWidth: true
        focus: true
        icon: "✉"
        placeholderText: Localization.tr("login.email", Localization.language) + " (name@example.com)"
        hasError: SignupController.errors.email !== undefined
        onAccepted: handle.forceActiveFocus()
    }
    FieldError { text: SignupController.errors.email || "" }
    AppTextField {
        id: handle
        objectName: "handleField"
        Layout.fillWidth: true
        icon: "✈"
        placeholderText: Localization.tr("unified.handle", Localization.language) + " (@username)"
        hasError: SignupController.errors.handle !== undefined
        onAccepted: handleConfirm.forceActiveFocus()
    }
    FieldError { text: SignupController.errors.handle || "" }
    AppTextField {
        id: handleConfirm
        objectName: "handleConfirmField"
        Layout.fillWidth: true
        // Typed again, not pasted: no selection and no copy-and-paste menu.
        selectByMouse: false
        persistentSelection: false
        Keys.onPressed: (event) => { if (event.matches(StandardKey.Paste)) event.accepted = true }
        icon: "✔"
        placeholderText: Localization.tr("unified.handle_confirm", Localization.language)
        hasError: SignupController.errors.handleConfirm !== undefined
        onAccepted: password.forceActiveFocus()
    }
    FieldError { text: SignupController.errors.handleConfirm || "" }
    // What to do goes under the field, whose width holds only its name, until a message replaces it.
    Label {
        visible: SignupController.errors.handleConfirm === undefined
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: Localization.tr("unified.handle_confirm_hint", Localization.language)
        color: AppTheme.secondaryText
        font: AppTheme.bodySmall
    }
    PasswordField {
        id: password
        objectName: "passwordField"
        label: Localization.tr("login.password", Localization.language)
        hasError: SignupController.errors.password !== undefined
        onAccepted: passwordConfirm.forceActiveFocus()
    }
    FieldError { text: SignupController.errors.password || "" }
    PasswordStrengthBlock { strength: SignupController.strength(password.text) }
    PasswordField {
        id: passwordConfirm
        objectName: "passwordConfirmField"
        label: Localization.tr("password.confirm", Localization.language)
        hasError: SignupController.errors.passwordConfirm !== undefined
        onAccepted: page.submit()
    }
    FieldError { text: SignupController.errors.passwordConfirm || "" }
    AppButton {
        objectName: "createAccountButton"
        Layout.fillWidth: true
        text: Localization.tr("common.create_account", Localization.language)
        busy: SignupController.loading
        onClicked: page.submit()
        Keys.onReturnPressed: page.submit()
    }
    // Without Telegram: the sign-up by a code sent to the e-mail address. As wide as its text and
    // at most the column, where the text wraps. (It fills up to its own width: a layout gives an
    // item that does not fill its whole width, however narrow the column.)
    WrappingLinkButton {
        objectName: "emailSignupLink"
        Layout.alignment: Qt.AlignHCenter
        text: "✉  " + Localization.tr("unified.email_instead", Localization.language)
        onClicked: AppRouter.push("/auth")
    }
    // Likewise the way to sign in: in a narrow column its question wraps beside the button.
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
            text: Localization.tr("auth.have_account", Localization.language)
            color: AppTheme.secondaryText
        }
        AppButton { variant: "text"; text: Localization.tr("common.sign_in", Localization.language); onClicked: AppRouter.go("/login") }
    }

    AppDialog {
        id: existsDialog
        objectName: "accountExistsDialog"
        anchors.centerIn: parent
        // As wide as what it holds, at most the page less a margin; the message wraps within it.
        width: Math.min(implicitWidth, page.width - 48)
        buttons: [existsCancel, existsLogin]
        defaultButton: 1
        title: "ℹ  " + Localization.tr("unified.exists_title", Localization.language)
        Label {
            objectName: "existsMessage"
            width: parent.width
            wrapMode: Text.Wrap
            text: Localization.tr("unified.exists_text", Localization.language)
            color: AppTheme.onSurface
        }
        // The buttons side by side at the end of the line while they fit; in a narrow window the
        // first goes under the second. (A button box keeps them in one line, past the dialog's
        // edge.) Rounded up: a row exactly as wide as the buttons may still wrap.
        footer: Item {
            implicitWidth: Math.ceil(existsCancel.implicitWidth + existsButtons.spacing + existsLogin.implicitWidth) + 16
            implicitHeight: existsButtons.implicitHeight + 4
            Flow {
                id: existsButtons
                x: 8; y: 2
                width: parent.width - 16
                spacing: 8
                layoutDirection: Qt.RightToLeft
                AppButton {
                    id: existsLogin
                    objectName: "goToLoginButton"
                    variant: "dialog"
                    text: Localization.tr("unified.go_to_login", Localization.language)
                    onClicked: existsDialog.accept()
                }
                AppButton {
                    id: existsCancel
                    objectName: "cancelButton"
                    variant: "dialog"
                    text: Localization.tr("common.cancel", Localization.language)
                    onClicked: existsDialog.reject()
                }
            }
        }
        // The page goes away: focus must not return to it once the dialog has closed.
        onAccepted: { focusBeforeOpening = null; AppRouter.go("/login") }
    }

    // Not dismissed by Escape: the account exists now, the user chooses how to go on.
    AppDialog {
        id: linkDialog
        objectName: "telegramLinkDialog"
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 520)
        dismissible: false
        buttons: [linkSkip, linkOpen]
        defaultButton: 1
        title: "🎉  " + Localization.tr("unified.almost_done", Localization.language)
        ColumnLayout {
            width: parent.width
            spacing: 12
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: Localization.tr("unified.link_text", Localization.language)
                color: AppTheme.secondaryText; font.pixelSize: 16
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: steps.implicitHeight + 24
                radius: 8
                color: Qt.rgba(0, 0.51, 0.61, 0.1)
                border.color: Qt.rgba(0, 0.51, 0.61, 0.3)
                ColumnLayout {
                    id: steps
                    anchors.fill: parent; anchors.margins: 12
                    Label { textFormat: Text.PlainText; text: "📱 " + Localization.tr("unified.next_title", Localization.language); font.bold: true; color: AppTheme.primary }
                    Label {
                        Layout.fillWidth: true; wrapMode: Text.Wrap
                        text: Localization.tr("unified.next_steps", Localization.language)
                        color: AppTheme.secondaryText; font.pixelSize: 13
                    }
                }
            }
        }
        footer: DialogButtons {
            AppButton {
                id: linkSkip
                variant: "dialog"
                objectName: "skipLinkButton"
                text: Localization.tr("unified.skip", Localization.language)
                onClicked: { linkDialog.focusBeforeOpening = null; linkDialog.close(); AppRouter.go("/login") }
            }
            AppButton {
                id: linkOpen
                variant: "dialog"
                objectName: "linkTelegramButton"
                text: "✈  " + Localization.tr("unified.link", Localization.language)
                onClicked: {
                    SignupController.openTelegramLink(page.telegramLink)
                    linkDialog.focusBeforeOpening = null
                    linkDialog.close()
                    checkSheet.open()
                }
            }
        }
    }

    AppDialog {
        id: checkSheet
        objectName: "checkTelegramSheet"
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 520)
        dismissible: false
        buttons: [goLogin]
        ColumnLayout {
            width: parent.width
            spacing: 12
            Label { Layout.alignment: Qt.AlignHCenter; text: "✈"; font.pixelSize: 64; color: AppTheme.primary }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: Localization.tr("unified.check_title", Localization.language)
                font.pixelSize: 20; font.bold: true; color: "white"
            }
            Label {
                Layout.fillWidth: true; wrapMode: Text.Wrap
                text: Localization.tr("unified.check_text", Localization.language)
                color: AppTheme.secondaryText; font.pixelSize: 16
            }
        }
        footer: DialogButtonBox {
            AppButton {
                id: goLogin
                variant: "dialog"
                text: Localization.tr("unified.go_to_login", Localization.language)
                onClicked: { checkSheet.focusBeforeOpening = null; checkSheet.close(); AppRouter.go("/login") }
            }
        }
    }
}
