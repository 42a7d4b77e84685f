import QtQuick
import QtTest
import Zuvelo.Player

Item {
    id: root
    width: 600
    height: 600

    TestCase {
        name: "NextEpisodeCountdown"
        when: windowShown

        Component {
            id: card
            NextEpisodeCountdown { tickInterval: 20 }
        }
        SignalSpy { id: playNext; signalName: "playNext" }
        SignalSpy { id: cancelled; signalName: "cancel" }

        function open(seconds, tick) {
            const c = createTemporaryObject(card, root, { seconds: seconds, tickInterval: tick || 20 })
            playNext.clear()
            cancelled.clear()
            playNext.target = c
            cancelled.target = c
            return c
        }

        function test_countsDownThenPlaysNextOnce() {
            const c = open(2)
            compare(c.remainingSeconds, 2)
            compare(findChild(c, "remaining").text, "2")
            tryCompare(playNext, "count", 1)
            compare(c.remainingSeconds, 0)
            wait(100)
            compare(playNext.count, 1)
        }

        function test_zeroPlaysNextOnTheFirstTick() {
            const c = open(0)
            compare(playNext.count, 0)
            tryCompare(playNext, "count", 1, 200)
        }

        // Cancel holds the keys from the start: Return presses it, once.
        function test_cancelByKeys() {
            const c = open(5, 300)
            const button = findChild(c, "cancelButton")
            tryVerify(() => button.activeFocus)
            verify(findChild(button, "focusRing").visible)
            keyClick(Qt.Key_Return)
            compare(cancelled.count, 1)
            wait(700)
            compare(playNext.count, 0)
        }

        function test_cancelStopsTheCountFirst() {
            const c = open(1, 300)
            const button = findChild(c, "cancelButton")
            mouseClick(button)
            compare(cancelled.count, 1)
            wait(700)
            compare(playNext.count, 0)
        }
    }
}
