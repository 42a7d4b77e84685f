import QtQuick
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n
import Zuvelo.Testing
import Zuvelo.Theme

// The movies tab inside the shell, worked by keys only: filters, search field and poster grid.
Item {
    id: root
    // Three poster columns beside the filters, as on a small window.
    width: 1000
    height: 720

    FakeTVCatalogue { id: catalogue }
    Component { id: shellComponent; ModernTVNavigationScreen { anchors.fill: parent; initialTabIndex: 3 } }
    SignalSpy { id: navigation; target: TVServices; signalName: "navigationRequested" }

    UiTestCase {
        name: "MoviesTab"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            navigation.clear()
        }

        function cleanup() {
            Localization.language = "en"
        }

        function enterMoviesTab() {
            const shell = createTemporaryObject(shellComponent, root)
            verify(shell)
            tryVerify(() => shell.entry(3).activeFocus)
            keyClick(Qt.Key_Right)
            const tab = shell.currentTab
            compare(tab.objectName, "moviesTab")
            tryVerify(() => tab.controller.loaded, 2000)
            return { shell: shell, tab: tab }
        }

        function test_filtersMoveWithoutWrapAndRightApplies() {
            catalogue.generateMovies(10, "Drama")
            catalogue.addMovie("Heat (1995)", "Action")
            const ui = enterMoviesTab()
            const tab = ui.tab
            tryVerify(() => tab.categoryList.activeFocus)
            compare(tab.controller.categories.map(c => c.id), ["all", "year_1995", "genre_drama"])
            keyClick(Qt.Key_Up)
            compare(tab.focusedCategoryIndex, 0)
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Down)
            compare(tab.focusedCategoryIndex, 2)
            compare(tab.controller.selectedIndex, 0)   // moving is not choosing
            // The focused filter wears the theme's ring; the chosen one is only shaded.
            verifyThemesRing(tab.categoryList.itemAtIndex(2), AppTheme, "focused filter")
            compare(framesShown(tab.categoryList.itemAtIndex(0)).length, 0)
            // A held key moves one step only.
            verify(!tab.handleKey({ key: Qt.Key_Up, isAutoRepeat: true }))
            compare(tab.focusedCategoryIndex, 2)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            compare(tab.controller.selectedIndex, 1)
            compare(tab.cardCount, 1)
            compare(tab.zone, "categories")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)                     // applies the focused entry at once
            compare(tab.controller.selectedIndex, 2)
            compare(tab.cardCount, 10)
            compare(tab.zone, "searchBar")
            verify(tab.searchField.activeFocus)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            verify(ui.shell.sidebarFocused)
            tryVerify(() => ui.shell.entry(3).activeFocus)
        }

        // Down a long grid and back up: the focused card's grown ring and glow stay whole at the
        // grid's bottom and top edges, where the view scrolls to follow it.
        function test_ringWholeWhileScrolling() {
            catalogue.generateMovies(60, "Drama")
            const ui = enterMoviesTab()
            const tab = ui.tab
            const grid = tab.grid
            const ringInside = () => {
                const card = findChild(grid.itemAtIndex(tab.focusedMovieIndex), "movieCard")
                const area = card.mapToItem(grid, -12, -12, card.width + 24, card.height + 24)
                return card.focused && area.y >= 0 && area.y + area.height <= grid.height
            }
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            // The grid widens as the sidebar's names fold away and the filters narrow; the
            // cards grow with it.
            tryVerify(() => tab.width === ui.shell.width - ui.shell.railWidth
                            && findChild(tab, "moviesFilters").width === 200)
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Down)
                tryVerify(ringInside, 1000, "the ring is cut at the bottom on row " + (i + 1))
            }
            verify(grid.contentY > grid.originY)  // it did scroll
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Up)
                tryVerify(ringInside, 1000, "the ring is cut at the top going up, step " + (i + 1))
            }
        }

        function test_zonesAcrossSearchAndGrid() {
            catalogue.generateMovies(7, "Drama")
            const tab = enterMoviesTab().tab
            keyClick(Qt.Key_Right)
            compare(tab.zone, "searchBar")
            tryCompare(tab, "columnsInRow", 3)
            keyClick(Qt.Key_Up)
            verify(tab.searchField.activeFocus)        // nothing above the field
            keyClick(Qt.Key_Down)
            compare(tab.zone, "content")
            verify(tab.grid.activeFocus)
            const moves = [[Qt.Key_Right, 1], [Qt.Key_Right, 2], [Qt.Key_Down, 5], [Qt.Key_Down, 6],
                           [Qt.Key_Right, 6], [Qt.Key_Up, 3], [Qt.Key_Left, 3]]
            for (const [key, expected] of moves) {
                keyClick(key)
                compare(tab.focusedMovieIndex, expected, "after key " + key)
            }
            compare(tab.zone, "categories")            // left from the first column
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            compare(tab.focusedMovieIndex, 3)          // the card is remembered
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(tab.zone, "searchBar")             // up from the first row
            // One ring: the field in the grid's header has it, the remembered card does not.
            verify(tab.searchField.activeFocus)
            const card = () => findChild(tab.grid.itemAtIndex(tab.focusedMovieIndex), "movieCard")
            verify(!card().focused)
            keyClick(Qt.Key_Down)
            verify(card().focused)
        }

        function test_searchNarrowsAndSelectOpensThePlayer() {
            catalogue.generateMovies(5, "Drama")
            catalogue.addMovie("The Matrix", "Action")
            const ui = enterMoviesTab()
            const tab = ui.tab
            keyClick(Qt.Key_Right)
            verify(tab.searchField.activeFocus)
            keyClick(Qt.Key_Space)
            for (const letter of "MATRIX")
                keyClick(letter)
            compare(tab.controller.searchText, "matrix")
            compare(tab.cardCount, 1)
            compare(findChild(tab.grid.headerItem, "moviesAvailable").text, "1 movie available")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(navigation.count, 1)
            compare(navigation.signalArguments[0][0], "/player")
            compare(navigation.signalArguments[0][1], tab.controller.movies.channelAt(0))
            // Back returns to the sidebar; the tab keeps its place.
            keyClick(Qt.Key_Escape)
            tryVerify(() => ui.shell.entry(3).activeFocus)
            keyClick(Qt.Key_Right)
            tryVerify(() => tab.categoryList.activeFocus)
            compare(tab.controller.searchText, "matrix")
        }

        // A search that matches nothing: the block says so and the keys still lead out.
        function test_noMatchKeepsTheKeysInReach() {
            catalogue.generateMovies(3, "Drama")
            const tab = enterMoviesTab().tab
            keyClick(Qt.Key_Right)
            keyClick("q")
            compare(tab.cardCount, 0)
            const block = findChild(tab.grid.headerItem, "moviesNoMatch")
            verify(block.visible)
            compare(findChild(block, "moviesDebugCounts").visible, tab.controller.debugBuild)
            keyClick(Qt.Key_Down)
            compare(tab.zone, "searchBar")
            verify(tab.searchField.activeFocus)
            keyClick(Qt.Key_Left)
            compare(tab.zone, "categories")
            verify(tab.categoryList.activeFocus)
        }

        // A download brings the live channels first: the tab opened then guesses its movies from
        // the groups. When the films arrive they take the guesses' place, the keys on the first.
        function test_typedMoviesReplaceTheGuessedOnes() {
            for (let i = 0; i < 3; ++i)
                catalogue.addItem({ id: "live" + i, name: "BR: Canal " + i, type: "live", group: "BR | Movies" })
            const ui = enterMoviesTab()
            const tab = ui.tab
            compare(tab.cardCount, 3)
            compare(tab.controller.categories[0].count, 3)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            compare(tab.focusedMovieIndex, 1)

            catalogue.generateMovies(5, "Drama")
            tryCompare(tab, "cardCount", 5)
            compare(tab.controller.categories[0].count, 5)
            compare(tab.controller.categories.length, 1)
            compare(tab.focusedCategoryIndex, 0)
            compare(tab.focusedMovieIndex, 0)
            verify(tab.grid.activeFocus)
            keyClick(Qt.Key_Return)
            compare(navigation.count, 1)
            compare(catalogue.nameOf(navigation.signalArguments[0][1]), "Movie 0")
        }

        // A download's later batches and a refresh with a film in front, while the user is down
        // the grid, then with a genre chosen and a search typed: the new films show, the filter
        // counts follow, and the focused card, the focused filter and the scroll stay.
        function test_catalogueNoticesKeepThePlace() {
            catalogue.loading = true
            catalogue.generateMovies(60, "Drama")
            const ui = enterMoviesTab()
            const tab = ui.tab
            const grid = tab.grid
            const filterCount = (index) => findChild(tab.categoryList.itemAtIndex(index), "filterCount").text
            keyClick(Qt.Key_Right)                     // "All Movies"
            keyClick(Qt.Key_Down)
            // The sidebar's labels fold away and the cards take their size before the walk: the
            // grid's columns follow its width.
            tryVerify(() => tab.width === ui.shell.width - ui.shell.railWidth
                            && findChild(tab, "moviesFilters").width === 200)
            for (let i = 0; i < 10; ++i)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            compare(tab.focusedMovieIndex, 31)
            waitForRendering(grid)
            wait(50)
            verify(grid.contentY > 500, "scrolled down: " + grid.contentY)
            const seenAt = (index) => grid.itemAtIndex(index).mapToItem(grid, 0, 0).y
            const y = seenAt(31)
            const stays = (what, index, name) => {
                wait(50)                               // the view's layout after the change
                compare(tab.focusedMovieIndex, index, what)
                compare(grid.itemAtIndex(index).name, name, what)
                verify(findChild(grid.itemAtIndex(index), "movieCard").focused, what)
                verify(grid.activeFocus, what)
                fuzzyCompare(seenAt(index), y, 1, what)
            }
            catalogue.progress = 0.5
            stays("progress", 31, "Movie 31")
            catalogue.generateMovies(12, "Action")
            tryCompare(tab, "cardCount", 72)
            stays("batch", 31, "Movie 31")
            compare(tab.controller.categories.map(c => c.id + ":" + c.count),
                    ["all:72", "genre_drama:60", "genre_action:12"])
            compare(filterCount(0), "72")
            catalogue.insertItem(0, { id: "new", name: "New film", type: "vod", group: "Drama" })
            tryCompare(tab, "cardCount", 73)
            stays("refresh", 32, "Movie 31")
            keyClick(Qt.Key_Return)
            compare(catalogue.nameOf(navigation.signalArguments[0][1]), "Movie 31")

            // A genre chosen; a film of a year sorts its entry in above it.
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Left)
            compare(tab.zone, "categories")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(tab.cardCount, 61)
            catalogue.addMovie("Heat (1995)", "Drama")
            tryCompare(tab, "cardCount", 62)
            compare(tab.controller.categories.map(c => c.id), ["all", "year_1995", "genre_drama", "genre_action"])
            compare(tab.focusedCategoryIndex, 2)
            compare(tab.controller.selectedIndex, 2)
            verify(tab.categoryList.itemAtIndex(2).highlighted)
            compare(filterCount(2), "62")
            verify(tab.categoryList.activeFocus)

            // A search typed in the chosen genre: the field keeps the keys and its text through a
            // notice; down in the grid, later matches join after the focused card.
            keyClick(Qt.Key_Right)
            for (const letter of "movie 5")
                keyClick(letter)
            compare(tab.cardCount, 11)                 // "Movie 5", "Movie 50" to "Movie 59"
            catalogue.progress = 0.7
            wait(50)
            verify(tab.searchField.activeFocus)
            compare(tab.searchField.text, "movie 5")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            compare(tab.focusedMovieIndex, 4)
            const name = grid.itemAtIndex(4).name
            catalogue.generateMovies(60, "Drama")
            tryCompare(tab, "cardCount", 22)
            compare(tab.focusedMovieIndex, 4)
            compare(grid.itemAtIndex(4).name, name)
            verify(findChild(grid.itemAtIndex(4), "movieCard").focused)
            compare(tab.controller.selectedIndex, 2)
            compare(filterCount(2), "122")
            compare(tab.controller.searchText, "movie 5")
        }

        // Down a long list of years, a film of a newer year adds an entry above the focused one:
        // that entry stays where it is seen, with the highlight, and Select applies it.
        function test_newFilterAboveKeepsTheFocusedOneInPlace() {
            for (let year = 1960; year < 2000; ++year)
                catalogue.addMovie("Film (" + year + ")", "Drama")
            const tab = enterMoviesTab().tab
            const list = tab.categoryList
            tryVerify(() => list.activeFocus)
            for (let i = 0; i < 30; ++i)
                keyClick(Qt.Key_Down)
            wait(300)                                  // the list's scroll to the entry
            const entry = () => list.itemAtIndex(tab.focusedCategoryIndex)
            compare(findChild(entry(), "filterName").text, "1970")
            verify(list.contentY > 500, "scrolled down: " + list.contentY)
            const y = entry().mapToItem(list, 0, 0).y
            catalogue.addMovie("Late (2005)", "Drama")
            tryVerify(() => tab.controller.categories.length === 43)
            wait(50)
            compare(tab.focusedCategoryIndex, 31)
            compare(findChild(entry(), "filterName").text, "1970")
            verify(entry().highlighted)
            fuzzyCompare(entry().mapToItem(list, 0, 0).y, y, 1)
            keyClick(Qt.Key_Return)
            compare(tab.cardCount, 1)
        }

        // A long download notifies again and again while the tab puts its films on the shelf:
        // the films already there show, the loading view goes, and the next batch joins the grid.
        function test_filmsShowWhileTheDownloadGoesOn() {
            catalogue.generateMovies(40000, "Drama")
            catalogue.loading = true
            const tab = enterMoviesTab_loading().tab
            let steps = 0                              // the download's progress steps
            while (!tab.browsing && steps < 600) {
                catalogue.progress = ++steps / 1000
                wait(5)
            }
            verify(tab.browsing, "still loading after " + steps + " notices")
            verify(!findChild(tab, "moviesStatus").visible)
            compare(tab.cardCount, 40000)
            catalogue.generateMovies(5, "Action")
            tryCompare(tab, "cardCount", 40005)
            catalogue.loading = false
        }

        // Walked with the keys, a long filter list scrolls one entry per step: the focused entry
        // stays whole in sight however far down or back up the walk goes.
        function test_keyWalkKeepsTheFocusedFilterInSight() {
            for (let year = 1950; year < 2000; ++year)
                catalogue.addMovie("Film (" + year + ")", "Drama")
            const tab = enterMoviesTab().tab
            const list = tab.categoryList
            tryVerify(() => list.activeFocus)
            const entry = () => list.itemAtIndex(tab.focusedCategoryIndex)
            const walk = (key, steps) => {
                for (let i = 0; i < steps; ++i)
                    keyClick(key)
                wait(300)                              // the list's scroll to the entry
                const y = entry().mapToItem(list, 0, 0).y
                verify(y >= 0 && y + entry().height <= list.height,
                       "entry " + tab.focusedCategoryIndex + " at " + y + " in a list " + list.height + " high")
            }
            walk(Qt.Key_Down, 12)
            walk(Qt.Key_Down, 18)
            const before = list.contentY
            walk(Qt.Key_Down, 1)
            compare(list.contentY - before, entry().height)
            walk(Qt.Key_Up, 25)
            walk(Qt.Key_Up, 6)
            compare(list.contentY, 0)
            compare(tab.focusedCategoryIndex, 0)
        }

        function test_emptyAndLoadingViewsLeadBack() {
            catalogue.loading = true
            const ui = enterMoviesTab_loading()
            verify(findChild(ui.tab, "moviesStatus").visible)
            keyClick(Qt.Key_Left)
            tryVerify(() => ui.shell.entry(3).activeFocus)
            catalogue.generate(3, [])                  // live channels only
            catalogue.loading = false
            tryVerify(() => ui.tab.controller.loaded, 2000)
            verify(findChild(ui.tab, "moviesEmpty").visible)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Escape)
            tryVerify(() => ui.shell.entry(3).activeFocus)
        }

        function enterMoviesTab_loading() {
            const shell = createTemporaryObject(shellComponent, root)
            tryVerify(() => shell.entry(3).activeFocus)
            keyClick(Qt.Key_Right)
            return { shell: shell, tab: shell.currentTab }
        }

        // A filter name longer than its entry ("Todas las películas") takes a second line
        // inside the entry, in the wide pane and in the narrow one, instead of being cut.
        function test_longFilterNamesWrapInTheirEntry() {
            catalogue.generateMovies(3, "Drama")
            const tab = enterMoviesTab().tab
            Localization.language = "es"
            const pane = tab.categoryList.parent
            const entry = tab.categoryList.itemAtIndex(0)
            const name = findChild(entry, "filterName")
            compare(name.text, "Todas las películas")
            for (const width of [240, 200]) {
                if (width === 200)
                    keyClick(Qt.Key_Right)
                tryCompare(pane, "width", width)
                tryVerify(() => !name.truncated, 1000, name.text + " at " + width)
                const top = name.mapToItem(entry, 0, 0).y
                verify(top >= 0 && top + name.contentHeight <= entry.height,
                       name.text + " runs out of its entry at " + width)
            }
        }

        function test_textsFollowTheLanguage() {
            catalogue.generateMovies(3, "Drama")
            const tab = enterMoviesTab().tab
            Localization.language = "de"
            compare(findChild(tab.grid.headerItem, "moviesHeading").text, "Alle Filme")
            compare(findChild(tab.grid.headerItem, "moviesAvailable").text, "3 Filme verfügbar")
        }
    }
}
