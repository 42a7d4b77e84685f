import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.L10n

// Stands in for a screen that is not built yet: shows its name and takes focus, and Escape
// leads back.
Page {
    id: page
    property string screenName
    property var arguments: ({})
    focus: true
    // A focus reason of the keys, so the first focus shows its ring like every later one.
    StackView.onActivated: if (signIn.visible) signIn.forceActiveFocus(Qt.TabFocusReason); else page.forceActiveFocus()
    background: Rectangle { color: AppTheme.pageBackground }
    Column {
        anchors.centerIn: parent
        spacing: 12
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.screenName
            color: AppTheme.onBackground
            font: AppTheme.headlineMedium
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Localization.tr("common.coming_soon", Localization.language)
            color: AppTheme.secondaryText
            font: AppTheme.bodySmall
        }
        // Pages that a user without a session lands on keep the way to sign-in open.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            visible: ["ImmersiveWelcomeScreen", "WelcomingGuestScreen", "TVWelcomeScreen"].indexOf(page.screenName) >= 0
            AppButton {
                id: signIn
                objectName: "placeholderSignIn"
                text: Localization.tr("common.sign_in", Localization.language)
                onClicked: AppRouter.push("/login")
                Keys.onReturnPressed: clicked()
                KeyNavigation.right: createAccount
            }
            AppButton {
                id: createAccount
                text: Localization.tr("common.create_account", Localization.language)
                onClicked: AppRouter.push("/auth")
                Keys.onReturnPressed: clicked()
                KeyNavigation.left: signIn
            }
        }
    }
}
