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
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        // Room above and below the form, so that it neither touches the header nor ends at the
        // window's edge.
        contentHeight: form.implicitHeight + 2 * form.y
        ColumnLayout {
            id: form
            width: Math.min(parent.width - 48, 420)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            spacing: 16

            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/logo/app_icon.png"
                sourceSize: Qt.size(100, 100)
            }
            // The lines of text wrap within the column: in a narrow window an unwrapped line sets
            // the column's least width, and the whole form is then laid out wider than the window.
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Localization.tr("login.welcome", Localization.language)
                font.pixelSize: 28; font.bold: true; color: "white"
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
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
            FieldError { text: LoginController.emailError }
            PasswordField {
                id: password
                objectName: "passwordField"
                label: Localization.tr("login.password", Localization.language)
                hasError: LoginController.passwordError !== ""
                onAccepted: page.submit()
            }
            FieldError { text: LoginController.passwordError }
            // Both ends of the row are as wide as their text and at most their share of the
            // column, where the text wraps. (They fill up to their own width: a layout gives an
            // item that does not fill its whole width, however narrow the column. Rounded up: the
            // layout puts items on whole pixels, and a fraction less breaks a line that fitted.)
            RowLayout {
                Layout.fillWidth: true
                CheckBox {
                    id: remember
                    objectName: "rememberBox"
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    text: Localization.tr("login.remember", Localization.language)
                    Binding { target: remember.contentItem; property: "wrapMode"; value: Text.Wrap }
                }
                Item { Layout.fillWidth: true }
                WrappingLinkButton {
                    objectName: "forgotPasswordLink"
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
            // Likewise the way to sign up: in a narrow column its question wraps beside the button.
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                Layout.maximumWidth: Math.ceil(implicitWidth)
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignRight
                    text: Localization.tr("login.no_account", Localization.language)
                    color: AppTheme.secondaryText
                }
                AppButton {
                    variant: "text"
                    text: Localization.tr("common.sign_up", Localization.language)
                    onClicked: AppRouter.push("/register")
                }
            }
            // The desktop is a TV too: it can take the session of a signed-in phone.
            WrappingLinkButton {
                objectName: "phoneSignInButton"
                Layout.alignment: Qt.AlignHCenter
                text: "📱  " + Localization.tr("pairing.sign_in_with_phone", Localization.language)
                onClicked: AppRouter.go("/tv-pairing")
            }
        }
    }

    // The item the keys reach stays in view: in a low window the last links lie below the edge.
    FocusInView {
        flickable: scroll.contentItem
        content: form
        active: page.StackView.status === StackView.Active
    }

    // A red message at the bottom for four seconds.
    AppSnackBar { id: snack }
}
