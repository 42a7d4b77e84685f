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
            NextEpisodeCountdown { tickInterval: 20; keyGuard: 0 }
        }
        SignalSpy { id: playNext; signalName: "playNext" }
        SignalSpy { id: cancelled; signalName: "cancel" }

        function open(seconds, tick, guard) {
            const c = createTemporaryObject(card, root, { seconds: seconds, tickInterval: tick || 20,
                                                          keyGuard: guard || 0 })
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

        // In the card's first moment a press was aimed at the control beneath: it does nothing,
        // and the next press after the moment cancels.
        function test_anEarlyPressLeavesTheCount_data() {
            return [{ tag: "Return", key: Qt.Key_Return }, { tag: "Enter", key: Qt.Key_Enter },
                    { tag: "Space", key: Qt.Key_Space }]
        }
        function test_anEarlyPressLeavesTheCount(data) {
            const c = open(5, 300, 400)
            const button = findChild(c, "cancelButton")
            tryVerify(() => button.activeFocus)
            verify(!c.takesPresses)
            keyClick(data.key)
            compare(cancelled.count, 0)
            verify(button.activeFocus)
            tryVerify(() => c.takesPresses, 1000)
            keyClick(data.key)
            compare(cancelled.count, 1)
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
