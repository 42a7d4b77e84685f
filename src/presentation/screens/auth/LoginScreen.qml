import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.Screens.Splash
import Zuvelo.L10n

// E-mail and password sign-in. Fields are checked only when "Sign In" is pressed; Enter in a
// field submits, Tab moves between the controls, Escape goes back.
Page {
    id: page
    objectName: "loginScreen"
    background: Rectangle { color: AppTheme.pageBackground }
    property int visit: 0
    Component.onCompleted: visit = LoginController.open()
    Component.onDestruction: LoginController.close(visit)

    Connections {
        target: LoginController
        function onFailed(message) { snack.show(message, "error") }
    }

    header: AppPageHeader {
        backTip: Localization.tr("common.go_back", Localization.language)
        onBack: page.leave()
    }
    Keys.onEscapePressed: page.leave()

    // Back to the page below; with none (after signing out, or from the sign-up form's "Sign
    // In"), to the page a signed-out user starts on.
    function leave() {
        if (StackView.view && StackView.view.depth > 1)
            StackView.view.pop()
        else
            AppRouter.go(SplashController.signedOutStart())
    }

    function submit() { LoginController.submit(email.text, password.text) }
    // The keyboard lands in the e-mail field whenever this page comes to the top.
    StackView.onActivated: { email.forceActiveFocus(); console.info("📄 Screen ready:", objectName) }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: Math.min(parent.width - 48, 420)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            Item { Layout.preferredHeight: 8 }
            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/logo/app_icon.png"
                sourceSize: Qt.size(100, 100)
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: Localization.tr("login.welcome", Localization.language)
                font.pixelSize: 28; font.bold: true; color: "white"
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: Localization.tr("login.subtitle", Localization.language)
                font.pixelSize: 14; color: AppTheme.secondaryText
            }
            AppTextField {
                id: email
                objectName: "emailField"
                Layout.fillWidth: true
                focus: true
                icon: "✉"
                placeholderText: Localization.tr("login.email", Localization.language)
                inputMethodHints: Qt.ImhEmailCharactersOnly
                hasError: LoginController.emailError !== ""
                onAccepted: page.submit()
            }
            Label {
                visible: LoginController.emailError !== ""
                text: LoginController.emailError
                textFormat: Text.PlainText
                color: AppTheme.error; font: AppTheme.bodySmall
            }
            PasswordField {
                id: password
                objectName: "passwordField"
                label: Localization.tr("login.password", Localization.language)
                hasError: LoginController.passwordError !== ""
                onAccepted: page.submit()
            }
            Label {
                visible: LoginController.passwordError !== ""
                text: LoginController.passwordError
                textFormat: Text.PlainText
                color: AppTheme.error; font: AppTheme.bodySmall
            }
            RowLayout {
                Layout.fillWidth: true
                CheckBox { text: Localization.tr("login.remember", Localization.language) }
                Item { Layout.fillWidth: true }
                AppButton {
                    variant: "text"
                    text: Localization.tr("login.forgot", Localization.language)
                    onClicked: AppRouter.push("/auth/forgot-password")
                }
            }
            AppButton {
                objectName: "signInButton"
                Layout.fillWidth: true
                text: Localization.tr("common.sign_in", Localization.language)
                busy: LoginController.loading
                onClicked: page.submit()
                Keys.onReturnPressed: page.submit()
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Label { text: Localization.tr("login.no_account", Localization.language); color: AppTheme.secondaryText }
                AppButton {
                    variant: "text"
                    text: Localization.tr("common.sign_up", Localization.language)
                    onClicked: AppRouter.push("/register")
                }
            }
            // The desktop is a TV too: it can take the session of a signed-in phone.
            AppButton {
                objectName: "phoneSignInButton"
                variant: "text"
                Layout.alignment: Qt.AlignHCenter
                text: "📱  " + Localization.tr("pairing.sign_in_with_phone", Localization.language)
                onClicked: AppRouter.go("/tv-pairing")
            }
        }
    }

    // A red message at the bottom for four seconds.
    AppSnackBar { id: snack }
}
