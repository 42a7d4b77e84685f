import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// A new password after a verified reset code.
AuthPage {
    id: page
    objectName: "resetPasswordScreen"
    property string email
    property string otpCode
    function submit() { PasswordController.resetPassword(password.text, confirmation.text) }
    Component.onCompleted: PasswordController.open()
    Component.onDestruction: PasswordController.close()
    firstFocus: password

    Connections {
        target: PasswordController
        function onFailed(message, duration) { page.notice.show(message, "error", duration) }
        function onSucceeded(message) { page.notice.show(message, "success", 4000) }
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        width: 80; height: 80; radius: 40
        color: Qt.rgba(0, 0.51, 0.61, 0.1)
        Label { anchors.centerIn: parent; text: "🔓"; font.pixelSize: 36 }
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: Localization.tr("otp.title_reset", Localization.language)
        font.pixelSize: 28; font.bold: true; color: "white"
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Localization.tr("password.reset_for", Localization.language) + " " + page.email
        textFormat: Text.PlainText
        color: AppTheme.secondaryText
    }
    PasswordField {
        id: password
        objectName: "passwordField"
        focus: true
        label: Localization.tr("password.new", Localization.language)
        hasError: PasswordController.errors.password !== undefined
        onTextChanged: PasswordController.clearErrors(["password", "passwordConfirm"])
        onAccepted: confirmation.forceActiveFocus()
    }
    FieldError { text: PasswordController.errors.password || "" }
    PasswordStrengthBlock { strength: PasswordController.strength(password.text) }
    PasswordField {
        id: confirmation
        objectName: "confirmationField"
        label: Localization.tr("password.confirm", Localization.language)
        hasError: PasswordController.errors.passwordConfirm !== undefined
        onTextChanged: PasswordController.clearErrors(["passwordConfirm"])
        onAccepted: page.submit()
    }
    FieldError { text: PasswordController.errors.passwordConfirm || "" }
    AppButton {
        objectName: "resetButton"
        Layout.fillWidth: true
        text: Localization.tr("otp.title_reset", Localization.language)
        busy: PasswordController.loading
        onClicked: page.submit()
        Keys.onReturnPressed: page.submit()
    }
}
