import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.Testing.Accounts

// In a low window (the TV layout's least height) the control with the keys stays in sight: on
// the sign-in page every control Tab reaches, the last links below the fold included; on the
// sign-up form the button that sent it, once the fields' messages have pushed it down.
Item {
    id: root
    width: 960; height: 600

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: login; LoginScreen {} }
    Component { id: signup; UnifiedSignupScreen {} }

    TestCase {
        name: "FocusInView"
        when: windowShown

        function init() {
            stack.clear()
        }

        function open(component) {
            const page = stack.push(component)
            tryCompare(stack, "busy", false)
            return page
        }

        // The view the item scrolls in, and whether the item lies wholly inside it.
        function viewOf(item) {
            let p = item.parent
            while (p && !(p.contentY !== undefined && p.flickableDirection !== undefined))
                p = p.parent
            return p
        }
        function inView(item) {
            const view = viewOf(item)
            const top = item.mapToItem(view, 0, 0).y
            return top >= 0 && top + item.height <= view.height
        }

        function test_everyControlTabReachesOnTheSignInPageIsInSight() {
            const page = open(login)
            const email = findChild(page, "emailField")
            tryVerify(() => email.activeFocus)
            const seen = []
            for (let i = 0; i < 8; ++i) {
                const focused = root.Window.activeFocusItem
                if (seen.indexOf(focused) >= 0)
                    break
                seen.push(focused)
                if (viewOf(focused))   // the header's arrow does not scroll
                    tryVerify(() => inView(focused), 1000, String(focused.objectName || focused))
                keyClick(Qt.Key_Tab)
            }
            verify(seen.indexOf(findChild(page, "phoneSignInButton")) >= 0, "the last link was reached")
        }

        function test_theSendingButtonStaysInSightWhenMessagesPushItDown() {
            const page = open(signup)
            tryVerify(() => findChild(page, "emailField").activeFocus)
            const button = findChild(page, "createAccountButton")
            while (!button.activeFocus)
                keyClick(Qt.Key_Tab)
            tryVerify(() => inView(button))
            keyClick(Qt.Key_Return)             // sent empty: a message under every field
            tryVerify(() => SignupController.errors.email !== undefined)
            verify(button.activeFocus)
            waitForRendering(page)              // the messages laid out
            tryVerify(() => inView(button), 1000)
        }

        // A window made lower keeps the control with the keys in sight (the last link here).
        function test_theFocusedLinkStaysInSightWhenTheWindowShrinks() {
            const page = open(login)
            tryVerify(() => findChild(page, "emailField").activeFocus)
            const link = findChild(page, "phoneSignInButton")
            while (!link.activeFocus)
                keyClick(Qt.Key_Tab)
            tryVerify(() => inView(link))
            root.height = 420
            tryVerify(() => inView(link), 1000, "the link below the edge")
            root.height = 600
        }
    }
}
