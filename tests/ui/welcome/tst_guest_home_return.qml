import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Welcome
import Zuvelo.Testing.Welcome
import Zuvelo.L10n

// Back on the guest home from the page it opened (the player, the sign-in): the keys are where
// they were when it opened, on the card, the hero button or "Sign In", and a card's row stays
// where it was scrolled.
Item {
    id: root
    width: 1280; height: 720

    // The window's page stack: the router's pushes land on it, and Escape pops, as in the app.
    StackView { id: stack; anchors.fill: parent; focus: true }
    Shortcut { sequence: "Esc"; enabled: stack.depth > 1; onActivated: stack.pop() }
    Component { id: guestHome; WelcomingGuestScreen { } }
    Component { id: opened; FocusScope { focus: true; Rectangle { anchors.fill: parent; color: "black" } } }
    Connections {
        target: WelcomeHooks
        function onRecorded() {
            if (WelcomeHooks.lastMode === "push" && stack.depth === 1)
                stack.push(opened)
        }
    }

    TestCase {
        name: "GuestHomeReturn"
        when: windowShown
        function find(name) { return findChild(stack.get(0), name) }
        function focused(name) { return find(name) && find(name).activeFocus }

        function init() {
            WelcomeHooks.reset()
            WelcomeHooks.setGuestRows(4, 7)
            stack.clear()
            stack.push(guestHome, StackView.Immediate)
            tryVerify(() => find("guestPage") && find("guestPage").visible)
            tryVerify(() => focused("heroPlay"))
        }
        function cleanup() { stack.clear() }

        // From "Play": the keys to each control, then Return or a click on it.
        function test_backToTheControlThatOpened_data() {
            return [
                { tag: "film card by keys", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Right, Qt.Key_Right],
                  control: "movie_2", location: "/player", scrolled: true },
                { tag: "channel card by click", click: "channel_1", control: "channel_1", location: "/player" },
                { tag: "More Info", keys: [Qt.Key_Right], control: "heroInfo", location: "/player" },
                { tag: "Sign In", keys: [Qt.Key_Up], control: "signIn", location: "/login" },
            ]
        }
        function test_backToTheControlThatOpened(data) {
            for (const key of data.keys || [])
                keyClick(key)
            if (data.click) {
                tryVerify(() => find(data.click))  // the row lays its cards out at the next frame
                mouseClick(find(data.click))
            } else {
                keyClick(Qt.Key_Return)
            }
            compare(WelcomeHooks.lastLocation, data.location)
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            wait(350)  // the row's scroll into view has ended
            const scroll = find("guestPage").contentY
            if (data.scrolled)
                verify(scroll > 0)
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            tryCompare(stack, "busy", false)
            tryVerify(() => focused(data.control), 1000, data.control + " has the keys again")
            wait(400)  // past any scroll the return could start
            verify(focused(data.control))
            compare(find("guestPage").contentY, scroll)
        }
    }
}
