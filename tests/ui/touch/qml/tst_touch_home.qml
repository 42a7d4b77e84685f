import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Touch
import Zuvelo.Screens.Touch.Testing
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n
import Zuvelo.Theme

// The touch home: its load, hero, rows, credentials wait and where its controls lead, by keys
// and by clicks.
Item {
    id: root
    width: 480
    height: 900

    // As the app's window does: right to left in Arabic.
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    FakeTVCatalogue { id: catalogue }
    StackView { id: stack; anchors.fill: parent }
    Component { id: homeComponent; TouchHomeScreen { } }
    SignalSpy { id: navigation; target: TouchServices; signalName: "navigationRequested" }
    Connections {
        target: FakeTouchSession
        function onLoadRequested(forceRefresh) {
            // As the catalogue does: a load clears the last failure, and one that fails says why.
            FakeTouchSession.error = root.failLoadWith
            if (root.failLoadWith.length > 0)
                return
            if (root.fillOnLoad || (forceRefresh && root.fillOnForcedLoad))
                root.fill(3, 8)
        }
    }
    property bool fillOnLoad: false
    property bool fillOnForcedLoad: false
    property string failLoadWith: ""

    // live channels "Channel <i>" then movies "Film <i>", each typed.
    function fill(live, movies) {
        for (let i = 0; i < live; ++i)
            catalogue.addItem({ id: "ch" + i, name: "Channel " + i, type: "live", group: "News" })
        for (let i = 0; i < movies; ++i)
            catalogue.addItem({ id: "mv" + i, name: "Film " + i, type: "vod", group: "Action" })
    }

    TestCase {
        name: "TouchHome"
        when: windowShown

        function init() {
            catalogue.reset()
            TouchServices.source = catalogue
            FakeTouchSession.reset()
            navigation.clear()
            root.fillOnLoad = false
            root.fillOnForcedLoad = false
            root.failLoadWith = ""
        }
        function cleanup() {
            stack.clear(StackView.Immediate)
            root.height = 900
            Localization.language = "en"
        }

        // The home with short waits, started as the shell starts it.
        function createHome(timings) {
            const home = stack.push(homeComponent, { pageStack: stack }, StackView.Immediate)
            const state = home.controller
            state.waitStepMs = 5
            state.heroIntervalMs = (timings && timings.hero) || 60000
            state.pollIntervalMs = (timings && timings.poll) || 10
            return home
        }
        function lastNavigation() { return navigation.signalArguments[navigation.count - 1] }

        function test_loadedCatalogueIsShownWithoutALoad() {
            root.fill(3, 8)
            const home = createHome()
            tryCompare(home.controller, "isLoading", false)
            compare(FakeTouchSession.loadCalls, 0)
            compare(home.controller.liveChannels.length, 3)
            compare(home.controller.movies.length, 8)
            verify(home.controller.heroRotating)
            verify(findChild(home, "liveRow").visible)
            verify(findChild(home, "moviesRow").visible)
            verify(!findChild(home, "seriesRow").visible)
        }

        function test_heroCyclesMoviesThenLive() {
            root.fill(3, 8)
            const home = createHome({ hero: 20 })
            tryCompare(home.controller, "isLoading", false)
            compare(home.controller.heroCount, 11)
            compare(findChild(home, "heroTitle").text, "Film 0")
            const seen = {}
            tryVerify(() => {
                seen[home.controller.hero.name] = true
                return Object.keys(seen).length === 11
            }, 3000, "every hero item comes round")
            verify(seen["Channel 2"] && seen["Film 7"])
        }

        function test_emptyCatalogueLoadsOnce() {
            root.fillOnLoad = true
            const home = createHome()
            tryCompare(home.controller, "isLoading", false)
            compare(FakeTouchSession.loadCalls, 1)
            compare(FakeTouchSession.lastForce, false)
            compare(home.controller.movies.length, 8)
            verify(findChild(home, "homeContent").visible)
        }

        function test_seriesWithoutLiveOrMovies() {
            catalogue.addSeries("Dark", "Drama", 3, 26)
            catalogue.addSeries("Lost", "Drama", 6, 121)
            catalogue.addItem({ id: "s1", name: "Dark S01E01", type: "series" })
            const home = createHome()
            tryCompare(home.controller, "isLoading", false)
            verify(!findChild(home, "hero").visible)
            verify(!findChild(home, "liveRow").visible)
            verify(!findChild(home, "moviesRow").visible)
            verify(findChild(home, "seriesRow").visible)
            compare(findChild(home, "countChip0").text, "📺 0+ Live")
            compare(findChild(home, "countChip1").text, "🎬 0+ Movies")
            compare(findChild(home, "countChip2").text, "📺 2+ Series")
            // A series card opens the series page with its record.
            const lost = findChild(home, "card_Lost")
            home.reveal(lost)
            mouseClick(lost)
            compare(lastNavigation()[0], "/series-detail")
        }

        // A series card counts its seasons in the reader's language, and only once they are known.
        function test_seriesBadgeCountsKnownSeasons() {
            catalogue.addSeries("Dark", "Drama", 3, 26)
            catalogue.addSeries("Single", "Drama", 1, 8)
            catalogue.addSeries("Fresh")
            const home = createHome()
            tryCompare(home.controller, "isLoading", false)
            const badge = (title) => {
                const label = findChild(findChild(home, "card_" + title), "cardBadge")
                return label.visible ? label.text : ""
            }
            compare(badge("Dark"), "3 Seasons")
            compare(badge("Single"), "1 Season")
            compare(badge("Fresh"), "", "no count before the seasons are known")
            Localization.language = "de"
            compare(badge("Dark"), "3 Staffeln")
            compare(badge("Fresh"), "")
        }

        function test_credentialsWait_data() {
            return [
                { tag: "arrive on the third read", onRead: 3, reads: 3, reloaded: true },
                { tag: "never arrive", onRead: 0, reads: 12, reloaded: false },
                { tag: "the row cannot be read", onRead: 0, fail: true, reads: 12, reloaded: false }
            ]
        }
        function test_credentialsWait(data) {
            FakeTouchSession.signedIn = true
            FakeTouchSession.credentialsOnRead = data.onRead
            FakeTouchSession.failReads = !!data.fail
            root.fillOnForcedLoad = true
            const home = createHome()
            // Under load the whole wait can pass between two looks: a read shows it started.
            tryVerify(() => home.controller.isWaitingForCredentials || FakeTouchSession.reads > 0)
            tryCompare(home.controller, "isWaitingForCredentials", false, 3000)
            compare(FakeTouchSession.reads, data.reads)
            if (data.reloaded) {
                compare(FakeTouchSession.loadCalls, 2)
                compare(FakeTouchSession.lastForce, true)
                verify(!home.controller.hasError)
                compare(home.controller.movies.length, 8)
            } else {
                compare(FakeTouchSession.loadCalls, 1)
                verify(home.controller.hasError)
                compare(findChild(home, "homeErrorText").text,
                        "Content is still being prepared. Please try again in a few minutes.")
                // Retry starts over, from the keys alone.
                const retry = findChild(home, "homeRetry")
                home.forceActiveFocus()  // as the shell hands its tab the keys
                verify(retry.activeFocus)
                root.fillOnLoad = true
                keyClick(Qt.Key_Return)
                tryCompare(home.controller, "isLoading", false)
                verify(!home.controller.hasError)
                compare(home.controller.movies.length, 8)
            }
        }

        // An account without a playlist sees a page that says so under the app bar (menu,
        // search), not a wait that ends in an error; its button looks again.
        function test_accountWithoutAPlaylist() {
            FakeTouchSession.signedIn = true
            catalogue.withoutPlaylist = true
            const home = createHome()
            tryCompare(home.controller, "isLoading", false, 3000)
            verify(home.controller.noPlaylist)
            const page = findChild(home, "homeNoPlaylist")
            verify(page.visible)
            verify(!findChild(home, "homeContent").visible)
            verify(findChild(home, "touchAppBar").visible)
            verify(findChild(home, "menuButton").visible)
            compare(findChild(home, "homeNoPlaylistTitle").text, "No playlist on this account yet")
            // The account is still read for a while; when nothing comes, the page stays.
            tryCompare(home.controller, "isWaitingForCredentials", false, 3000)
            compare(FakeTouchSession.reads, 12)
            verify(!home.controller.hasError)
            verify(page.visible)
            home.forceActiveFocus()  // as the shell hands its tab the keys
            verify(findChild(home, "homeCheckAgain").activeFocus)
            keyClick(Qt.Key_Return)
            compare(FakeTouchSession.loadCalls, 2)
            compare(FakeTouchSession.lastForce, true)
        }

        // A load that failed is no empty library and no playlist still to come: the page says
        // the channels could not be loaded and why (without the playlist's password), keeps the
        // menu in reach, and "Check again" loads again, from the keys or a tap.
        function test_failedLoadSaysSoAndOffersToTryAgain() {
            FakeTouchSession.signedIn = true
            root.failLoadWith = "Failed to load content: http://provider/get.php?username=u&password=hunter2 answered 404"
            const home = createHome()
            tryCompare(home.controller, "isLoading", false, 3000)
            verify(home.controller.hasError)
            verify(findChild(home, "homeError").visible)
            verify(!findChild(home, "homeContent").visible)
            verify(findChild(home, "menuButton").visible)
            compare(findChild(home, "homeErrorTitle").text, "Your channels could not be loaded")
            const detail = findChild(home, "homeErrorDetail").text
            verify(detail.indexOf("404") >= 0)
            verify(detail.indexOf("hunter2") < 0)
            // The account has its playlist: nothing to wait for, so the provider is not asked
            // again behind the user's back.
            wait(100)
            verify(!home.controller.isWaitingForCredentials)
            compare(FakeTouchSession.reads, 0)
            compare(FakeTouchSession.loadCalls, 1)
            const retry = findChild(home, "homeRetry")
            compare(retry.text, "Check again")
            home.forceActiveFocus()  // as the shell hands its tab the keys
            verify(retry.activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(home.controller, "isLoading", false)
            compare(FakeTouchSession.loadCalls, 2)
            verify(findChild(home, "homeError").visible)
            mouseClick(findChild(home, "homeRetry"))
            tryCompare(home.controller, "isLoading", false)
            compare(FakeTouchSession.loadCalls, 3)
            verify(findChild(home, "homeError").visible)
            // The provider answers again: the next load brings the rows.
            root.failLoadWith = ""
            root.fillOnLoad = true
            mouseClick(findChild(home, "homeRetry"))
            tryCompare(home.controller, "isLoading", false)
            compare(FakeTouchSession.loadCalls, 4)
            verify(!home.controller.hasError)
            verify(findChild(home, "homeContent").visible)
            compare(home.controller.movies.length, 8)
        }

        // A catalogue that arrives after the failure was shown (another load of it went through)
        // takes the failure's place.
        function test_aCatalogueThatComesLateReplacesTheFailure() {
            FakeTouchSession.signedIn = true
            root.failLoadWith = "Failed to load content: connection refused"
            const home = createHome()
            tryCompare(home.controller, "isLoading", false, 3000)
            verify(findChild(home, "homeError").visible)
            root.fill(3, 8)
            tryVerify(() => findChild(home, "homeContent").visible)
            verify(!home.controller.hasError)
            verify(!findChild(home, "homeError").visible)
            compare(home.controller.movies.length, 8)
        }

        function test_notSignedInShowsEmptyContent() {
            const home = createHome()
            tryCompare(home.controller, "isLoading", false, 3000)
            verify(!home.controller.isWaitingForCredentials)
            compare(FakeTouchSession.reads, 0)
            verify(findChild(home, "homeContent").visible)
            verify(findChild(home, "countChips").visible)
        }

        function test_heroButtonsAndCountries() {
            catalogue.addItem({ id: "m1", name: "Heat", type: "vod" })
            catalogue.add("BBC One", "http://iptv.test/live/1.ts", "GB")
            catalogue.add("ITV", "http://iptv.test/live/2.ts", "GB")
            catalogue.add("CNN", "http://iptv.test/live/3.ts", "US")
            const home = createHome()
            tryCompare(home.controller, "isLoading", false)
            // Play by the keys: the ring starts on Play.
            const play = findChild(home, "heroPlay")
            play.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(lastNavigation()[0], "/player")
            // Right moves the ring to Info, which opens the item's detail page.
            keyClick(Qt.Key_Right)
            verify(findChild(home, "heroInfo").activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.objectName, "detailStub")
            compare(catalogue.idOf(stack.currentItem.movie), "m1")  // a film page takes "movie"
            stack.pop(StackView.Immediate)
            // Countries, most items first; a card opens that country.
            compare(home.countries[0].code, "GB")
            compare(home.countries[0].count, 2)
            const country = findChild(home, "country_GB")
            home.reveal(country)
            mouseClick(country)
            compare(lastNavigation()[0], "/country/GB")
            mouseClick(findChild(home, "homeSearch"))
            compare(lastNavigation()[0], "/search")
            mouseClick(findChild(home, "homeNotifications"))
            compare(lastNavigation()[0], "/notifications")
        }

        // Tab walks every control of the page; the page and the card's row scroll so that the
        // ring is always in sight, down to the last row and back up with Shift+Tab.
        function test_keysKeepTheRingAndItsRowInView() {
            root.fill(20, 20)
            for (let i = 0; i < 12; ++i)
                catalogue.add("Channel GB " + i, "http://iptv.test/gb/" + i + ".ts", i % 2 ? "GB" : "US")
            catalogue.addSeries("Dark", "Drama", 3, 26)
            catalogue.addItem({ id: "s1", name: "Dark S01E01", type: "series" })
            root.height = 600  // a short window, where moving up scrolls the page
            const home = createHome()
            tryCompare(home.controller, "isLoading", false)
            const page = home.page
            findChild(home, "heroPlay").forceActiveFocus()
            function inView(item) {
                const top = item.mapToItem(page, 0, 0)
                const left = item.mapToItem(home, 0, 0).x
                return top.y >= 0 && top.y + item.height <= page.height
                    && left >= 0 && left + item.width <= home.width
            }
            let deepest = 0
            for (let step = 0; step < 80; ++step) {
                keyClick(step < 40 ? Qt.Key_Tab : Qt.Key_Backtab)
                const item = home.Window.activeFocusItem
                let inPage = false
                for (let p = item; p && !inPage; p = p.parent)
                    inPage = p === page.contentItem
                if (!inPage)
                    continue
                deepest = Math.max(deepest, page.contentY)
                verify(inView(item), "step " + step + ": " + item.objectName + " in view")
            }
            verify(deepest > 0, "the page scrolled")
            // Up from the last row to the first: each row's title shows below the app bar.
            function within(row) {
                for (let p = home.Window.activeFocusItem; p; p = p.parent)
                    if (p === row) return true
                return false
            }
            const countries = findChild(home, "countryRow")
            for (let i = 0; i < 20 && !within(countries); ++i)
                keyClick(Qt.Key_Down)
            verify(within(countries))
            for (const name of ["seriesRow", "moviesRow", "liveRow"]) {
                const row = findChild(home, name)
                for (let i = 0; i < 5 && !within(row); ++i)
                    keyClick(Qt.Key_Up)
                verify(within(row))
                verify(row.mapToItem(home, 0, 0).y >= 56, name + "'s title below the app bar")
            }
        }

        // The mouse over a card or a country lights it up, and leaving puts it back.
        function test_hoverLightsCardsUp() {
            root.fill(2, 2)
            catalogue.add("BBC One", "http://iptv.test/live/1.ts", "GB")
            const home = createHome()
            tryCompare(home.controller, "isLoading", false)
            const cases = [
                { name: "card_Film 0", look: (item) => findChild(item, "hoverVeil").opacity },
                { name: "country_GB", look: (item) => String(item.color) }
            ]
            for (const c of cases) {
                const item = findChild(home, c.name)
                home.reveal(item)
                mouseMove(home, home.width / 2, 70)
                const before = c.look(item)
                // A move sent while the page settles can be lost: the pointer moves until seen.
                tryVerify(() => { mouseMove(item, item.width / 2, item.height / 3); return c.look(item) !== before },
                          1000, c.name + " shows the mouse on it")
                tryVerify(() => { mouseMove(home, home.width / 2, 70); return c.look(item) === before },
                          1000, c.name + " looks as before")
            }
        }

        // In Arabic the rows run from the right edge: a long row opens on its first card, a short
        // one sits at the right.
        function test_rowsStartAtTheRightInArabic() {
            root.fill(15, 1)
            catalogue.addSeries("Dark", "Drama", 3, 26)
            catalogue.addItem({ id: "s1", name: "Dark S01E01", type: "series" })
            Localization.language = "ar"
            try {
                const home = createHome()
                tryCompare(home.controller, "isLoading", false)
                const first = findChild(home, "card_Channel 0")
                const x = first.mapToItem(home, 0, 0).x
                verify(x >= 0 && x + first.width <= home.width, "the first channel in view at " + x)
                verify(x > home.width / 2, "the first channel at the right")
                const only = findChild(home, "card_Dark")
                verify(only.mapToItem(home, 0, 0).x > home.width / 2, "a short row at the right")
                compare(findChild(home, "heroTitle").effectiveHorizontalAlignment, Text.AlignRight)
                for (const name of ["heroPlay", "countChips"]) {
                    const item = findChild(home, name)
                    verify(item.mapToItem(home, 0, 0).x + item.width > home.width - 32, name + " at the right")
                }
            } finally {
                Localization.language = "en"
            }
        }

        function test_menuOpensTheDrawer() {
            root.fill(1, 1)
            const home = createHome()
            tryCompare(home.controller, "isLoading", false)
            mouseClick(findChild(home, "menuButton"))
            tryCompare(home.drawer, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(home.drawer, "opened", false)
        }
    }
}
