import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Splash
import Zuvelo.L10n

// The entry of the account side: sign-up by e-mail, or on to sign-in.
Page {
    id: page
    objectName: "modernAuthScreen"
    background: Rectangle { color: AppTheme.pageBackground }
    // The keys start on the way offered now, not on the sign-in that is still to come.
    StackView.onActivated: { emailSignup.forceActiveFocus(Qt.TabFocusReason); console.info("📄 Screen ready:", objectName) }

    header: AppPageHeader {
        backTip: Localization.tr("common.go_back", Localization.language)
        onBack: page.leave()
    }
    Keys.onEscapePressed: page.leave()

    // Back to the page below; with none (the stack was replaced on the way here), to the page a
    // signed-out user starts on.
    function leave() {
        if (StackView.view && StackView.view.depth > 1)
            StackView.view.pop()
        else
            AppRouter.go(SplashController.signedOutStart())
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: Math.min(parent.width - 48, 420)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            Item { Layout.preferredHeight: 24 }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "📺"; font.pixelSize: 80; color: AppTheme.primary
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: Localization.tr("auth.welcome", Localization.language)
                font.pixelSize: 32; font.bold: true; color: "white"
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: Localization.tr("auth.subtitle", Localization.language)
                font.pixelSize: 16; color: AppTheme.secondaryText
            }
            // Not offered yet: a white face at reduced strength, saying so when pressed.
            AppButton {
                id: google
                Layout.fillWidth: true
                accent: "white"
                opacity: 0.6
                onClicked: soon.show(Localization.tr("auth.google_soon", Localization.language), "info", 2000)
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Label { text: "G"; font.bold: true; color: "#202124" }
                    Label { text: Localization.tr("auth.google", Localization.language); color: "#202124" }
                    Rectangle {
                        radius: 4; color: AppTheme.primary
                        implicitWidth: badge.implicitWidth + 8; implicitHeight: badge.implicitHeight + 4
                        Label { id: badge; anchors.centerIn: parent; text: Localization.tr("auth.soon", Localization.language); font.bold: true; color: "white"; font.pixelSize: 10 }
                    }
                    Item { Layout.fillWidth: true }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
                Label { text: Localization.tr("auth.or", Localization.language); color: AppTheme.secondaryText }
                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
            }
            AppButton {
                id: emailSignup
                objectName: "emailSignupButton"
                Layout.fillWidth: true
                focus: true
                text: Localization.tr("auth.email_signup", Localization.language)
                onClicked: AppRouter.push("/auth/email-signup")
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Label { text: Localization.tr("auth.have_account", Localization.language); color: AppTheme.secondaryText }
                AppButton {
                    variant: "text"
                    text: Localization.tr("common.sign_in", Localization.language)
                    onClicked: AppRouter.push("/login")
                }
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Localization.tr("auth.terms", Localization.language)
                font.pixelSize: 12; color: AppTheme.secondaryText; opacity: 0.7
            }
        }
    }

    AppSnackBar { id: soon }
}
