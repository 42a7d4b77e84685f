import QtQuick
import QtTest
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The TV shell in Arabic, mirrored as the window mirrors it: the sidebar sits on the right, Left
// enters a tab, each tab's edge key (Right) leads back, and Left/Right step along rows in the
// order they are seen.
Item {
    id: root
    width: 1280
    height: 720
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    FakeTVCatalogue { id: catalogue }
    Component { id: shellComponent; ModernTVNavigationScreen { anchors.fill: parent } }
    Component {
        id: cardComponent
        TVContentCard { width: 200; height: 300; title: "Heat"; subtitle: "Action"; rating: 7.4 }
    }
    Component {
        id: rowComponent
        TVContentRow { width: 1080; title: "Popular"; itemDelegate: Item { property bool focused } }
    }

    TestCase {
        name: "TVShellMirrored"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            Localization.language = "ar"
        }

        function cleanup() {
            Localization.language = "en"
        }

        function sceneX(item) { return item.mapToItem(root, 0, 0).x }

        function createShell(index) {
            const shell = createTemporaryObject(shellComponent, root, { initialTabIndex: index })
            verify(shell)
            tryVerify(() => shell.entry(index).activeFocus)
            return shell
        }

        function test_sidebarOnTheRightAndLeftEntersTheTab() {
            verify(root.LayoutMirroring.enabled)
            const shell = createShell(3)
            const sidebar = findChild(shell, "tvSidebar")
            const content = findChild(shell, "tvContent")
            tryCompare(sidebar, "width", shell.railWidth + shell.labelStripWidth)
            compare(sceneX(sidebar) + sidebar.width, root.width)
            compare(sceneX(content) + content.width, sceneX(sidebar))
            // The focused entry's name opens towards the tab, inside the strip.
            const label = findChild(shell.entry(3), "menuLabel")
            verify(label.visible)
            verify(sceneX(label) >= sceneX(sidebar))
            verify(sceneX(label) + label.width <= sceneX(shell.entry(3)))

            keyClick(Qt.Key_Right)           // away from the tab: nothing to enter
            verify(shell.sidebarFocused)
            keyClick(Qt.Key_Left)
            verify(!shell.sidebarFocused)
            tryVerify(() => findChild(shell.currentTab, "moviesStatus").activeFocus)
        }

        // A card's title, line and rating start at its right edge, a Latin title too.
        function test_cardLinesStartAtTheRight() {
            const card = createTemporaryObject(cardComponent, root)
            const right = (item) => card.width - item.mapToItem(card, item.width, 0).x
            for (const name of ["cardTitle", "cardSubtitle", "cardRating"])
                fuzzyCompare(right(findChild(card, name)), 8, 0.5, name)
            compare(findChild(card, "cardTitle").effectiveHorizontalAlignment, Text.AlignRight)
            compare(findChild(card, "cardSubtitle").effectiveHorizontalAlignment, Text.AlignRight)
        }

        // A home row runs from the right: its first item starts at the right end, and the
        // focused one scrolls into the middle, as in the other direction.
        function test_rowScrollsFromTheRight() {
            const row = createTemporaryObject(rowComponent, root,
                                              { items: Array.from({ length: 40 }, (_, i) => "item " + i) })
            const list = findChild(row, "rowList")
            const centre = (index) => sceneX(list.itemAtIndex(index)) + row.itemWidth / 2
            row.focusItem(0)
            wait(300)
            verify(list.itemAtIndex(0))
            fuzzyCompare(sceneX(list.itemAtIndex(0)) + row.itemWidth, sceneX(list) + list.width, 1)
            row.focusItem(10)
            tryVerify(() => list.itemAtIndex(10) && Math.abs(centre(10) - (sceneX(list) + list.width / 2)) < 1)
            row.focusItem(0)
            tryVerify(() => list.itemAtIndex(0)
                      && Math.abs(sceneX(list.itemAtIndex(0)) + row.itemWidth - sceneX(list) - list.width) < 1)
        }

        // Every tab gives focus back to the sidebar on Right, the key towards it; an empty
        // catalogue puts each tab on its first or only view.
        function test_edgeKeyLeadsBack_data() {
            return [
                { tag: "home", index: 0 }, { tag: "search", index: 1 }, { tag: "live", index: 2 },
                { tag: "movies", index: 3 }, { tag: "series", index: 4 }, { tag: "settings", index: 5 },
            ]
        }
        function test_edgeKeyLeadsBack(data) {
            const shell = createShell(data.index)
            keyClick(Qt.Key_Left)
            verify(!shell.sidebarFocused)
            tryVerify(() => shell.currentTab && shell.currentTab.activeFocus)
            wait(0)
            keyClick(Qt.Key_Right)
            verify(shell.sidebarFocused)
            tryVerify(() => shell.entry(data.index).activeFocus)
        }

        // The search keys keep their QWERTY order from left to right; the arrows move over them
        // as they are seen, towards the results on the left and the sidebar on the right.
        function test_searchKeysRunLeftToRight() {
            catalogue.addMovie("Film")
            const shell = createShell(1)
            keyClick(Qt.Key_Left)
            const screen = shell.currentTab
            tryVerify(() => screen.hasFocus)
            screen.controller.debounceInterval = 20
            for (const row of ["1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"])
                for (let i = 1; i < row.length; ++i)
                    verify(sceneX(findChild(screen, "key_" + row[i - 1])) < sceneX(findChild(screen, "key_" + row[i])))
            verify(sceneX(findChild(screen, "key_1")) > sceneX(screen.resultGrid))
            compare(screen.keyColumn, 9)                       // "0", next to the sidebar
            keyClick(Qt.Key_Left)
            compare(screen.keyColumn, 8)                       // "9"
            keyClick("f")
            tryCompare(screen, "resultCount", 1)
            for (let i = 0; i < 8; ++i)
                keyClick(Qt.Key_Left)
            compare(screen.keyColumn, 0)                       // "1"
            verify(!screen.inResults)
            keyClick(Qt.Key_Left)
            verify(screen.inResults)
            keyClick(Qt.Key_Right)
            verify(!screen.inResults)
            compare(screen.keyColumn, 0)
        }

        // While the sidebar has the keys, the search title stands at the right and the badge
        // that invites the user in sits to its left, clear of it.
        function test_searchTitleStartsAtTheRightBesideItsBadge() {
            const shell = createShell(1)
            const screen = shell.currentTab
            const title = findChild(screen, "searchTitle")
            const badge = findChild(screen, "activateBadge")
            tryVerify(() => badge.visible)
            const column = findChild(screen, "searchKeyboard")
            fuzzyCompare(sceneX(title) + title.width, sceneX(column) + column.width - column.rightPadding, 1)
            verify(sceneX(badge) + badge.width <= sceneX(title),
                   "the badge covers the title: " + sceneX(badge) + "+" + badge.width + " > " + sceneX(title))
        }

        // While the sidebar has the keys, the search tab's badge and hint name the key that
        // enters it, Left here (the arrows do not mirror with the text), and that key enters it.
        function test_searchHintsNameTheKeyThatEnters() {
            const shell = createShell(1)
            const screen = shell.currentTab
            const badge = findChild(screen, "activateText")
            const hint = findChild(screen, "keysHint")
            tryVerify(() => badge.visible)
            for (const text of [badge.text, hint.text])
                verify(text.includes("\u2190") && !text.includes("\u2192"), text)
            keyClick(Qt.Key_Left)
            tryVerify(() => screen.hasFocus)
        }

        // Where a text is drawn in its box, from its alignment: the right edge of its lines.
        function drawnRight(text) {
            const align = text.effectiveHorizontalAlignment
            const start = align === Text.AlignRight ? text.width - text.contentWidth
                        : align === Text.AlignHCenter ? (text.width - text.contentWidth) / 2 : 0
            return sceneX(text) + start + text.contentWidth
        }

        // The names in the side lists of the tabs start beside their entries' icons, on the
        // right, whatever their script: years, names in Latin letters, and the note under the
        // user's country.
        function test_sideListNamesStartBesideTheirIcons_data() {
            return [
                { tag: "movies by year", index: 3, list: "categoryList", name: "filterName" },
                { tag: "series by genre", index: 4, list: "genreList", name: "genreName" },
                { tag: "live by country", index: 2, list: "categoryList", name: "categoryName" },
                { tag: "the user's country", index: 2, list: "categoryList", name: "yourCountry" },
            ]
        }
        function test_sideListNamesStartBesideTheirIcons(data) {
            catalogue.generate(30, ["US", "NL", "KE"])  // "KE": the user's country here
            catalogue.addMovie("Heat", "Action", "1995")
            catalogue.addMovie("Ronin", "Action", "1998")
            catalogue.addSeries("Dark", "Drama, Mystery")
            const shell = createShell(data.index)
            keyClick(Qt.Key_Left)
            const tab = shell.currentTab
            const list = tab[data.list]
            tryVerify(() => list.count > 2, 3000)
            waitForRendering(tab)
            let seen = 0
            for (let i = 0; i < list.count; ++i) {
                const entry = list.itemAtIndex(i)
                const text = entry ? findChild(entry, data.name) : null
                if (!text || !text.visible)
                    continue
                ++seen
                fuzzyCompare(drawnRight(text), sceneX(text) + text.width, 1, text.text)
            }
            verify(seen > 0, "no " + data.name + " shown")
        }

        // The live grid runs from the right: Left steps to the next tile, which is seen further
        // left; Right steps back, and from the first column leaves for the categories, then the
        // sidebar.
        function test_liveGridFollowsTheSeenOrder() {
            catalogue.generate(7, [])
            const shell = createShell(2)
            keyClick(Qt.Key_Left)
            const tab = shell.currentTab
            tryVerify(() => tab.controller.loaded, 2000)
            tryVerify(() => tab.categoryList.activeFocus)
            verify(sceneX(tab.categoryList) > sceneX(tab.grid))
            keyClick(Qt.Key_Left)
            compare(tab.zone, "searchBar")
            keyClick(Qt.Key_Down)
            compare(tab.zone, "content")
            compare(tab.focusedChannelIndex, 0)
            keyClick(Qt.Key_Left)
            compare(tab.focusedChannelIndex, 1)
            const first = tab.grid.itemAtIndex(0)
            const second = tab.grid.itemAtIndex(1)
            verify(sceneX(second) < sceneX(first))
            keyClick(Qt.Key_Right)
            compare(tab.focusedChannelIndex, 0)
            keyClick(Qt.Key_Right)
            compare(tab.zone, "categories")
            keyClick(Qt.Key_Right)
            verify(shell.sidebarFocused)
            tryVerify(() => shell.entry(2).activeFocus)
        }
    }
}
