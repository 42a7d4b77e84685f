import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.Screens.Touch
import Zuvelo.L10n

// The touch layout's shell: four tabs kept alive side by side and a bottom bar. Down moves the
// keys from a tab to the bar (when the tab has no use for it), Left/Right walk the bar without
// wrapping, Up goes back into the tab. The shown tab is saved on every change and restored
// within 31 minutes.
FocusScope {
    id: shell
    objectName: "mainNavigationScreen"

    property var initialTabIndex: undefined
    // The page stack the shell's page lives in; tabs push their pages there.
    property var pageStack: null
    property int currentIndex: 0
    property bool isNavBarFocused: false
    readonly property int lastIndex: 3
    readonly property int shownIndex: Math.max(0, Math.min(lastIndex, currentIndex))
    readonly property var tabs: [
        { key: "touch.tab_home", icon: "⌂", route: "/home" },
        { key: "touch.tab_live", icon: "📺", route: "/home/live-tv" },
        { key: "touch.tab_movies", icon: "🎬", route: "/home/movies" },
        { key: "touch.tab_series", icon: "🎞", route: "/home/series" }
    ]
    readonly property Item currentTab: stack.children[shownIndex] || null
    readonly property alias navBar: navBar
    readonly property alias moviesTab: moviesLoader
    readonly property alias seriesTab: seriesLoader

    function clampTab(index) { return Math.max(0, Math.min(lastIndex, Number(index))) }

    function switchTab(index) {
        currentIndex = index
        // The keys stay on the bar when they were there, else they go into the new tab.
        if (isNavBarFocused)
            entries.itemAt(shownIndex).forceActiveFocus()
        else if (currentTab)
            currentTab.forceActiveFocus()
        saveNavigationState()
    }

    function saveNavigationState() {
        TouchServices.saveNavigationState(tabs[shownIndex].route, shownIndex)
    }

    function focusBar() {
        console.debug("📱 MainNavigation: bar focused")
        isNavBarFocused = true
        entries.itemAt(shownIndex).forceActiveFocus()
    }

    function focusTab() {
        isNavBarFocused = false
        if (currentTab)
            currentTab.forceActiveFocus()
    }

    Component.onCompleted: {
        TouchServices.shell = shell
        if (initialTabIndex !== undefined && initialTabIndex !== null) {
            currentIndex = clampTab(initialTabIndex)
        } else {
            const last = TouchServices.lastTabIndex()
            if (last >= 0)
                currentIndex = clampTab(last)
        }
        focusTab()
        Qt.callLater(() => TouchServices.loadIfEmpty())
    }
    Component.onDestruction: {
        if (TouchServices.shell === shell)
            TouchServices.shell = null
        saveNavigationState()
    }
    onShownIndexChanged: console.debug("📱 MainNavigation: tab " + shownIndex)
    // An out-of-range index is shown clamped and then stored clamped.
    onCurrentIndexChanged: if (currentIndex !== shownIndex) Qt.callLater(() => { currentIndex = shownIndex })

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationSuspended || Qt.application.state === Qt.ApplicationInactive)
                shell.saveNavigationState()
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    Keys.onPressed: (event) => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Menu || event.key === Qt.Key_F1) {
            TVServices.showQuickAccess()
            event.accepted = true
            return
        }
        if (isNavBarFocused) {
            // The bar runs from the right in Arabic: the keys follow what is seen.
            const key = AppTheme.readingKey(event.key)
            if (key === Qt.Key_Left) {
                if (currentIndex >= 1) {
                    switchTab(currentIndex - 1)
                    event.accepted = true
                }
            } else if (key === Qt.Key_Right) {
                if (currentIndex < lastIndex) {
                    switchTab(currentIndex + 1)
                    event.accepted = true
                }
            } else if (event.key === Qt.Key_Up) {
                focusTab()
                event.accepted = true
            }
        } else if (event.key === Qt.Key_Down) {
            focusBar()
            event.accepted = true
        }
    }

    StackLayout {
        id: stack
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: navBar.top }
        currentIndex: shell.shownIndex

        TouchHomeScreen { id: homeTab; pageStack: shell.pageStack }
        LiveTVTab { id: liveTab; pageStack: shell.pageStack }
        // The movies and series tabs come from their own module; until it is there the tab
        // stays an empty page. A loaded page takes the keys the loader is given.
        Loader {
            id: moviesLoader
            objectName: "moviesTab"
            readonly property url page: "qrc:/qt/qml/Zuvelo/Screens/Browse/MoviesTab.qml"
            source: TouchServices.hasPage(page) ? page : ""
            onLoaded: item.focus = true
        }
        Loader {
            id: seriesLoader
            objectName: "seriesTab"
            readonly property url page: "qrc:/qt/qml/Zuvelo/Screens/Browse/SeriesTab.qml"
            source: TouchServices.hasPage(page) ? page : ""
            onLoaded: item.focus = true
        }
    }

    FocusScope {
        id: navBar
        objectName: "bottomNavigationBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 64
        // Tab, Shift+Tab or a click can take the keys off the bar: its accent border and its
        // hold on Left/Right go with them, and Down leads back to it.
        onActiveFocusChanged: if (!activeFocus) shell.isNavBarFocused = false

        Rectangle {
            anchors.fill: parent
            color: "#1E252E"
        }
        Rectangle {
            objectName: "navBarFocusBorder"
            visible: shell.isNavBarFocused
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 3
            color: AppTheme.primary
        }

        Row {
            anchors.fill: parent
            anchors.topMargin: 3
            Repeater {
                id: entries
                model: shell.tabs

                Rectangle {
                    id: entry
                    required property int index
                    required property var modelData
                    readonly property bool selected: shell.shownIndex === index
                    objectName: "navTab" + index
                    width: navBar.width / shell.tabs.length
                    height: parent.height
                    color: mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
                    FocusRing { radius: parent.radius; shown: parent.activeFocus }
                    radius: 8
                    activeFocusOnTab: true

                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: entry.modelData.icon
                            textFormat: Text.PlainText
                            font.pixelSize: 20
                            color: entry.selected ? AppTheme.primary : "#B0B8C1"
                            opacity: entry.selected ? 1 : 0.7
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Localization.tr(entry.modelData.key, Localization.language)
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.bold: entry.selected
                            color: entry.selected ? AppTheme.primary : "#B0B8C1"
                        }
                    }
                    MouseArea {
                        id: mouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            shell.currentIndex = entry.index
                            shell.focusTab()
                            shell.saveNavigationState()
                        }
                    }
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                            shell.switchTab(entry.index)
                            shell.focusTab()
                            event.accepted = true
                        }
                    }
                    onActiveFocusChanged: if (activeFocus) shell.isNavBarFocused = true
                }
            }
        }
    }
}
