import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.L10n

// The error page always has a way out, reached by the keys: back to the page below it.
Item {
    id: root
    width: 1280
    height: 720

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: below; Item { } }
    Component { id: errorPage; ErrorPage { } }

    TestCase {
        name: "ErrorPage"
        when: windowShown

        function test_returnGoesBackAndTheLabelFollowsTheStack() {
            stack.push(below, {}, StackView.Immediate)
            const page = stack.push(errorPage, { message: "Page not found: /nowhere" }, StackView.Immediate)
            const way = findChild(page, "errorPageWayOut")
            tryVerify(() => way.activeFocus)
            verify(way.visualFocus, "the button the keys are on shows its ring")
            compare(way.text, "Go Back")
            keyClick(Qt.Key_Return)
            tryCompare(stack, "depth", 1)
            stack.clear(StackView.Immediate)
            const alone = stack.push(errorPage, { message: "x" }, StackView.Immediate)
            compare(findChild(alone, "errorPageWayOut").text, "Home")
            stack.clear(StackView.Immediate)
        }

        // Pushed with its transition: the ring is there while it slides in and stays after.
        function test_ringFromTheFirstFrame() {
            stack.push(below, {}, StackView.Immediate)
            const page = stack.push(errorPage, { message: "x" })
            const way = findChild(page, "errorPageWayOut")
            verify(stack.busy)
            verify(way.activeFocus && way.visualFocus)
            tryCompare(stack, "busy", false)
            verify(way.activeFocus && way.visualFocus)
            stack.clear(StackView.Immediate)
        }
    }
}
