import QtQuick
import QtQuick.Controls
import Zuvelo.Screens.TV
import Zuvelo.Screens.Touch

// The home path's page: the TV shell where the TV layout applies, else the touch shell. The
// layout test runs again whenever the page's size changes.
FocusScope {
    id: page
    objectName: "adaptiveNavigationScreen"

    property var initialTabIndex: undefined
    readonly property bool useTVLayout: TouchServices.shouldUseTVLayout(width, height)
    readonly property alias shell: shellLoader.item
    StackView.onActivated: console.info("📄 Screen ready:", objectName)

    Loader {
        id: shellLoader
        anchors.fill: parent
        focus: true
        sourceComponent: page.useTVLayout ? tvShell : touchShell
    }

    Component {
        id: tvShell
        ModernTVNavigationScreen { initialTabIndex: page.initialTabIndex }
    }
    Component {
        id: touchShell
        MainNavigationScreen {
            initialTabIndex: page.initialTabIndex
            pageStack: page.StackView.view
        }
    }
}
