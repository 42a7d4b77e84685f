import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Library
import Zuvelo.Testing.Library
import Zuvelo.L10n

// The watch history with the keys alone (and a drag of the mouse): days, filters, playing with
// and without the resume question, removal with undo, and clearing.
Item {
    id: root
    width: 1100
    height: 800

    Component { id: pageComponent; WatchHistoryScreen { anchors.fill: parent } }
    Component { id: stackComponent; StackView { anchors.fill: parent } }
    Component { id: otherPage; Item { } }

    UiTestCase {
        name: "WatchHistoryScreen"
        when: windowShown

        function texts(screen, name) {
            const found = []
            const walk = (item) => {
                if (item.objectName === name && item.visible)
                    found.push(item.text)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(screen)
            return found
        }
        function open() {
            const screen = createTemporaryObject(pageComponent, root)
            screen.snackBar.duration = 300
            tryVerify(() => screen.activeFocus || focused() !== null)
            return screen
        }
        function currentId(screen) {
            const list = find("historyList", screen)
            return list.activeFocus ? screen.controller.rows[list.currentIndex].channelId : ""
        }

        function init() {
            root.width = 1100
            root.LayoutMirroring.enabled = false
            Localization.language = "en"
            LibraryTestFeed.reset()
            LibraryTestFeed.addItem("film", "vod", "Drama", "", "Heat")
            LibraryTestFeed.addItem("news", "live", "News", "", "News 24")
            LibraryTestFeed.addItem("old", "vod", "", "", "Old Film")
            LibraryTestFeed.addHistory("film", "Heat", 3000, 6000, 0)
            LibraryTestFeed.addHistory("news", "News 24", 300, 0, 1)
            LibraryTestFeed.addHistory("old", "Old Film", 100, 6000, 30)
            LibraryTestFeed.notify()
        }

        // An episode saved with its series name twice (the provider's episode title holds it) is
        // listed with the name once; a film whose name merely has a dash keeps it.
        function test_episodeNamedOnce() {
            LibraryTestFeed.addHistory("episode:silent_harbor:1:2", "Silent Harbor - Silent Harbor S01 E02", 600, 3000, 0)
            LibraryTestFeed.addHistory("episode:silent_harbor:1:3", "Silent Harbor - The Lighthouse", 600, 3000, 0)
            LibraryTestFeed.addHistory("dash", "Up - Up and Away", 600, 3000, 0)
            LibraryTestFeed.notify()
            const screen = open()
            const names = texts(screen, "historyName")
            verify(names.indexOf("Silent Harbor S01 E02") >= 0, names)
            verify(names.indexOf("Silent Harbor - The Lighthouse") >= 0, names)
            verify(names.indexOf("Up - Up and Away") >= 0, names)
            verify(names.every(n => n.indexOf("Silent Harbor - Silent Harbor") < 0), names)
        }

        function test_daysFiltersAndPlaying() {
            const screen = open()
            tryVerify(() => currentId(screen) === "film")
            compare(texts(screen, "dayHeading").slice(0, 2), ["Today", "Yesterday"])
            compare(texts(screen, "dayHeading").length, 3)
            // Down skips the heading between the days; a live entry plays at once.
            keyClick(Qt.Key_Down)
            compare(currentId(screen), "news")
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /player")
            compare(LibraryTestFeed.lastExtra("channel"), "news")
            // Up past the first entry reaches the chips; Right and Return pick "Live TV".
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            verify(find("filterChips", screen).activeFocus)
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(screen.controller.filter, "live")
            compare(screen.controller.rows.length, 2)
            keyClick(Qt.Key_Down)
            compare(currentId(screen), "news")
            // The mouse picks a chip too.
            mouseClick(find("chip_all", screen))
            compare(screen.controller.rows.length, 6)
            keyClick(Qt.Key_Escape)
        }

        function test_resumeQuestionAndStartOver() {
            const screen = open()
            tryVerify(() => currentId(screen) === "film")
            const before = LibraryTestFeed.navigationCount
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.navigationCount, before)  // asked first
            tryVerify(() => focused() && focused().objectName === "resumeButton")
            keyClick(Qt.Key_Left)
            compare(focused().objectName, "startOverButton")
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "push /player")
            compare(LibraryTestFeed.lastExtra("startPosition"), "0")
            compare(LibraryTestFeed.lastExtra("type"), "movie")
            // The keys are back on the entry.
            tryVerify(() => currentId(screen) === "film")
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() && focused().objectName === "resumeButton")
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.lastExtra("startPosition"), "3000")
        }

        // Escape closes the question without playing, and the keys are back on the entry.
        function test_escapeLeavesTheResumeQuestionUnanswered() {
            const screen = open()
            tryVerify(() => currentId(screen) === "film")
            const before = LibraryTestFeed.navigationCount
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() && focused().objectName === "resumeButton")
            keyClick(Qt.Key_Escape)
            tryVerify(() => currentId(screen) === "film")
            wait(50)
            compare(LibraryTestFeed.navigationCount, before, "nothing plays")
            verify(screen.visible)
            // Asked again, it answers as before.
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() && focused().objectName === "resumeButton")
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.lastExtra("startPosition"), "3000")
        }

        function test_removalWaitsForTheUndoOffer() {
            const screen = open()
            tryVerify(() => currentId(screen) === "film")
            // Cancel keeps the row.
            keyClick(Qt.Key_Delete)
            tryVerify(() => focused() && focused().objectName === "cancelButton")
            keyClick(Qt.Key_Return)
            compare(screen.controller.rows.length, 6)
            tryVerify(() => currentId(screen) === "film")
            // Remove hides it at once and offers Undo; nothing is deleted yet.
            keyClick(Qt.Key_Delete)
            tryVerify(() => focused() && focused().objectName === "cancelButton")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(screen.controller.rows.length, 4)
            compare(find("snackBarText", screen).text, "Heat removed from history")
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(screen.controller.rows.length, 6)
            wait(400)
            compare(LibraryTestFeed.deleted, [])
            // Without Undo the deletion follows the end of the offer.
            tryVerify(() => currentId(screen) === "film")
            keyClick(Qt.Key_Delete)
            tryVerify(() => focused() && focused().objectName === "cancelButton")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(LibraryTestFeed, "deleted", ["film"])
            compare(LibraryTestFeed.historyCount(), 2)
            verify(find("historyList", screen).activeFocus)
        }

        function test_dragToTheLeftAsksToRemove() {
            const screen = open()
            const row = find("historyRow_old", screen)
            tryVerify(() => row.width > 0)
            mouseDrag(row, row.width * 0.7, row.height / 2, -row.width * 0.6, 0)
            const dialog = find("removeDialog", screen)
            tryVerify(() => dialog.opened)
            mouseClick(find("confirmButton", dialog.contentItem.parent))
            compare(screen.controller.rows.length, 4)
        }

        // Right to left: the day stands at the right, the picture at the row's right with the
        // name beside it and the play button at the left, and the row goes towards the right.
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
            const screen = open()
            const row = find("historyRow_old", screen)
            tryVerify(() => row.width > 0)
            const x = (item) => item.mapToItem(row, 0, 0).x
            const name = findChild(row, "historyName")
            const play = find("playButton", row)
            const day = find("dayHeading", screen)
            verify(x(findChild(row, "historyThumb")) > row.width / 2, "the picture at the right")
            verify(x(play) < row.width / 2, "the play button at the left")
            verify(name.width > 100 && x(name) > x(play) + play.width, "the name between them")
            verify(day.mapToItem(row, 0, 0).x > row.width / 2, "the day at the right")
            // Every line of the row ends beside the picture, not at the play button's side.
            const thumbStart = x(findChild(row, "historyThumb"))
            for (const label of [name, findChild(row, "historyGroup"), findChild(row, "timeLine")]) {
                const end = label.mapToItem(row, textEnd(label), 0).x
                verify(Math.abs(end - (thumbStart - 12)) <= 2, label.text + " ends at " + end)
            }
            const bar = findChild(row, "progressRow").children[0]
            tryVerify(() => Math.abs(x(bar) + bar.width - (thumbStart - 12)) <= 2, 1000, "the progress bar beside the picture")
            mouseDrag(row, row.width * 0.3, row.height / 2, row.width * 0.6, 0)
            const dialog = find("removeDialog", screen)
            tryVerify(() => dialog.opened)
            mouseClick(find("confirmButton", dialog.contentItem.parent))
            compare(screen.controller.rows.length, 4)
            root.LayoutMirroring.enabled = false
        }

        // In a phone-wide window each row's progress bar and share stay inside the row's text
        // column, clear of the play button, either way round.
        function test_progressClearOfThePlayButtonInANarrowWindow_data() {
            return [{ tag: "ru 360", language: "ru" }, { tag: "ar 360", language: "ar", mirrored: true }]
        }
        function test_progressClearOfThePlayButtonInANarrowWindow(data) {
            Localization.language = data.language
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = !!data.mirrored
            root.width = 360
            const screen = open()
            for (const id of ["film", "old"]) {
                const row = find("historyRow_" + id, screen)
                tryVerify(() => row.width > 0 && row.width < 360)
                waitForRendering(screen)
                const progress = findChild(row, "progressRow")
                const play = find("playButton", row)
                for (const [what, item] of [["bar", progress.children[0]], ["share", findChild(row, "percent")]]) {
                    verify(inside(item, progress), id + ": the " + what + " inside the text column")
                    verify(!overlaps(item, play), id + ": the " + what + " clear of the play button")
                }
            }
        }

        function test_theHistoryIsReadEachTimeThePageShows() {
            // Watched after the last read, with nothing on the page yet: opening shows it.
            LibraryTestFeed.reset()
            LibraryTestFeed.storeHistory("later", "Later", 600, 6000)
            let screen = open()
            tryVerify(() => currentId(screen) === "later")
            verify(!find("emptyView", screen).visible)
            compare(LibraryTestFeed.historyLoads, 1)
            screen.destroy()
            // In the app's stack: one read as it opens, one more each time it is back on top.
            const stack = createTemporaryObject(stackComponent, root)
            screen = stack.push(pageComponent, {}, StackView.Immediate)
            tryCompare(LibraryTestFeed, "historyLoads", 2)
            stack.push(otherPage, {}, StackView.Immediate)
            LibraryTestFeed.storeHistory("later2", "Later Still", 60, 6000)
            stack.pop(StackView.Immediate)
            tryVerify(() => screen.controller.rows.some((row) => row.channelId === "later2"))
            wait(50)
            compare(LibraryTestFeed.historyLoads, 3)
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
            root.width = 380
            const screen = open()
            const view = find("emptyView", screen)
            tryVerify(() => view.visible)
            verifyTextsInside(view, screen)
        }

        // Nothing watched yet: the way out holds the keys and shows the ring from the first frame.
        function test_emptyHistoryRingsItsWayOut() {
            LibraryTestFeed.reset()
            LibraryTestFeed.notify()
            const screen = open()
            tryVerify(() => focused() && focused().objectName === "exploreButton")
            verify(find("emptyView", screen).visible)
            verify(focused().visualFocus, "the ring shows on the way out")
            verify(!find("clearAllButton", screen).visible, "nothing to clear")
        }

        function test_emptyHistoryAndClearAll() {
            let screen = open()
            // Clear All: Up to the app bar, Return, Right to "Clear All", Return.
            find("historyList", screen).forceActiveFocus()
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "clearAllButton")
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() && focused().objectName === "cancelButton")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(find("snackBarText", screen), "text", "Watch history cleared")
            tryVerify(() => find("emptyView", screen).visible)
            verify(!find("filterChips", screen).visible)
            // Nothing is left to clear: the button goes and the keys land on the way out. Neither
            // the arrows nor Tab reach the hidden button.
            verify(!find("clearAllButton", screen).visible)
            tryVerify(() => focused() && focused().objectName === "exploreButton")
            keyClick(Qt.Key_Up)
            compare(focused().objectName, "backButton")
            keyClick(Qt.Key_Right)
            compare(focused().objectName, "backButton")
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "exploreButton")
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.last(), "go /home")
            // A failing clear says so and keeps the history.
            init()
            LibraryTestFeed.setFailures(false, false, true)
            screen = open()
            screen.controller.clearAll()
            tryCompare(find("snackBarText", screen), "text", "Could not clear the watch history")
            compare(LibraryTestFeed.historyCount(), 3)
        }
    }
}
