import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Settings
import "focus_chain.js" as FocusChain

// The devices signed in to the account, this one marked, each removable (which signs it out).
// Up and Down move between the header's buttons and the devices' menus; Escape or the back
// button leaves, also while loading or after an error.
FocusScope {
    id: screen
    objectName: "myDevicesScreen"

    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    // A device's own texts (its name, type and system, as the device reported them) in a
    // direction of their own: "Debian GNU/Linux 12 (bookworm)" in an Arabic page would otherwise
    // lose its closing parenthesis to the far side.
    function ownOrder(text) { return text ? "\u2068" + text + "\u2069" : "" }
    function close() {
        if (StackView.view)
            StackView.view.pop()
    }
    function focusDefault() {
        const first = devicesColumn.children.length > 0 ? FocusChain.focusables(devicesColumn) : []
        if (MyDevicesController.state === "error")
            retryButton.forceActiveFocus()
        else if (first.length > 0)
            first[0].forceActiveFocus()
        else
            header.children[0].forceActiveFocus()
    }
    property var pendingRemoval: null
    // A rebuilt list takes the focused card with it: focus then goes to the first device (or
    // Retry, or the back button).
    function ensureFocus() {
        if (MyDevicesController.state === "loading" || removeDialog.visible)
            return
        const focused = Window.window ? Window.window.activeFocusItem : null
        for (let node = focused; node; node = node.parent) {
            if (node === screen)
                return focused !== screen && focused.visible ? undefined : focusDefault()
        }
        focusDefault()
    }
    readonly property alias removeDialog: removeDialog
    readonly property alias snackBar: snackBar

    focus: true
    // While the list loads the back button holds focus; the first answer then places it.
    property bool focusPlaced: false
    Component.onCompleted: {
        MyDevicesController.load()
        Qt.callLater(() => {
            if (!focusPlaced)
                header.children[0].forceActiveFocus()
            if (MyDevicesController.state !== "loading" && !focusPlaced) {
                focusPlaced = true
                focusDefault()
            }
        })
    }
    Connections {
        target: MyDevicesController
        function onMessage(key, tone, durationMs, detail) { snackBar.show(snackBar.fill(Localization.tr(key, Localization.language), detail), tone, durationMs) }
        function onChanged() {
            if (MyDevicesController.state !== "loading" && !screen.focusPlaced) {
                screen.focusPlaced = true
                Qt.callLater(screen.focusDefault)
            } else {
                Qt.callLater(screen.ensureFocus)
            }
        }
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            FocusChain.move(screen, event.key === Qt.Key_Up ? -1 : 1)
            event.accepted = true
        } else if (event.key === Qt.Key_Back || event.key === Qt.Key_Escape) {
            screen.close()
            event.accepted = true
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    AppPageHeader {
        id: header
        title: screen.t("devices.title")
        backTip: screen.t("common.go_back")
        onBack: screen.close()
        AppButton {
            objectName: "refreshButton"
            variant: "icon"
            contentItem: SettingsIcon { name: "refresh"; color: AppTheme.onSurface }
            tip: screen.t("devices.refresh")
            onClicked: MyDevicesController.load()
        }
    }

    // Loading.
    BusyIndicator {
        objectName: "devicesLoading"
        anchors.centerIn: parent
        visible: MyDevicesController.state === "loading"
        running: visible
    }

    // A list that could not be read: not the same as having no other device.
    Column {
        objectName: "devicesError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 480)
        spacing: 14
        visible: MyDevicesController.state === "error"
        SettingsIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "error"; color: AppTheme.error; font.pixelSize: 56 }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screen.t("devices.load_failed")
            color: "white"
            font.pixelSize: 18
            font.bold: true
        }
        AppButton {
            id: retryButton
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            activeFocusOnTab: true
            text: screen.t("common.retry")
            onClicked: MyDevicesController.load()
        }
    }

    // No devices.
    Column {
        objectName: "devicesEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 480)
        spacing: 12
        visible: MyDevicesController.state === "ready" && MyDevicesController.devices.length === 0
        SettingsIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "devices"; color: AppTheme.secondaryText; font.pixelSize: 64 }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: screen.t("devices.none_title"); color: "white"; font.pixelSize: 20; font.bold: true }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screen.t("devices.none_hint")
            color: AppTheme.secondaryText
        }
    }

    Flickable {
        id: flick
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: MyDevicesController.state === "ready"
        contentHeight: devicesColumn.height + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: devicesColumn
            x: 24; y: 16
            width: flick.width - 48
            spacing: 12
            Repeater {
                model: MyDevicesController.devices
                Rectangle {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "device_" + index
                    width: devicesColumn.width
                    height: Math.max(96, cardTexts.implicitHeight + 28)
                    radius: 14
                    color: Qt.rgba(1, 1, 1, 0.04)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.08)

                    SettingsIcon {
                        id: deviceIcon
                        objectName: "deviceIcon"
                        readonly property string kind: card.modelData.icon
                        anchors.left: parent.left
                        anchors.leftMargin: 18
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: 40
                        name: kind
                        color: AppTheme.primary
                    }
                    Column {
                        id: cardTexts
                        anchors.left: deviceIcon.right
                        anchors.leftMargin: 18
                        anchors.right: menuButton.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        // Against the icon's side of the card, which is the right in Arabic.
                        Row {
                            objectName: "deviceNameRow"
                            anchors.left: parent.left
                            spacing: 10
                            Label { textFormat: Text.PlainText; objectName: "deviceName"; text: screen.ownOrder(card.modelData.name); color: "white"; font.pixelSize: 17; font.bold: true }
                            Rectangle {
                                objectName: "thisDeviceBadge"
                                visible: card.modelData.current
                                anchors.verticalCenter: parent.verticalCenter
                                width: badgeText.implicitWidth + 16
                                height: badgeText.implicitHeight + 6
                                radius: height / 2
                                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.25)
                                Label { id: badgeText; anchors.centerIn: parent; text: screen.t("devices.this_device"); color: "white"; font: AppTheme.bodySmall }
                            }
                        }
                        Label {
                            objectName: "deviceType"
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            text: screen.ownOrder(card.modelData.type)
                            color: AppTheme.secondaryText
                        }
                        Label {
                            objectName: "deviceOs"
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            visible: text.length > 0
                            text: screen.ownOrder(card.modelData.os)
                            color: AppTheme.secondaryText
                            font: AppTheme.bodySmall
                        }
                        Label {
                            objectName: "deviceLastActive"
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: screen.t("devices.last_active") + " "
                                  + (card.modelData.lastActiveCount >= 0
                                     ? Localization.plural(card.modelData.lastActiveKey, card.modelData.lastActiveCount, screen.lang)
                                     : screen.t(card.modelData.lastActiveKey))
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.5)
                            font: AppTheme.bodySmall
                        }
                    }
                    AppButton {
                        id: menuButton
                        objectName: "deviceMenuButton"
                        variant: "icon"
                        contentItem: SettingsIcon { name: "more"; color: AppTheme.onSurface }
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        tip: screen.t("devices.remove")
                        enabled: !MyDevicesController.removing
                        onClicked: deviceMenu.open()
                    }
                    Menu {
                        id: deviceMenu
                        objectName: "deviceMenu"
                        x: menuButton.x - width + menuButton.width
                        y: menuButton.y + menuButton.height
                        onOpened: removeItem.forceActiveFocus()
                        MenuItem {
                            id: removeItem
                            objectName: "removeDeviceItem"
                            text: screen.t("devices.remove")
                            contentItem: Row {
                                spacing: 10
                                SettingsIcon { name: "delete"; color: AppTheme.error; font.pixelSize: 20 }
                                Label { textFormat: Text.PlainText; text: removeItem.text; color: AppTheme.error; anchors.verticalCenter: parent.verticalCenter }
                            }
                            // The dialog gives focus back to the device's menu button.
                            onTriggered: {
                                screen.pendingRemoval = card.modelData
                                menuButton.forceActiveFocus()
                                Qt.callLater(removeDialog.open)
                            }
                        }
                    }
                }
            }
        }
    }

    // The device menu with the keys stays in view; the list scrolls only when it would leave it.
    // Going up, its card comes along whole.
    FocusInView {
        flickable: flick
        content: devicesColumn
        leadOf: (item) => {
            let card = item
            while (card.parent && card.parent !== devicesColumn)
                card = card.parent
            return card
        }
    }

    AppDialog {
        id: removeDialog
        objectName: "removeDeviceDialog"
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 460)
        // In the order they are drawn; Cancel has the keys first.
        buttons: [removeCancel, removeConfirm]
        title: screen.t("devices.remove_title").replace("%1", screen.pendingRemoval ? screen.ownOrder(screen.pendingRemoval.name) : "")
        Label {
            width: removeDialog.availableWidth
            text: screen.t("devices.remove_question")
            color: AppTheme.onSurface
            wrapMode: Text.Wrap
        }
        footer: DialogButtons {
            AppButton {
                id: removeCancel
                variant: "dialog"
                objectName: "removeCancel"
                text: screen.t("common.cancel")
                onClicked: removeDialog.reject()
            }
            AppButton {
                id: removeConfirm
                variant: "dialog"
                objectName: "removeConfirm"
                text: screen.t("devices.remove_confirm")
                destructive: true
                onClicked: removeDialog.accept()
            }
        }
        onClosed: Qt.callLater(screen.ensureFocus)
        onAccepted: {
            if (screen.pendingRemoval)
                MyDevicesController.remove(screen.pendingRemoval.id, screen.pendingRemoval.name)
        }
    }

    AppSnackBar { id: snackBar; objectName: "settingsSnackBar" }
}
