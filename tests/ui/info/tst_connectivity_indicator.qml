import QtQuick
import QtTest
import Zuvelo.Widgets
import Zuvelo.L10n

// The banner's state table over a stand-in fakeService and short timers: nothing before the first
// check and the settling wait, red while offline, green "Back online" for a while after a
// recovery (restarted by each recovery), nothing for a reading that changes nothing.
Item {
    id: root
    width: 1000; height: 600

    QtObject {
        id: fakeService
        signal connectionResult(bool reachable)
        property bool isConnected: true
        property bool hasInternetAccess: true
        property int initializations: 0
        property int checks: 0
        function initializeInBackground() { initializations++ }
        function checkInBackground() { checks++ }
        // A check that ends with this result, as the fakeService reports it.
        function report(online) {
            isConnected = online
            hasInternetAccess = online
            connectionResult(online)
        }
    }

    Component {
        id: indicatorComponent
        ConnectivityIndicator { service: fakeService; settleInterval: 100; backOnlineInterval: 300 }
    }

    TestCase {
        name: "ConnectivityIndicator"
        when: windowShown

        function banner(indicator) { return findChild(indicator, "connectivityBanner") }
        function text(indicator) { return findChild(indicator, "connectivityText").text }

        // Created and through its first reading (the check initialize runs, then the wait).
        function started(online) {
            fakeService.initializations = 0
            fakeService.checks = 0
            const indicator = createTemporaryObject(indicatorComponent, root)
            tryCompare(fakeService, "initializations", 1)
            fakeService.report(online)
            tryCompare(indicator, "phase", "following")
            return indicator
        }

        function test_nothingShowsBeforeTheFirstCheckAndTheWait() {
            const indicator = createTemporaryObject(indicatorComponent, root)
            tryCompare(fakeService, "initializations", 1)
            fakeService.isConnected = false
            fakeService.hasInternetAccess = false
            wait(150)
            verify(!banner(indicator).visible, "no reading yet: nothing, even without a network")
            fakeService.connectionResult(false)  // the first check's result
            verify(!banner(indicator).visible, "the settling wait runs first")
            tryCompare(banner(indicator), "visible", true)
            compare(text(indicator), "You are offline. Check your internet")
        }

        // Readings after the start, and what shows after each: "" nothing, "red", "green".
        function test_stateTable_data() {
            return [
                { tag: "online stays quiet", start: true, readings: [true], shown: [""] },
                { tag: "offline shows red", start: true, readings: [false], shown: ["red"] },
                { tag: "offline then online shows green", start: false, readings: [true], shown: ["green"] },
                { tag: "offline again keeps green until its timer", start: false, readings: [true, false], shown: ["green", "green"] },
            ]
        }
        function test_stateTable(data) {
            const indicator = started(data.start)
            for (let i = 0; i < data.readings.length; ++i) {
                fakeService.report(data.readings[i])
                const want = data.shown[i]
                compare(banner(indicator).visible, want !== "", data.tag + " #" + i)
                if (want !== "")
                    compare(banner(indicator).kind, want === "green" ? "backOnline" : "offline", data.tag + " #" + i)
            }
        }

        function test_backOnlineGoesAwayAfterItsTimeThenShowsTheStateBeneath() {
            const indicator = started(false)
            fakeService.report(true)
            compare(text(indicator), "Back online")
            tryCompare(banner(indicator), "visible", false, 1000)
            // A false reading while green: the red banner follows once the green one ends.
            fakeService.report(false)
            fakeService.report(true)
            fakeService.report(false)
            compare(banner(indicator).kind, "backOnline")
            tryCompare(banner(indicator), "kind", "offline", 1000)
            verify(banner(indicator).visible)
        }

        function test_eachRecoveryRestartsTheGreenTime() {
            const indicator = started(false)
            fakeService.report(true)
            wait(200)
            fakeService.report(false)
            fakeService.report(true)  // a second recovery 200 ms into the first's 300
            wait(200)
            verify(banner(indicator).visible, "400 ms after the first, 200 after the second")
            compare(banner(indicator).kind, "backOnline")
            tryCompare(banner(indicator), "visible", false, 1000)
        }

        function test_refreshAsksForACheckAndAStillOfflineResultChangesNothing() {
            const indicator = started(false)
            mouseClick(findChild(indicator, "connectivityRetry"))
            compare(fakeService.checks, 1)
            fakeService.report(false)
            verify(banner(indicator).visible)
            compare(banner(indicator).kind, "offline")
        }

        function test_bannerLeavesThePageUsableAndIsTranslated() {
            const indicator = started(false)
            const b = banner(indicator)
            // Inset by 22 % of the width on each side.
            fuzzyCompare(b.x, root.width * 0.22, 1)
            fuzzyCompare(b.width, root.width * 0.56, 1)
            Localization.language = "de"
            compare(text(indicator), "Du bist offline. Prüfe deine Internetverbindung")
            Localization.language = "en"
        }
    }
}
