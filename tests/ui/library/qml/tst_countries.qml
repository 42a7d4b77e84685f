import QtQuick
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Library
import Zuvelo.Testing.Library
import Zuvelo.L10n

// The country list and a country's detail with the keys alone and the mouse.
Item {
    id: root
    width: 1000
    height: 800

    Component { id: listComponent; CountrySelectionScreen { anchors.fill: parent } }
    Component { id: detailComponent; CountryDetailScreen { anchors.fill: parent } }

    UiTestCase {
        name: "CountryScreens"
        when: windowShown

        function init() {
            root.width = 1000
            root.LayoutMirroring.enabled = false
            Localization.language = "en"
            LibraryTestFeed.reset()
        }

        function test_loadingThenEmpty() {
            LibraryTestFeed.setLoading(true, 0.456)
            const screen = createTemporaryObject(listComponent, root)
            verify(find("loadingView", screen).visible)
            compare(find("loadingPercent", screen).text, "46%")
            tryCompare(LibraryTestFeed, "smartLoads", 1)
            LibraryTestFeed.setLoading(false, 0)
            LibraryTestFeed.notify()
            verify(find("emptyView", screen).visible)
            tryVerify(() => focused() && focused().objectName === "sortButton")
        }

        // Every text of the empty view lies inside the page, whole.
        function verifyTextsInside(view, page) {
            let texts = 0
            for (let i = 0; i < view.children.length; ++i) {
                const child = view.children[i]
                if (!child.visible || child.text === undefined || child.text === "" || child.contentWidth === undefined)
                    continue
                ++texts
                const left = child.mapToItem(page, 0, 0).x
                verify(!child.truncated && child.contentWidth <= child.width + 0.5, child.text)
                verify(left >= 0 && left + child.width <= page.width, child.text + " runs off the page")
            }
            verify(texts >= 2)
        }

        // In a narrow window the German hint wraps instead of running off both sides.
        function test_emptyViewWrapsInANarrowWindow() {
            Localization.language = "de"
            root.width = 340
            const screen = createTemporaryObject(listComponent, root)
            const view = find("emptyView", screen)
            tryVerify(() => view.visible)
            verifyTextsInside(view, screen)
        }

        function test_listOpensCountriesWithKeysAndMouse() {
            LibraryTestFeed.addItems(3, "live", "DE")
            LibraryTestFeed.addItems(2, "vod", "KE")
            LibraryTestFeed.notify()
            const screen = createTemporaryObject(listComponent, root)
            const list = find("countryList", screen)
            tryVerify(() => list.activeFocus)
            compare(LibraryTestFeed.smartLoads, 0)  // something is loaded already
            compare(screen.controller.entries.map(e => e.code), ["ALL", "DE", "KE"])
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /country/ALL")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /country/DE")
            mouseClick(find("country_KE", screen))
            compare(LibraryTestFeed.last(), "push /country/KE")
            // Up from the top reaches the app bar; Right walks to favourites.
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "sortButton")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /favorites")
            screen.controller.sortBy = "region"
            compare(screen.controller.entries.map(e => e.code), ["ALL", "KE", "DE"])
        }

        // Right to left the flag stands at the card's right with the name beside it, towards the
        // left.
        function test_mirroredCardsReadFromTheRight() {
            LibraryTestFeed.addItems(3, "live", "DE")
            LibraryTestFeed.notify()
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = true
            const screen = createTemporaryObject(listComponent, root)
            const card = find("country_DE", screen)
            tryVerify(() => card.width > 0)
            const flag = find("flagBox", card)
            const count = find("countText", card)
            const x = (item) => item.mapToItem(card, 0, 0).x
            verify(x(flag) > card.width / 2, "the flag at the right")
            verify(x(count) >= 0 && x(count) + count.width <= x(flag), "the texts beside it, inside the card")
            root.LayoutMirroring.enabled = false
        }

        // The menu in the app bar opens the app's drawer; Escape closes the drawer, not the page.
        function test_menuOpensTheAppDrawerAndEscapeClosesItFirst() {
            LibraryTestFeed.addItems(1, "live", "DE")
            LibraryTestFeed.notify()
            const screen = createTemporaryObject(listComponent, root)
            let closes = 0
            screen.closed.connect(() => ++closes)
            const list = find("countryList", screen)
            tryVerify(() => list.activeFocus)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Left)
            compare(focused().objectName, "backButton")
            keyClick(Qt.Key_Return)
            tryCompare(screen.drawer, "opened", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /favorites")
            tryCompare(screen.drawer, "visible", false)

            mouseClick(find("backButton", screen))
            tryCompare(screen.drawer, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(screen.drawer, "visible", false)
            compare(closes, 0)
            screen.close()
            compare(closes, 1)
        }

        function test_detailCardsOpenTheirCategory() {
            LibraryTestFeed.addItems(3, "live", "FR")
            LibraryTestFeed.addItem("radio", "live", "Radio Classique", "FR", "")
            LibraryTestFeed.addItem("film", "vod", "", "FR", "")
            LibraryTestFeed.notify()
            const screen = createTemporaryObject(detailComponent, root,
                { country: LibraryTestFeed.country("FR", "France", "🇫🇷", 9) })
            const grid = find("cardGrid", screen)
            tryVerify(() => grid.activeFocus)
            compare(grid.count, 3)  // no series card
            compare(find("totalChannels", screen).text, "9 total channels")
            compare(find("itemsAvailable", screen).text, "5 items available")
            compare(find("cardCount", find("card_radio", screen)).text, "1 item")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /category")
            compare(LibraryTestFeed.lastExtra("categoryName"), "🇫🇷 Radio")
            compare(LibraryTestFeed.lastExtra("contentType"), "live")
            // The mouse over a card lights it up.
            const veil = find("hoverVeil", find("card_movies", screen))
            compare(veil.opacity, 0)
            mouseMove(find("card_movies", screen))
            tryVerify(() => veil.opacity > 0)
            mouseClick(find("card_movies", screen))
            compare(LibraryTestFeed.lastExtra("contentType"), "movie")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "backButton")
        }
    }
}
