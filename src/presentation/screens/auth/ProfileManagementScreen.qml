import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// The viewer profiles of this run, with the way to add one.
AuthPage {
    id: page
    objectName: "profileManagementScreen"
    readonly property var profiles: ProfileController.profiles
    title: Localization.tr("profiles.manage_title", Localization.language)
    firstFocus: profiles.length === 0 ? createButton : addButton

    Label {
        Layout.alignment: Qt.AlignHCenter
        text: page.title
        textFormat: Text.PlainText
        font.pixelSize: 26; font.bold: true; color: "white"
    }

    // Without profiles: why the list is empty and the button that fills it.
    ColumnLayout {
        objectName: "emptyState"
        visible: page.profiles.length === 0
        Layout.fillWidth: true
        spacing: 12
        Item { Layout.preferredHeight: 40 }
        Label { Layout.alignment: Qt.AlignHCenter; text: "👥"; font.pixelSize: 64; opacity: 0.6 }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Localization.tr("profiles.none_title", Localization.language)
            font.pixelSize: 22; font.bold: true; color: "white"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Localization.tr("profiles.none_text", Localization.language)
            color: AppTheme.secondaryText
        }
        AppButton {
            id: createButton
            objectName: "createProfileButton"
            Layout.alignment: Qt.AlignHCenter
            text: "+  " + Localization.tr("profiles.create", Localization.language)
            onClicked: AppRouter.push("/profile-create")
        }
    }

    Repeater {
        model: page.profiles
        Rectangle {
            required property var modelData
            Layout.fillWidth: true
            implicitHeight: 72
            radius: 12
            color: AppTheme.inputFill
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 16
                ProfileAvatar {
                    objectName: "profileAvatar"
                    width: 48; height: 48
                    Layout.preferredWidth: 48; Layout.preferredHeight: 48
                    icon: modelData.avatarIcon
                    colorCode: modelData.avatarColor
                }
                // Set, so it mirrors: a Latin name would otherwise sit at the far side of an
                // Arabic row, away from its avatar.
                Label {
                    objectName: "profileName"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"; font.pixelSize: 18
                }
                Label {
                    visible: modelData.isKidsProfile
                    text: Localization.tr("profiles.kids", Localization.language)
                    color: AppTheme.secondary
                }
            }
        }
    }
    AppButton {
        id: addButton
        objectName: "addProfileButton"
        variant: "outline"
        visible: page.profiles.length > 0
        Layout.fillWidth: true
        text: "+  " + Localization.tr("profiles.add_new", Localization.language)
        onClicked: AppRouter.push("/profile-create")
    }
}
