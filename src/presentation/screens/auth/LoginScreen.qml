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
        function onFailed(message) { snack.show(message) }
    }

    header: ToolBar {
        background: Rectangle { color: AppTheme.pageBackground }
        ToolButton {
            objectName: "backButton"
            text: LayoutMirroring.enabled ? "→" : "←"
            font.pixelSize: 20
            Accessible.name: Localization.tr("common.go_back", Localization.language)
            onClicked: page.leave()
        }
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
            AppTextField {
                id: password
                objectName: "passwordField"
                Layout.fillWidth: true
                icon: "🔒"
                placeholderText: Localization.tr("login.password", Localization.language)
                echoMode: reveal.checked ? TextInput.Normal : TextInput.Password
                hasError: LoginController.passwordError !== ""
                trailingSpace: 32
                onAccepted: page.submit()
                ToolButton {
                    id: reveal
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checkable: true
                    focusPolicy: Qt.NoFocus
                    text: checked ? "🙈" : "👁"
                    Accessible.name: checked ? "Hide password" : "Show password"
                }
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
                Button {
                    flat: true
                    text: Localization.tr("login.forgot", Localization.language)
                    onClicked: AppRouter.push("/auth/forgot-password")
                    Keys.onReturnPressed: clicked()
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
                Button {
                    flat: true
                    text: Localization.tr("common.sign_up", Localization.language)
                    onClicked: AppRouter.push("/register")
                    Keys.onReturnPressed: clicked()
                }
            }
            // The desktop is a TV too: it can take the session of a signed-in phone.
            Button {
                objectName: "phoneSignInButton"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: "📱  " + Localization.tr("pairing.sign_in_with_phone", Localization.language)
                onClicked: AppRouter.go("/tv-pairing")
                Keys.onReturnPressed: clicked()
            }
        }
    }

    // A red message under the form for four seconds.
    Rectangle {
        id: snack
        function show(message) { snackText.text = message; visible = true; hide.restart() }
        visible: false
        anchors.bottom: parent.bottom; anchors.bottomMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, snackText.implicitWidth + 48)
        height: snackText.implicitHeight + 24
        radius: 8
        color: AppTheme.error
        Label {
            textFormat: Text.PlainText
            id: snackText
            objectName: "loginMessage"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, page.width - 96)
            wrapMode: Text.Wrap
            color: AppTheme.onError
        }
        Timer { id: hide; interval: 4000; onTriggered: snack.visible = false }
    }
}
