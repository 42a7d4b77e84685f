import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The TV shell in a page stack like the window's: a page opened from a grid and closed again
// gives the user back the focused card in view, with its ring, whatever the wheel did meanwhile.
Item {
    id: root
    width: 1280
    height: 720

    FakeTVCatalogue { id: catalogue }

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
    }
    // The window's Back, as the app has it.
    Shortcut {
        sequence: "Esc"
        enabled: stack.depth > 1
        onActivated: stack.pop()
    }
    // The player, or a detail page, over the shell.
    Connections {
        target: TVServices
        function onNavigationRequested(location) { stack.push(pageComponent, { objectName: location }) }
        function onPageRequested(screen) { stack.push(pageComponent, { objectName: screen }) }
    }
    Component {
        id: pageComponent
        FocusScope {
            Rectangle { anchors.fill: parent; color: "#222222"; focus: true }
        }
    }
    Component { id: shellComponent; ModernTVNavigationScreen { } }

    TestCase {
        name: "TVPageReturn"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            stack.clear()
        }

        function cleanup() {
            stack.clear()
        }

        function test_wheelScrolledGridShowsTheFocusedCardOnReturn_data() {
            return [
                { tag: "live", entry: 2, tabName: "liveTVTab", index: "focusedChannelIndex", card: "" },
                { tag: "movies", entry: 3, tabName: "moviesTab", index: "focusedMovieIndex", card: "movieCard" },
                { tag: "series", entry: 4, tabName: "seriesTab", index: "focusedSeriesIndex", card: "" },
            ]
        }
        function test_wheelScrolledGridShowsTheFocusedCardOnReturn(data) {
            if (data.tag === "live")
                catalogue.generate(200, [])
            else if (data.tag === "movies")
                catalogue.generateMovies(200, "Drama")
            else
                for (let i = 0; i < 200; ++i)
                    catalogue.addSeries("Show " + i, "Drama")
            const shell = stack.push(shellComponent, { initialTabIndex: data.entry })
            stack.forceActiveFocus()
            tryVerify(() => shell.entry(data.entry).activeFocus)
            keyClick(Qt.Key_Right)
            const tab = shell.currentTab
            compare(tab.objectName, data.tabName)
            tryVerify(() => tab.browsing, 2000)
            // Into the grid by the keys: the search field first where the tab has one.
            keyClick(Qt.Key_Right)
            if (tab.zone !== "content")
                keyClick(Qt.Key_Down)
            compare(tab.zone, "content")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            const focused = tab[data.index]
            verify(focused > 0)
            const grid = tab.grid
            // The card's ring is seen: it is ringed and lies whole inside the grid.
            const ringSeen = () => {
                const cell = grid.itemAtIndex(tab[data.index])
                if (!cell)
                    return false
                const card = data.card ? findChild(cell, data.card) : cell
                if (!card.focused)
                    return false
                const area = card.mapToItem(grid, 0, 0, card.width, card.height)
                return area.y >= 0 && area.y + area.height <= grid.height
            }
            tryVerify(ringSeen)

            // The wheel takes the grid far down, the focused card with it.
            for (let i = 0; i < 30 && grid.contentY < grid.originY + 3 * grid.height; ++i) {
                mouseWheel(grid, grid.width / 2, grid.height / 2, 0, -360)
                wait(20)
            }
            tryVerify(() => !grid.moving, 3000)
            verify(!ringSeen(), "the wheel left the focused card in view")

            // Select first brings the focused card back; then it opens the card's page, and Back
            // closes it.
            keyClick(Qt.Key_Return)
            compare(stack.depth, 1)
            tryVerify(ringSeen)
            keyClick(Qt.Key_Return)
            compare(stack.depth, 2)
            tryVerify(() => !stack.busy)
            keyClick(Qt.Key_Escape)
            compare(stack.depth, 1)
            tryVerify(() => !stack.busy)
            tryVerify(() => grid.activeFocus)
            compare(tab[data.index], focused)
            tryVerify(ringSeen, 2000, "no ring in view after coming back")
        }

        // The pointer used while the sidebar or the filters hold the keys: what it clicks takes
        // the keys, with its ring, and keeps them when the sidebar lets go (not the tab's first
        // stop, as the keys' way in has).
        function test_clickTakesTheKeys_data() {
            return [
                { tag: "movies card", entry: 3, index: "focusedMovieIndex", what: "card", from: "sidebar" },
                { tag: "movies search", entry: 3, what: "search", from: "sidebar" },
                { tag: "movies search from the filters", entry: 3, what: "search", from: "filters" },
                { tag: "series card", entry: 4, index: "focusedSeriesIndex", what: "card", from: "sidebar" },
                { tag: "series search", entry: 4, what: "search", from: "sidebar" },
                { tag: "series search from the filters", entry: 4, what: "search", from: "filters" },
                { tag: "live search", entry: 2, what: "search", from: "sidebar" },
                { tag: "live search from the filters", entry: 2, what: "search", from: "filters" },
            ]
        }
        function test_clickTakesTheKeys(data) {
            if (data.entry === 2)
                catalogue.generate(40, [])
            else if (data.entry === 3)
                catalogue.generateMovies(40, "Drama")
            else
                for (let i = 0; i < 40; ++i)
                    catalogue.addSeries("Show " + i, "Drama")
            const shell = stack.push(shellComponent, { initialTabIndex: data.entry })
            stack.forceActiveFocus()
            tryVerify(() => shell.entry(data.entry).activeFocus)
            const tab = shell.currentTab
            tryVerify(() => tab.browsing, 2000)
            const grid = tab.grid
            tryVerify(() => grid.itemAtIndex(5) !== null)
            verify(shell.sidebarFocused)
            if (data.from === "filters") {
                keyClick(Qt.Key_Right)
                tryVerify(() => !shell.sidebarFocused && tab.activeFocus && !grid.activeFocus)
            }

            if (data.what === "search") {
                const field = tab.searchField
                mouseClick(field, field.width / 2, field.height / 2)
                keyClick(Qt.Key_D)
                keyClick(Qt.Key_R)
                wait(50)  // the tab's own focus moves run on the next turn
                verify(field.activeFocus, "the clicked field lost the keys")
                compare(field.text, "dr")
                // Its frame is the ring.
                compare(field.parent.border.width, 2)
                return
            }
            const cell = grid.itemAtIndex(5)
            // Click the card where it is seen: the header above the cards settles its height on a
            // later frame than the cards arrive (its "no match" block goes then).
            tryVerify(() => {
                const middle = cell.mapToItem(grid, cell.width / 2, cell.height / 2)
                return middle.y >= 0 && middle.y <= grid.height
            }, 2000, "the card is not in view")
            mouseClick(cell, cell.width / 2, cell.height / 2)
            compare(stack.depth, 2)
            tryVerify(() => !stack.busy)
            keyClick(Qt.Key_Escape)
            compare(stack.depth, 1)
            tryVerify(() => !stack.busy)
            tryVerify(() => grid.activeFocus, 2000, "the grid does not have the keys after coming back")
            compare(tab[data.index], 5)
            // The keys go on from the card clicked (not the first of its row in either grid).
            keyClick(Qt.Key_Left)
            compare(tab[data.index], 4)
        }
    }
}
