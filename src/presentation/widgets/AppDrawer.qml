import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Widgets

// The side menu of the touch layout: the main pages, settings and support pages, and the
// sign-out that leaves the user browsing as a guest. Keys: Up/Down move between the entries,
// Return opens one, Escape closes the drawer. While the sign-out runs a spinner covers the
// window and nothing else can be started.
Drawer {
    id: drawer
    objectName: "appDrawer"

    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    readonly property alias logoutDialog: logoutDialog
    readonly property alias entries: entryColumn

    // Each entry: the translation keys of its label and subtitle, its icon (a code of the
    // Material Design icon font) and its page. The groups are separated by dividers; a section
    // has a title above its entries.
    readonly property var groups: [
        { title: "", items: [
            { id: "home", label: "drawer.home", icon: "\uF2DC", route: "/home" },
            { id: "favorites", label: "drawer.favorites", icon: "\uF2D1", route: "/favorites" },
            { id: "history", label: "drawer.watch_history", subtitle: "drawer.watch_history_hint", icon: "\uF2DA", route: "/watch-history" }
        ] },
        { title: "drawer.section_settings", items: [
            { id: "settings", label: "drawer.account_settings", icon: "\uF493", route: "/settings" },
            { id: "pairTv", label: "drawer.pair_tv", subtitle: "drawer.pair_tv_hint", icon: "\uF433", route: "/qr-scanner" }
        ] },
        { title: "drawer.section_support", items: [
            { id: "contact", label: "info.contact", subtitle: "info.contact_hint", icon: "\uF2CE", route: "/contact-us" },
            { id: "privacy", label: "info.privacy", icon: "\uF499", route: "/privacy-policy" },
            { id: "terms", label: "info.terms", icon: "\uF219", route: "/terms-of-service" }
        ] },
        { title: "", items: [
            { id: "logout", label: "drawer.logout", icon: "\uF343", route: "" }
        ] }
    ]

    // Opens on the reading side: the left edge, the right one in a right-to-left language.
    edge: mirrored ? Qt.RightEdge : Qt.LeftEdge
    width: Math.min(320, parent ? parent.width * 0.85 : 320)
    height: parent ? parent.height : 0
    focus: true
    // While the sign-out runs the drawer stays put beneath the spinner.
    interactive: !AppDrawerController.signingOut
    closePolicy: AppDrawerController.signingOut ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { color: "#12161C" }
    // The page beside the open drawer is dimmed, as under a dialog, not washed grey.
    Overlay.modal: Rectangle { color: AppTheme.modalVeil }

    function focusables() {
        const list = []
        for (let i = 0; i < entryColumn.children.length; ++i) {
            const group = entryColumn.children[i]
            for (let j = 0; j < group.children.length; ++j) {
                const item = group.children[j]
                if (item.objectName && item.objectName.startsWith("drawerEntry_"))
                    list.push(item)
            }
        }
        return list
    }
    function entry(id) { return focusables().find(item => item.objectName === "drawerEntry_" + id) }
    function moveFocus(step) {
        const list = focusables()
        const at = list.findIndex(item => item.activeFocus)
        const next = at < 0 ? 0 : Math.max(0, Math.min(list.length - 1, at + step))
        list[next].forceActiveFocus(Qt.TabFocusReason)
    }
    function activate(item) {
        if (item.route === "") {
            logoutDialog.open()
            return
        }
        const route = item.route
        drawer.close()
        AppDrawerController.open(route)
    }

    onOpened: {
        const first = focusables()[0]
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
    }

    Connections {
        target: AppDrawerController
        function onLoggedOut() { drawer.close() }
    }

    FontLoader {
        id: iconFont
        source: "file:///usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf"
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                drawer.moveFocus(event.key === Qt.Key_Up ? -1 : 1)
                event.accepted = true
            }
        }

        // Keeps the focused entry in view.
        function reveal(item) {
            const top = item.mapToItem(content, 0, 0).y
            if (top < contentY)
                contentY = Math.max(0, top - 8)
            else if (top + item.height > contentY + height)
                contentY = Math.min(contentHeight - height, top + item.height + 8 - height)
        }

        Column {
            id: content
            width: flick.width

            // The header: the icon, the product name and the version on a teal gradient.
            Rectangle {
                objectName: "drawerHeader"
                width: parent.width
                height: 180
                gradient: Gradient {
                    GradientStop { position: 0; color: "#4DD0E1" }
                    GradientStop { position: 1; color: "#00829B" }
                }
                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 18
                    spacing: 6
                    Image {
                        source: "qrc:/logo/app_icon.png"
                        width: 64; height: 64
                        sourceSize: Qt.size(64, 64)
                        // Rounded corners without an effects module: a frame in the header's
                        // colour over the icon's corners is enough at this size.
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -4
                            radius: 18
                            color: "transparent"
                            border.width: 6
                            border.color: "#1FA9BE"
                        }
                    }
                    Text {
                        text: "Zuvelo"
                        color: "#0B1C22"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 26
                        font.bold: true
                    }
                    Text {
                        objectName: "drawerVersion"
                        // The build's version, the one the settings show too.
                        text: "v" + AppDrawerController.version
                        color: Qt.rgba(0.04, 0.11, 0.13, 0.6)
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                    }
                }
            }

            Column {
                id: entryColumn
                width: parent.width
                topPadding: 8
                bottomPadding: 16
                Repeater {
                    model: drawer.groups
                    Column {
                        id: group
                        required property var modelData
                        required property int index
                        width: entryColumn.width
                        Rectangle {
                            visible: group.index > 0
                            width: parent.width
                            height: 1
                            color: Qt.rgba(1, 1, 1, 0.1)
                        }
                        // A section's title, in capitals, small and orange.
                        Label {
                            visible: group.modelData.title !== ""
                            objectName: "drawerSection_" + group.index
                            // The whole row, so that in Arabic the title starts at the right.
                            width: parent.width
                            leftPadding: 20
                            rightPadding: 20
                            topPadding: 14
                            bottomPadding: 6
                            text: group.modelData.title !== "" ? drawer.t(group.modelData.title).toUpperCase() : ""
                            textFormat: Text.PlainText
                            color: "#FF9800"
                            font.pixelSize: 12
                            font.bold: true
                            font.letterSpacing: 1.5
                        }
                        Repeater {
                            model: group.modelData.items
                            ItemDelegate {
                                id: row
                                required property var modelData
                                readonly property string route: modelData.route
                                objectName: "drawerEntry_" + modelData.id
                                width: group.width
                                // A long subtitle (German, say) wraps and the row grows with it.
                                height: Math.max(subtitleLabel.visible ? 64 : 52, texts.implicitHeight + 20)
                                focusPolicy: Qt.StrongFocus
                                onActiveFocusChanged: if (activeFocus) flick.reveal(row)
                                onClicked: drawer.activate(row)
                                Keys.onPressed: (event) => {
                                    if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                                                || event.key === Qt.Key_Select || event.key === Qt.Key_Space)) {
                                        drawer.activate(row)
                                        event.accepted = true
                                    }
                                }
                                background: Rectangle {
                                    anchors.fill: parent
                                    anchors.leftMargin: 6
                                    anchors.rightMargin: 6
                                    radius: 8
                                    color: row.activeFocus ? Qt.rgba(0, 0.51, 0.61, 0.28)
                                         : row.hovered ? Qt.rgba(0, 0.51, 0.61, 0.14) : "transparent"
                                    FocusRing { radius: parent.radius; shown: row.activeFocus }
                                }
                                contentItem: Item {
                                    Text {
                                        id: icon
                                        anchors.left: parent.left
                                        anchors.leftMargin: 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 28
                                        text: row.modelData.icon
                                        textFormat: Text.PlainText
                                        font.family: iconFont.name
                                        font.pixelSize: 22
                                        color: "white"
                                        horizontalAlignment: Text.AlignHCenter
                                    }
                                    Column {
                                        id: texts
                                        anchors.left: icon.right
                                        anchors.leftMargin: 16
                                        anchors.right: chevron.left
                                        anchors.rightMargin: 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 2
                                        Label {
                                            objectName: "entryLabel"
                                            width: parent.width
                                            text: drawer.t(row.modelData.label)
                                            textFormat: Text.PlainText
                                            color: "white"
                                            font.pixelSize: 15
                                            // Some languages need two lines for a title; the row
                                            // grows with it as it does for the subtitle.
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                        }
                                        Label {
                                            id: subtitleLabel
                                            objectName: "entrySubtitle"
                                            width: parent.width
                                            visible: row.modelData.subtitle !== undefined
                                            text: visible ? drawer.t(row.modelData.subtitle) : ""
                                            textFormat: Text.PlainText
                                            color: AppTheme.secondaryText
                                            font.pixelSize: 12
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                        }
                                    }
                                    Text {
                                        id: chevron
                                        objectName: "entryChevron"
                                        anchors.right: parent.right
                                        anchors.rightMargin: 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        // Points towards the reading direction's end.
                                        text: row.mirrored ? "\uF141" : "\uF142"
                                        textFormat: Text.PlainText
                                        font.family: iconFont.name
                                        font.pixelSize: 20
                                        color: AppTheme.secondaryText
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The confirmation before signing out; Escape or "Cancel" change nothing.
    AppDialog {
        id: logoutDialog
        objectName: "drawerLogoutDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 420, 420)
        // In the order they are drawn; Cancel has the keys first.
        buttons: [logoutCancel, logoutConfirm]
        title: drawer.t("drawer.logout")
        Column {
            width: logoutDialog.availableWidth
            spacing: 10
            Label {
                width: parent.width
                text: drawer.t("drawer.logout_question")
                color: AppTheme.onSurface
                wrapMode: Text.Wrap
            }
            Label {
                width: parent.width
                text: drawer.t("drawer.logout_safe")
                color: AppTheme.onSurface
                font.weight: Font.Medium
                wrapMode: Text.Wrap
            }
        }
        footer: DialogButtons {
            AppButton {
                id: logoutCancel
                variant: "dialog"
                objectName: "drawerLogoutCancel"
                text: drawer.t("common.cancel")
                onClicked: logoutDialog.reject()
            }
            AppButton {
                id: logoutConfirm
                objectName: "drawerLogoutConfirm"
                accent: AppTheme.error
                text: drawer.t("drawer.logout")
                onClicked: logoutDialog.accept()
            }
        }
        onAccepted: if (drawer.opened) AppDrawerController.logout()
    }

    // Over the whole window while the sign-out runs; it cannot be dismissed.
    Popup {
        id: progress
        objectName: "drawerLogoutProgress"
        parent: Overlay.overlay
        anchors.centerIn: parent
        visible: AppDrawerController.signingOut
        modal: true
        closePolicy: Popup.NoAutoClose
        background: Item { }
        Overlay.modal: Rectangle { color: AppTheme.modalVeil }
        contentItem: BusyIndicator { running: progress.visible; palette.dark: AppTheme.primary }
    }
}
