import QtQuick
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The live TV tab inside the shell, worked by keys only: categories, search field and grid.
Item {
    id: root
    width: 1280
    height: 720

    FakeTVCatalogue { id: catalogue }
    Component { id: shellComponent; ModernTVNavigationScreen { anchors.fill: parent; initialTabIndex: 2 } }
    SignalSpy { id: navigation; target: TVServices; signalName: "navigationRequested" }

    TestCase {
        name: "LiveTVTab"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            navigation.clear()
        }

        function cleanup() {
            Localization.language = "en"
            root.LayoutMirroring.enabled = false
        }

        // The shell on the live entry, the tab loaded and focus in its categories.
        function enterLiveTab() {
            const shell = createTemporaryObject(shellComponent, root)
            verify(shell)
            tryVerify(() => shell.entry(2).activeFocus)
            keyClick(Qt.Key_Right)
            const tab = shell.currentTab
            compare(tab.objectName, "liveTVTab")
            tryVerify(() => tab.controller.loaded, 2000)
            return { shell: shell, tab: tab }
        }

        function test_categoriesMoveStopAndLeadBack() {
            catalogue.generate(30, ["KE", "US", "NG"])
            const ui = enterLiveTab()
            const tab = ui.tab
            tryVerify(() => tab.categoryList.activeFocus)
            compare(tab.zone, "categories")
            compare(tab.controller.categories.length, 4)
            compare(tab.controller.categories[1].id, "ke")
            compare(tab.controller.categories[2].id, "ng")  // a neighbour of the default country
            keyClick(Qt.Key_Up)
            compare(tab.focusedCategoryIndex, 0)
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Down)
            compare(tab.focusedCategoryIndex, 3)
            compare(tab.controller.selectedIndex, 0)  // moving is not choosing
            keyClick(Qt.Key_Return)
            compare(tab.controller.selectedIndex, 3)
            compare(tab.tileCount, 10)
            keyClick(Qt.Key_Left)
            verify(ui.shell.sidebarFocused)
            tryVerify(() => ui.shell.entry(2).activeFocus)
        }

        function test_zonesAcrossSearchAndGrid() {
            catalogue.generate(7, [])
            const tab = enterLiveTab().tab
            compare(tab.columnsInRow, 3)
            keyClick(Qt.Key_Right)
            compare(tab.zone, "searchBar")
            verify(tab.searchField.activeFocus)
            keyClick(Qt.Key_Up)
            verify(tab.searchField.activeFocus)  // nothing above the field
            keyClick(Qt.Key_Down)
            compare(tab.zone, "content")
            verify(tab.grid.activeFocus)
            verify(!tab.searchField.activeFocus)
            keyClick("a")                    // letters in the grid never reach the field
            compare(tab.controller.searchText, "")
            compare(tab.focusedChannelIndex, 0)

            const moves = [[Qt.Key_Right, 1], [Qt.Key_Down, 4], [Qt.Key_Down, 6], [Qt.Key_Right, 6],
                           [Qt.Key_Down, 6], [Qt.Key_Up, 3], [Qt.Key_Left, 3]]
            for (const [key, expected] of moves) {
                keyClick(key)
                compare(tab.focusedChannelIndex, expected, "after key " + key)
            }
            compare(tab.zone, "categories")  // left from the first column
            verify(tab.categoryList.activeFocus)

            keyClick(Qt.Key_Right)           // back through the field: the tile is remembered
            keyClick(Qt.Key_Down)
            compare(tab.focusedChannelIndex, 3)
            keyClick(Qt.Key_Up)
            compare(tab.focusedChannelIndex, 0)
            keyClick(Qt.Key_Up)
            compare(tab.zone, "searchBar")   // up from the first row
            keyClick(Qt.Key_Left)
            compare(tab.zone, "categories")
        }

        function test_selectOpensThePlayerWithThatChannel() {
            catalogue.generate(12, [])
            const ui = enterLiveTab()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            compare(ui.tab.focusedChannelIndex, 4)
            keyClick(Qt.Key_Return)
            compare(navigation.count, 1)
            compare(navigation.signalArguments[0][0], "/player")
            compare(ui.tab.controller.channelAt(4), navigation.signalArguments[0][1])
            compare(navigation.signalArguments[0][2], false)
            // Back from the grid returns to the sidebar; the tab keeps its place.
            keyClick(Qt.Key_Escape)
            tryVerify(() => ui.shell.entry(2).activeFocus)
            keyClick(Qt.Key_Right)
            tryVerify(() => ui.tab.grid.activeFocus)
            compare(ui.tab.focusedChannelIndex, 4)
        }

        // Catalogue notices while the user is down the grid: a progress step, a batch added at the
        // end, a reload with a new channel in front. Each keeps the grid where it was and the
        // focus on the channel it was on, which Select then plays.
        function test_catalogueNoticesKeepTheGridsPlace() {
            catalogue.loading = true
            catalogue.generate(300, [])
            const tab = enterLiveTab().tab
            const grid = tab.grid
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            for (let i = 0; i < 12; ++i)
                keyClick(Qt.Key_Down)
            const name = "Channel " + tab.focusedChannelIndex
            verify(grid.contentY > 1000, "scrolled down: " + grid.contentY)
            // Where the focused tile's row is seen.
            const seenAt = (index) => grid.itemAtIndex(index).mapToItem(grid, 0, 0).y
            const y = seenAt(tab.focusedChannelIndex)
            const stays = (what, index) => {
                wait(50)                               // the view's layout after the change
                compare(tab.focusedChannelIndex, index, what)
                compare(grid.itemAtIndex(index).name, name, what)
                verify(grid.itemAtIndex(index).focused, what)
                verify(grid.activeFocus, what)
                fuzzyCompare(seenAt(index), y, 1, what)
            }
            const focused = tab.focusedChannelIndex
            catalogue.progress = 0.5
            stays("progress", focused)
            catalogue.generate(400, [])
            compare(tab.tileCount, 400)
            stays("batch", focused)
            catalogue.insertItem(0, { id: "new", name: "New channel", url: "http://iptv.test/live/u/p/new.ts" })
            compare(tab.tileCount, 401)
            stays("reload", focused + 1)
            keyClick(Qt.Key_Return)
            compare(catalogue.nameOf(navigation.signalArguments[0][1]), name)
            // Out to the categories and on to the search field, which heads the grid: it is
            // brought into view with the focus.
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            compare(tab.zone, "categories")
            keyClick(Qt.Key_Right)
            verify(tab.searchField.activeFocus)
            verify(tab.searchField.mapToItem(grid, 0, 0).y >= 0)
        }

        // A download's later batches while the user is in the categories: the counts follow, a new
        // country sorts in above the chosen one, and the chosen and focused entry stays on it.
        function test_categoriesFollowTheDownload() {
            catalogue.generate(8, ["KE", "US"])
            const tab = enterLiveTab().tab
            const list = tab.categoryList
            tryVerify(() => list.activeFocus)
            const count = (index) => findChild(list.itemAtIndex(index), "categoryCount").text
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(tab.controller.categories[2].id, "us")
            compare(tab.tileCount, 4)
            for (let i = 0; i < 5; ++i)
                catalogue.add("Chaîne " + i, "http://iptv.test/live/u/p/fr" + i + ".ts", "FR")
            tryCompare(tab.controller.categories, "length", 4)
            wait(50)                                   // the list's layout after the change
            compare(tab.controller.categories.map(c => c.id), ["all", "ke", "fr", "us"])
            compare(tab.focusedCategoryIndex, 3)
            compare(tab.controller.selectedIndex, 3)
            verify(list.itemAtIndex(3).highlighted)
            compare(count(0), "13")
            compare(count(3), "4")
            compare(tab.tileCount, 4)
            verify(list.activeFocus)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            compare(tab.tileCount, 5)
        }

        // The ring is drawn whole at the grid's edges, goes with focus to the sidebar, and follows
        // a click that opens a channel so the keys carry on from the clicked tile.
        function test_oneRingWhereTheKeysGo() {
            catalogue.generate(12, [])
            const ui = enterLiveTab()
            const tab = ui.tab
            const grid = tab.grid
            const ringInside = (index) => {
                const ring = findChild(grid.itemAtIndex(index), "focusRing")
                const area = ring.mapToItem(grid, 0, 0, ring.width, ring.height)
                return ring.visible && area.x >= 0 && area.x + area.width <= grid.width
            }
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            tryVerify(() => ringInside(0))
            for (let i = 1; i < tab.columnsInRow; ++i)
                keyClick(Qt.Key_Right)
            tryVerify(() => ringInside(tab.columnsInRow - 1))
            // Up to the search field, which sits in the grid's header: the field alone is ringed.
            keyClick(Qt.Key_Up)
            tryVerify(() => tab.searchField.activeFocus)
            verify(!grid.itemAtIndex(tab.columnsInRow - 1).focused)
            verify(!findChild(grid.itemAtIndex(tab.columnsInRow - 1), "focusRing").visible)
            keyClick(Qt.Key_Down)
            tryVerify(() => ringInside(tab.columnsInRow - 1))

            keyClick(Qt.Key_Escape)
            tryVerify(() => ui.shell.entry(2).activeFocus)
            verify(!grid.itemAtIndex(tab.columnsInRow - 1).focused)

            mouseClick(findChild(grid.itemAtIndex(4), "channelCard"))
            compare(navigation.count, 1)
            tryVerify(() => grid.activeFocus)
            verify(!ui.shell.sidebarFocused)
            compare(tab.focusedChannelIndex, 4)
            verify(grid.itemAtIndex(4).focused)
            keyClick(Qt.Key_Right)
            compare(tab.focusedChannelIndex, 5)
        }

        // Down a long grid and back up: the focused tile's grown ring stays whole at the grid's
        // bottom and top edges, where the view scrolls to follow it.
        function test_ringWholeWhileScrolling() {
            catalogue.generate(120, [])
            const ui = enterLiveTab()
            const tab = ui.tab
            const grid = tab.grid
            const ringInside = () => {
                const ring = findChild(grid.itemAtIndex(tab.focusedChannelIndex), "focusRing")
                const area = ring.mapToItem(grid, 0, 0, ring.width, ring.height)
                return ring.visible && area.y >= 0 && area.y + area.height <= grid.height
            }
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            // The tab widens as the sidebar's names fold away; the tiles grow with it.
            tryVerify(() => tab.width === ui.shell.width - ui.shell.railWidth)
            for (let i = 0; i < 8; ++i) {
                keyClick(Qt.Key_Down)
                tryVerify(ringInside, 1000, "the ring is cut at the bottom on row " + (i + 1))
            }
            verify(grid.contentY > grid.originY)  // it did scroll
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Up)
                tryVerify(ringInside, 1000, "the ring is cut at the top going up, step " + (i + 1))
            }
        }

        // Leaving the tab and coming back keeps the chosen category and the search.
        function test_categoryAndSearchKeptAcrossVisits() {
            catalogue.generate(20, ["KE", "US"])
            const ui = enterLiveTab()
            let tab = ui.tab
            tryVerify(() => tab.categoryList.activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(tab.controller.selectedIndex, 1)
            keyClick(Qt.Key_Right)
            verify(tab.searchField.activeFocus)
            keyClick("1")
            compare(tab.controller.searchText, "1")
            keyClick(Qt.Key_Escape)
            tryVerify(() => ui.shell.entry(2).activeFocus)
            keyClick(Qt.Key_Down)
            verify(ui.shell.currentTab.objectName !== "liveTVTab")
            keyClick(Qt.Key_Up)
            tab = ui.shell.currentTab
            compare(tab.objectName, "liveTVTab")
            tryVerify(() => tab.controller.loaded, 2000)
            tryCompare(tab.controller, "selectedIndex", 1)
            compare(tab.controller.searchText, "1")
            compare(tab.searchField.text, "1")
            keyClick(Qt.Key_Right)
            tryVerify(() => tab.categoryList.activeFocus)
            compare(tab.focusedCategoryIndex, 1)
        }

        function test_selectingACategoryResetsTheTile() {
            catalogue.generate(20, ["KE", "US"])
            const tab = enterLiveTab().tab
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(tab.focusedChannelIndex, 2)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Left)
            compare(tab.zone, "categories")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)          // Right keeps the remembered tile
            compare(tab.focusedChannelIndex, 2)
            compare(tab.tileCount, 10)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)         // Select starts again at the first tile
            compare(tab.focusedChannelIndex, 0)
        }

        function test_searchFiltersAndEmptyResultSelectsNothing() {
            catalogue.generate(25, [])
            const tab = enterLiveTab().tab
            keyClick(Qt.Key_Right)
            keyClick("2")
            keyClick("1")
            tryCompare(tab, "tileCount", 1)
            compare(tab.controller.searchText, "21")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            keyClick("x")
            tryCompare(tab, "tileCount", 0)
            verify(tab.browsing)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(navigation.count, 0)
        }

        // Down from a search that matches nothing: the field keeps the keys and its ring, and the
        // arrows still lead out of it; once the search matches again, Down reaches the grid.
        function test_noMatchKeepsTheKeysInTheField() {
            catalogue.generate(5, [])
            const tab = enterLiveTab().tab
            keyClick(Qt.Key_Right)
            keyClick("q")
            tryCompare(tab, "tileCount", 0)
            keyClick(Qt.Key_Down)
            compare(tab.zone, "searchBar")
            verify(tab.searchField.activeFocus)
            keyClick(Qt.Key_Left)
            compare(tab.zone, "categories")
            verify(tab.categoryList.activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Backspace)
            tryCompare(tab, "tileCount", 5)
            keyClick(Qt.Key_Down)
            compare(tab.zone, "content")
            verify(tab.grid.activeFocus)
        }

        function test_emptyAndLoadingViewsLeadBack_data() {
            return [
                { tag: "empty", loading: false, key: Qt.Key_Left },
                { tag: "loading", loading: true, key: Qt.Key_Escape },
            ]
        }
        function test_emptyAndLoadingViewsLeadBack(data) {
            catalogue.loading = data.loading
            const shell = createTemporaryObject(shellComponent, root)
            tryVerify(() => shell.entry(2).activeFocus)
            keyClick(Qt.Key_Right)
            const tab = shell.currentTab
            if (!data.loading)
                tryVerify(() => tab.controller.loaded, 2000)
            verify(!tab.browsing)
            compare(tab.controller.showLoading, data.loading)
            tryVerify(() => findChild(tab, "liveTVStatus").activeFocus)
            keyClick(data.key)
            tryVerify(() => shell.entry(2).activeFocus)
        }

        function test_gridBuildsOnlyVisibleTiles() {
            catalogue.generate(20000, [])
            const tab = enterLiveTab().tab
            compare(tab.tileCount, 20000)
            let cards = 0
            const children = tab.grid.contentItem.children
            for (let i = 0; i < children.length; ++i)
                if (children[i].initials !== undefined)
                    ++cards
            verify(cards > 0 && cards < 100, "tiles built: " + cards)
        }
    
        // The count under the heading takes each language's plural form, and follows a switch.
        function test_channelCountUsesPluralRules_data() {
            return [
                { tag: "en 1", language: "en", count: 1, text: "1 channel available" },
                { tag: "en 2", language: "en", count: 2, text: "2 channels available" },
                { tag: "fr 1", language: "fr", count: 1, text: "1 chaîne disponible" },
                { tag: "ru 1", language: "ru", count: 1, text: "Доступен 1 канал" },
                { tag: "ru 3", language: "ru", count: 3, text: "Доступно 3 канала" },
                { tag: "ru 5", language: "ru", count: 5, text: "Доступно 5 каналов" },
                { tag: "ar 2", language: "ar", count: 2, text: "قناتان متاحتان" },
                { tag: "ar 3", language: "ar", count: 3, text: "3 قنوات متاحة" },
                { tag: "ar 11", language: "ar", count: 11, text: "11 قناة متاحة" },
                { tag: "ja 1", language: "ja", count: 1, text: "1 チャンネル視聴可能" },
            ]
        }
        function test_channelCountUsesPluralRules(data) {
            catalogue.generate(data.count, [])
            const tab = enterLiveTab().tab
            const label = findChild(tab, "channelsAvailable")
            compare(tab.tileCount, data.count)
            Localization.language = data.language
            compare(label.text, data.text)
        }
    
        // Whichever pane has the keys, and either way round, the grid's heading, count, search
        // field and tiles lie whole inside the tab beside the categories, and stay where they are.
        function test_gridStaysInsideTheTab_data() {
            return [{ tag: "left to right", mirrored: false }, { tag: "right to left", mirrored: true }]
        }
        function test_gridStaysInsideTheTab(data) {
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = data.mirrored
            catalogue.generate(30, ["KE", "US"])
            const tab = enterLiveTab().tab
            const pane = findChild(tab, "categoriesSidebar")
            const parts = () => [findChild(tab, "liveTVHeading"), findChild(tab, "channelsAvailable"),
                                 findChild(tab, "liveTVSearch"), tab.grid.itemAtIndex(0),
                                 tab.grid.itemAtIndex(tab.columnsInRow - 1)]
            // Where each part lies across the tab, or null while one is outside it or under the
            // categories (the heading settles once its category's flag has its width).
            const places = () => {
                const paneArea = pane.mapToItem(tab, 0, 0, pane.width, pane.height)
                const xs = []
                for (const part of parts()) {
                    const area = part.mapToItem(tab, 0, 0, part.width, part.height)
                    if (area.x < 0 || area.x + area.width > tab.width)
                        return null
                    if (area.x < paneArea.x + paneArea.width && area.x + area.width > paneArea.x)
                        return null
                    xs.push(Math.round(area.x))
                }
                return xs
            }
            tryCompare(pane, "width", 220)
            tryVerify(() => places() !== null, 3000, "inside the tab beside the wide categories")
            // The heading aside, which moves when its category's flag comes in.
            const before = places().slice(1)
            keyClick(Qt.Key_Right)
            compare(tab.zone, "searchBar")
            tryCompare(pane, "width", 190)
            tryVerify(() => places() !== null, 3000, "inside the tab beside the narrow categories")
            compare(places().slice(1), before)
        }

        // A long name shrinks to fit its entry; what is drawn stays in the middle of the entry
        // in both widths of the list, instead of rising by the height of an unused line.
        function test_shrunkNamesStayCentred() {
            catalogue.generate(300, ["US", "NL", "GB"])
            const tab = enterLiveTab().tab
            Localization.language = "ru"
            const pane = tab.categoryList.parent
            const check = (width) => {
                tryCompare(pane, "width", width)
                waitForRendering(tab)
                let shrunk = 0
                for (let i = 0; i < tab.controller.categories.length; ++i) {
                    if (tab.controller.categories[i].isUserCountry)
                        continue
                    const entry = tab.categoryList.itemAtIndex(i)
                    const name = findChild(entry, "categoryName")
                    if (name.implicitHeight > name.contentHeight + 4)
                        ++shrunk
                    const middle = name.mapToItem(entry, 0, 0).y + name.contentHeight / 2
                    verify(Math.abs(middle - entry.height / 2) <= 2,
                           name.text + " drawn around " + middle + " of " + entry.height + " at " + width)
                }
                verify(shrunk > 0, "no name was shrunk at " + width)
            }
            check(220)
            keyClick(Qt.Key_Right)
            compare(tab.zone, "searchBar")
            check(190)
        }

        // Focus leaving the list narrows it; the country names still fit there.
        function test_countryNamesFitTheNarrowList() {
            catalogue.generate(600, ["NL", "GB", "CZ", "CH", "PH", "SA"])
            const tab = enterLiveTab().tab
            keyClick(Qt.Key_Right)
            compare(tab.zone, "searchBar")
            const pane = tab.categoryList.parent
            tryCompare(pane, "width", 190)
            compare(tab.controller.categories.length, 7)
            for (let i = 0; i < tab.controller.categories.length; ++i) {
                const name = findChild(tab.categoryList.itemAtIndex(i), "categoryName")
                verify(!name.truncated, name.text)
                verify(name.width > 0)
            }
            compare(findChild(tab.categoryList.itemAtIndex(0), "categoryName").text, "All Channels")
            Localization.language = "es"
            compare(findChild(tab.categoryList.itemAtIndex(0), "categoryName").text, "Todos los canales")
            // Country names follow the language too, and the long German ones still fit.
            const gb = tab.controller.categories.findIndex(c => c.id === "gb")
            compare(findChild(tab.categoryList.itemAtIndex(gb), "categoryName").text, "Reino Unido")
            Localization.language = "de"
            compare(findChild(tab.categoryList.itemAtIndex(gb), "categoryName").text, "Vereinigtes Königreich")
            for (let i = 0; i < tab.controller.categories.length; ++i)
                verify(!findChild(tab.categoryList.itemAtIndex(i), "categoryName").truncated,
                       findChild(tab.categoryList.itemAtIndex(i), "categoryName").text)
            Localization.language = "en"
        }
    }
}
