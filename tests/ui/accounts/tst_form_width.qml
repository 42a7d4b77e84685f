import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Screens.Auth
import Zuvelo.L10n

// The account forms in a narrow window (a phone-sized touch layout, down to the window's least
// width) keep all they show inside the page, in the languages with the longest lines; a wide
// window keeps the form's own width.
Item {
    id: root
    width: 1000; height: 800

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: signup; UnifiedSignupScreen {} }
    Component { id: emailSignup; EmailSignupScreen {} }
    Component { id: login; LoginScreen {} }
    Component { id: forgotPassword; ForgotPasswordScreen {} }

    TestCase {
        name: "FormWidth"
        when: windowShown

        function cleanup() {
            stack.clear()
            root.width = 1000
            root.LayoutMirroring.enabled = false
            Localization.language = "en"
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
