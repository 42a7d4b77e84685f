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
    }
}
