import QtQuick
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Library
import Zuvelo.Testing.Library
import Zuvelo.L10n
import Zuvelo.Theme

// The explore feed with stand-in players: at most three exist, only the shown page plays, and
// watching replaces the feed with the player in one step.
Item {
    id: root
    width: 600
    height: 900
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    // Stands in for a page's player; counts how many exist and which play.
    Component {
        id: stubPlayer
        Rectangle {
            property string url
            property bool active
            objectName: active ? "playingStub" : "pausedStub"
            color: active ? "#224" : "#111"
        }
    }
    Component {
        id: explorePage
        ExplorePage { anchors.fill: parent }
    }
    Component {
        id: pageComponent
        SwipeableExploreScreen { anchors.fill: parent; playerComponent: stubPlayer }
    }

    UiTestCase {
        name: "SwipeableExploreScreen"
        when: windowShown

        function players(screen) {
            const found = { total: 0, playing: 0 }
            const walk = (item) => {
                if (item.objectName === "playingStub" || item.objectName === "pausedStub") {
                    found.total += 1
                    found.playing += item.objectName === "playingStub" ? 1 : 0
                }
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(screen)
            return found
        }
        function openFeed(count, properties) {
            LibraryTestFeed.reset()
            for (let i = 0; i < count; ++i)
                LibraryTestFeed.addItem("c" + i, "live", i === 0 ? "Movies" : "", "", "Channel " + i)
            LibraryTestFeed.notify()
            const screen = createTemporaryObject(pageComponent, root, properties || {})
            screen.channels = LibraryTestFeed.channelsValue()
            return screen
        }

        function init() { Localization.language = "en" }
        function cleanup() { Localization.language = "en" }

        // A page's badge, name and kind and the close button start at the leading edge, as its
        // buttons do: the left in English, the right in Arabic, a Latin name too.
        function test_pageStartsAtTheLeadingEdge_data() {
            return [{ tag: "en", language: "en" }, { tag: "ar", language: "ar" }]
        }
        function test_pageStartsAtTheLeadingEdge(data) {
            Localization.language = data.language
            const rtl = data.language === "ar"
            compare(root.LayoutMirroring.enabled, rtl)
            const screen = openFeed(2)
            tryCompare(screen.pager, "count", 2)
            const page = find("page_0", screen)
            const leading = (item) => {
                const x = item.mapToItem(root, 0, 0).x
                return rtl ? root.width - x - item.width : x
            }
            for (const name of ["groupBadge", "pageTitle", "kindBadge", "watchButton"])
                fuzzyCompare(leading(find(name, page)), 24, 0.5, name)
            compare(find("pageTitle", page).effectiveHorizontalAlignment, rtl ? Text.AlignRight : Text.AlignLeft)
            fuzzyCompare(leading(find("closeButton", screen)), 16, 0.5, "the close button")
        }

        function test_playersFollowThePage() {
            const screen = openFeed(5)
            tryCompare(screen.pager, "count", 5)
            for (let step = 0; step < 4; ++step) {
                const p = players(screen)
                verify(p.total <= 3, "players: " + p.total)
                compare(p.playing, 1)
                keyClick(Qt.Key_Down)
                tryCompare(screen.pager, "currentIndex", step + 1)
                wait(350)
            }
            compare(find("bar_4", screen).height, 32)  // the current bar is the long one
            keyClick(Qt.Key_Up)
            tryCompare(screen.pager, "currentIndex", 3)
            // Return on Watch Now: one replace of the feed by the player, in guest mode.
            const before = LibraryTestFeed.navigationCount
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.navigationCount, before + 1)
            compare(LibraryTestFeed.last(), "replace /player")
            compare(LibraryTestFeed.lastExtra("channel"), "c3")
            compare(LibraryTestFeed.lastExtra("guestMode"), "true")
            // Right to the heart, Return adds the favourite.
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(LibraryTestFeed.favoriteCount(), 1)
        }

        function test_noticeAfterTheTimeMovesOnOnce() {
            const screen = openFeed(2, { noticeAfterMs: 300, advanceAfterMs: 200 })
            tryCompare(screen.pager, "count", 2)
            tryVerify(() => find("timeNotice", screen).visible)
            tryCompare(screen.pager, "currentIndex", 1)
            verify(!find("timeNotice", screen).visible)
            // On the last page the notice shows and stays.
            tryVerify(() => find("timeNotice", screen).visible)
            wait(400)
            compare(screen.pager.currentIndex, 1)
            verify(find("timeNotice", screen).visible)
        }

        // A page whose stream the engine refuses says so, instead of staying black.
        function test_aFailedPageSaysSo() {
            const page = createTemporaryObject(explorePage, root, { url: "ftp://panel.test/c0.ts", active: true })
            tryCompare(page, "state", "error")
            const notice = find("exploreVideoError", page)
            verify(notice.visible)
            verify(findChild(notice, "exploreVideoErrorText").text === "Unable to load video")
        }

        // A page says what its item is: a live channel, or a film.
        function test_pagesNameTheirKind() {
            LibraryTestFeed.reset()
            LibraryTestFeed.addItem("c0", "live", "News", "", "Channel 0")
            LibraryTestFeed.addItem("m0", "vod", "Movies", "", "Film 0")
            LibraryTestFeed.notify()
            const screen = createTemporaryObject(pageComponent, root)
            screen.channels = LibraryTestFeed.channelsValue()
            tryCompare(screen.pager, "count", 2)
            compare(find("kindText", find("page_0", screen)).text, "LIVE NOW")
            tryVerify(() => findChild(screen, "page_1") !== null)
            compare(find("kindText", find("page_1", screen)).text, "🎬  MOVIE")
        }

        function test_oneItemHasNoIndicatorAndEscapeLeaves() {
            const screen = openFeed(1)
            tryCompare(screen.pager, "count", 1)
            verify(!find("pageIndicator", screen).visible)
            const spy = Qt.createQmlObject("import QtTest; SignalSpy { signalName: 'closed' }", root)
            spy.target = screen
            keyClick(Qt.Key_Escape)
            compare(spy.count, 1)
        }
    }
}
