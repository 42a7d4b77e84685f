import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.Testing.Accounts

// The sign-in page's way back, by Escape and by its arrow: to the page below, or with none to the
// page a signed-out user starts on; the password form, whose messages go as the user mends the
// fields they speak of; and the focus, still in sight on a field marked in error.
Item {
    id: root
    width: 1000; height: 700

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: login; LoginScreen {} }
    Component { id: below; Item { objectName: "pageBelow" } }
    Component { id: passwordSetup; PasswordSetupScreen { email: "new@example.com" } }
    Component { id: forgotPassword; ForgotPasswordScreen {} }

    SignalSpy { id: pages; target: AppRouter; signalName: "pageReady" }

    TestCase {
        name: "SignInAndPassword"
        when: windowShown

        function init() {
            pages.clear()
            stack.clear()
            AccountTesting.welcomeSeen = false
        }

        function open(component, properties) {
            const page = stack.push(component, properties || {})
            tryCompare(stack, "busy", false)
            return page
        }
        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function test_backWithNothingBelowGoesWhereASignedOutUserStarts_data() {
            return [
                { tag: "pager not seen, Escape", seen: false, click: false, screen: "ImmersiveWelcomeScreen" },
                { tag: "pager seen, Escape", seen: true, click: false, screen: "WelcomingGuestScreen" },
                { tag: "pager seen, the arrow", seen: true, click: true, screen: "WelcomingGuestScreen" },
            ]
        }
        function test_backWithNothingBelowGoesWhereASignedOutUserStarts(data) {
            AccountTesting.welcomeSeen = data.seen
            const page = open(login)
            compare(stack.depth, 1)
            tryVerify(() => findChild(page, "emailField").activeFocus)
            if (data.click)
                mouseClick(findChild(page, "backButton"))
            else
                keyClick(Qt.Key_Escape)
            tryCompare(pages, "count", 1)
            compare(pages.signalArguments[0][0], data.screen)
            compare(pages.signalArguments[0][2], AppRouter.ReplaceStack)
        }

        function test_backWithAPageBelowReturnsToIt() {
            open(below)
            const page = open(login)
            tryVerify(() => findChild(page, "emailField").activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem.objectName, "pageBelow")
            compare(pages.count, 0)
        }

        // What the user sees as focus on a field: the primary border, or the ring around the red
        // border of a field in error.
        function showsFocus(field) {
            const border = findChild(field, "fieldBackground").border
            const ring = findChild(field, "errorFocusRing")
            return (border.width > 0 && Qt.colorEqual(border.color, AppTheme.primary))
                || (ring !== null && ring.visible)
        }

        function test_aFieldInErrorStillShowsFocus_data() {
            return [
                { tag: "sign-in", page: login, fields: ["emailField", "passwordField"] },
                { tag: "forgot password", page: forgotPassword, fields: ["emailField"] },
            ]
        }
        function test_aFieldInErrorStillShowsFocus(data) {
            const page = open(data.page)
            const fields = data.fields.map(name => findChild(page, name))
            tryVerify(() => fields[0].activeFocus)
            keyClick(Qt.Key_Return)                 // sent empty
            for (const field of fields)
                verify(field.hasError, field.objectName)
            // One ring, on the field with the keys, wherever Tab takes them.
            for (const focused of fields) {
                if (!focused.activeFocus)
                    keyClick(Qt.Key_Tab)
                verify(focused.activeFocus, focused.objectName)
                for (const field of fields)
                    compare(showsFocus(field), field === focused, field.objectName)
            }
        }

        function test_passwordMessagesGoWhenTheirFieldsChange() {
            const page = open(passwordSetup)
            const password = findChild(page, "passwordField")
            const confirmation = findChild(page, "confirmationField")
            tryVerify(() => password.activeFocus)
            typeText("abc")
            keyClick(Qt.Key_Return)                 // on to the confirmation
            verify(confirmation.activeFocus)
            typeText("abd")
            keyClick(Qt.Key_Return)                 // sent
            compare(PasswordController.errors.password, "Password must be at least 8 characters")
            compare(PasswordController.errors.passwordConfirm, "Passwords do not match")
            verify(password.hasError && confirmation.hasError)

            // Mending the confirmation clears its message only.
            typeText("e")
            verify(PasswordController.errors.passwordConfirm === undefined)
            compare(PasswordController.errors.password, "Password must be at least 8 characters")
            verify(!confirmation.hasError)

            // A change of the password makes both old messages moot.
            keyClick(Qt.Key_Return)
            compare(PasswordController.errors.passwordConfirm, "Passwords do not match")
            mouseClick(password)
            typeText("defgH1")
            verify(PasswordController.errors.password === undefined)
            verify(PasswordController.errors.passwordConfirm === undefined)
            verify(!password.hasError && !confirmation.hasError)
        }
    }
}
