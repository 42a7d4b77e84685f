import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Touch
import Zuvelo.Screens.Touch.Testing
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The touch home: its load, hero, rows, credentials wait and where its controls lead, by keys
// and by clicks.
Item {
    id: root
    width: 480
    height: 900

    FakeTVCatalogue { id: catalogue }
    StackView { id: stack; anchors.fill: parent }
    Component { id: homeComponent; TouchHomeScreen { } }
    SignalSpy { id: navigation; target: TouchServices; signalName: "navigationRequested" }
    Connections {
        target: FakeTouchSession
        function onLoadRequested(forceRefresh) {
            if (root.fillOnLoad || (forceRefresh && root.fillOnForcedLoad))
                root.fill(3, 8)
        }
    }
    property bool fillOnLoad: false
    property bool fillOnForcedLoad: false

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
        }
        function cleanup() {
            stack.clear(StackView.Immediate)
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

        function test_menuOpensTheDrawer() {
            root.fill(1, 1)
            const home = createHome()
            tryCompare(home.controller, "isLoading", false)
            mouseClick(findChild(home, "menuButton"))
            compare(home.drawer.status, Loader.Ready)
            tryCompare(home.drawer.item, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(home.drawer.item, "opened", false)
        }
    }
}
