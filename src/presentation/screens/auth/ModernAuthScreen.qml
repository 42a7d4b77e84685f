import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.L10n

// The entry of the account side: sign-up by e-mail, or on to sign-in.
Page {
    id: page
    objectName: "modernAuthScreen"
    background: Rectangle { color: AppTheme.pageBackground }
    StackView.onActivated: { google.forceActiveFocus(Qt.TabFocusReason); console.info("📄 Screen ready:", objectName) }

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
            Button {
                id: google
                Layout.fillWidth: true
                opacity: 0.6
                focus: true
                onClicked: soon.show()
                Keys.onReturnPressed: clicked()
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
                background: Rectangle { radius: 8; color: "white"; border.width: google.visualFocus ? 2 : 0; border.color: AppTheme.primary }
            }
            RowLayout {
                Layout.fillWidth: true
                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
                Label { text: Localization.tr("auth.or", Localization.language); color: AppTheme.secondaryText }
                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.divider }
            }
            AppButton {
                Layout.fillWidth: true
                text: Localization.tr("auth.email_signup", Localization.language)
                onClicked: AppRouter.push("/auth/email-signup")
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Label { text: Localization.tr("auth.have_account", Localization.language); color: AppTheme.secondaryText }
                Button {
                    flat: true
                    text: Localization.tr("common.sign_in", Localization.language)
                    onClicked: AppRouter.push("/login")
                    Keys.onReturnPressed: clicked()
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

    Rectangle {
        id: soon
        function show() { visible = true; hide.restart() }
        visible: false
        anchors.bottom: parent.bottom; anchors.bottomMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: soonText.implicitWidth + 48; height: soonText.implicitHeight + 24
        radius: 8; color: AppTheme.surface
        Label { id: soonText; anchors.centerIn: parent; text: Localization.tr("auth.google_soon", Localization.language); color: "white" }
        Timer { id: hide; interval: 2000; onTriggered: soon.visible = false }
    }
}
