import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App

// The stand-in page: on a welcome page the first focus is seen on its Sign In button.
Item {
    id: root
    width: 800
    height: 600

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: placeholder; PlaceholderScreen {} }

    TestCase {
        name: "PlaceholderScreen"
        when: windowShown

        function test_welcomeShowsItsFirstFocus() {
            const page = stack.push(placeholder, { screenName: "TVWelcomeScreen" }, StackView.Immediate)
            const signIn = findChild(page, "placeholderSignIn")
            tryVerify(() => signIn.activeFocus)
            verify(signIn.visualFocus)
            keyClick(Qt.Key_Right)
            verify(!signIn.activeFocus)
            keyClick(Qt.Key_Left)
            verify(signIn.activeFocus && signIn.visualFocus)
            stack.clear(StackView.Immediate)
        }
    }
}
