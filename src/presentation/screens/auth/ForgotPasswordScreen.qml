import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// A forgotten password: the service sends a new one over Telegram.
AuthPage {
    id: page
    objectName: "forgotPasswordScreen"
    function submit() { PasswordController.requestReset(email.text) }
    Component.onCompleted: PasswordController.open()
    Component.onDestruction: PasswordController.close()
    firstFocus: email

    Connections {
        target: PasswordController
        function onFailed(message, duration) { page.notice.show(message, "error", duration) }
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        width: 80; height: 80; radius: 40
        color: Qt.rgba(0, 0.51, 0.61, 0.1)
        Label { anchors.centerIn: parent; text: "🔑"; font.pixelSize: 36 }
    }
    // The lines of text wrap within the column: in a narrow window an unwrapped line sets the
    // column's least width, and the whole form is then laid out wider than the window.
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Localization.tr("login.forgot", Localization.language)
        font.pixelSize: 28; font.bold: true; color: "white"
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Localization.tr("forgot.subtitle", Localization.language)
        color: AppTheme.secondaryText
    }
    AppTextField {
        id: email
        objectName: "emailField"
        Layout.fillWidth: true
        focus: true
        icon: "✉"
        placeholderText: Localization.tr("login.email", Localization.language) + " (name@example.com)"
        inputMethodHints: Qt.ImhEmailCharactersOnly
        hasError: PasswordController.errors.email !== undefined
        onAccepted: page.submit()
    }
    FieldError { text: PasswordController.errors.email || "" }
    AppButton {
        objectName: "requestResetButton"
        Layout.fillWidth: true
        text: Localization.tr("forgot.request", Localization.language)
        busy: PasswordController.loading
        onClicked: page.submit()
        Keys.onReturnPressed: page.submit()
    }
    // As wide as its text and at most the column, where the question wraps beside the button.
    // (It fills up to its own width: a layout gives an item that does not fill its whole width,
    // however narrow the column. Rounded up: the layout puts items on whole pixels, and a fraction
    // less breaks a line that fitted.)
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
            text: Localization.tr("forgot.remember", Localization.language)
            color: AppTheme.secondaryText
        }
        AppButton { variant: "text"; text: Localization.tr("common.sign_in", Localization.language); onClicked: AppRouter.go("/login") }
    }
}
