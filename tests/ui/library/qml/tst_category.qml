import QtQuick
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Library
import Zuvelo.Testing.Library
import Zuvelo.L10n

// A category's grid: the keys move and open, reaching the end brings the next part of a country's
// list, the wheel scrolls.
Item {
    id: root
    width: 900
    height: 700

    Component { id: pageComponent; CategoryScreen { anchors.fill: parent } }

    UiTestCase {
        name: "CategoryScreen"
        when: windowShown

        function init() {
            Localization.language = "en"
            LibraryTestFeed.reset()
        }

        function test_countryModeGrowsAsTheWheelReachesTheEnd() {
            LibraryTestFeed.addItems(450, "vod", "IT")
            LibraryTestFeed.notify()
            const screen = createTemporaryObject(pageComponent, root,
                { categoryName: "🇮🇹 Movies", countryCode: "IT", contentType: "movie" })
            const grid = find("categoryGrid", screen)
            tryVerify(() => grid.activeFocus)
            compare(find("pageSubtitle", screen).text, "200+ items")
            // The wheel scrolls; reaching the end asks for 200 more, until there are no more.
            mouseWheel(grid, grid.width / 2, grid.height / 2, 0, -240)
            tryVerify(() => grid.contentY > 0)
            keyClick(Qt.Key_End)
            tryCompare(grid, "count", 400)
            // The short loading step ends before the next one can start.
            tryVerify(() => !screen.controller.isLoadingMore)
            keyClick(Qt.Key_End)
            tryCompare(grid, "count", 450)
            compare(find("pageSubtitle", screen).text, "450 items")
            keyClick(Qt.Key_End)
            wait(150)
            compare(grid.count, 450)
            // Return opens the focused item; Up from the first row reaches the app bar.
            keyClick(Qt.Key_Home)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /player")
            compare(LibraryTestFeed.lastExtra("channel"), "vod-1")
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "backButton")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /search")
        }

        function test_namedGroupAndEmpty() {
            LibraryTestFeed.addItem("a", "live", "Sports", "", "Arena")
            LibraryTestFeed.addItem("b", "live", "sports", "", "Ball")
            LibraryTestFeed.notify()
            let screen = createTemporaryObject(pageComponent, root, { categoryName: "Sports" })
            const grid = find("categoryGrid", screen)
            tryCompare(grid, "count", 1)
            // The mouse over a poster lights it up.
            const veil = find("hoverVeil", find("poster_a", screen))
            compare(veil.opacity, 0)
            mouseMove(find("poster_a", screen))
            tryVerify(() => veil.opacity > 0)
            mouseClick(find("poster_a", screen))
            compare(LibraryTestFeed.lastExtra("channel"), "a")
            screen = createTemporaryObject(pageComponent, root, { categoryName: "Nothing" })
            verify(find("emptyView", screen).visible)
            tryVerify(() => focused() && focused().objectName === "backButton")
        }
    }
}
