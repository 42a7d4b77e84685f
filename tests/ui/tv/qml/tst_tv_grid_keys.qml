import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The TV shell in a page stack like the window's, its grids worked as a user does: arrows held
// down, the mouse wheel between key presses. Whatever the keys do happens on the one ringed card
// the user can see.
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
        name: "TVGridKeys"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            stack.clear()
        }

        function cleanup() {
            stack.clear()
        }

        // A key held down for `repeats` repeats of the keyboard, about 30 a second.
        function hold(key, repeats) {
            keyPress(key)
            for (let i = 0; i < repeats; ++i) {
                wait(30)
                HeldKey.repeat(root, key)
            }
            keyRelease(key)
        }

        function enterTab(entry, tabName) {
            const shell = stack.push(shellComponent, { initialTabIndex: entry })
            stack.forceActiveFocus()
            tryVerify(() => shell.entry(entry).activeFocus)
            keyClick(Qt.Key_Right)
            const tab = shell.currentTab
            compare(tab.objectName, tabName)
            if (tab.browsing !== undefined)
                tryVerify(() => tab.browsing, 2000)
            return { shell: shell, tab: tab }
        }

        // Whether the card of a grid cell (found by name) is drawn ringed.
        function isRinged(cell, cardName) {
            const card = findChild(cell, cardName)
            return !!card && (card.focused !== undefined ? card.focused : cell.focused)
        }
        // The one ringed card is the one at `index`, and it lies whole inside the grid.
        function ringSeen(grid, cardName, index) {
            const cell = grid.itemAtIndex(index)
            if (!cell || !isRinged(cell, cardName))
                return false
            const cells = grid.contentItem.children
            for (let i = 0; i < cells.length; ++i) {
                const other = cells[i]
                if (other !== cell && other.index !== undefined && other.visible && isRinged(other, cardName))
                    return false
            }
            const card = findChild(cell, cardName)
            const area = card.mapToItem(grid, 0, 0, card.width, card.height)
            return area.y >= 0 && area.y + area.height <= grid.height
        }

        function test_heldArrowRunsThroughListAndGrid_data() {
            return [
                { tag: "live", entry: 2, tabName: "liveTVTab", list: "focusedCategoryIndex",
                  index: "focusedChannelIndex", columns: "columnsInRow", card: "channelCard", listZone: "categories" },
                { tag: "series", entry: 4, tabName: "seriesTab", list: "focusedGenreIndex",
                  index: "focusedSeriesIndex", columns: "columns", card: "seriesCard", listZone: "sidebar" },
            ]
        }
        function test_heldArrowRunsThroughListAndGrid(data) {
            const countries = ["US", "GB", "FR", "DE", "IT", "ES", "KE", "NG", "BR", "IN", "JP", "CA"]
            if (data.tag === "live") {
                catalogue.generate(600, countries)
            } else {
                for (let i = 0; i < 600; ++i)
                    catalogue.addSeries("Show " + i, "Genre " + countries[i % countries.length])
            }
            const ui = enterTab(data.entry, data.tabName)
            const tab = ui.tab

            // The list at the left: a held Down runs down it, a held Up stops at its top.
            compare(tab.zone, data.listZone)
            hold(Qt.Key_Down, 5)
            compare(tab[data.list], 6)
            hold(Qt.Key_Up, 8)
            compare(tab[data.list], 0)
            verify(!ui.shell.sidebarFocused)
            compare(tab.zone, data.listZone)

            // Into the grid, through the search field where the tab stops there.
            keyClick(Qt.Key_Right)
            if (tab.zone !== "content")
                keyClick(Qt.Key_Down)
            compare(tab.zone, "content")
            compare(tab[data.index], 0)
            const columns = tab[data.columns]
            verify(columns > 1)
            const grid = tab.grid
            hold(Qt.Key_Down, 11)
            compare(tab[data.index], 12 * columns)
            tryVerify(() => ringSeen(grid, data.card, tab[data.index]), 1000, "no ring in view after a held Down")
            hold(Qt.Key_Right, columns + 2)
            compare(tab[data.index], 13 * columns - 1)
            // At the grid's first column and first row a held key stops: leaving the grid takes
            // a press of its own.
            hold(Qt.Key_Left, columns + 2)
            compare(tab[data.index], 12 * columns)
            compare(tab.zone, "content")
            hold(Qt.Key_Up, 14)
            compare(tab[data.index], 0)
            compare(tab.zone, "content")
            verify(grid.activeFocus)
            tryVerify(() => ringSeen(grid, data.card, 0), 1000, "no ring in view after a held Up")
            compare(stack.depth, 1)
        }

        // Back up at the first row, the tab shows its top as when it opened: the heading and the
        // search field above the grid, whether Up was pressed row by row or held.
        function test_upToTheFirstRowShowsTheTopOfTheTab_data() {
            return [
                { tag: "live, held", entry: 2, tabName: "liveTVTab", index: "focusedChannelIndex", columns: "columnsInRow", card: "channelCard", held: true },
                { tag: "live, pressed", entry: 2, tabName: "liveTVTab", index: "focusedChannelIndex", columns: "columnsInRow", card: "channelCard", held: false },
                { tag: "movies", entry: 3, tabName: "moviesTab", index: "focusedMovieIndex", columns: "columnsInRow", card: "movieCard", held: false },
                { tag: "series", entry: 4, tabName: "seriesTab", index: "focusedSeriesIndex", columns: "columns", card: "seriesCard", held: true },
            ]
        }
        function test_upToTheFirstRowShowsTheTopOfTheTab(data) {
            if (data.tag.startsWith("live"))
                catalogue.generate(200, [])
            else if (data.tag === "movies")
                catalogue.generateMovies(200, "Drama")
            else
                for (let i = 0; i < 200; ++i)
                    catalogue.addSeries("Show " + i, "Drama")
            const tab = enterTab(data.entry, data.tabName).tab
            keyClick(Qt.Key_Right)
            if (tab.zone !== "content")
                keyClick(Qt.Key_Down)
            compare(tab.zone, "content")
            const grid = tab.grid
            // The view's origin may shift as it lays out rows out of sight: the top is where it is now.
            const atTop = () => Math.abs(grid.contentY - (grid.originY - grid.topMargin)) < 1
            verify(atTop())
            const columns = tab[data.columns]
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Down)
            compare(tab[data.index], 4 * columns)
            tryVerify(() => grid.contentY > grid.originY + grid.cellHeight, 1000, "the grid did not scroll down")

            if (data.held)
                hold(Qt.Key_Up, 8)
            else
                for (let i = 0; i < 4; ++i)
                    keyClick(Qt.Key_Up)
            compare(tab[data.index], 0)
            compare(tab.zone, "content")
            verify(grid.activeFocus)
            tryVerify(atTop, 1000, "the grid is not at its top")
            // The search field shows whole, wherever the tab puts it.
            const field = tab.searchField || findChild(tab, "seriesSearch")
            verify(field)
            const area = field.mapToItem(tab, 0, 0, field.width, field.height)
            verify(area.y >= 0 && area.y + area.height <= grid.mapToItem(tab, 0, 0).y + grid.height,
                   "the search field is out of view")
            if (grid.headerItem)
                verify(field.mapToItem(grid, 0, 0).y >= 0, "the search field is scrolled out of the grid")
            verify(ringSeen(grid, data.card, 0))
        }

        // The search screen with the first result of "F" over many films selected.
        function searchFilms() {
            for (let i = 0; i < 60; ++i)
                catalogue.addMovie("Film " + i)
            const screen = enterTab(1, "searchScreen").tab
            screen.controller.debounceInterval = 20
            tryVerify(() => screen.hasFocus)
            for (const key of [Qt.Key_Down, Qt.Key_Down, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Return])  // "F"
                keyClick(key)
            tryVerify(() => screen.resultCount >= 30, 2000)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            for (let i = 0; i < 7; ++i)
                keyClick(Qt.Key_Right)                 // off "0" into the results
            verify(screen.inResults)
            compare(screen.selectedResult, 0)
            return screen
        }

        // The search's results scroll smoothly after the selection; under a held arrow the view
        // keeps up with it, so the selected result never leaves the user's sight.
        function test_heldArrowKeepsTheSearchResultInSight() {
            const screen = searchFilms()
            const grid = screen.resultGrid
            // At least half of the selected card shows.
            const inSight = () => {
                const item = grid.itemAtIndex(screen.selectedResult)
                if (!item || !item.highlighted)
                    return false
                const card = findChild(item, "resultCard")
                const area = card.mapToItem(grid, 0, 0, card.width, card.height)
                return Math.min(area.y + area.height, grid.height) - Math.max(area.y, 0) >= area.height / 2
            }
            keyPress(Qt.Key_Down)
            for (let i = 1; i < 9; ++i) {
                wait(30)
                HeldKey.repeat(root, Qt.Key_Down)
                compare(screen.selectedResult, 3 * (i + 1))
                verify(inSight(), "the selected result is out of sight at repeat " + i)
            }
            keyRelease(Qt.Key_Down)
            tryVerify(inSight)
        }

        function test_firstKeyAfterTheWheelShowsTheFocusedCard_data() {
            return [
                { tag: "live", entry: 2, tabName: "liveTVTab", index: "focusedChannelIndex", columns: "columnsInRow", card: "channelCard" },
                { tag: "movies", entry: 3, tabName: "moviesTab", index: "focusedMovieIndex", columns: "columnsInRow", card: "movieCard" },
                { tag: "series", entry: 4, tabName: "seriesTab", index: "focusedSeriesIndex", columns: "columns", card: "seriesCard" },
            ]
        }
        function test_firstKeyAfterTheWheelShowsTheFocusedCard(data) {
            if (data.tag === "live")
                catalogue.generate(200, [])
            else if (data.tag === "movies")
                catalogue.generateMovies(200, "Drama")
            else
                for (let i = 0; i < 200; ++i)
                    catalogue.addSeries("Show " + i, "Drama")
            const tab = enterTab(data.entry, data.tabName).tab
            keyClick(Qt.Key_Right)
            if (tab.zone !== "content")
                keyClick(Qt.Key_Down)
            compare(tab.zone, "content")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            const focused = tab[data.index]
            const columns = tab[data.columns]
            compare(focused, columns + 1)
            const grid = tab.grid
            tryVerify(() => ringSeen(grid, data.card, focused))

            // The wheel takes the focused card out of sight; the keys come while the grid may
            // still glide.
            const wheelAway = () => {
                const from = grid.contentY
                for (let i = 0; i < 30 && grid.contentY < from + 2 * grid.height; ++i) {
                    mouseWheel(grid, grid.width / 2, grid.height / 2, 0, -360)
                    wait(20)
                }
                verify(!ringSeen(grid, data.card, tab[data.index]), "the wheel left the focused card in view")
            }
            // Select after the wheel brings the ringed card back instead of opening it unseen.
            wheelAway()
            keyClick(Qt.Key_Return)
            compare(stack.depth, 1)
            compare(tab[data.index], focused)
            tryVerify(() => ringSeen(grid, data.card, focused), 1000, "Select did not bring the card back")
            wait(200)
            verify(ringSeen(grid, data.card, focused), "the glide took the card away again")
            // So does an arrow: it moves from where the user sees the ring.
            wheelAway()
            keyClick(Qt.Key_Down)
            compare(tab[data.index], focused)
            tryVerify(() => ringSeen(grid, data.card, focused), 1000, "Down did not bring the card back")
            keyClick(Qt.Key_Down)
            compare(tab[data.index], focused + columns)
            tryVerify(() => ringSeen(grid, data.card, focused + columns))
            // The ringed card in view opens at once.
            keyClick(Qt.Key_Return)
            compare(stack.depth, 2)
        }

        // Arrows pressed as soon as the keys leave the sidebar, while its labels still fold away
        // and the grid's cards grow into the room: the ringed card stays in view as they grow, so
        // the next arrow moves on from it instead of only bringing it back.
        function test_focusedCardStaysInViewAsTheGridGrows_data() {
            return [
                { tag: "live", entry: 2, tabName: "liveTVTab", index: "focusedChannelIndex", columns: "columnsInRow", card: "channelCard" },
                { tag: "movies", entry: 3, tabName: "moviesTab", index: "focusedMovieIndex", columns: "columnsInRow", card: "movieCard" },
                { tag: "series", entry: 4, tabName: "seriesTab", index: "focusedSeriesIndex", columns: "columns", card: "seriesCard" },
            ]
        }
        function test_focusedCardStaysInViewAsTheGridGrows(data) {
            if (data.tag === "live")
                catalogue.generate(200, [])
            else if (data.tag === "movies")
                catalogue.generateMovies(200, "Drama")
            else
                for (let i = 0; i < 200; ++i)
                    catalogue.addSeries("Show " + i, "Drama")
            const ui = enterTab(data.entry, data.tabName)
            const tab = ui.tab
            // Back to the sidebar, its labels open, then straight down into the grid.
            const sidebar = findChild(ui.shell, "tvSidebar")
            const folded = () => sidebar.width === ui.shell.railWidth
            keyClick(Qt.Key_Left)
            verify(ui.shell.sidebarFocused)
            tryVerify(() => sidebar.width === ui.shell.railWidth + ui.shell.labelStripWidth, 2000)
            const grid = tab.grid
            const narrow = grid.cellWidth
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            if (tab.zone !== "content")
                keyClick(Qt.Key_Down)
            compare(tab.zone, "content")
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Down)
            tryVerify(folded, 2000)
            verify(grid.cellWidth > narrow, "the cards did not grow")
            tryVerify(() => ringSeen(grid, data.card, tab[data.index]), 1000, "the ringed card grew out of view")
            const focused = tab[data.index]
            keyClick(Qt.Key_Down)
            compare(tab[data.index], focused + tab[data.columns])
        }

        function test_firstKeyAfterTheWheelShowsTheSearchResult() {
            const screen = searchFilms()
            keyClick(Qt.Key_Right)
            compare(screen.selectedResult, 1)
            const grid = screen.resultGrid
            const resultSeen = () => {
                const item = grid.itemAtIndex(screen.selectedResult)
                if (!item || !item.highlighted)
                    return false
                const card = findChild(item, "resultCard")
                const area = card.mapToItem(grid, 0, 0, card.width, card.height)
                return area.y >= 0 && area.y + area.height <= grid.height
            }
            tryVerify(resultSeen)
            for (let i = 0; i < 30 && grid.contentY < grid.originY + 3 * grid.height; ++i) {
                mouseWheel(grid, grid.width / 2, grid.height / 2, 0, -360)
                wait(20)
            }
            verify(!resultSeen(), "the wheel left the result in view")
            keyClick(Qt.Key_Return)
            compare(stack.depth, 1)
            compare(screen.selectedResult, 1)
            tryVerify(resultSeen, 1000, "Select did not bring the result back")
            wait(200)
            verify(resultSeen(), "the glide took the result away again")
            keyClick(Qt.Key_Return)
            compare(stack.depth, 2)
        }
    }
}
