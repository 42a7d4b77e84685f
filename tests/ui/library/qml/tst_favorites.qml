import QtQuick
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Library
import Zuvelo.Testing.Library
import Zuvelo.L10n

// The favourites with the keys alone and the mouse: opening, removing, a refusing store and the
// empty view.
Item {
    id: root
    width: 1000
    height: 700

    Component { id: pageComponent; FavoritesScreen { anchors.fill: parent } }

    UiTestCase {
        name: "FavoritesScreen"
        when: windowShown

        function init() {
            root.width = 1000
            root.LayoutMirroring.enabled = false
            Localization.language = "en"
            LibraryTestFeed.reset()
            LibraryTestFeed.addItem("film", "vod", "Drama", "", "Heat")
            LibraryTestFeed.addItem("xtream_series_3", "series", "Crime", "", "The Wire")
            LibraryTestFeed.addItem("news", "live", "", "", "News 24")
            for (const id of ["film", "xtream_series_3", "news"])
                LibraryTestFeed.addFavorite(id)
            LibraryTestFeed.notify()
        }

        function test_keysOpenAndRemove() {
            const screen = createTemporaryObject(pageComponent, root)
            const list = find("favoritesList", screen)
            tryVerify(() => list.activeFocus)
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /player")
            compare(LibraryTestFeed.lastExtra("channel"), "film")
            // A series opens its detail screen.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /series-detail")
            // F takes the favourite away; the row goes with it.
            keyClick(Qt.Key_F)
            tryCompare(list, "count", 2)
            // The mouse: a click plays, the heart removes.
            mouseClick(find("favoriteRow_news", screen))
            compare(LibraryTestFeed.lastExtra("channel"), "news")
            mouseClick(find("heartButton", find("favoriteRow_film", screen)))
            tryCompare(list, "count", 1)
            // Removing the last one shows the empty view; the keys stay on the page.
            keyClick(Qt.Key_Delete)
            tryVerify(() => find("emptyView", screen).visible)
            tryVerify(() => focused() && focused().objectName === "backButton")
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
            LibraryTestFeed.reset()
            LibraryTestFeed.notify()
            Localization.language = "de"
            root.width = 420
            const screen = createTemporaryObject(pageComponent, root)
            const view = find("emptyView", screen)
            tryVerify(() => view.visible)
            verifyTextsInside(view, screen)
        }

        // Right to left the picture stands at the row's right and the name beside it, the heart
        // and the play sign at the left.
        // Where the painted text of a label ends, in its own coordinates.
        function textEnd(label) {
            const shown = Math.min(label.width, label.contentWidth)
            if (label.effectiveHorizontalAlignment === Text.AlignRight)
                return label.width
            if (label.effectiveHorizontalAlignment === Text.AlignHCenter)
                return (label.width + shown) / 2
            return shown
        }

        function test_mirroredRowsReadFromTheRight() {
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = true
            const screen = createTemporaryObject(pageComponent, root)
            const row = find("favoriteRow_film", screen)
            tryVerify(() => row.width > 0)
            const x = (item) => item.mapToItem(row, 0, 0).x
            const thumb = find("favoriteThumb", row)
            const heart = find("heartButton", row)
            verify(x(thumb) > row.width / 2, "the picture at the right")
            verify(x(heart) < row.width / 2, "the heart at the left")
            // The name and the group end beside the picture, not at the heart's side.
            for (const label of [find("favoriteName", row), find("favoriteGroup", row)]) {
                const end = label.mapToItem(row, textEnd(label), 0).x
                verify(Math.abs(end - (x(thumb) - 12)) <= 2, label.text + " ends at " + end)
            }
            root.LayoutMirroring.enabled = false
        }

        // The list read again while the keys are on a row (a favourite saved on another device
        // came first): the ring stays on the favourite it was on, and stays in its place when
        // that one is gone.
        function test_aReloadKeepsTheRingOnItsFavourite() {
            LibraryTestFeed.addItem("ronin", "vod", "Drama", "", "Ronin")
            const screen = createTemporaryObject(pageComponent, root)
            const list = find("favoritesList", screen)
            tryVerify(() => list.activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            const ringed = () => {
                const row = list.currentItem ? list.currentItem.children[0] : null
                return row && findChild(row, "focusRing").visible ? row.objectName : ""
            }
            compare(ringed(), "favoriteRow_news")
            LibraryTestFeed.reloadFavorites(["ronin", "film", "xtream_series_3", "news"])
            tryCompare(list, "count", 4)
            tryVerify(() => ringed() === "favoriteRow_news", 1000, "the ring is on " + ringed())
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.lastExtra("channel"), "news")
            keyClick(Qt.Key_Up)
            compare(ringed(), "favoriteRow_xtream_series_3")
            LibraryTestFeed.reloadFavorites(["ronin", "film", "news"])
            tryCompare(list, "count", 3)
            tryVerify(() => ringed() === "favoriteRow_news", 1000, "the ring is on " + ringed())
            verify(list.activeFocus)
            // Emptied and filled again, the list takes the keys back on its first row.
            LibraryTestFeed.reloadFavorites([])
            tryVerify(() => find("emptyView", screen).visible)
            LibraryTestFeed.reloadFavorites(["film", "news"])
            tryVerify(() => list.activeFocus)
            tryVerify(() => ringed() === "favoriteRow_film", 1000, "the ring is on " + ringed())
        }

        function test_aRefusingStoreIsReported() {
            LibraryTestFeed.setFailures(true, false, false)
            const screen = createTemporaryObject(pageComponent, root)
            tryVerify(() => find("favoritesList", screen).activeFocus)
            keyClick(Qt.Key_Delete)
            tryCompare(find("snackBarText", screen), "text", "Could not update favorites for Heat")
            compare(LibraryTestFeed.favoriteCount(), 3)
        }

        function test_escapeLeaves() {
            const screen = createTemporaryObject(pageComponent, root)
            const closed = signalSpy.createObject(root, { target: screen, signalName: "closed" })
            tryVerify(() => find("favoritesList", screen).activeFocus)
            keyClick(Qt.Key_Escape)
            compare(closed.count, 1)
        }
    }
    Component { id: signalSpy; SignalSpy { } }
}
