import QtQuick
import QtTest
import Zuvelo.Testing
import Zuvelo.Player

// The engine's view while its stream opens (without a drawing surface here it never does): the
// top bar with the way back and the title, hiding after its delay and coming back under the
// pointer; and the moment's sign of pause and mute by key.
Item {
    id: root
    width: 1280
    height: 720

    Component {
        id: playerComponent
        DesktopVideoPlayer {
            anchors.fill: parent
            url: "http://127.0.0.1:9/never.ts"
            title: "Show S01E02"
        }
    }
    SignalSpy { id: backSpy; signalName: "back" }

    UiTestCase {
        name: "DesktopVideoPlayer"
        when: windowShown

        function open() {
            const player = createTemporaryObject(playerComponent, root)
            backSpy.target = player
            backSpy.clear()
            return player
        }

        function test_theTopBarIsTheWayBackWhileTheStreamOpens() {
            const player = open()
            const bar = find("engineTopBar", player)
            verify(bar.visible)
            compare(bar.opacity, 1)
            compare(find("engineTitle", player).text, "Show S01E02")
            verify(!player.playerState.isInitialized)
            mouseClick(find("engineBackButton", player))
            compare(backSpy.count, 1)
            keyClick(Qt.Key_Escape)
            compare(backSpy.count, 2)

            // It hides after its delay, the pointer brings it back, and it still takes a click
            // while it is faded out.
            tryCompare(bar, "opacity", 0, 6000)
            verify(bar.visible)
            mouseClick(find("engineBackButton", player))
            compare(backSpy.count, 3)
            mouseMove(player, 600, 400)
            mouseMove(player, 610, 410)
            tryCompare(bar, "opacity", 1)

            // Once the player screen's controls are up, theirs is the one top bar.
            player.showTopBar = false
            verify(!bar.visible)
        }

        function test_pauseAndMuteShowASign() {
            const player = open()
            const sign = find("keySign", player)
            verify(!sign.visible)
            keyClick(Qt.Key_Space)
            verify(sign.visible)
            compare(sign.glyph, "\u23F8")
            tryVerify(() => !sign.visible, 3000)
            keyClick(Qt.Key_M)
            verify(sign.visible)
            compare(sign.glyph, "\uD83D\uDD07")
        }
    }
}
