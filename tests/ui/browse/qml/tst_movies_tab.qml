import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Browse
import Zuvelo.Screens.Browse.Testing
import Zuvelo.L10n
import Zuvelo.Theme

// The touch movies tab over a steered catalogue, driven by keys and by the mouse.
Item {
    id: root
    width: 900
    height: 700

    Component {
        id: stackComponent
        StackView {
            anchors.fill: parent
            focus: true
            initialItem: MoviesTab { tvLayout: false }
        }
    }

    UiTestCase {
        name: "MoviesTab"
        when: windowShown

        function init() {
            FakeBrowse.reset()
            Localization.language = "en"
            root.width = 900
        }

        function texts(from, name) { return find(name, from).text }
        function openTab() {
            const stack = createTemporaryObject(stackComponent, root)
            const tab = stack.currentItem
            tab.forceActiveFocus()
            tryVerify(() => !tab.model.computing)
            return tab
        }
        function chipLabels(tab) { return find("moviesGenres", tab).chips }

        // A provider's group that names its catalogue first shows the genre alone; choosing it
        // still filters by the group.
        function test_genreChipsShowTheGenre() {
            FakeBrowse.addItem({ name: "Alien (1979)", type: "vod", group: "Movies | Horror" })
            FakeBrowse.addItem({ name: "Heat (1995)", type: "vod", group: "Movies | Action" })
            const tab = openTab()
            compare(chipLabels(tab), ["All", "Movies | Action", "Movies | Horror"])
            compare(find("moviesGenres", tab).labels, ["All", "Action", "Horror"])
            mouseClick(find("chip_Movies | Horror", tab))
            tryCompare(tab.model.movies, "count", 1)
            compare(tab.model.selectedGenre, "Movies | Horror")
        }

        function test_genresCountsAndSortByKeys() {
            FakeBrowse.addItem({ name: "Heat (1995)", type: "vod", group: "Action" })
            FakeBrowse.addItem({ name: "Clip", type: "vod", group: "action" })
            FakeBrowse.addItem({ name: "Up (2009)", type: "vod", group: "Action" })
            FakeBrowse.addItem({ name: "Solaris (1972)", type: "vod", group: "Drama" })
            FakeBrowse.addItem({ name: "No group", type: "vod" })
            FakeBrowse.addItem({ name: "News 24", type: "live", group: "News" })
            const tab = openTab()
            compare(chipLabels(tab), ["All", "Action", "Drama", "action"])
            compare(texts(tab, "moviesTitle"), "Movies (5)")
            compare(texts(tab, "moviesCount"), "5 Movies")
            tryVerify(() => findChild(tab, "moviesFooter"))
            compare(texts(tab, "moviesFooter"), "All 5 movies loaded")

            // The keys start in the grid; up reaches the chips, Return chooses one.
            tryVerify(() => tab.grid.activeFocus)
            // The card with the keys wears the theme's ring, the one of every control.
            const frames = framesShown(find("movieCard_0", tab))
            compare(frames.length, 1)
            compare(frames[0].border.width, AppTheme.focusRingWidth)
            verify(Qt.colorEqual(frames[0].border.color, AppTheme.focusRing), frames[0].border.color)
            keyClick(Qt.Key_Up)
            verify(find("moviesGenres", tab).activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(tab.model.movies, "count", 2)
            compare(tab.model.selectedGenre, "Action")
            compare(texts(tab, "moviesTitle"), "Movies (5)")  // still every movie
            compare(texts(tab, "moviesCount"), "2 Movies")
            verify(!find("moviesFooter", tab).visible)

            // Up to the header, right to the filter button, Return opens the sort dialog.
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "moviesSearch")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            const dialog = find("moviesSortDialog", tab)
            tryVerify(() => dialog.opened)
            compare(focused().objectName, "sortChoice_0")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "sortChoice_2")
            keyClick(Qt.Key_Down)  // "Sort by Rating" cannot be chosen: the keys skip it
            compare(focused().objectName, "sortClose")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible)
            compare(tab.model.sortOption, 2)
            tryCompare(tab.model.movies, "count", 2)
            tryVerify(() => tab.model.movies.data(tab.model.movies.index(0, 0), Qt.UserRole + 1) === "Up (2009)")
            compare(focused().objectName, "moviesFilter")  // focus comes back

            // Escape closes without a change.
            keyClick(Qt.Key_Return)
            tryVerify(() => dialog.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(tab.model.sortOption, 2)
        }

        // In a phone-wide window the title with its count stays whole and clear of the search
        // button beside it, in the languages with the longest words.
        function test_titleFitsANarrowWindow_data() {
            return [{ tag: "ru 360", language: "ru", title: "Фильмы (180)" },
                    { tag: "de 360", language: "de", title: "Filme (180)" },
                    { tag: "fr 360", language: "fr", title: "Films (180)" }]
        }
        function test_titleFitsANarrowWindow(data) {
            FakeBrowse.generateMovies(180, "Action")
            Localization.language = data.language
            root.width = 360
            const tab = openTab()
            const title = find("moviesTitle", tab)
            const search = find("moviesSearch", tab)
            tryCompare(title, "text", data.title)
            waitForRendering(tab)
            verify(title.contentWidth <= title.width + 0.5, "the title drawn inside its room")
            verify(!title.truncated, "the count shown")
            verify(!overlaps(title, search), "the title clear of the search button")
            verify(inside(find("moviesRefresh", tab), tab), "the last button inside the window")
        }

        function test_mouseChipsCardsAndDetail() {
            FakeBrowse.generateMovies(300, "Action")
            FakeBrowse.addItem({ name: "Alone", type: "vod", group: "Drama" })
            const tab = openTab()
            mouseClick(find("chip_Drama", tab))
            tryCompare(tab.model.movies, "count", 1)
            mouseClick(find("chip_All", tab))
            tryCompare(tab.model.movies, "count", 301)

            // A click plays at once; only a right click or a long press opens the detail page.
            const stack = tab.StackView.view
            tryVerify(() => tab.grid.itemAtIndex(2) !== null)
            // The mouse over a card lights it up.
            const veil = find("hoverVeil", tab.grid.itemAtIndex(1))
            compare(veil.opacity, 0)
            mouseMove(tab.grid.itemAtIndex(1), 20, 20)
            tryVerify(() => veil.opacity > 0)
            mouseClick(tab.grid.itemAtIndex(1))
            compare(FakeBrowse.pushes.length, 1)
            compare(FakeBrowse.pushes[0].path, "/player")
            compare(FakeBrowse.pushes[0].name, "Movie 1")
            compare(stack.depth, 1)
            mouseClick(tab.grid.itemAtIndex(2), 10, 10, Qt.RightButton)
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.objectName, "detailStub")
            compare(stack.currentItem.movie !== undefined, true)
            stack.pop(null, StackView.Immediate)

            // The wheel scrolls the grid; only cards near the viewport exist.
            const grid = tab.grid
            mouseWheel(grid, grid.width / 2, grid.height / 2, 0, -120 * 10)
            tryVerify(() => grid.contentY > 0)
            verify(!grid.itemAtIndex(299))
        }

        function test_emptyErrorLoadingAndRefresh() {
            let tab = openTab()
            compare(texts(tab, "moviesTitle"), "Movies")
            verify(!find("moviesCount", tab).visible)
            compare(texts(tab, "moviesEmptyTitle"), "No Movies Available")
            compare(texts(tab, "moviesEmptyHint"), "Add a playlist with movie content")

            FakeBrowse.addItem({ name: "Heat", type: "vod", group: "Action" })
            tryCompare(tab.model.movies, "count", 1)
            tab.model.selectGenre("Gone")  // a genre the catalogue no longer has
            tryCompare(tab.model.movies, "count", 0)
            compare(texts(tab, "moviesEmptyHint"), "No movies in Gone genre")

            FakeBrowse.loading = true
            tryVerify(() => find("moviesLoading", tab).visible)
            compare(texts(tab, "moviesLoading"), "Loading movies...")
            FakeBrowse.loading = false
            FakeBrowse.error = "Network down"
            const retry = find("moviesRetry", tab)
            tryVerify(() => retry.activeFocus)
            compare(texts(tab, "moviesError"), "Network down")
            keyClick(Qt.Key_Return)
            compare(FakeBrowse.calls, ["smartLoadUserContent(force)"])
            FakeBrowse.error = ""
            FakeBrowse.finishRefresh()

            // A pull past the top reloads; the indicator stays until the reload ends.
            tab.model.selectGenre("All")
            tryCompare(tab.model.movies, "count", 1)
            tryVerify(() => tab.grid && tab.grid.visible)
            mouseDrag(tab.grid, 50, 20, 0, 250, Qt.LeftButton, Qt.NoModifier, 30)
            tryVerify(() => tab.model.refreshing)
            compare(FakeBrowse.calls[1], "smartLoadUserContent(force)")
            verify(find("moviesRefreshing", tab).visible)
            FakeBrowse.finishRefresh()
            tryVerify(() => !tab.model.refreshing)
        }
    }
}
