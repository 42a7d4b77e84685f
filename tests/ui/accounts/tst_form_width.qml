import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n
import Zuvelo.Testing.Accounts

// The account forms in a narrow window (a phone-sized touch layout, down to the window's least
// width) keep all they show inside the page, in the languages with the longest lines, and so does
// the sign-up's dialog; a wide window keeps the form's own width.
Item {
    id: root
    width: 1000; height: 800

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: signup; UnifiedSignupScreen {} }
    Component { id: emailSignup; EmailSignupScreen {} }
    Component { id: login; LoginScreen {} }
    Component { id: forgotPassword; ForgotPasswordScreen {} }
    SignalSpy { id: pages; target: AppRouter; signalName: "pageReady" }

    TestCase {
        name: "FormWidth"
        when: windowShown

        function cleanup() {
            stack.clear()
            root.width = 1000
            root.LayoutMirroring.enabled = false
            Localization.language = "en"
            AccountTesting.registerRefusal = ""
            AccountTesting.telegramLink = ""
        }

        function open(form) {
            const page = stack.push(form || signup)
            tryCompare(stack, "busy", false)
            return page
        }

        // The visible items of the form, those of its rows included.
        function shownIn(item, out) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible || child.width <= 0)
                    continue
                out.push(child)
                if (String(child).indexOf("RowLayout") >= 0)
                    shownIn(child, out)
            }
            return out
        }

        function test_narrowWindowKeepsTheFormInside_data() {
            return [
                { tag: "420 en", width: 420, language: "en", form: signup },
                { tag: "360 en", width: 360, language: "en", form: signup },
                { tag: "360 ru", width: 360, language: "ru", form: signup },
                { tag: "360 fr", width: 360, language: "fr", form: signup },
                { tag: "by e-mail, 360 ru", width: 360, language: "ru", form: emailSignup },
                { tag: "by e-mail, 360 fr", width: 360, language: "fr", form: emailSignup },
                { tag: "sign-in, 420 en", width: 420, language: "en", form: login,
                  oneLine: ["rememberBox", "forgotPasswordLink"] },
                { tag: "sign-in, 360 fr", width: 360, language: "fr", form: login },
                { tag: "sign-in, 360 de", width: 360, language: "de", form: login },
                { tag: "sign-in, 360 ru", width: 360, language: "ru", form: login },
                { tag: "sign-in, 360 ar", width: 360, language: "ar", form: login, mirrored: true,
                  oneLine: ["rememberBox", "forgotPasswordLink"] },
                { tag: "forgot password, 360 fr", width: 360, language: "fr", form: forgotPassword },
                { tag: "forgot password, 360 de", width: 360, language: "de", form: forgotPassword },
                { tag: "forgot password, 360 ru", width: 360, language: "ru", form: forgotPassword },
            ]
        }
        function test_narrowWindowKeepsTheFormInside(data) {
            Localization.language = data.language
            root.LayoutMirroring.enabled = data.mirrored === true
            root.LayoutMirroring.childrenInherit = true
            root.width = data.width
            const page = open(data.form)
            const column = findChild(page, "emailField").parent
            const items = shownIn(column, [])
            verify(items.length > 4)
            for (const item of items) {
                const left = item.mapToItem(page, 0, 0).x
                const name = item.objectName || item.text || String(item)
                verify(left >= 0 && left + item.width <= page.width,
                       name + " at " + left + ", " + item.width + " wide, in a page " + page.width + " wide")
                // A text wider than its item runs out of it: a line cut, not wrapped.
                const text = item.contentWidth !== undefined ? item : item.contentItem
                if (text && text.contentWidth !== undefined)
                    verify(text.contentWidth <= text.width + 0.5, name + " cut")
                // Likewise a button's one-line label wider than the button.
                const label = item.availableWidth !== undefined ? findChild(item, "buttonText") : null
                if (label && label.visible)
                    verify(label.implicitWidth <= item.width + 0.5, name + " cut")
            }
            // Where the row has room for them, the texts keep to one line: none broken inside a
            // word for want of a fraction of a pixel.
            for (const name of data.oneLine || [])
                compare(findChild(page, name).contentItem.lineCount, 1, name)
        }

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }
        // Whether the item lies wholly inside the other (both in the window's coordinates).
        function inside(item, outer) {
            const a = item.mapToItem(root, 0, 0)
            const b = outer.mapToItem(root, 0, 0)
            return a.x >= b.x - 0.5 && a.x + item.width <= b.x + outer.width + 0.5
                && a.y >= b.y - 0.5 && a.y + item.height <= b.y + outer.height + 0.5
        }

        // A sign-up with an address already used: the dialog that says so, its message and its
        // buttons all inside the window, its text wrapped, not run past the dialog's edge.
        function test_accountExistsDialogFitsTheWindow_data() {
            return [
                { tag: "360 fr", width: 360, language: "fr" },
                { tag: "360 de", width: 360, language: "de" },
                { tag: "360 ru", width: 360, language: "ru" },
                { tag: "360 ar", width: 360, language: "ar", mirrored: true },
                { tag: "1000 de", width: 1000, language: "de" },
            ]
        }
        function test_accountExistsDialogFitsTheWindow(data) {
            AccountTesting.registerRefusal = "An account with this email already exists"
            Localization.language = data.language
            root.LayoutMirroring.enabled = data.mirrored === true
            root.LayoutMirroring.childrenInherit = true
            root.width = data.width
            const page = open(signup)
            tryVerify(() => findChild(page, "emailField").activeFocus)
            for (const text of ["ann@example.com", "@annsmith", "@annsmith", "Str0ng#Passw0rd", "Str0ng#Passw0rd"]) {
                typeText(text)
                keyClick(Qt.Key_Return)             // on to the next field; the last one sends
            }
            const dialog = findChild(page, "accountExistsDialog")
            tryVerify(() => dialog.opened)
            waitForRendering(dialog.contentItem)
            const frame = dialog.background
            verify(inside(frame, root), "dialog " + dialog.width + " wide in a window " + root.width + " wide")
            const message = findChild(dialog.contentItem, "existsMessage")
            verify(message.text.length > 0)
            verify(inside(message, frame))
            verify(message.contentWidth <= message.width + 0.5, "message cut")
            for (const name of ["cancelButton", "goToLoginButton"]) {
                const button = findChild(dialog.footer, name)
                verify(inside(button, frame), name)
                verify(findChild(button, "buttonText").implicitWidth <= button.width + 0.5, name + " cut")
            }
            // A wide window keeps the buttons side by side.
            if (data.width >= 1000)
                compare(findChild(dialog.footer, "cancelButton").y, findChild(dialog.footer, "goToLoginButton").y)
            // Escape closes it on the form; Return, on its focused button, leads to the sign-in.
            if (data.width < 1000) {
                keyClick(Qt.Key_Escape)
                tryVerify(() => !dialog.visible)
                verify(findChild(page, "passwordConfirmField").activeFocus)
            } else {
                pages.clear()
                keyClick(Qt.Key_Return)
                tryVerify(() => !dialog.visible)
                compare(pages.count, 1)
                compare(pages.signalArguments[0][0], "LoginScreen")
            }
        }

        // A sign-up that waits for the Telegram link: the dialog that offers it lies inside the
        // window, with its two buttons whole (one under the other where they do not fit side by
        // side), the keys on "Link Telegram"; Escape does not dismiss it, the arrows reach "Skip".
        function test_telegramLinkDialogFitsTheWindow_data() {
            return [
                { tag: "360 fr", width: 360, language: "fr" },
                { tag: "360 de", width: 360, language: "de" },
                { tag: "360 ru", width: 360, language: "ru" },
                { tag: "360 ar", width: 360, language: "ar", mirrored: true },
                { tag: "1000 en", width: 1000, language: "en" },
            ]
        }
        function test_telegramLinkDialogFitsTheWindow(data) {
            AccountTesting.telegramLink = "https://t.me/example_bot?start=abc"
            Localization.language = data.language
            root.LayoutMirroring.enabled = data.mirrored === true
            root.LayoutMirroring.childrenInherit = true
            root.width = data.width
            const page = open(signup)
            tryVerify(() => findChild(page, "emailField").activeFocus)
            for (const text of ["ann@example.com", "@annsmith", "@annsmith", "Str0ng#Passw0rd", "Str0ng#Passw0rd"]) {
                typeText(text)
                keyClick(Qt.Key_Return)
            }
            const dialog = findChild(page, "telegramLinkDialog")
            tryVerify(() => dialog.opened)
            waitForRendering(dialog.contentItem)
            const frame = dialog.background
            verify(inside(frame, root), "dialog " + dialog.width + " wide in a window " + root.width + " wide")
            const skip = findChild(dialog.footer, "skipLinkButton")
            const link = findChild(dialog.footer, "linkTelegramButton")
            for (const button of [skip, link]) {
                verify(inside(button, frame), button.objectName)
                verify(findChild(button, "buttonText").implicitWidth <= button.width + 0.5, button.objectName + " cut")
            }
            if (data.width >= 1000)
                compare(skip.y, link.y)
            tryVerify(() => link.activeFocus)
            verify(findChild(link, "focusRing").visible)
            verify(!findChild(skip, "focusRing").visible)
            keyClick(Qt.Key_Escape)
            verify(dialog.visible, "Escape leaves it open")
            keyClick(data.mirrored ? Qt.Key_Right : Qt.Key_Left)
            verify(skip.activeFocus)
            verify(findChild(skip, "focusRing").visible)
            pages.clear()
            mouseClick(skip)
            tryVerify(() => !dialog.visible)
            compare(pages.count, 1)
            compare(pages.signalArguments[0][0], "LoginScreen")
        }

        // The form's items stand one under the other as they are first shown: a row's items
        // inside the row, and nothing over the item below it (a link drawn over the next row
        // took that row's clicks).
        function test_formItemsStandOneUnderTheOther_data() {
            return [
                { tag: "sign-in, 1000 en", width: 1000, language: "en", form: login },
                { tag: "sign-in, 360 ru", width: 360, language: "ru", form: login },
                { tag: "sign-up, 1000 en", width: 1000, language: "en", form: signup },
                { tag: "sign-up, 360 fr", width: 360, language: "fr", form: signup },
                { tag: "by e-mail, 360 ru", width: 360, language: "ru", form: emailSignup },
                { tag: "forgot password, 360 de", width: 360, language: "de", form: forgotPassword },
            ]
        }
        function test_formItemsStandOneUnderTheOther(data) {
            Localization.language = data.language
            root.width = data.width
            const page = open(data.form)
            waitForRendering(page)
            const column = findChild(page, "emailField").parent
            const box = (item) => {
                const at = item.mapToItem(root, 0, 0)
                return { top: at.y, bottom: at.y + item.height, name: item.objectName || item.text || String(item) }
            }
            let above = null
            for (const item of shownIn(column, []).filter(item => item.parent === column)) {
                const own = box(item)
                if (above)
                    verify(own.top >= above.bottom - 0.5, above.name + " runs " + (above.bottom - own.top)
                           + " px over " + own.name)
                if (String(item).indexOf("RowLayout") >= 0) {
                    for (const inner of shownIn(item, [])) {
                        const part = box(inner)
                        verify(part.top >= own.top - 0.5 && part.bottom <= own.bottom + 0.5,
                               part.name + " at " + part.top + "-" + part.bottom + ", outside its row at "
                               + own.top + "-" + own.bottom)
                    }
                }
                above = own
            }
            // The form keeps clear of the header above it and of the end of its scrolling.
            const shown = shownIn(column, []).filter(item => item.parent === column)
            const first = shown[0].mapToItem(page.contentItem, 0, 0).y
            verify(first >= 16, "the form starts " + first + " px under the header")
            const content = column.parent
            const last = shown[shown.length - 1]
            const end = last.mapToItem(content, 0, last.height).y
            verify(content.height >= end + 16, "the scrolling ends " + (content.height - end) + " px under the form")
        }

        function test_wideWindowKeepsTheFormWidth_data() {
            return [
                { tag: "sign-up", form: signup, width: 440, oneLine: ["emailSignupLink"] },
                { tag: "sign-in", form: login, width: 420,
                  oneLine: ["rememberBox", "forgotPasswordLink", "phoneSignInButton"] },
            ]
        }
        function test_wideWindowKeepsTheFormWidth(data) {
            const page = open(data.form)
            const field = findChild(page, "emailField")
            compare(field.width, data.width)
            compare(field.mapToItem(page, 0, 0).x, (page.width - data.width) / 2)
            for (const name of data.oneLine)
                compare(findChild(page, name).contentItem.lineCount, 1, name)
        }
    }
}
