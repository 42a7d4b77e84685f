import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.Screens.Settings
import Zuvelo.L10n

// The TV layout's main screen: a sidebar of seven entries at the leading edge and, beside it, the
// tab of the selected entry. Focus is either in the sidebar or in the tab; a tab gives it back by
// returnToSidebar(). Keys go through TVFocus.toDirection, so in Arabic (mirrored, sidebar on the
// right) Left enters the tab.
FocusScope {
    id: shell
    objectName: "modernTVNavigationScreen"

    property var initialTabIndex: undefined
    property int selectedIndex: 0
    property bool sidebarFocused: true

    // Icons are code points of the Material Design icon font.
    readonly property var menuItems: [
        { id: "home", labelKey: "sidebar.home", icon: "\uF2DC" },
        { id: "search", labelKey: "sidebar.search", icon: "\uF349" },
        { id: "live_tv", labelKey: "sidebar.live", icon: "\uF502" },
        { id: "movies", labelKey: "sidebar.movies", icon: "\uF381" },
        { id: "series", labelKey: "sidebar.series", icon: "\uF230" },
        { id: "settings", labelKey: "sidebar.settings", icon: "\uF493" },
        { id: "logout", labelKey: "sidebar.logout", icon: "\uF343" }
    ]
    readonly property string selectedId: menuItems[selectedIndex].id
    // While the sidebar has the keys it opens beside its icons a strip as wide as the longest
    // name in the chosen language, and the tab moves over to make room: the focused entry's
    // name covers none of the tab.
    readonly property int railWidth: 70
    readonly property real labelStripWidth: {
        let widest = 0
        for (const item of menuItems)
            widest = Math.max(widest, labelMetrics.advanceWidth(Localization.tr(item.labelKey, Localization.language)))
        return Math.ceil(widest) + 2 * labelPadding + 16
    }
    readonly property int labelPadding: 12
    readonly property bool labelStripOpen: sidebarFocused
    readonly property alias currentTab: tabLoader.item
    readonly property alias signOutDialog: signOutDialog
    // What the live TV tab keeps while signed in: the tab itself is rebuilt on each visit.
    readonly property QtObject liveTVSession: QtObject {
        property string category
        property string search
    }

    function entry(index) { return entries.itemAt(index) }

    function focusEntry(index) {
        const item = entry((index + menuItems.length) % menuItems.length)
        if (item)
            item.forceActiveFocus()
    }

    function selectMenuItem(index) {
        if (menuItems[index].id === "logout") {
            signOutDialog.open()
            return
        }
        selectedIndex = index
        saveNavigationState()
    }

    function enterContent() {
        sidebarFocused = false
        contentScope.forceActiveFocus()
    }

    function returnToSidebar() {
        console.debug("📱 ModernTVNav: Returning to sidebar")
        sidebarFocused = true
        Qt.callLater(() => { if (shell.sidebarFocused) focusEntry(selectedIndex) })
    }

    function saveNavigationState() {
        TVServices.saveNavigationState("/home/" + selectedId, selectedIndex)
    }

    Component.onCompleted: {
        if (initialTabIndex !== undefined && initialTabIndex !== null)
            selectedIndex = Math.max(0, Math.min(Number(initialTabIndex), menuItems.length - 1))
        Qt.callLater(() => { if (shell.sidebarFocused) focusEntry(selectedIndex) })
        Qt.callLater(() => {
            const source = TVServices.source
            if (!source)
                return
            if (source.channelCount === 0 && !source.isLoading) {
                console.debug("📺 TV Navigation: Auto-loading content on startup")
                source.loadLastPlaylist()
            }
        })
    }
    Component.onDestruction: saveNavigationState()

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationSuspended || Qt.application.state === Qt.ApplicationInactive)
                shell.saveNavigationState()
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    // The quick-access keys work in every state; other keys reach here only when unused below.
    Keys.onPressed: (event) => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Menu || event.key === Qt.Key_F1) {
            TVServices.showQuickAccess()
            event.accepted = true
            return
        }
        if (!sidebarFocused)
            return
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            focusEntry(selectedIndex + (event.key === Qt.Key_Up ? -1 : 1))
            event.accepted = true
        } else if (TVFocus.toDirection(event.key) === TVFocus.Right) {
            console.debug("📱 ModernTVNav: RIGHT pressed, entering content")
            enterContent()
            event.accepted = true
        }
    }

    // Debian's fonts-materialdesignicons-webfont (SIL OFL), used where it is installed.
    FontLoader {
        id: iconFont
        source: "file:///usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf"
        onStatusChanged: if (status === FontLoader.Error) console.warn("⚠️ Icon font missing: install fonts-materialdesignicons-webfont")
    }

    FontMetrics {
        id: labelMetrics
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }

    FocusScope {
        id: sidebar
        objectName: "tvSidebar"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: shell.railWidth + (shell.labelStripOpen ? shell.labelStripWidth : 0)
        focus: true
        // Above the tab, for the name shown when the pointer rests on a closed sidebar.
        z: 1
        Behavior on width { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.9)
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Qt.rgba(1, 1, 1, 0.1) }
        }

        Column {
            anchors.left: parent.left
            width: shell.railWidth
            spacing: 8

            Item {
                width: parent.width
                height: 70
                Rectangle {
                    anchors.centerIn: parent
                    width: 40; height: 40; radius: 10
                    gradient: Gradient {
                        GradientStop { position: 0; color: AppTheme.primary }
                        GradientStop { position: 1; color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.7) }
                    }
                    Text { anchors.centerIn: parent; text: "▶"; color: "white"; font.pixelSize: 18 }
                }
            }

            Repeater {
                id: entries
                model: shell.menuItems

                Rectangle {
                    id: tile
                    required property int index
                    required property var modelData
                    readonly property bool selected: shell.selectedIndex === index
                    readonly property string label: Localization.tr(modelData.labelKey, Localization.language)
                    objectName: "menuItem_" + modelData.id

                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 52; height: 52; radius: 12
                    color: selected && !activeFocus ? Qt.rgba(1, 1, 1, 0.15) : "transparent"
                    Behavior on color { ColorAnimation { duration: 150 } }

                    FocusRing { radius: tile.radius; shown: tile.activeFocus }

                    // Outlined, and filled for the selected entry.
                    Text {
                        objectName: "menuIcon"
                        anchors.centerIn: parent
                        text: tile.modelData.icon
                        textFormat: Text.PlainText
                        font.family: iconFont.name
                        font.pixelSize: 26
                        color: tile.selected ? "white" : "transparent"
                        style: tile.selected ? Text.Normal : Text.Outline
                        styleColor: tile.activeFocus ? "white" : Qt.rgba(1, 1, 1, 0.7)
                    }

                    // The name beside the entry, level with it: in the open strip while the
                    // sidebar has the keys, over the tab only while the pointer rests here.
                    Rectangle {
                        objectName: "menuLabel"
                        readonly property alias text: labelText.text
                        x: shell.LayoutMirroring.enabled ? -width - 14 : tile.width + 14
                        y: (tile.height - height) / 2
                        width: labelText.implicitWidth + 2 * shell.labelPadding
                        height: labelText.implicitHeight + 12
                        radius: 8
                        color: AppTheme.surface
                        visible: tile.activeFocus || (hover.hovered && !tile.tipDismissed)
                        Text {
                            id: labelText
                            anchors.centerIn: parent
                            text: tile.label
                            textFormat: Text.PlainText
                            font: labelMetrics.font
                            color: AppTheme.onSurface
                        }
                    }
                    // The name under a resting pointer goes once the keys move on (into the
                    // tab, or along the sidebar), as a tooltip does; it comes back when the
                    // pointer enters the entry again.
                    property bool tipDismissed: false
                    HoverHandler {
                        id: hover
                        onHoveredChanged: tile.tipDismissed = false
                    }
                    Connections {
                        target: tile.Window.window
                        enabled: hover.hovered
                        function onActiveFocusItemChanged() {
                            if (!tile.activeFocus)
                                tile.tipDismissed = true
                        }
                    }
                    TapHandler {
                        // While the sidebar has the keys they go to the entry tapped, so that
                        // the ring and the tab shown stay one entry (Right then enters it).
                        onTapped: {
                            if (shell.sidebarFocused && tile.modelData.id !== "logout")
                                tile.forceActiveFocus()
                            shell.selectMenuItem(tile.index)
                        }
                    }

                    // Focus follows the sidebar: the tab switches as focus moves along it.
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            return
                        console.debug("📱 MenuItem " + index + " gained focus")
                        shell.selectedIndex = index
                        if (!shell.sidebarFocused) {
                            console.debug("📱 ModernTVNav: Sidebar item gained focus, updating _isSidebarFocused")
                            shell.sidebarFocused = true
                        }
                    }

                    Keys.onPressed: (event) => {
                        if (event.isAutoRepeat)
                            return
                        if (TVFocus.toDirection(event.key) === TVFocus.Right || TVFocus.isSelect(event.key)) {
                            console.debug("📱 MenuItem " + index + ": RIGHT/ENTER pressed, entering content")
                            shell.selectMenuItem(index)
                            if (!signOutDialog.visible)
                                shell.enterContent()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Up) {
                            shell.focusEntry(index - 1)
                            event.accepted = true
                        } else if (event.key === Qt.Key_Down) {
                            shell.focusEntry(index + 1)
                            event.accepted = true
                        }
                    }
                }
            }
        }
    }

    FocusScope {
        id: contentScope
        objectName: "tvContent"
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        onActiveFocusChanged: if (activeFocus) shell.sidebarFocused = false

        Loader {
            id: tabLoader
            anchors.fill: parent
            focus: true
            // Home and logout share one home tab, so moving between them keeps it.
            sourceComponent: {
                switch (shell.selectedId) {
                case "live_tv": return liveTab
                case "search": return searchTab
                case "movies": return moviesTab
                case "series": return seriesTab
                case "settings": return settingsTab
                default: return homeTab
                }
            }
        }

        Connections {
            target: tabLoader.item
            ignoreUnknownSignals: true
            function onReturnToSidebar() { shell.returnToSidebar() }
        }
    }

    Component { id: liveTab; LiveTVTabNew { shouldHaveFocus: !shell.sidebarFocused; session: shell.liveTVSession } }
    Component { id: homeTab; HomeTabTV { shouldHaveFocus: !shell.sidebarFocused } }
    Component { id: searchTab; SearchScreenTV { shouldHaveFocus: !shell.sidebarFocused } }
    Component { id: moviesTab; MoviesTabTVNew { shouldHaveFocus: !shell.sidebarFocused } }
    Component { id: seriesTab; SeriesTabTVNew { shouldHaveFocus: !shell.sidebarFocused } }
    Component { id: settingsTab; TVSettingsShell { shouldHaveFocus: !shell.sidebarFocused } }

    AppDialog {
        id: signOutDialog
        objectName: "signOutDialog"
        anchors.centerIn: parent
        // A set width: sized by its texts, the elided title went round in a binding loop with
        // the dialog's width whenever the language changed. The question wraps instead.
        width: Math.min(shell.width - 48, 440)
        // In the order they are drawn; Cancel has the keys first.
        buttons: [signOutCancel, signOutConfirm]
        title: Localization.tr("signout.title", Localization.language)
        Label {
            objectName: "signOutQuestion"
            // The dialog's width, so that the question wraps there and starts at the right in
            // Arabic.
            width: parent.width
            text: Localization.tr("signout.question", Localization.language)
            color: AppTheme.onSurface
            wrapMode: Text.Wrap
        }
        footer: DialogButtons {
            AppButton {
                id: signOutCancel
                variant: "dialog"
                objectName: "signOutCancel"
                text: Localization.tr("common.cancel", Localization.language)
                onClicked: signOutDialog.reject()
            }
            AppButton {
                id: signOutConfirm
                variant: "dialog"
                objectName: "signOutConfirm"
                text: Localization.tr("signout.confirm", Localization.language)
                destructive: true
                onClicked: signOutDialog.accept()
            }
        }
        onAccepted: TVServices.signOut()
    }
}
