import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// A new viewer profile: a name, an icon on a colour, and the kids switch. The name is checked
// only when "Create Profile" is pressed.
AuthPage {
    id: page
    objectName: "profileCreateScreen"
    property string selectedIcon: "person"
    property string selectedColor: "45B7D1"
    property bool kids: false
    title: Localization.tr("profiles.create_title", Localization.language)
    firstFocus: nameField
    Component.onCompleted: ProfileController.open()
    Component.onDestruction: ProfileController.close()

    function submit() { ProfileController.createProfile(nameField.text, selectedIcon, selectedColor, kids) }
    function setKids(on) {
        kids = on
        selectedIcon = ProfileController.iconAfterKidsSwitch(on, selectedIcon)
    }
    Connections {
        target: ProfileController
        // The window's snack bar outlives this page, which closes at once.
        function onCreated(message) {
            const win = page.Window.window
            if (win && win.showSnack)
                win.showSnack(message, true)
            page.back()
        }
        function onFailed(message) { page.notice.show(message, "error", 4000) }
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        text: page.title
        textFormat: Text.PlainText
        font.pixelSize: 26; font.bold: true; color: "white"
    }
    ProfileAvatar {
        objectName: "avatarPreview"
        Layout.alignment: Qt.AlignHCenter
        width: 112; height: 112
        icon: page.selectedIcon
        colorCode: page.selectedColor
    }
    Label { text: Localization.tr("profiles.name_label", Localization.language); color: AppTheme.secondaryText }
    AppTextField {
        id: nameField
        objectName: "profileNameField"
        Layout.fillWidth: true
        focus: true
        placeholderText: Localization.tr("profiles.name_hint", Localization.language)
        hasError: ProfileController.errors.name !== undefined
        KeyNavigation.down: icons
        KeyNavigation.tab: icons
        onAccepted: page.submit()
    }
    FieldError { objectName: "nameError"; text: ProfileController.errors.name || "" }

    Label { text: Localization.tr("profiles.choose_icon", Localization.language); color: "white"; font.bold: true }
    ChoiceStrip {
        id: icons
        objectName: "iconStrip"
        model: ProfileController.avatarIcons
        selected: page.selectedIcon
        itemSize: 56
        KeyNavigation.up: nameField
        KeyNavigation.down: colors
        KeyNavigation.tab: colors
        onChosen: (value) => page.selectedIcon = value
        delegate: Rectangle {
            required property string modelData
            required property int index
            readonly property bool isSelected: modelData === page.selectedIcon
            width: 56; height: 56; radius: 12
            // The chosen icon is filled; a ring is the keys' mark alone.
            color: isSelected ? AppTheme.primary : "#2A2A2A"
            ProfileAvatar {
                anchors.fill: parent
                color: "transparent"
                icon: modelData
                glyphColor: isSelected ? "black" : "#9E9E9E"
                opacity: isSelected ? 1 : 0.6
            }
            MouseArea { anchors.fill: parent; onClicked: { icons.currentIndex = index; page.selectedIcon = modelData } }
        }
    }

    Label { text: Localization.tr("profiles.choose_color", Localization.language); color: "white"; font.bold: true }
    ChoiceStrip {
        id: colors
        objectName: "colorStrip"
        model: ProfileController.avatarColors
        selected: page.selectedColor
        itemSize: 48
        KeyNavigation.up: icons
        KeyNavigation.down: kidsSwitch
        KeyNavigation.tab: kidsSwitch
        onChosen: (value) => page.selectedColor = value
        delegate: Rectangle {
            required property string modelData
            required property int index
            readonly property bool isSelected: modelData === page.selectedColor
            width: 48; height: 48; radius: 24
            color: "#" + modelData
            // The chosen colour carries a tick; a ring is the keys' mark alone.
            Label {
                objectName: "chosenColorMark"
                anchors.centerIn: parent
                visible: parent.isSelected
                text: "✓"
                color: "white"; style: Text.Outline; styleColor: Qt.rgba(0, 0, 0, 0.5)
                font.pixelSize: 22; font.bold: true
            }
            MouseArea { anchors.fill: parent; onClicked: { colors.currentIndex = index; page.selectedColor = modelData } }
        }
    }

    Rectangle {
        objectName: "kidsChoice"
        Layout.fillWidth: true
        implicitHeight: kidsRow.implicitHeight + 16
        radius: 10
        color: "transparent"
        FocusRing { radius: parent.radius; shown: kidsSwitch.visualFocus }
        RowLayout {
            id: kidsRow
            anchors.fill: parent
            anchors.margins: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: Localization.tr("profiles.kids", Localization.language); color: "white"; font.bold: true }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: Localization.tr("profiles.kids_subtitle", Localization.language)
                    color: AppTheme.secondaryText
                }
            }
            Switch {
                id: kidsSwitch
                objectName: "kidsSwitch"
                checked: page.kids
                KeyNavigation.up: colors
                KeyNavigation.down: createButton
                KeyNavigation.tab: createButton
                Keys.onReturnPressed: page.setKids(!page.kids)
                onToggled: page.setKids(checked)
            }
        }
    }
    AppButton {
        id: createButton
        objectName: "createProfileButton"
        Layout.fillWidth: true
        text: Localization.tr("profiles.create", Localization.language)
        busy: ProfileController.loading
        KeyNavigation.up: kidsSwitch
        onClicked: page.submit()
        Keys.onReturnPressed: page.submit()
    }
}
