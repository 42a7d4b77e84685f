import QtQuick
import Zuvelo.Theme

// The settings list as a tab of the TV shell: it takes focus when the shell hands it over
// (on the first control the first time, on the last focused one after that) and gives it back to
// the sidebar on Left (Right when mirrored), Escape and Back when no control used the key, as the
// other tabs do.
FocusScope {
    id: shell
    objectName: "tvSettingsShell"

    property bool shouldHaveFocus: false
    signal returnToSidebar()
    readonly property alias settingsScreen: settingsScreen
    property Item lastFocused: null

    function requestInitialFocus() {
        Qt.callLater(() => {
            if (!shell.shouldHaveFocus)
                return
            if (lastFocused && lastFocused.visible)
                lastFocused.forceActiveFocus()
            else
                settingsScreen.focusFirst()
        })
    }
    onShouldHaveFocusChanged: if (shouldHaveFocus) requestInitialFocus()
    Component.onCompleted: if (shouldHaveFocus) requestInitialFocus()

    Connections {
        target: shell.Window.window
        function onActiveFocusItemChanged() {
            const item = shell.Window.window ? shell.Window.window.activeFocusItem : null
            for (let node = item; node; node = node.parent) {
                if (node === settingsScreen) {
                    shell.lastFocused = item
                    return
                }
            }
        }
    }

    SettingsScreen {
        id: settingsScreen
        anchors.fill: parent
        focus: true
    }

    Keys.onPressed: (event) => {
        if (event.isAutoRepeat)
            return
        if (AppTheme.readingKey(event.key) === Qt.Key_Left || event.key === Qt.Key_Escape
                || event.key === Qt.Key_Back) {
            shell.returnToSidebar()
            event.accepted = true
        }
    }
}
