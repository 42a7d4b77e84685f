import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// The first step of the e-mail sign-up: the address gets a one-time code.
AuthPage {
    id: page
    objectName: "emailSignupScreen"
    function submit() { SignupController.sendCode(email.text) }
    Component.onCompleted: SignupController.open()
    Component.onDestruction: SignupController.close()
    firstFocus: email

    Connections {
        target: SignupController
        function onFailed(message, duration, signInAction) {
            page.notice.show(message, "error", duration,
                             signInAction ? Localization.tr("common.sign_in", Localization.language) : "")
        }
    }
    Connections { target: page.notice; function onAction() { AppRouter.go("/login") } }

    // Wrapped within the column: an unwrapped line would set the column's least width, and lay the
    // whole form out wider than a narrow window.
    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: Localization.tr("signup.title", Localization.language)
        font.pixelSize: 32; font.bold: true; color: "white"
    }
    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: Localization.tr("signup.subtitle", Localization.language)
        font.pixelSize: 16; color: AppTheme.secondaryText
    }
    AppTextField {
        id: email
        objectName: "emailField"
        Layout.fillWidth: true
        focus: true
        icon: "✉"
        placeholderText: Localization.tr("login.email", Localization.language) + " (name@example.com)"
        inputMethodHints: Qt.ImhEmailCharactersOnly
        hasError: SignupController.errors.email !== undefined
        onAccepted: page.submit()
    }
    FieldError { text: SignupController.errors.email || "" }
    AppButton {
        objectName: "continueButton"
        Layout.fillWidth: true
        text: Localization.tr("signup.continue", Localization.language)
        busy: SignupController.loading
        onClicked: page.submit()
        Keys.onReturnPressed: page.submit()
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: note.implicitHeight + 24
        radius: 8
        color: Qt.rgba(0, 0.51, 0.61, 0.12)
        Label {
            id: note
            anchors.fill: parent; anchors.margins: 12
            wrapMode: Text.Wrap
            text: "ℹ  " + Localization.tr("signup.note", Localization.language)
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
        }
    }
}
