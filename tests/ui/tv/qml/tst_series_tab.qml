import QtQuick
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The series tab inside the shell, worked by keys only: genres and the six-column grid.
Item {
    id: root
    width: 1280
    height: 720

    FakeTVCatalogue { id: catalogue }
    FakeTVContentFetch { id: panel }
    Component { id: shellComponent; ModernTVNavigationScreen { anchors.fill: parent; initialTabIndex: 4 } }
    SignalSpy { id: navigation; target: TVServices; signalName: "navigationRequested" }

    TestCase {
        name: "SeriesTab"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            navigation.clear()
        }

        function cleanup() {
            Localization.language = "en"
            TVServices.contentFetch = null
        }

        function enterSeriesTab() {
            const shell = createTemporaryObject(shellComponent, root)
            verify(shell)
            tryVerify(() => shell.entry(4).activeFocus)
            keyClick(Qt.Key_Right)
            const tab = shell.currentTab
            compare(tab.objectName, "seriesTab")
            tryVerify(() => tab.genreList.activeFocus)
            return { shell: shell, tab: tab }
        }

        function test_genresApplyOnRightAndGridMovesStayInside() {
            for (let i = 0; i < 13; ++i)
                catalogue.addSeries("Show " + i, i === 0 ? "Drama, Comedy" : "Drama")
            const ui = enterSeriesTab()
            const tab = ui.tab
            compare(catalogue.seriesRequests, 0)       // the catalogue has its series
            compare(tab.controller.genres.map(g => g.name + ":" + g.count), [":13", "Comedy:1", "Drama:13"])
            keyClick(Qt.Key_Up)
            compare(tab.focusedGenreIndex, 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(tab.focusedGenreIndex, 2)
            compare(tab.controller.selectedGenre, "")  // moving is not choosing
            keyClick(Qt.Key_Right)
            compare(tab.controller.selectedGenre, "Drama")
            compare(tab.zone, "content")
            verify(tab.grid.activeFocus)
            compare(findChild(tab, "seriesHeading").text, "Drama")
            // Up from the first row reaches the search field; Down leads back to the card.
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Up)
            verify(tab.searchField.activeFocus)
            compare(tab.zone, "search")
            keyClick(Qt.Key_Down)
            verify(tab.grid.activeFocus)
            compare(tab.focusedSeriesIndex, 1)
            const moves = [[Qt.Key_Down, 7], [Qt.Key_Down, 12],
                           [Qt.Key_Right, 12], [Qt.Key_Up, 6], [Qt.Key_Left, 6]]
            for (const [key, expected] of moves) {
                keyClick(key)
                compare(tab.focusedSeriesIndex, expected, "after key " + key)
            }
            compare(tab.zone, "sidebar")               // left from the first column
            verify(tab.genreList.activeFocus)
            keyClick(Qt.Key_Left)
            tryVerify(() => ui.shell.entry(4).activeFocus)
        }

        // Down a long grid and back up: the focused card's grown ring and glow stay whole at the
        // grid's bottom and top edges, where the view scrolls to follow it.
        function test_ringWholeWhileScrolling() {
            for (let i = 0; i < 60; ++i)
                catalogue.addSeries("Show " + i, "Drama")
            const ui = enterSeriesTab()
            const tab = ui.tab
            const grid = tab.grid
            const ringInside = () => {
                const card = findChild(grid.itemAtIndex(tab.focusedSeriesIndex), "seriesCard")
                const area = card.mapToItem(grid, -12, -12, card.width + 24, card.height + 24)
                return card.focused && area.y >= 0 && area.y + area.height <= grid.height
            }
            keyClick(Qt.Key_Right)                     // "All"
            // The tab widens as the sidebar's names fold away; the cards grow with it.
            tryVerify(() => tab.width === ui.shell.width - ui.shell.railWidth)
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Down)
                tryVerify(ringInside, 1000, "the ring is cut at the bottom on row " + (i + 2))
            }
            verify(grid.contentY > grid.originY)  // it did scroll
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Up)
                tryVerify(ringInside, 1000, "the ring is cut at the top going up, step " + (i + 1))
            }
        }

        function test_selectOpensTheSeriesAndCardsReadTheirCounts() {
            catalogue.addSeries("Dark", "Drama", 3, 26)
            catalogue.addSeries("Lost", "Drama")
            const ui = enterSeriesTab()
            const tab = ui.tab
            keyClick(Qt.Key_Return)                    // "All" applies too
            verify(tab.grid.activeFocus)
            compare(findChild(tab.grid.itemAtIndex(0), "seriesCard").subtitle, "3 Seasons - 26 Episodes")
            compare(findChild(tab.grid.itemAtIndex(1), "seriesCard").subtitle, "TV Series")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(navigation.count, 1)
            compare(navigation.signalArguments[0][0], "/series-detail")
            keyClick(Qt.Key_Escape)
            tryVerify(() => ui.shell.entry(4).activeFocus)
            keyClick(Qt.Key_Right)
            tryVerify(() => tab.genreList.activeFocus)   // back at the genres
            Localization.language = "de"
            const card = findChild(tab.grid.itemAtIndex(0), "seriesCard")
            compare(card.subtitle, "3 Staffeln - 26 Folgen")
            // Whole in a card of a six-column grid, in the languages whose words run longest.
            for (const language of ["de", "fr", "ru", "pt"]) {
                Localization.language = language
                waitForRendering(card)
                verify(!findChild(card, "cardSubtitle").truncated, language + ": " + card.subtitle)
            }
        }

        // Catalogue notices while the user is down the grid, then in the genres: a progress step,
        // a series added at the end, a genre that sorts in before the focused one. The grid keeps
        // its place and its focused card, the genres their focused entry.
        function test_catalogueNoticesKeepThePlace() {
            for (let i = 0; i < 60; ++i)
                catalogue.addSeries("Show " + i, "Drama")
            const ui = enterSeriesTab()
            const tab = ui.tab
            const grid = tab.grid
            keyClick(Qt.Key_Right)                     // "All"
            for (let i = 0; i < 6; ++i)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            compare(tab.focusedSeriesIndex, 37)
            // The place to keep: the sidebar's labels have folded away, the cards have their size.
            const sidebar = findChild(ui.shell, "tvSidebar")
            tryVerify(() => sidebar.width === ui.shell.railWidth)
            // The grid follows the fold's last step a moment later (the ringed card kept in
            // view); the place is read once it has.
            waitForRendering(grid)
            wait(50)
            verify(grid.contentY > 500, "scrolled down: " + grid.contentY)
            const y = grid.contentY
            const stays = (what) => {
                wait(50)                               // the view's layout after the change
                compare(tab.focusedSeriesIndex, 37, what)
                compare(findChild(grid.itemAtIndex(37), "seriesCard").title, "Show 37", what)
                verify(grid.itemAtIndex(37).focused, what)
                compare(grid.contentY, y, what)
            }
            catalogue.progress = 0.5
            stays("progress")
            catalogue.addSeries("Show 60", "Drama")
            compare(tab.cardCount, 61)
            stays("new series")

            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            verify(tab.genreList.activeFocus)
            keyClick(Qt.Key_Down)
            const focusedGenre = () => findChild(tab.genreList.itemAtIndex(tab.focusedGenreIndex), "genreName").text
            compare(focusedGenre(), "Drama")
            catalogue.addSeries("Alpha", "Comedy")
            compare(tab.controller.genres.map(g => g.name), ["", "Comedy", "Drama"])
            compare(focusedGenre(), "Drama")
            verify(tab.genreList.itemAtIndex(tab.focusedGenreIndex).highlighted)
            keyClick(Qt.Key_Return)
            compare(tab.controller.selectedGenre, "Drama")
        }

        // Down a long list of genres, a batch that changes the counts and one that brings a genre
        // in above: the focused genre keeps its place in sight, first with the keys in the genres,
        // then with them in the grid of the chosen genre.
        function test_genreListKeepsItsScrollThroughNotices() {
            for (let i = 10; i < 50; ++i)
                catalogue.addSeries("Show " + i, "Genre " + i)
            const tab = enterSeriesTab().tab
            const list = tab.genreList
            for (let i = 0; i < 30; ++i)
                keyClick(Qt.Key_Down)
            for (let i = 0; i < 4; ++i)               // off the list's edge
                keyClick(Qt.Key_Up)
            const entry = () => list.itemAtIndex(tab.focusedGenreIndex)
            const name = () => findChild(entry(), "genreName").text
            compare(name(), "Genre 35")
            verify(list.contentY > 500, "scrolled down: " + list.contentY)
            const y = entry().mapToItem(list, 0, 0).y
            verify(y + 48 < list.height - 48, "above the list's end: " + y)
            const stays = (what, index) => {
                wait(50)                               // the view's layout after the change
                compare(tab.focusedGenreIndex, index, what)
                compare(name(), "Genre 35", what)
                fuzzyCompare(entry().mapToItem(list, 0, 0).y, y, 1, what)
            }
            catalogue.addSeries("More", "Genre 20")
            stays("counts", 26)
            verify(entry().highlighted)
            verify(list.activeFocus)
            catalogue.addSeries("Alpha", "Action")
            compare(tab.controller.genres[1].name, "Action")
            stays("genre above", 27)
            verify(entry().highlighted)

            keyClick(Qt.Key_Return)
            compare(tab.controller.selectedGenre, "Genre 35")
            tryVerify(() => tab.grid.activeFocus)
            catalogue.addSeries("Beta", "Genre 11")
            stays("counts, in the grid", 27)
            catalogue.addSeries("Gamma", "Adventure")
            stays("genre above, in the grid", 28)
            compare(tab.controller.selectedGenreIndex, 28)
            verify(tab.grid.activeFocus)
            keyClick(Qt.Key_Left)                      // back to the genres, on the chosen one
            tryVerify(() => list.activeFocus)
            stays("back in the genres", 28)
            verify(entry().highlighted)
        }

        // A genre whose series the search hides keeps the keys in the genres.
        function test_genreEmptiedBySearchStaysInTheSidebar() {
            catalogue.addSeries("Dark", "Drama")
            catalogue.addSeries("Fargo", "Crime")
            const tab = enterSeriesTab().tab
            mouseClick(tab.searchField)
            verify(tab.searchField.activeFocus)
            for (const letter of "dark")
                keyClick(letter)
            compare(tab.controller.searchText, "dark")
            keyClick(Qt.Key_Left)                      // the field leads on to the genres
            verify(tab.genreList.activeFocus)
            keyClick(Qt.Key_Down)
            compare(tab.focusedGenreIndex, 1)
            keyClick(Qt.Key_Return)
            compare(tab.controller.selectedGenre, "Crime")
            compare(tab.cardCount, 0)
            compare(tab.zone, "sidebar")
            verify(tab.genreList.activeFocus)
            verify(findChild(tab, "seriesEmpty").visible)
        }

        function test_loadingViewLeadsBackAndGroupsTheCatalogueItems() {
            catalogue.checkingSeries = true
            catalogue.add("Dark S01E01", "http://x/1")
            catalogue.add("Dark S01E02", "http://x/2")
            const shell = createTemporaryObject(shellComponent, root)
            tryVerify(() => shell.entry(4).activeFocus)
            keyClick(Qt.Key_Right)
            const tab = shell.currentTab
            tryVerify(() => findChild(tab, "seriesLoading").activeFocus)
            compare(catalogue.seriesRequests, 1)
            keyClick(Qt.Key_Left)
            tryVerify(() => shell.entry(4).activeFocus)
            catalogue.checkingSeries = false
            tryCompare(tab, "cardCount", 1)
            keyClick(Qt.Key_Right)
            tryVerify(() => tab.genreList.activeFocus)
        }

        // The tab's own fetch of the panel's series shows the loading view, which still leads
        // out by Left and Back; its series fill the grid when it answers.
        function test_ownPanelFetchKeepsTheWayOut() {
            panel.userId = "u1"
            panel.playlistUrl = "http://panel.test/get.php?username=ann&password=pw"
            TVServices.contentFetch = panel
            const shell = createTemporaryObject(shellComponent, root)
            tryVerify(() => shell.entry(4).activeFocus)
            keyClick(Qt.Key_Right)
            const tab = shell.currentTab
            tryCompare(panel, "seriesFetches", 1)
            tryVerify(() => findChild(tab, "seriesLoading").activeFocus)
            keyClick(Qt.Key_Escape)
            tryVerify(() => shell.entry(4).activeFocus)
            keyClick(Qt.Key_Right)
            tryVerify(() => findChild(tab, "seriesLoading").activeFocus)
            keyClick(Qt.Key_Left)
            tryVerify(() => shell.entry(4).activeFocus)
            panel.answerSeries(["Dark", "Lost", "Fargo"])
            tryCompare(tab, "cardCount", 3)
            keyClick(Qt.Key_Right)
            tryVerify(() => tab.genreList.activeFocus)
            compare(panel.seriesFetches, 1)
        }
    }
}
