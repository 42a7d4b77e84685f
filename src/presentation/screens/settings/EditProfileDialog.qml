import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Settings

// Edits name, phone and country of the account. Takes focus on the name field; Up, Down and Tab
// move between the fields and the buttons, Return in a field saves, Escape closes and gives
// focus back. A failed save keeps the dialog and what was typed.
AppDialog {
    id: dialog
    objectName: "editProfileDialog"
    keysMoveButtons: false

    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }

    function openFor(profile) {
        nameField.text = profile.name || ""
        phoneField.text = profile.phone || ""
        countryField.text = profile.country || ""
        open()
    }
    function save() {
        if (!SettingsController.profileSaving)
            SettingsController.saveProfile(nameField.text, phoneField.text, countryField.text)
    }

    width: Math.min(parent ? parent.width - 48 : 480, 480)
    padding: 24
    onOpened: nameField.forceActiveFocus(Qt.TabFocusReason)

    // The labels span the dialog, so a mirrored (Arabic) dialog reads them from the right.
    contentItem: Column {
        spacing: 14
        Label {
            objectName: "editTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: dialog.t("settings.edit.title")
            color: AppTheme.onSurface
            font.pixelSize: 20
            font.bold: true
        }
        Label {
            objectName: "editNameLabel"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: dialog.t("settings.edit.name")
            color: AppTheme.secondaryText
            font: AppTheme.bodySmall
        }
        AppTextField {
            id: nameField
            objectName: "editName"
            width: parent.width
            KeyNavigation.down: phoneField
            KeyNavigation.tab: phoneField
            onAccepted: dialog.save()
        }
        Label {
            objectName: "editPhoneLabel"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: dialog.t("settings.edit.phone")
            color: AppTheme.secondaryText
            font: AppTheme.bodySmall
        }
        AppTextField {
            id: phoneField
            objectName: "editPhone"
            width: parent.width
            KeyNavigation.up: nameField
            KeyNavigation.down: countryField
            KeyNavigation.tab: countryField
            onAccepted: dialog.save()
        }
        Label {
            objectName: "editCountryLabel"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: dialog.t("settings.edit.country")
            color: AppTheme.secondaryText
            font: AppTheme.bodySmall
        }
        AppTextField {
            id: countryField
            objectName: "editCountry"
            width: parent.width
            KeyNavigation.up: phoneField
            KeyNavigation.down: saveButton
            KeyNavigation.tab: cancelButton
            onAccepted: dialog.save()
        }
        DialogButtons {
            width: parent.width
            padding: 0
            verticalPadding: 0
            AppButton {
                id: cancelButton
                variant: "dialog"
                objectName: "editCancel"
                text: dialog.t("common.cancel")
                KeyNavigation.up: countryField
                KeyNavigation.right: saveButton
                KeyNavigation.tab: saveButton
                onClicked: dialog.close()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            AppButton {
                id: saveButton
                objectName: "editSave"
                text: dialog.t("settings.edit.save")
                busy: SettingsController.profileSaving
                KeyNavigation.up: countryField
                KeyNavigation.left: cancelButton
                KeyNavigation.tab: nameField
                onClicked: dialog.save()
            }
        }
    }
}
