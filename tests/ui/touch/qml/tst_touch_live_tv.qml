import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Touch
import Zuvelo.Screens.Touch.Testing
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n
import Zuvelo.Testing
import Zuvelo.Theme

// The touch live TV tab: categories, the windowed grid, its cards, keys and mouse.
Item {
    id: root
    width: 480
    height: 800

    FakeTVCatalogue { id: catalogue }
    StackView { id: stack; anchors.fill: parent }
    Component { id: tabComponent; LiveTVTab { } }
    SignalSpy { id: navigation; target: TouchServices; signalName: "navigationRequested" }

    function live(name, group) {
        catalogue.addItem({ id: name, name: name, type: "live", group: group || "" })
    }

    UiTestCase {
        name: "TouchLiveTV"
        when: windowShown

        function init() {
            catalogue.reset()
            TouchServices.source = catalogue
            FakeTouchSession.reset()
            navigation.clear()
        }
        function cleanup() {
            stack.clear(StackView.Immediate)
            root.LayoutMirroring.enabled = false
            Localization.language = "en"
        }

        function createTab() {
            const tab = stack.push(tabComponent, { pageStack: stack }, StackView.Immediate)
            verify(tab)
            return tab
        }
        function chipLabels(tab) {
            return [""].concat(tab.controller.categories.map(c => c.name))
        }

        function test_noLiveItems() {
            catalogue.addItem({ id: "m", name: "Heat", type: "vod" })
            const tab = createTab()
            compare(findChild(tab, "liveTitle").text, "Live TV")
            verify(!findChild(tab, "categoryStrip").visible)
            verify(findChild(tab, "liveEmpty").visible)
            compare(findChild(tab, "liveEmptyText").text, "No Live TV Channels")
        }

        function test_categoriesInCharacterOrderWithUncategorized() {
            live("a", "news"); live("b", "News"); live("c", "Sports"); live("d"); live("e", "News")
            catalogue.addItem({ id: "m", name: "Heat", type: "vod", group: "News" })
            const tab = createTab()
            compare(findChild(tab, "liveTitle").text, "Live TV (5)")
            compare(chipLabels(tab), ["", "News", "Sports", "Uncategorized", "news"])
            compare(tab.controller.categories[0].count, 2)
            mouseClick(findChild(tab, "chip_Uncategorized"))
            compare(tab.controller.shownCount, 1)
            compare(tab.controller.channelAt(0).name, "d")
            // Tapping the chosen chip keeps it; "All" shows everything again.
            mouseClick(findChild(tab, "chip_Uncategorized"))
            compare(tab.controller.selectedCategory, "Uncategorized")
            mouseClick(findChild(tab, "chip_All"))
            compare(tab.controller.shownCount, 5)
        }

        function test_chosenCategoryGoneAfterReload() {
            live("a", "News"); live("b", "Sports")
            const tab = createTab()
            mouseClick(findChild(tab, "chip_Sports"))
            catalogue.reset()
            live("a", "News")
            compare(tab.controller.selectedCategory, "Sports")
            verify(findChild(tab, "liveEmpty").visible)
            compare(findChild(tab, "liveEmptyText").text, "No channels in Sports")
            verify(!findChild(tab, "chip_News").selected && !findChild(tab, "chip_All").selected)
        }

        function test_tapPlaysLongPressOpensDetails() {
            live("BBC", "News"); live("CNN", "News")
            const tab = createTab()
            const grid = findChild(tab, "channelGrid")
            const card = grid.itemAtIndex(1)
            mouseClick(card, 20, 20)
            compare(navigation.count, 1)
            compare(navigation.signalArguments[0][0], "/player")
            compare(catalogue.idOf(navigation.signalArguments[0][1]), "CNN")
            mousePress(card, 20, 20)
            wait(700)
            mouseRelease(card, 20, 20)
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.objectName, "detailStub")
            compare(catalogue.idOf(stack.currentItem.channel), "CNN")
            compare(navigation.count, 1, "a long press does not play")
        }

        // The mouse over a channel or a category lights it up.
        function test_hoverLightsCardsAndChipsUp() {
            live("Ch0", "News")
            live("Ch1", "Sports")
            const tab = createTab()
            const grid = findChild(tab, "channelGrid")
            tryVerify(() => grid.itemAtIndex(1) !== null)
            for (const item of [grid.itemAtIndex(1), findChild(tab, "chip_News")]) {
                mouseMove(tab, tab.width - 2, tab.height - 2)
                const before = String(item.color)
                mouseMove(item, item.width / 2, item.height / 4)
                tryVerify(() => String(item.color) !== before, 1000, item + " shows the mouse on it")
            }
        }

        // The mouse wheel turns vertically, and moves the strip of categories sideways.
        function test_wheelScrollsTheCategoryStrip() {
            for (let i = 0; i < 20; ++i)
                live("Ch" + i, "Category number " + i)
            const tab = createTab()
            const strip = findChild(tab, "categoryStrip")
            verify(strip.contentWidth > strip.width)
            compare(strip.contentX, 0)
            mouseWheel(strip, strip.width / 2, strip.height / 2, 0, -120)
            tryVerify(() => strip.contentX > 0)
            mouseWheel(strip, strip.width / 2, strip.height / 2, 0, 120 * 100)
            tryCompare(strip, "contentX", 0)
        }

        // Right to left the strip opens on "All" at its right end, and the keys walk the chips
        // towards the left, each one brought into view.
        function test_mirroredStripStartsAtTheRight() {
            for (let i = 0; i < 20; ++i)
                live("Ch" + i, "Category number " + i)
            Localization.language = "ar"  // the reading keys follow the language
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = true
            const tab = createTab()
            const strip = findChild(tab, "categoryStrip")
            verify(strip.contentWidth > strip.width)
            const seen = (name) => {
                const chip = findChild(tab, "chip_" + name)
                const x = chip.mapToItem(strip, 0, 0).x
                return x >= 0 && x + chip.width <= strip.width
            }
            const all = findChild(tab, "chip_All")
            verify(seen("All"))
            verify(all.mapToItem(strip, 0, 0).x + all.width > strip.width - 32, "at the right end")
            // The wheel turned down moves on to the later chips, back up to "All".
            const start = strip.contentX
            mouseWheel(strip, strip.width / 2, strip.height / 2, 0, -120)
            tryVerify(() => strip.contentX < start)
            mouseWheel(strip, strip.width / 2, strip.height / 2, 0, 120 * 100)
            tryCompare(strip, "contentX", start)
            findChild(tab, "channelGrid").forceActiveFocus()
            keyClick(Qt.Key_Up)  // from the first row to the categories
            for (let i = 0; i < 20; ++i)
                keyClick(Qt.Key_Left)
            verify(seen(tab.controller.categories[19].name))
            verify(!seen("All"))
        }

        function test_keysWalkChipsAndGrid() {
            for (let i = 0; i < 7; ++i)
                live("Ch" + i, i < 4 ? "News" : "Sports")
            const tab = createTab()
            const grid = findChild(tab, "channelGrid")
            tab.forceActiveFocus()
            verify(grid.activeFocus, "the grid has the keys first")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            compare(tab.currentIndex, 3)
            verify(grid.itemAtIndex(3).current, "the ring is on the chosen card")
            keyClick(Qt.Key_Return)
            compare(catalogue.idOf(navigation.signalArguments[0][1]), "Ch3")
            keyClick(Qt.Key_I)
            tryCompare(stack, "depth", 2)
            compare(catalogue.idOf(stack.currentItem.channel), "Ch3")
            stack.pop(StackView.Immediate)
            tab.forceActiveFocus()
            // Up from the first row reaches the chips; Right and Return choose "News".
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            verify(!grid.activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(tab.controller.selectedCategory, "News")
            compare(tab.controller.shownCount, 4)
            keyClick(Qt.Key_Down)
            verify(grid.activeFocus)
            compare(tab.currentIndex, 0)
        }

        // The tab wears the header of the movies and series tabs (24 px title, line icons, no
        // emoji), and its focused card the theme's one ring.
        function test_headerAndRingAreTheShellsOwn() {
            live("BBC", "News"); live("CNN", "News")
            const tab = createTab()
            const title = findChild(tab, "liveTitle")
            compare(title.font.pixelSize, 24)
            verify(title.font.bold)
            for (const name of ["searchButton", "refreshButton"])
                compare(findChild(tab, name).glyph, "", name + " draws a line icon")
            tab.forceActiveFocus()
            keyClick(Qt.Key_Right)
            const card = findChild(tab, "channelGrid").itemAtIndex(1)
            verify(card.current)
            const frames = framesShown(card)
            compare(frames.length, 1, "one frame on the focused card")
            compare(frames[0].objectName, "focusRing")
            compare(frames[0].border.width, AppTheme.focusRingWidth)
            verify(Qt.colorEqual(frames[0].border.color, AppTheme.focusRing), frames[0].border.color)
        }

        // The empty state as the other tabs draw it: a large icon with room before the words.
        function test_emptyStateKeepsItsIconApart() {
            catalogue.addItem({ id: "m", name: "Heat", type: "vod" })
            const tab = createTab()
            const icon = findChild(tab, "liveEmptyIcon")
            const text = findChild(tab, "liveEmptyText")
            verify(icon.visible)
            verify(icon.font.pixelSize >= 64, "icon of " + icon.font.pixelSize + " px")
            const gap = text.mapToItem(tab, 0, 0).y - icon.mapToItem(tab, 0, icon.height).y
            verify(gap >= 12, "the icon sits " + gap + " px from the words")
        }

        // Up from the categories reaches the app bar's search and refresh, and Down comes back.
        function test_keysReachTheAppBar() {
            for (let i = 0; i < 3; ++i)
                live("Ch" + i, "News")
            const tab = createTab()
            const grid = findChild(tab, "channelGrid")
            const search = findChild(tab, "searchButton")
            const refresh = findChild(tab, "refreshButton")
            tab.forceActiveFocus()
            verify(grid.activeFocus)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            verify(search.activeFocus, "Up from the categories")
            verify(search.visualFocus, "ringed")
            keyClick(Qt.Key_Right)
            verify(refresh.activeFocus)
            keyClick(Qt.Key_Return)
            compare(FakeTouchSession.loadCalls, 1)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)
            compare(navigation.signalArguments[navigation.count - 1][0], "/search")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            verify(grid.activeFocus, "back down through the categories")
        }

        // In Arabic the heart is at the card's left and a Latin name starts at the right, away
        // from it.
        function test_arabicCardsKeepTheNameAwayFromTheHeart() {
            live("BBC One", "News")
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = true
            const tab = createTab()
            const grid = findChild(tab, "channelGrid")
            tryVerify(() => grid.itemAtIndex(0) !== null)
            const card = grid.itemAtIndex(0)
            const name = findChild(card, "channelName")
            const heart = findChild(card, "heart")
            compare(name.effectiveHorizontalAlignment, Text.AlignRight)
            verify(heart.mapToItem(card, 0, 0).x < name.mapToItem(card, 0, 0).x)
        }

        function test_heartFollowsTheFavourites() {
            live("BBC", "News")
            const tab = createTab()
            const card = findChild(tab, "channelGrid").itemAtIndex(0)
            const heart = findChild(card, "heart")
            compare(heart.text, "♡")
            mouseClick(heart)
            catalogue.loading = false  // the model's notification after the store changed
            compare(heart.text, "♥")
            compare(heart.color, "#e53935")
        }

        function test_loadingAndErrorViews() {
            catalogue.loading = true
            const tab = createTab()
            verify(findChild(tab, "liveLoading").visible)
            FakeTouchSession.error = "The playlist server did not answer"
            catalogue.loading = false
            verify(findChild(tab, "liveError").visible)
            const retry = findChild(tab, "retryButton")
            verify(retry.activeFocus)
            keyClick(Qt.Key_Return)
            compare(FakeTouchSession.loadCalls, 1)
            compare(FakeTouchSession.lastForce, true)
        }
    }
}
