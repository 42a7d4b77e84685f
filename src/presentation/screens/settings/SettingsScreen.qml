import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Settings
import Zuvelo.Widgets
import "focus_chain.js" as FocusChain

// The signed-in user's settings: account and profile, Telegram, devices, autoplay, the hosted
// catalogue's health, language, feedback, version and sign-out. Up and Down move through its
// controls from top to bottom and stop at the ends; it uses no other arrow, so Left reaches the
// TV shell around it. Shown in the TV shell and as the page "/settings" (Escape goes back).
FocusScope {
    id: screen
    objectName: "settingsScreen"

    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    readonly property var languages: LanguageTable.languages
    readonly property var currentLanguage: languages.find(l => l.code === lang) || { code: lang, flag: "🌐", name: "English" }
    readonly property alias editDialog: editDialog
    readonly property alias signOutDialog: signOutDialog
    readonly property alias languageSheet: languageSheet
    readonly property alias snackBar: snackBar
    property string pendingFocusRow

    function focusFirst() { FocusChain.focusFirst(list) }
    function moveFocus(step) { FocusChain.move(list, step) }
    function statText(kind) {
        return t("settings.health." + kind)
    }
    function toneColor(tone) {
        return tone === "good" ? "#4CAF50" : tone === "fair" ? "#FF9800" : AppTheme.error
    }

    Component.onCompleted: SettingsController.reload()

    // As a page of its own nothing hands it the keys: they start on its back button while the
    // account is read, then go to the first row, unless they were moved meanwhile. Back from a
    // page above, they stay where they were.
    property bool focusOnRead: false
    function placeFocus() {
        if (SettingsController.accountLoaded) {
            focusFirst()
        } else {
            backButton.forceActiveFocus(Qt.TabFocusReason)
            focusOnRead = true
        }
    }
    StackView.onActivated: {
        const item = Window.window ? Window.window.activeFocusItem : null
        for (let node = item; node; node = node.parent) {
            if (node === screen)
                return item !== screen ? undefined : placeFocus()
        }
        placeFocus()
    }
    Connections {
        target: SettingsController
        function onAccountChanged() {
            if (!screen.focusOnRead || !SettingsController.accountLoaded)
                return
            screen.focusOnRead = false
            if (backButton.activeFocus)
                Qt.callLater(screen.focusFirst)
        }
    }

    Connections {
        target: SettingsController
        function onMessage(key, tone, durationMs, detail) { snackBar.show(snackBar.fill(Localization.tr(key, Localization.language), detail), tone, durationMs) }
        // The saved account is read again, so the rows are built anew: focus goes back to the
        // new "Edit Profile" row.
        function onProfileSaved() {
            screen.pendingFocusRow = "edit"
            editDialog.close()
        }
        function onProfileFailed(detail) {
            if (detail.length === 0)
                snackBar.show(Localization.tr("settings.edit.name_required", Localization.language), "error", 4000)
            else
                snackBar.show(snackBar.fill(Localization.tr("settings.edit.failed", Localization.language), detail), "error", 4000)
        }
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            moveFocus(event.key === Qt.Key_Up ? -1 : 1)
            event.accepted = true
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    // The header bar.
    Rectangle {
        id: header
        width: parent.width
        height: 56
        color: AppTheme.pageBackground
        z: 1
        // As a page of its own (not inside the TV shell) it has a way back for the pointer too.
        AppButton {
            id: backButton
            objectName: "settingsBackButton"
            variant: "icon"
            contentItem: SettingsIcon { name: "back"; color: AppTheme.onSurface }
            visible: screen.StackView.view !== null
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            tip: screen.t("common.go_back")
            onClicked: screen.StackView.view.pop()
        }
        Row {
            anchors.left: backButton.visible ? backButton.right : parent.left
            anchors.leftMargin: backButton.visible ? 8 : 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            SettingsIcon { name: "settings"; color: AppTheme.primary }
            Label {
                objectName: "settingsTitle"
                text: screen.t("settings.title")
                color: "white"
                font.pixelSize: 22
                font.bold: true
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
    }

    Flickable {
        id: flick
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: list.height + 96
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: list
            x: 24
            y: 16
            width: flick.width - 48
            spacing: 20

            // 1. Account information, from the account read.
            SettingsSection {
                objectName: "accountSection"
                visible: SettingsController.accountLoaded
                title: screen.t("settings.section.account_info")
                Repeater {
                    model: SettingsController.accountRows
                    Column {
                        required property var modelData
                        required property int index
                        width: parent.width
                        Rectangle { visible: index > 0; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }
                        SettingsRow {
                            objectName: "accountRow_" + modelData.id
                            width: parent.width
                            icon: modelData.icon
                            iconColor: modelData.icon === "active" ? "#4CAF50"
                                     : modelData.icon === "pending" ? "#FF9800" : AppTheme.primary
                            title: screen.t(modelData.titleKey)
                            subtitle: modelData.value !== undefined ? modelData.value
                                    : modelData.count >= 0 ? Localization.plural(modelData.valueKey, modelData.count, screen.lang)
                                    : screen.t(modelData.valueKey)
                            showChevron: modelData.id === "edit"
                            onActivated: if (modelData.id === "edit") editDialog.openFor(SettingsController.profile)
                            Component.onCompleted: {
                                if (screen.pendingFocusRow === modelData.id) {
                                    screen.pendingFocusRow = ""
                                    forceActiveFocus()
                                }
                            }
                        }
                    }
                }
            }

            // 2. The Telegram card.
            Rectangle {
                id: telegramCard
                objectName: "telegramCard"
                width: parent.width
                implicitHeight: telegramBody.implicitHeight + 32
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.04)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)
                readonly property bool linked: SettingsController.telegramLinked
                Column {
                    id: telegramBody
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 12
                    Row {
                        width: parent.width
                        spacing: 14
                        Rectangle {
                            width: 44; height: 44; radius: 12
                            color: telegramCard.linked ? Qt.rgba(0.3, 0.69, 0.31, 0.2)
                                                       : Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.2)
                            SettingsIcon {
                                anchors.centerIn: parent
                                name: telegramCard.linked ? "active" : "telegram"
                                color: telegramCard.linked ? "#4CAF50" : AppTheme.primary
                            }
                        }
                        Column {
                            width: parent.width - 44 - 14 - (telegramRefresh.visible ? telegramRefresh.width + 14 : 0)
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Label {
                                objectName: "telegramTitle"
                                anchors.left: parent.left
                                // A long title (German's) is wider than a phone-wide card: it takes a second line.
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: screen.t(telegramCard.linked ? "settings.telegram.linked_title" : "settings.telegram.link_title")
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 16
                                font.bold: true
                            }
                            Label {
                                width: parent.width
                                wrapMode: Text.Wrap
                                color: AppTheme.secondaryText
                                font: AppTheme.bodySmall
                                text: telegramCard.linked
                                      ? screen.t("settings.telegram.account_linked")
                                        + (SettingsController.telegramHandle.length > 0 ? " (@" + SettingsController.telegramHandle + ")" : "")
                                        + "\n" + screen.t("settings.telegram.resets_linked")
                                      : screen.t("settings.telegram.connect_hint")
                                textFormat: Text.PlainText
                            }
                        }
                        AppButton {
                            id: telegramRefresh
                            objectName: "telegramRefresh"
                            variant: "icon"
                            visible: telegramCard.linked
                            activeFocusOnTab: true
                            anchors.verticalCenter: parent.verticalCenter
                            contentItem: SettingsIcon { name: "refresh"; color: "white" }
                            tip: screen.t("settings.telegram.refresh")
                            onClicked: SettingsController.reload()
                        }
                    }
                    AppButton {
                        id: linkButton
                        objectName: "telegramLinkButton"
                        visible: !telegramCard.linked
                        activeFocusOnTab: true
                        width: parent.width
                        text: screen.t("settings.telegram.link_button")
                        onClicked: SettingsController.linkTelegram()
                    }
                    Label {
                        visible: telegramCard.linked
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: screen.t("settings.telegram.resets_direct")
                        color: "#4CAF50"
                        font: AppTheme.bodySmall
                    }
                }
            }

            // 3. Devices.
            SettingsSection {
                title: screen.t("settings.section.devices")
                SettingsRow {
                    objectName: "myDevicesRow"
                    width: parent.width
                    icon: "devices"
                    title: screen.t("settings.my_devices")
                    subtitle: screen.t("settings.my_devices_hint")
                    onActivated: SettingsController.openPage("/my-devices")
                }
                // Where a signed-in desktop confirms a TV's code: its scanner reads the QR picture.
                SettingsRow {
                    objectName: "pairTvRow"
                    width: parent.width
                    icon: "tv"
                    title: screen.t("pairing.pair_device")
                    subtitle: screen.t("pairing.pair_device_note")
                    onActivated: SettingsController.openPage("/qr-scanner")
                }
            }

            // 4. Player: the autoplay switch.
            SettingsSection {
                title: screen.t("settings.section.player")
                Item {
                    width: parent.width
                    height: Math.max(64, autoplayTexts.implicitHeight + 24)
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: autoplaySwitch.activeFocus ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
                        FocusRing { radius: parent.radius; shown: autoplaySwitch.activeFocus }
                    }
                    SettingsIcon {
                        id: autoplayIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        name: "play"
                        color: AppTheme.primary
                    }
                    Column {
                        id: autoplayTexts
                        anchors.left: autoplayIcon.right
                        anchors.leftMargin: 16
                        anchors.right: autoplaySwitch.left
                        anchors.verticalCenter: parent.verticalCenter
                        Label { anchors.left: parent.left; text: screen.t("settings.autoplay"); color: "white"; font.pixelSize: 16; font.weight: Font.Medium }
                        Label {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: screen.t("settings.autoplay_hint")
                            color: AppTheme.secondaryText
                            font: AppTheme.bodySmall
                        }
                    }
                    Switch {
                        id: autoplaySwitch
                        objectName: "autoplaySwitch"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        activeFocusOnTab: true
                        checked: SettingsController.autoplay
                        // The switch shows the stored value: it moves once the change is saved.
                        onToggled: {
                            const wanted = checked
                            checked = Qt.binding(() => SettingsController.autoplay)
                            SettingsController.setAutoplay(wanted)
                        }
                        Keys.onPressed: (event) => {
                            if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                                        || event.key === Qt.Key_Select)) {
                                toggle()
                                toggled()
                                event.accepted = true
                            }
                        }
                        Material.accent: AppTheme.primary
                    }
                }
            }

            // 5. Content health, for a signed-in account.
            SettingsSection {
                objectName: "healthSection"
                visible: SettingsController.accountLoaded
                title: screen.t("settings.section.health")
                Column {
                    width: parent.width
                    spacing: 12
                    topPadding: 4
                    bottomPadding: 8
                    Row {
                        visible: SettingsController.contentState === "checking" || SettingsController.contentState === "absent"
                        spacing: 12
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        BusyIndicator { width: 24; height: 24; running: parent.visible }
                        Label { text: screen.t("settings.health.checking_content"); color: AppTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    }
                    Rectangle {
                        id: healthCard
                        objectName: "healthCard"
                        readonly property string status: SettingsController.content.status || "unknown"
                        // "device": a catalogue kept on this device only, counted there.
                        readonly property bool onDevice: status === "device"
                        readonly property color statusColor: status === "healthy" ? "#4CAF50"
                                                           : onDevice ? AppTheme.primary
                                                           : status === "incomplete" ? "#FF9800"
                                                           : status === "none" ? AppTheme.error : AppTheme.secondaryText
                        visible: SettingsController.contentState === "ready" || SettingsController.contentState === "failed"
                        width: parent.width
                        height: healthBody.implicitHeight + 28
                        radius: 12
                        color: Qt.rgba(statusColor.r, statusColor.g, statusColor.b, 0.10)
                        border.width: 1
                        border.color: Qt.rgba(statusColor.r, statusColor.g, statusColor.b, 0.35)
                        Column {
                            id: healthBody
                            x: 14; y: 14
                            width: parent.width - 28
                            spacing: 14
                            // At the card's start, which is its right in Arabic.
                            Row {
                                objectName: "healthStatusRow"
                                anchors.left: parent.left
                                spacing: 10
                                SettingsIcon {
                                    objectName: "healthStatusIcon"
                                    name: healthCard.status === "healthy" ? "active" : healthCard.onDevice ? "devices"
                                        : healthCard.status === "incomplete" ? "warning" : "error"
                                    color: healthCard.statusColor
                                }
                                Column {
                                    Label {
                                        objectName: "healthStatusCaption"
                                        anchors.left: parent.left
                                        text: screen.t("settings.health.content_status")
                                        color: AppTheme.secondaryText
                                        font: AppTheme.bodySmall
                                    }
                                    Label {
                                        objectName: "healthStatus"
                                        anchors.left: parent.left
                                        text: screen.t("settings.health.status_" + healthCard.status)
                                        textFormat: Text.PlainText
                                        color: healthCard.statusColor
                                        font.bold: true
                                        font.pixelSize: 16
                                    }
                                }
                            }
                            Label {
                                objectName: "healthDeviceNote"
                                visible: healthCard.onDevice
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: screen.t("settings.health.device_note")
                                color: AppTheme.secondaryText
                                font: AppTheme.bodySmall
                            }
                            Row {
                                visible: SettingsController.contentState === "ready"
                                width: parent.width
                                Repeater {
                                    model: [
                                        { key: "channels", count: SettingsController.content.live || 0, expected: 100 },
                                        { key: "movies", count: SettingsController.content.movies || 0, expected: 1000 },
                                        { key: "series", count: SettingsController.content.series || 0, expected: 500 }
                                    ]
                                    Column {
                                        required property var modelData
                                        readonly property var stat: SettingsController.statColumn(modelData.count, modelData.expected)
                                        objectName: "stat_" + modelData.key
                                        width: parent.width / 3
                                        spacing: 2
                                        // A device's catalogue has no expected size: its counts stand alone.
                                        readonly property color tone: healthCard.onDevice ? "white" : screen.toneColor(stat.tone)
                                        Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: parent.stat.count; color: parent.tone; font.bold: true; font.pixelSize: 18 }
                                        Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: screen.statText(parent.modelData.key); color: AppTheme.secondaryText; font: AppTheme.bodySmall }
                                        Label { textFormat: Text.PlainText; visible: !healthCard.onDevice; anchors.horizontalCenter: parent.horizontalCenter; text: parent.stat.percent + "%"; color: parent.tone; font: AppTheme.bodySmall }
                                    }
                                }
                            }
                        }
                    }
                    AppButton {
                        id: healthButton
                        objectName: "healthButton"
                        width: parent.width
                        activeFocusOnTab: true
                        busy: SettingsController.healthChecking
                        text: screen.t("settings.health.check_now")
                        onClicked: SettingsController.runHealthCheck()
                    }
                }
            }

            // 6. General: the language.
            SettingsSection {
                title: screen.t("settings.section.general")
                SettingsRow {
                    objectName: "languageRow"
                    width: parent.width
                    icon: "language"
                    title: screen.t("settings.language")
                    subtitle: screen.currentLanguage.flag + "  " + screen.currentLanguage.name
                    onActivated: languageSheet.open()
                }
            }

            // 7. Support.
            SettingsSection {
                title: screen.t("settings.section.support")
                SettingsRow {
                    objectName: "feedbackRow"
                    width: parent.width
                    icon: "feedback"
                    title: screen.t("settings.send_feedback")
                    subtitle: screen.t("settings.send_feedback_hint")
                    onActivated: SettingsController.openPage("/feedback")
                }
                SettingsRow {
                    objectName: "contactUsRow"
                    width: parent.width
                    icon: "telegram"
                    title: screen.t("info.contact")
                    subtitle: screen.t("info.contact_hint")
                    onActivated: SettingsController.openPage("/contact-us")
                }
            }

            // 8. About.
            SettingsSection {
                title: screen.t("settings.section.about")
                SettingsRow {
                    objectName: "versionRow"
                    width: parent.width
                    icon: "info"
                    title: screen.t("settings.version")
                    subtitle: SettingsController.appVersion
                    showChevron: false
                }
                SettingsRow {
                    objectName: "privacyPolicyRow"
                    width: parent.width
                    icon: "info"
                    title: screen.t("info.privacy")
                    onActivated: SettingsController.openPage("/privacy-policy")
                }
                SettingsRow {
                    objectName: "termsOfServiceRow"
                    width: parent.width
                    icon: "info"
                    title: screen.t("info.terms")
                    onActivated: SettingsController.openPage("/terms-of-service")
                }
            }

            // 9. Sign-out.
            SettingsSection {
                title: screen.t("settings.section.sign_out")
                SettingsRow {
                    objectName: "signOutRow"
                    width: parent.width
                    icon: "logout"
                    iconColor: AppTheme.error
                    title: screen.t("signout.title")
                    subtitle: screen.t("settings.sign_out_hint")
                    onActivated: signOutDialog.open()
                }
            }
        }
    }
    // The focused control stays in view. Going up, its card's title comes along when both fit,
    // so the first row never sits under a half-cut title.
    FocusInView {
        flickable: flick
        content: list
        leadOf: (item) => {
            let card = item
            while (card.parent && card.parent !== list)
                card = card.parent
            return card
        }
    }

    EditProfileDialog {
        id: editDialog
        anchors.centerIn: parent
    }

    AppDialog {
        id: signOutDialog
        objectName: "settingsSignOutDialog"
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 440)
        // In the order they are drawn; Cancel has the keys first.
        buttons: [signOutCancel, signOutConfirm]
        title: screen.t("signout.title")
        Label {
            text: screen.t("signout.question")
            color: AppTheme.onSurface
            wrapMode: Text.Wrap
            width: signOutDialog.availableWidth
        }
        footer: DialogButtons {
            AppButton {
                id: signOutCancel
                variant: "dialog"
                objectName: "settingsSignOutCancel"
                text: screen.t("common.cancel")
                onClicked: signOutDialog.reject()
            }
            AppButton {
                id: signOutConfirm
                variant: "dialog"
                objectName: "settingsSignOutConfirm"
                text: screen.t("signout.confirm")
                destructive: true
                onClicked: signOutDialog.accept()
            }
        }
        onAccepted: SettingsController.signOut()
    }

    // The language list, one row per language in its own name; the current one is checked.
    AppDialog {
        id: languageSheet
        objectName: "languageSheet"
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 420)
        title: screen.t("settings.language")
        // It has no Cancel: a click beside it leaves it as Escape does, the language unchanged.
        closePolicy: Popup.CloseOnPressOutside
        buttons: {
            const list = []
            for (let i = 0; i < languageRepeater.count; ++i)
                list.push(languageRepeater.itemAt(i))
            return list
        }
        defaultButton: Math.max(0, LanguageTable.indexOf(screen.lang))
        // Twelve rows are taller than the smallest window: the list scrolls, and follows focus.
        Flickable {
            id: languageScroll
            width: languageSheet.availableWidth
            implicitHeight: Math.min(languageButtons.height, Math.min(screen.height, screen.Window.height || screen.height) - 160)
            contentHeight: languageButtons.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            function reveal(button) {
                if (button.y < contentY)
                    contentY = button.y
                else if (button.y + button.height > contentY + height)
                    contentY = button.y + button.height - height
            }
            // The first focus comes before the sheet has its height.
            onHeightChanged: {
                const button = languageRepeater.itemAt(languageSheet.defaultButton)
                if (button && button.activeFocus)
                    reveal(button)
            }
            Column {
                id: languageButtons
                width: languageSheet.availableWidth
                Repeater {
                    id: languageRepeater
                    model: screen.languages
                    AppButton {
                        variant: "dialog"
                        required property var modelData
                        objectName: "language_" + modelData.code
                        width: languageButtons.width
                        font.bold: modelData.code === screen.lang
                        text: modelData.flag + "   " + modelData.name + (modelData.code === screen.lang ? "   ✓" : "")
                        onClicked: {
                            Localization.language = modelData.code
                            languageSheet.close()
                        }
                        onActiveFocusChanged: if (activeFocus) languageScroll.reveal(this)
                    }
                }
            }
        }
    }

    AppSnackBar { id: snackBar; objectName: "settingsSnackBar" }
}
