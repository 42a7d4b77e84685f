import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.Testing.Accounts

// The window's Escape on the password-reset road: the confirmation leads to the sign-in page by
// the key as by its arrow, never back to the e-mail form below it; a page without a road of its
// own returns to the page below. The pages stand in a stack fed by the router, as in the window.
Item {
    id: root
    width: 1000; height: 700

    StackView { id: stack; anchors.fill: parent; focus: true }
    BackKey { stack: stack }
    Component { id: below; Item { objectName: "pageBelow" } }
    Component { id: forgotPassword; ForgotPasswordScreen {} }
    Component { id: confirmation; PasswordResetConfirmationScreen {} }
    // Pages other than the reset confirmation are plain stand-ins named after their screen.
    Component { id: standIn; Page {} }
    Connections {
        target: AppRouter
        function onPageReady(screen, properties, mode) {
            const page = screen === "PasswordResetConfirmationScreen" ? confirmation : standIn
            const props = screen === "PasswordResetConfirmationScreen" ? properties : { objectName: screen }
            if (mode === AppRouter.ReplaceStack)
                stack.replace(null, page, props)
            else
                stack.push(page, props)
        }
    }

    TestCase {
        name: "BackKey"
        when: windowShown

        function init() {
            stack.clear()
        }

        function open(component) {
            const page = stack.push(component)
            tryCompare(stack, "busy", false)
            return page
        }

        function requestReset() {
            const form = open(forgotPassword)
            tryVerify(() => findChild(form, "emailField").activeFocus)
            for (const c of "user@example.com")
                keyClick(c)
            keyClick(Qt.Key_Return)
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            compare(stack.currentItem.objectName, "passwordResetConfirmationScreen")
        }

        function test_resetConfirmationLeadsToSignInByEveryWayOut_data() {
            return [
                { tag: "Escape", click: false },
                { tag: "the arrow", click: true },
            ]
        }
        function test_resetConfirmationLeadsToSignInByEveryWayOut(data) {
            requestReset()
            if (data.click)
                mouseClick(findChild(stack.currentItem, "backButton"))
            else
                keyClick(Qt.Key_Escape)
            tryVerify(() => stack.currentItem && stack.currentItem.objectName === "LoginScreen")
            tryCompare(stack, "busy", false)
            compare(stack.depth, 1)
        }

        function test_escapeOnTheFormReturnsToThePageBelow() {
            open(below)
            const form = open(forgotPassword)
            tryVerify(() => findChild(form, "emailField").activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem.objectName, "pageBelow")
        }
    }
}
