import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.L10n

// Stands in for a screen that is not built yet and takes focus; Escape leads back. A welcome
// page shows the product and the way to sign in; any other a readable title and "Coming soon".
Page {
    id: page
    property string screenName
    property var arguments: ({})
    // Pages that a user without a session lands on keep the way to sign-in open.
    readonly property bool welcome: ["ImmersiveWelcomeScreen", "WelcomingGuestScreen", "TVWelcomeScreen"].indexOf(screenName) >= 0
    // "MovieDetailsScreen" reads "Movie Details".
    title: screenName.replace(/Screen$/, "").replace(/([a-z0-9])([A-Z])/g, "$1 $2")
    focus: true
    // A focus reason of the keys, so the first focus shows its ring like every later one.
    StackView.onActivated: if (signIn.visible) signIn.forceActiveFocus(Qt.TabFocusReason); else page.forceActiveFocus()
    background: Rectangle { color: AppTheme.pageBackground }
    Column {
        anchors.centerIn: parent
        spacing: 12
        Label {
            objectName: "placeholderTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.welcome ? "Zuvelo" : page.title
            color: AppTheme.onBackground
            font: AppTheme.headlineMedium
        }
        Label {
            objectName: "placeholderNote"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Localization.tr(page.welcome ? "tagline" : "common.coming_soon", Localization.language)
            color: AppTheme.secondaryText
            font: AppTheme.bodySmall
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            visible: page.welcome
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
