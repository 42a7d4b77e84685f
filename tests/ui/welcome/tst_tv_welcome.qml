import QtQuick
import QtTest
import Zuvelo.Screens.Welcome
import Zuvelo.Testing.Welcome

// The TV welcome by keys and by mouse: "Get Started" first, the arrows between the two tiles,
// select on each.
Item {
    id: root
    width: 1280; height: 720

    Component { id: screen; TVWelcomeScreen { anchors.fill: parent } }

    TestCase {
        name: "TVWelcome"
        when: windowShown
        property var page
        function init() { WelcomeHooks.reset(); page = createTemporaryObject(screen, root) }
        function find(name) { return findChild(page, name) }

        function test_keys() {
            const start = find("getStartedTile"), guest = find("guestTile")
            tryVerify(() => start.activeFocus)
            keyClick(Qt.Key_Left)                      // not handled: stays
            verify(start.activeFocus)
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.lastMode, "go")
            compare(WelcomeHooks.lastLocation, "/tv-pairing")
            keyClick(Qt.Key_Down)
            verify(guest.activeFocus)
            keyClick(Qt.Key_Right)                     // not handled: stays
            verify(guest.activeFocus)
            keyClick(Qt.Key_Up)
            verify(start.activeFocus)
            keyClick(Qt.Key_Right)
            verify(guest.activeFocus)
            keyClick(Qt.Key_Return)
            compare(WelcomeHooks.lastLocation, "/home")
            compare(WelcomeHooks.calls, 2)
        }

        function test_mouse() {
            mouseClick(find("guestTile"))
            compare(WelcomeHooks.lastLocation, "/home")
            mouseClick(find("getStartedTile"))
            compare(WelcomeHooks.lastLocation, "/tv-pairing")
        }
    }
}
