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
    // The route the index was saved under, when it came from the saved state: each layout
    // numbers its tabs its own way, and the route names the same tab in both.
    property string initialTabRoute: ""
    readonly property bool useTVLayout: TouchServices.shouldUseTVLayout(width, height)
    function tabIndexFor(tvLayout) {
        if (initialTabIndex === undefined || initialTabIndex === null || initialTabRoute === "")
            return initialTabIndex
        return TouchServices.homeTabIndex(initialTabRoute, Number(initialTabIndex), tvLayout)
    }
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
        ModernTVNavigationScreen { initialTabIndex: page.tabIndexFor(true) }
    }
    Component {
        id: touchShell
        MainNavigationScreen {
            initialTabIndex: page.tabIndexFor(false)
            pageStack: page.StackView.view
        }
    }
}
