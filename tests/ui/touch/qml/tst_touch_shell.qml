import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Touch
import Zuvelo.Screens.Touch.Testing
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The bottom-bar shell: the tab it opens on, the bar by keys and clicks, the saved tab, the
// first load, and the layout choice of the home page.
Item {
    id: root
    width: 480
    height: 800

    FakeTVCatalogue { id: catalogue }
    StackView { id: stack; anchors.fill: parent }
    Component { id: shellComponent; MainNavigationScreen { } }
    Component { id: adaptiveComponent; AdaptiveNavigationScreen { } }
    SignalSpy { id: saved; target: TouchServices; signalName: "navigationStateSaved" }
    SignalSpy { id: quickAccess; target: TVServices; signalName: "quickAccessRequested" }

    TestCase {
        name: "TouchShell"
        when: windowShown

        function init() {
            catalogue.reset()
            catalogue.generateMixed(6, 6)
            TVServices.source = catalogue
            TouchServices.source = catalogue
            FakeTouchSession.reset()
            saved.clear()
            quickAccess.clear()
        }
        function cleanup() {
            stack.clear(StackView.Immediate)
            FakeTouchSession.forceTouchLayout(false)
        }

        function createShell(props) {
            const shell = stack.push(shellComponent, props || {}, StackView.Immediate)
            verify(shell)
            waitForRendering(shell)  // the bar's entries are laid out
            return shell
        }

        function test_opensOnTheGivenOrSavedTab_data() {
            return [
                { tag: "movies", props: { initialTabIndex: 2 }, index: 2 },
                { tag: "too large", props: { initialTabIndex: 9 }, index: 3 },
                { tag: "negative", props: { initialTabIndex: -1 }, index: 0 },
                { tag: "saved 10 minutes ago", saved: 1, props: {}, index: 1 },
                { tag: "nothing saved", props: {}, index: 0 },
                { tag: "given beats saved", saved: 1, props: { initialTabIndex: 3 }, index: 3 }
            ]
        }
        function test_opensOnTheGivenOrSavedTab(data) {
            if (data.saved !== undefined)
                FakeTouchSession.lastTab = data.saved
            const shell = createShell(data.props)
            compare(shell.shownIndex, data.index)
            tryCompare(shell, "currentIndex", data.index)
            verify(shell.currentTab.visible)
        }

        function test_barByKeys() {
            const shell = createShell({ initialTabIndex: 0 })
            const border = findChild(shell, "navBarFocusBorder")
            verify(!border.visible)
            // Down from the home's last control reaches the bar.
            shell.focusTab()
            shell.forceActiveFocus()
            for (let i = 0; i < 40 && !shell.isNavBarFocused; ++i)
                keyClick(Qt.Key_Down)
            verify(shell.isNavBarFocused)
            verify(border.visible)
            keyClick(Qt.Key_Left)
            compare(shell.currentIndex, 0, "no wrap at the first tab")
            compare(saved.count, 0)
            keyClick(Qt.Key_Right)
            compare(shell.currentIndex, 1)
            compare(saved.count, 1)
            compare(saved.signalArguments[0][0], "/home/live-tv")
            compare(saved.signalArguments[0][1], 1)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(shell.currentIndex, 3)
            keyClick(Qt.Key_Right)
            compare(shell.currentIndex, 3, "no wrap at the last tab")
            compare(saved.count, 3)
            verify(findChild(shell, "navTab3").activeFocus, "the ring is on the shown tab's entry")
            keyClick(Qt.Key_Up)
            verify(!shell.isNavBarFocused)
            verify(!border.visible)
            compare(saved.count, 3, "Up and Down save nothing")
        }

        // Shift+Tab from the bar takes the keys back into the tab: the bar's border goes, so
        // one ring shows, and Down leads to the bar again.
        function test_tabbingOffTheBarLeavesIt() {
            const shell = createShell({ initialTabIndex: 0 })
            const border = findChild(shell, "navBarFocusBorder")
            shell.focusTab()
            for (let i = 0; i < 40 && !shell.isNavBarFocused; ++i)
                keyClick(Qt.Key_Down)
            verify(shell.isNavBarFocused)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(!shell.navBar.activeFocus, "the keys left the bar")
            verify(!shell.isNavBarFocused)
            verify(!border.visible)
            keyClick(Qt.Key_Right)
            compare(shell.currentIndex, 0, "Right does not walk a bar without the keys")
            for (let i = 0; i < 40 && !shell.isNavBarFocused; ++i)
                keyClick(Qt.Key_Down)
            verify(shell.isNavBarFocused)
            verify(findChild(shell, "navTab0").activeFocus)
        }

        function test_quickAccessFromAnywhere() {
            const shell = createShell({ initialTabIndex: 1 })
            keyClick(Qt.Key_F1)
            compare(quickAccess.count, 1)
            shell.focusBar()
            keyClick(Qt.Key_Menu)
            compare(quickAccess.count, 2)
        }

        function test_barClickSwitchesAndSaves() {
            const shell = createShell({ initialTabIndex: 0 })
            shell.focusBar()
            mouseClick(findChild(shell, "navTab2"))
            compare(shell.currentIndex, 2)
            verify(!shell.isNavBarFocused, "a tap leaves the bar unfocused")
            compare(saved.count, 1)
            compare(saved.signalArguments[0][0], "/home/movies")
            // The movies tab comes from another module; without it the page is empty.
            verify(shell.moviesTab.visible)
        }

        function test_otherScreensSwitchTheMountedShell() {
            const shell = createShell({ initialTabIndex: 0 })
            compare(TouchServices.shell, shell)
            TouchServices.navigateToTab(3)
            compare(shell.currentIndex, 3)
            stack.clear(StackView.Immediate)
            tryCompare(TouchServices, "shell", null)
            TouchServices.navigateToTab(1)  // no shell: nothing happens
        }

        function test_firstLoadOnlyWhenEmptyAndIdle_data() {
            return [
                { tag: "empty and idle", items: 0, loading: false, loads: 1 },
                { tag: "items present", items: 3, loading: false, loads: 0 },
                { tag: "a load running", items: 0, loading: true, loads: 0 }
            ]
        }
        function test_firstLoadOnlyWhenEmptyAndIdle(data) {
            catalogue.reset()
            if (data.items > 0)
                catalogue.generateMixed(data.items, 0)
            catalogue.loading = data.loading
            createShell({ initialTabIndex: 1 })
            wait(50)
            compare(catalogue.loadRequests, data.loads)
        }

        function test_homeLeadsToTheTouchOrTheTVShell() {
            FakeTouchSession.forceTouchLayout(true)
            const touch = stack.push(adaptiveComponent, { initialTabIndex: 2 }, StackView.Immediate)
            verify(touch.shell)
            compare(touch.shell.objectName, "mainNavigationScreen")
            compare(touch.shell.currentIndex, 2)
            stack.clear(StackView.Immediate)
            FakeTouchSession.forceTouchLayout(false)
            const tv = stack.push(adaptiveComponent, { initialTabIndex: 2 }, StackView.Immediate)
            compare(tv.shell.objectName, "modernTVNavigationScreen")
            compare(tv.shell.selectedIndex, 2)
        }

        // The tab saved by one layout opens as the same tab in the other: each numbers its tabs
        // its own way, and the saved route names the tab; one the other layout lacks opens home.
        function test_theSavedTabOpensTheSameTabInEitherLayout_data() {
            return [
                { tag: "TV settings, touch", touch: true, index: 5, route: "/home/settings", shell: "mainNavigationScreen", shown: 0 },
                { tag: "TV live, touch", touch: true, index: 2, route: "/home/live_tv", shell: "mainNavigationScreen", shown: 1 },
                { tag: "TV series, touch", touch: true, index: 4, route: "/home/series", shell: "mainNavigationScreen", shown: 3 },
                { tag: "touch movies, TV", touch: false, index: 2, route: "/home/movies", shell: "modernTVNavigationScreen", shown: 3 },
                { tag: "touch home, TV", touch: false, index: 0, route: "/home", shell: "modernTVNavigationScreen", shown: 0 },
                { tag: "touch live, TV", touch: false, index: 1, route: "/home/live-tv", shell: "modernTVNavigationScreen", shown: 2 },
                { tag: "TV search, TV", touch: false, index: 1, route: "/home/search", shell: "modernTVNavigationScreen", shown: 1 },
                { tag: "touch series, touch", touch: true, index: 3, route: "/home/series", shell: "mainNavigationScreen", shown: 3 },
            ]
        }
        function test_theSavedTabOpensTheSameTabInEitherLayout(data) {
            FakeTouchSession.forceTouchLayout(data.touch)
            const page = stack.push(adaptiveComponent, { initialTabIndex: data.index, initialTabRoute: data.route },
                                    StackView.Immediate)
            compare(page.shell.objectName, data.shell)
            compare(data.touch ? page.shell.shownIndex : page.shell.selectedIndex, data.shown)
        }
    }
}
