import QtQuick
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The older live TV and movies tabs, worked by keys (and a few clicks) on their own page.
Item {
    id: root
    width: 1280
    height: 720

    FakeTVCatalogue { id: catalogue }
    Component { id: liveComponent; LiveTVTabTV { anchors.fill: parent } }
    Component { id: moviesComponent; MoviesTabTV { anchors.fill: parent } }
    SignalSpy { id: navigation; target: TVServices; signalName: "navigationRequested" }
    SignalSpy { id: pages; target: TVServices; signalName: "pageRequested" }

    TestCase {
        name: "OlderTabs"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            navigation.clear()
            pages.clear()
        }

        function cleanup() {
            Localization.language = "en"
        }

        function openTab(component) {
            const tab = createTemporaryObject(component, root)
            verify(tab)
            tab.forceActiveFocus()
            return tab
        }

        // Exactly one entry or card draws the focus ring, and it is the one that has the keys.
        function ringCount(tab) {
            let rings = 0
            for (const list of [tab.categoryList || tab.genreList]) {
                for (let i = 0; i < list.count; ++i) {
                    const item = list.itemAtIndex(i)
                    if (item && item.focused)
                        ++rings
                }
            }
            return rings + cardRings(tab)
        }
        function cardRings(tab) {
            let rings = 0
            if (tab.grid) {
                for (let i = 0; i < tab.grid.count; ++i) {
                    const cell = tab.grid.itemAtIndex(i)
                    if (cell && cell.focused)
                        ++rings
                }
            } else {
                for (let r = 0; r < tab.rowList.count; ++r) {
                    const row = tab.rowList.itemAtIndex(r)
                    for (let i = 0; row && i < row.strip.count; ++i) {
                        const cell = row.strip.itemAtIndex(i)
                        if (cell && cell.focused)
                            ++rings
                    }
                }
            }
            return rings
        }

        function fillLive() {
            for (let i = 0; i < 8; ++i)
                catalogue.addItem({ id: "n" + i, name: "News " + i, group: "News" })
            catalogue.addItem({ id: "s0", name: "Sport 0", group: "Sports" })
            catalogue.addItem({ id: "u0", name: "Loose" })
            catalogue.addItem({ id: "m0", name: "Film", group: "Movies 2024" })
            catalogue.toggleFavorite("s0")
            tryCompare(catalogue, "favoriteToggles", 1)
        }

        function test_liveCategoriesAndGridByKeys() {
            fillLive()
            const tab = openTab(liveComponent)
            tryCompare(tab.controller.categories, "length", 4)
            compare(tab.controller.categories.map(c => c.name + ":" + c.count),
                    ["All:10", "News:8", "Sports:1", "Uncategorized:1"])
            verify(tab.categoryList.activeFocus)
            compare(ringCount(tab), 1)
            keyClick(Qt.Key_Up)                          // the first entry stays
            compare(tab.focusedCategoryIndex, 0)
            keyClick(Qt.Key_Down)
            compare(tab.controller.selectedName, "")     // moving is not choosing
            keyClick(Qt.Key_Return)
            compare(tab.controller.selectedName, "News")
            tryCompare(tab, "cardCount", 8)
            compare(findChild(tab, "liveTitle").text, "News")
            compare(findChild(tab, "liveBadge").text, "8 channels")
            keyClick(Qt.Key_Right)
            verify(tab.grid.activeFocus)
            compare(tab.focusedChannelIndex, 0)
            const moves = [[Qt.Key_Right, 1], [Qt.Key_Down, 7], [Qt.Key_Down, 7], [Qt.Key_Left, 6], [Qt.Key_Up, 0],
                           [Qt.Key_Down, 6]]
            for (const [key, expected] of moves) {
                keyClick(key)
                compare(tab.focusedChannelIndex, expected, "after key " + key)
            }
            compare(ringCount(tab), 1)
            keyClick(Qt.Key_Left)                        // first of its row: back to the selected entry
            verify(tab.categoryList.activeFocus)
            compare(tab.focusedCategoryIndex, 1)
            keyClick(Qt.Key_Right)                       // the card that last had focus
            compare(tab.focusedChannelIndex, 6)
            keyClick(Qt.Key_Return)
            compare(navigation.count, 1)
            compare(navigation.signalArguments[0][0], "/player")
            compare(catalogue.idOf(navigation.signalArguments[0][1]), "n6")
            keyClick(Qt.Key_I)
            compare(pages.count, 1)
            compare(pages.signalArguments[0][0], "LiveTVChannelDetailScreen")
            // A held key moves one step only.
            verify(!tab.handleChannelKey({ key: Qt.Key_Left, isAutoRepeat: true }))
        }

        function test_liveUncategorizedAllAndLeftToTheSidebar() {
            fillLive()
            const tab = openTab(liveComponent)
            const back = createTemporaryObject(signalSpyComponent, root, { target: tab, signalName: "returnToSidebar" })
            tryCompare(tab.controller.categories, "length", 4)
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(tab, "cardCount", 1)              // exactly the item without a group
            compare(tab.grid.itemAtIndex(0).name, "Loose")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Left)
            compare(tab.focusedCategoryIndex, 3)
            // After another category with another count, Right takes the first card.
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            tryVerify(() => tab.grid.itemAtIndex(0) && tab.grid.itemAtIndex(0).name === "Sport 0")
            keyClick(Qt.Key_Right)
            compare(tab.focusedChannelIndex, 0)
            verify(tab.grid.itemAtIndex(0).focused)
            verify(tab.grid.itemAtIndex(0).favorite)     // Sport 0 is a favourite
            keyClick(Qt.Key_Left)
            mouseClick(tab.categoryList.itemAtIndex(0))  // "All" clears the choice
            compare(tab.controller.selectedName, "")
            tryCompare(tab, "cardCount", 10)
            compare(findChild(tab, "liveTitle").text, "All Channels")
            keyClick(Qt.Key_Left)
            compare(back.count, 1)
            Localization.language = "de"
            compare(findChild(tab, "liveTitle").text, "Alle Sender")
        }

        function test_liveEmptyCatalogueFillsInLater() {
            const tab = openTab(liveComponent)
            compare(tab.controller.categories.map(c => c.count), [0])
            verify(findChild(tab, "liveEmpty").visible)
            compare(findChild(tab, "liveEmptyText").text, "No Live TV Channels")
            keyClick(Qt.Key_Right)                       // nothing to enter
            verify(tab.categoryList.activeFocus)
            fillLive()
            tryCompare(tab, "cardCount", 10)
            verify(!findChild(tab, "liveEmpty").visible)
            tryVerify(() => tab.grid.itemAtIndex(2))      // laid out in the next frame
            mouseClick(tab.grid.itemAtIndex(2))
            compare(navigation.count, 1)
        }

        function fillMovies() {
            catalogue.addItem({ id: "d1", name: "Heat", group: "Drama", type: "vod", rating: 7.5, votes: 1001 })
            catalogue.addItem({ id: "a1", name: "Rush", group: "action", type: "vod", rating: 5.96, votes: 1000 })
            catalogue.addItem({ id: "u1", name: "Nobody", type: "vod", rating: 6.5, genres: ["Crime", "Drama", "War"] })
            catalogue.addItem({ id: "d2", name: "Ran", group: "Drama", type: "vod" })
            catalogue.addItem({ id: "d3", name: "Ikiru", group: "Drama", type: "vod" })
        }

        function card(tab, row, index) {
            return findChild(tab.rowList.itemAtIndex(row).strip.itemAtIndex(index), "movieCard")
        }

        function test_moviesRowsGenresAndBadges() {
            fillMovies()
            const tab = openTab(moviesComponent)
            tryCompare(catalogue, "moviePagingStarts", 1)
            tryCompare(tab.controller, "movieCount", 5)
            compare(tab.controller.genres.map(g => (g.isAll ? "*" : g.name) + ":" + g.count),
                    ["*:5", "Drama:3", "action:1"])
            compare(tab.controller.rows.map(r => r.title), ["Drama", "action", "Uncategorized"])
            compare(findChild(tab, "moviesBadge").text, "5 movies")
            compare(findChild(card(tab, 0, 0), "ratingBadge").text, "★ 7.5")
            verify(Qt.colorEqual(findChild(card(tab, 0, 0), "ratingBadge").color, "#4caf50"))
            verify(findChild(card(tab, 0, 0), "hdBadge").visible)
            compare(findChild(card(tab, 1, 0), "ratingBadge").text, "★ 6.0")
            verify(Qt.colorEqual(findChild(card(tab, 1, 0), "ratingBadge").color, "#ff9800"))
            verify(!findChild(card(tab, 1, 0), "hdBadge").visible)
            verify(!findChild(card(tab, 0, 1), "ratingBadge").visible)
            Localization.language = "ru"
            compare(findChild(tab, "moviesBadge").text, "5 фильмов")
            compare(findChild(tab.rowList.itemAtIndex(2), "rowTitle").text, "Без категории")
        }

        function test_moviesKeysAcrossGenresAndRows() {
            fillMovies()
            const tab = openTab(moviesComponent)
            tryCompare(tab.controller, "movieCount", 5)
            verify(tab.genreList.activeFocus)
            keyClick(Qt.Key_Right)                       // the first card of the first row
            verify(tab.rowList.activeFocus)
            compare([tab.focusedRow, tab.focusedCard], [0, 0])
            verify(card(tab, 0, 0).focused)
            compare(ringCount(tab), 1)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(tab.focusedCard, 2)
            verify(!tab.handleMovieKey({ key: Qt.Key_Right, isAutoRepeat: false }))  // the row's end
            keyClick(Qt.Key_Down)                        // the row below, column kept within it
            compare([tab.focusedRow, tab.focusedCard], [1, 0])
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(navigation.count, 1)
            compare(catalogue.idOf(navigation.signalArguments[0][1]), "u1")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Left)                        // no genre selected: "All Movies"
            verify(tab.genreList.activeFocus)
            compare(tab.focusedGenreIndex, 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)                      // action
            compare(tab.controller.selectedGenre, "action")
            compare(tab.controller.rows.map(r => r.title), ["action"])
            compare(findChild(tab, "moviesBadge").text, "1 movie")
            keyClick(Qt.Key_Right)                       // the row that last had focus
            compare([tab.focusedRow, tab.focusedCard], [0, 0])
            keyClick(Qt.Key_Left)                        // the selected genre's entry, not the second
            compare(tab.focusedGenreIndex, 2)
            keyClick(Qt.Key_I)
            compare(pages.count, 0)                      // an entry has no page
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_I)
            compare(pages.count, 1)
            compare(pages.signalArguments[0][0], "MovieDetailScreen")
        }

        function test_moviesEmptyUntilThePagingDeliversAndPagesOnScroll() {
            const tab = openTab(moviesComponent)
            tryCompare(catalogue, "moviePagingStarts", 1)
            verify(findChild(tab, "moviesEmpty").visible)
            compare(tab.controller.genres.length, 1)
            catalogue.generateMovies(260, "Drama")
            tab.controller.start()                       // already started: nothing again
            compare(catalogue.moviePagingStarts, 1)
            catalogue.initializeMoviesPagination()       // the catalogue's first page arrives
            tryCompare(tab.controller, "movieCount", 200)
            verify(!findChild(tab, "moviesEmpty").visible)
            tab.rowList.contentY = tab.rowList.contentHeight
            tryVerify(() => catalogue.moreMoviesRequests > 0)
        }
    }

    Component { id: signalSpyComponent; SignalSpy { } }
}
