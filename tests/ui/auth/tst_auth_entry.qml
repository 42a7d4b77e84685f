import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.Testing

// The entry of the account side: the keys start on the way offered now, not on the disabled-
// looking Google sign-in, and a visible back control leaves the page as Escape does.
Item {
    id: root
    width: 1280; height: 720

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: below; Page { objectName: "pageBelow" } }
    Component { id: entry; ModernAuthScreen { } }

    UiTestCase {
        name: "AuthEntry"
        when: windowShown

        function open() {
            stack.clear(StackView.Immediate)
            stack.push(below, {}, StackView.Immediate)
            const page = stack.push(entry, {}, StackView.Immediate)
            tryCompare(stack, "busy", false)
            return page
        }

        function test_theKeysStartOnEmailSignUp() {
            open()
            tryVerify(() => focused() && focused().objectName === "emailSignupButton")
        }

        function test_theBackControlLeavesThePage_data() {
            return [ { tag: "click" }, { tag: "Escape" } ]
        }
        function test_theBackControlLeavesThePage(data) {
            const page = open()
            const back = find("backButton", page)
            verify(back && back.visible, "a visible back control")
            if (data.tag === "click")
                mouseClick(back)
            else
                keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem.objectName, "pageBelow")
        }
    }
}
