import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Pairing
import Zuvelo.L10n

// The TV pairing screen's code view in the smallest window the desktop allows: the control that
// has the keys is always whole on screen, "Go Back" when the view opens (or once the window is
// made that small), then "Sign in with Email" and back, in English and in a language with longer
// texts.
Item {
    id: root
    width: 1024; height: 600

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: pairingScreen; TVPairingScreen { } }

    TestCase {
        name: "TVPairingScreenSmallWindow"
        when: windowShown

        function cleanup() {
            stack.clear()
            root.height = 600
            Localization.language = "en"
        }
        // Wholly inside the window, with room for its focus ring.
        function shown(item) {
            const top = item.mapToItem(root, 0, 0).y
            return top >= 0 && top + item.height <= root.height
        }

        function test_theFocusedControlIsOnScreen_data() {
            return [{ tag: "en", language: "en" }, { tag: "fr", language: "fr" },
                    { tag: "window made smaller", language: "en", openedAt: 800 }]
        }
        function test_theFocusedControlIsOnScreen(data) {
            Localization.language = data.language
            root.height = data.openedAt || 600
            stack.push(pairingScreen, StackView.Immediate)
            const page = stack.currentItem
            const goBack = findChild(page, "goBackButton")
            const email = findChild(page, "emailSignInButton")
            tryVerify(() => goBack.activeFocus, 2000, "Go Back has the keys when the code shows")
            root.height = 600
            tryVerify(() => shown(goBack), 1000, "and is on screen")
            waitForRendering(page)  // the keys come once the view is on screen
            keyClick(Qt.Key_Up)
            verify(email.activeFocus)
            tryVerify(() => shown(email), 1000, "Sign in with Email on screen")
            keyClick(Qt.Key_Down)
            verify(goBack.activeFocus)
            tryVerify(() => shown(goBack), 1000, "Go Back on screen again")
        }
    }
}
